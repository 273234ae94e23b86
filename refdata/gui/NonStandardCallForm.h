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

// The current log, the log store's batch over it, and what follows a change
// of its QSOs; set at start-up.
struct TNonStandardCallHooks {
  // The log's connection and table; null when no log is open.
  std::function<TSqlConnection*(QString& LogTable)> Log;
  // Re-assigns the QSOs of LogTable by Rules in one transaction, Lookup
  // giving a call's entity and Progress (false stops) coming before each
  // rule; the number of QSOs changed. Throws when the log fails.
  std::function<int(TSqlConnection& Log, const QString& LogTable, const std::vector<TNonStandardRule>& Rules,
                    const std::function<bool(const QString& Call, TCountryData& Data)>& Lookup,
                    const std::function<bool(const QString& OldPrefix)>& Progress)>
      ApplyRules;
  // The log grid is refreshed and the statistics recalculated.
  std::function<void()> LogChanged;
};
TNonStandardCallHooks& NonStandardCallHooks();

class TNonStandardCallForm : public QDialog {
public:
  explicit TNonStandardCallForm(QWidget* Parent = nullptr);

  QTableWidget* Grid;
  void GoButtonClick();
  // Adds an empty rule row.
  void AddRow();

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void LoadRules();
  bool SaveRules();
};

// Registers "TNonStandardCallForm".
void RegisterNonStandardCallForm();
