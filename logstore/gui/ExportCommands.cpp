/*
 * Runs the export commands of the main menu as chains of dialogs, each of which can end the
 * command, followed by a writer. Cabrillo and EDI share RunHeaderExport, which opens the file
 * before its dialogs and still writes when the QSO choice is cancelled. The text, Excel and QSL
 * request commands write nothing unless a query was chosen. All of them pick the file through
 * ChooseSaveFile, so they share the last-used folder held in the context.
 */
#include "logstore/gui/ExportCommands.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "logstore/CabrilloExport.h"
#include "logstore/EDIExport.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/QSLRequest.h"
#include "logstore/TextExcelExport.h"
#include "logstore/gui/ExportCabrilloSetupForm.h"
#include "logstore/gui/ExportEDISetupForm.h"
#include "logstore/gui/ExportForm.h"
#include "logstore/gui/ExportFormatSetupForm.h"
#include "refdata/CountryLookup.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace {

const QString ChooseQSOCaption = QStringLiteral("Select QSO for export");

// The file chosen in a save dialog, empty when cancelled; its folder becomes
// the last-used one.
QString ChooseSaveFile(const TExportCommandContext& Context, const QString& Title, const QString& Filter,
                       const QString& Suffix)
{
  QFileDialog dialog(Context.Parent, Title, Context.LastFolder, Filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The suffix is added only to a name that has none: "log" becomes "log.cbr" in a Cabrillo
  // export, while "log.txt" stays.
  dialog.setDefaultSuffix(Suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return QString();
  }
  const QString file = dialog.selectedFiles().constFirst();
  // LastFolder is a reference member, so this changes the main form's own string although Context
  // is const. A cancelled dialog leaves it alone.
  Context.LastFolder = QFileInfo(file).absolutePath();
  return file;
}

// The format dialog of a text or Excel export, then its column list; false
// when cancelled or the list does not read (after its message).
bool ChooseExportFields(const TExportCommandContext& Context, bool Excel, TExportFieldList& Fields)
{
  TExportFormatSetupForm setup(Context.DataFolder, QLatin1String(Excel ? ExcelExportSection : TextExportSection),
                               Context.MainIni, Context.Parent);
  if (setup.exec() != QDialog::Accepted) {
    return false;
  }
  QString error;
  // The columns are read from the format file after the dialog was accepted, not from the dialog
  // object, so what counts is the file's content at this moment.
  if (!ReadExportFormatFile(ExportFormatFileName(Context.DataFolder, Excel), Excel, Fields, error)) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  return true;
}

// Falls back to the prefix itself when the lookup leaves the country name empty, so a non-empty
// prefix never turns into a blank cell.
QString CountryNameOfPrefix(const QString& MainPref)
{
  TCountryData data;
  GetCountryDataByMainPrefix(MainPref, data);
  return data.Country.isEmpty() ? MainPref : data.Country;
}

}  // namespace

namespace {

// The road of the exports with a header dialog: the file, created at once;
// the dialog (on "Cancel" the file stays empty); the QSO choice; the writer,
// which also writes the header when the choice was cancelled.
template <typename TSetup>
void RunHeaderExport(const TExportCommandContext& Context, const QString& Title, const QString& Filter,
                     const QString& Suffix, const std::function<std::unique_ptr<TSetup>()>& MakeSetup,
                     const std::function<void(TExportTextFile&, TSetup&, const TExportQuery*)>& Write)
{
  const QString fileName = ChooseSaveFile(Context, Title, Filter, Suffix);
  if (fileName.isEmpty()) {
    return;
  }
  TExportTextFile file(fileName);
  // Opening comes before the header dialog, so a file that cannot be opened ends the command
  // before the operator has filled in anything.
  if (!file.Open()) {
    return;
  }
  const std::unique_ptr<TSetup> setup = MakeSetup();
  if (setup->exec() != QDialog::Accepted) {
    file.CommitOrReport();
    return;
  }
  const std::optional<TExportQuery> query = ChooseExportQuery(Context.Module, ChooseQSOCaption, false, Context.Parent);
  // A null query tells the writer that no QSOs were chosen. The pointer refers to the local
  // optional and is valid only during this call. No CommitOrReport follows on this path, so a
  // writer passed in here must not count on one.
  Write(file, *setup, query ? &*query : nullptr);
}

}  // namespace

