#include "ui/gui/InternalCallbookImports.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/StateCounty.h"
#include "logstore/gui/SetupImportForms.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"
#include "refdata/gui/InternalCallbookForm.h"
#include "ui/QSOEntryCallBook.h"
#include "ui/gui/ExportMenuCommands.h"
#include "ui/gui/GridLayout.h"
#include "ui/gui/GridSettingsForm.h"
#include "ui/gui/SelectBaseAndLogForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableView>

namespace {

enum TCallBookValue { cvCall, cvName, cvQTH, cvVia, cvState, cvCounty, cvWWLoc };
const std::array<QString, 7> cLogColumns = {QStringLiteral("Call"), QStringLiteral("Name"),  QStringLiteral("QTH"),
                                            QStringLiteral("Via"),  QStringLiteral("State"), QStringLiteral("County"),
                                            QStringLiteral("WWLoc")};

// The seven values in callbook order; a value the source does not give is NULL.
QString SelectText(const TCallBookSource& Source)
{
  QStringList columns;
  for (const QString& column : Source.Columns) {
    columns << (column.isEmpty() ? QStringLiteral("NULL") : QuoteSqlName(column));
  }
  return QStringLiteral("SELECT ") + columns.join(u',') + QStringLiteral(" FROM ") + QuoteSqlName(Source.Table);
}

// SQLite reads a quoted name that is no column as a text, so every mapped
// name must be one of the source's own.
bool SourceHasNames(TSqlConnection& Source, const TCallBookSource& Wanted, QString& Error)
{
  if (!Source.TableNames().contains(Wanted.Table, Qt::CaseInsensitive)) {
    Error = QStringLiteral("No table ") + Wanted.Table + QStringLiteral(" in ") + Wanted.BaseFile;
    return false;
  }
  const QStringList columns = Source.ColumnNames(Wanted.Table);
  for (const QString& column : Wanted.Columns) {
    if (!column.isEmpty() && !columns.contains(column, Qt::CaseInsensitive)) {
      Error = QStringLiteral("No column ") + column + QStringLiteral(" in table ") + Wanted.Table;
      return false;
    }
  }
  return true;
}

TCallBookEntry EntryOfRow(const TSqlStatement& Row, bool CountyFromState)
{
  const auto text = [&Row](TCallBookValue Value) { return Row.ColumnText(Value).trimmed(); };
  TCallBookEntry entry{text(cvCall),  text(cvName),   text(cvQTH),  text(cvVia),
                       text(cvState), text(cvCounty), text(cvWWLoc)};
  if (CountyFromState && !entry.State.isEmpty()) {
    const qint32 today = TodayDayNumber();
    const QString call = entry.Call.toUpper();
    const QString combined = entry.State;
    TCountryData country;
    GetCountryDataForCall(call, today, country);
    SplitStateCountyForCall(country.MainPref, combined, QString(), today, call, entry.County, entry.State);
  }
  return entry;
}

// ---------------------------------------------------------------- windows

bool ShowImportStep(const TCallBookImportCounts& Counts)
{
  return ShowWaitForm(QStringLiteral("Log QSO: Add/Edit QSO : (") + QString::number(Counts.New) + u'/' +
                          QString::number(Counts.Edited) + u')',
                      true);
}

// Runs the import under the wait window; a failure is shown.
TCallBookImportCounts RunImport(TSqlConnection& CallBook, const TCallBookSource& Source)
{
  TCallBookImportCounts counts;
  QString error;
  ShowImportStep(counts);
  const bool done = ImportIntoCallBook(CallBook, Source, counts, ShowImportStep, error);
  HideWaitForm();
  if (!done) {
    MSG(QStringLiteral("Import to internal Callbook stopped:\r\n") + error, QStringLiteral("Error!"),
        mbOK | mbIconError);
  }
  return counts;
}

void AddCallsFromLog(QWidget* Parent, TSqlConnection& CallBook)
{
  TSelectBaseAndLogForm select(Parent);
  if (select.exec() == QDialog::Accepted && !select.SelectLogName.isEmpty()) {
    RunImport(CallBook, LogCallBookSource(select.SelectBaseName, select.SelectLogName));
  }
}

void LoadFromDatabaseFile(QWidget* Parent, TSqlConnection& CallBook)
{
  TCallBookSource source;
  if (!SelectBaseAndTable(Parent, QStringLiteral("MS Access files (*.mdb)"), source.BaseFile, source.Table)) {
    return;
  }
  TSetupImportInternalCallbookDBForm setup(source.BaseFile, source.Table, Parent);
  if (setup.exec() != QDialog::Accepted) {
    return;
  }
  const QComboBox* boxes[] = {setup.CallComboBox,  setup.NameComboBox,   setup.QTHComboBox,  setup.ViaComboBox,
                              setup.StateComboBox, setup.CountyComboBox, setup.WWLocComboBox};
  for (size_t i = 0; i < source.Columns.size(); ++i) {
    source.Columns[i] = boxes[i]->currentText();
  }
  source.CountyFromState = setup.GetCountyFromStateCheckBox->isChecked();
  if (source.Columns[cvCall].isEmpty()) {
    MSG(QStringLiteral("Field for call not set!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  const TCallBookImportCounts counts = RunImport(CallBook, source);
  MSG(QStringLiteral("Convert:\r\nNew Rec  - ") + QString::number(counts.New) + QStringLiteral("\r\nEdit Rec - ") +
          QString::number(counts.Edited),
      QStringLiteral("Convert from text file"));
}

}  // namespace

bool ImportIntoCallBook(TSqlConnection& CallBook, const TCallBookSource& Source, TCallBookImportCounts& Counts,
                        const TCallBookImportStep& Step, QString& Error)
{
  TSqlConnection source;
  if (!source.Open(Source.BaseFile, somExisting, &Error) || !SourceHasNames(source, Source, Error)) {
    return false;
  }
  TSqlTransaction transaction(CallBook);
  bool done = true;
  try {
    TSqlStatement rows = source.Prepare(SelectText(Source));
    while (rows.Step()) {
      const TCallBookChange change = AddOrUpdateCallbookEntry(CallBook, EntryOfRow(rows, Source.CountyFromState));
      Counts.New += change == cbcNew;
      Counts.Edited += change == cbcEdit;
      if (Step && Step(Counts)) {
        break;
      }
    }
  } catch (const TSqlError& E) {
    Error = E.Text();
    done = false;
  }
  transaction.Commit();
  return done;
}

TCallBookSource LogCallBookSource(const QString& LogFile, const QString& LogTable)
{
  return {LogFile, LogTable, cLogColumns, false};
}

QString TProgramInternalCallbook::File() const
{
  return CallBookFileName(DataFolder());
}

bool TProgramInternalCallbook::Create(const QString& FileName)
{
  return CreateCallBookDatabase(FileName);
}

void TProgramInternalCallbook::RestoreColumns(QTableView& Grid)
{
  const TQZIniFile* settings = ViewIniFile();
  if (settings != nullptr && settings->SectionExists(Grid.objectName())) {
    RestoreGridColumns(Grid, *settings, Grid.objectName());
  }
}

void TProgramInternalCallbook::SetupColumns(QTableView& Grid)
{
  ShowGridSettingsForm(Grid, QString(), ViewIniFile());
}

void TProgramInternalCallbook::AddCallsFromLog(QWidget* Parent, TSqlConnection& Callbook)
{
  ::AddCallsFromLog(Parent, Callbook);
}

void TProgramInternalCallbook::LoadFromDatabaseFile(QWidget* Parent, TSqlConnection& Callbook)
{
  ::LoadFromDatabaseFile(Parent, Callbook);
}
