#pragma once
// `TNonStandardCallForm` ("Non standard callsign"): the rules for calls whose
// old prefix counted as another entity in a period, kept in
// Data/NotStandartCallsign.qz; "Go" re-assigns the country data of the
// current log's QSOs by the rules (ReferenceTables.h), as one transaction.
// Main thread only.

#include <QDialog>

#include <functional>

class QTableWidget;
class TSqlConnection;

// The current log, and what follows a change of its QSOs; set at start-up.
struct TNonStandardCallHooks {
  // The log's connection and table; null when no log is open.
  std::function<TSqlConnection*(QString& LogTable)> Log;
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