void ExportCabrilloMenuClick(const TExportCommandContext& Context)
{
  // The dialog type is named explicitly because it cannot be deduced from lambdas that are
  // converted to std::function.
  RunHeaderExport<TExportCabrilloSetupForm>(
      Context, QStringLiteral("Export to Cabrillo file"), QStringLiteral("Cabrillo file (*)"), QStringLiteral("cbr"),
      [&Context] {
        // The contest list belongs to the program folder, whereas the EDI command takes its
        // settings from the data folder.
        return std::make_unique<TExportCabrilloSetupForm>(
            QDir(Context.ProgramFolder).filePath(QStringLiteral("DATA/ContestCabrillo.dat")), MyData.GetCallsign(),
            MyData.GetName(), Context.Parent);
      },
      [&Context](TExportTextFile& File, TExportCabrilloSetupForm& Setup, const TExportQuery* Query) {
        // The dialog object lives until RunHeaderExport returns, so its controls can still be read
        // here, after it closed and the QSO choice has run.
        WriteCabrilloLog(Context.Module, File, Setup.Header(), Query, true);
      });
}

void ExportEDIMenuClick(const TExportCommandContext& Context)
{
  RunHeaderExport<TExportEDISetupForm>(
      Context, QStringLiteral("Export to EDI file"), QStringLiteral("EDI file (*.edi)"), QStringLiteral("edi"),
      [&Context] {
        return std::make_unique<TExportEDISetupForm>(QDir(Context.DataFolder).filePath(QStringLiteral("INI/EDI.ini")),
                                                     Context.Parent);
      },
      [&Context](TExportTextFile& File, TExportEDISetupForm& Setup, const TExportQuery* Query) {
        WriteEDILog(Context.Module, File, Setup.Values(), Setup.Remarks(), Query, true);
      });
}

void ExportTextMenuClick(const TExportCommandContext& Context)
{
  const QString fileName = ChooseSaveFile(Context, QStringLiteral("Convert to text file"),
                                          QStringLiteral("Text file (*)"), QStringLiteral("txt"));
  TExportFieldList fields;
  if (fileName.isEmpty() || !ChooseExportFields(Context, false, fields)) {
    return;
  }
  // MainIni may be null here, and then the same default pattern applies as for a missing key. The
  // read comes after the format dialog, which is given the same ini object, so a pattern stored
  // there by the dialog is picked up.
  const QString datePattern =
      Context.MainIni ? Context.MainIni->ReadString(QLatin1String(TextExportSection), QStringLiteral("DateFormat"),
                                                    QStringLiteral("dd-MMM-yy"))
                      : QStringLiteral("dd-MMM-yy");
  const std::optional<TExportQuery> query = ChooseExportQuery(Context.Module, ChooseQSOCaption, false, Context.Parent);
  TExportTextFile file(fileName);
  // The query is tested first, so cancelling the QSO choice never opens the file. This differs
  // from the header exports, which have opened theirs by then.
  if (query && file.Open()) {
    WriteTextExport(Context.Module, file, fields, datePattern, *query, true);
  }
}

void ExportExcelMenuClick(const TExportCommandContext& Context)
{
  const QString fileName = ChooseSaveFile(Context, QStringLiteral("Convert to Excel file"),
                                          QStringLiteral("Excel file (*.xlsx)"), QStringLiteral("xlsx"));
  TExportFieldList fields;
  if (fileName.isEmpty() || !ChooseExportFields(Context, true, fields)) {
    return;
  }
  const std::optional<TExportQuery> query = ChooseExportQuery(Context.Module, ChooseQSOCaption, false, Context.Parent);
  if (!query) {
    return;
  }
  // When the grid does not show country names, an empty function is passed, so the writer gets no
  // name lookup at all.
  WriteExcelExport(
      Context.Module, fileName, fields, *query, true,
      Context.Module.Questions().CountryNamesShown() ? CountryNameOfPrefix : std::function<QString(const QString&)>());
}

void QSLRequestMenuClick(const TExportCommandContext& Context)
{
  // Here the QSOs are chosen before the file, the reverse of the other commands, so cancelling
  // this choice also leaves the last-used folder unchanged.
  const std::optional<TExportQuery> query =
      ChooseExportQuery(Context.Module, QStringLiteral("Options:"), false, Context.Parent);
  if (!query) {
    return;
  }
  const QString fileName =
      ChooseSaveFile(Context, QStringLiteral("Save QSL request to"), QStringLiteral("*.*"), QStringLiteral("txt"));
  if (fileName.isEmpty()) {
    return;
  }
  WriteQSLRequest(Context.Module, fileName, MyData.GetCallsign(), *query, true);
  // The log grid shows the new QSLRequest marks, here and at the other
  // stations of the log network.
  RefreshGridForm(Context.Module, true);
}
