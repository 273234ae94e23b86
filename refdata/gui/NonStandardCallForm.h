#pragma once
// `TNonStandardCallForm` ("Non standard callsign"): the rules for calls whose
// old prefix counted as another entity in a period, kept in
// Data/NotStandartCallsign.qz; "Go" re-assigns the country data of the
// current log's QSOs by the rules (ReferenceTables.h), as one transaction of
// the log store. Main thread only.

#include "refdata/ReferenceTables.h"

#include <QDialog>

#include <functional>

class QTableWidget;
class TSqlConnection;

// The current log and the log store's batch over it.
class TNonStandardCallPeer {
public:
  virtual ~TNonStandardCallPeer() = default;
  // The log's connection and table; null when no log is open.
  virtual TSqlConnection* Log(QString& LogTable) = 0;
  // Re-assigns the QSOs of LogTable by Rules in one transaction, Lookup
  // giving a call's entity and Progress (false stops) coming before each
  // rule; the number of QSOs changed. Throws when the log fails.
  virtual int ApplyRules(TSqlConnection& Log, const QString& LogTable, const std::vector<TNonStandardRule>& Rules,
                         const std::function<bool(const QString& Call, TCountryData& Data)>& Lookup,
                         const std::function<bool(const QString& OldPrefix)>& Progress) = 0;
};

class TNonStandardCallForm : public QDialog {
  Q_OBJECT

public:
  // Without a peer "Go" says that no log is open.
  explicit TNonStandardCallForm(TNonStandardCallPeer* Peer = nullptr, QWidget* Parent = nullptr);

  QTableWidget* Grid;
  void GoButtonClick();
  // Adds an empty rule row.
  void AddRow();

signals:
  // "Go" changed the country data of the log's QSOs.
  void LogChanged();

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void LoadRules();
  bool SaveRules();

  TNonStandardCallPeer* FPeer;
};

// Registers "TNonStandardCallForm" with the program's peer; Made sees each
// new window.
void RegisterNonStandardCallForm(TNonStandardCallPeer* Peer, std::function<void(TNonStandardCallForm& Form)> Made);
