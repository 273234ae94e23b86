/*
 * Ties the settings stores to the open log. List reads and writes build their key from the log
 * base and log open at the moment of the call, so one section holds a separate list for each log.
 * The stores come from accessors that may return null; reads then fall back to defaults and writes
 * do nothing.
 */
#include "Utils/SettingsHelpers.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ProtectedData.h"

namespace {

// "Logs_" + base name + "_" + log name: the list belongs to the open log.
QString LogsListIdent()
{
  // Without log store services the base name is empty: a log named Main then gives "Logs__Main".
  const TLogStoreServices* logStore = LogStoreServices();
  const QString baseName = logStore != nullptr ? logStore->OpenBaseName() : QString();
  return QStringLiteral("Logs_") + baseName + QLatin1Char('_') + OpenLogTableName();
}

}  // namespace

void ReadLogsList(const QString& Section, QStringList& Strings)
{
  const TLogStoreServices* logStore = LogStoreServices();
  const QString logName = OpenLogTableName();
  Strings.clear();
  if (const TQZIniFile* view = ViewIniFile()) {
    view->ReadClearList(Section, LogsListIdent(), Strings);
  }
  // Stale logs go before the fallback below, so a list of nothing but removed logs still ends with
  // the current one.
  if (!Strings.isEmpty() && logStore != nullptr) {
    logStore->RemoveMissingLogs(Strings);
  }
  if (Strings.isEmpty() && !logName.isEmpty()) {
    Strings.append(logName);
  }
}

void WriteLogsList(const QString& Section, const QStringList& Strings)
{
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteList(Section, LogsListIdent(), Strings);
  }
}

void FilterListByIniBools(const TQZIniFile& IniFile, const QString& Section, QStringList& List)
{
  // Collected apart from List, which is therefore still whole when nothing passes.
  QStringList kept;
  for (const QString& item : List) {
    if (IniFile.ReadBool(Section, item, true)) {
      kept.append(item);
    }
  }
  if (!kept.isEmpty()) {
    List = kept;
  }
}

bool ReadCallbookLogin(const QString& Section, QString& Login, QString& Password)
{
  // Cleared first, so a missing store ends in the blank-data message instead of leaving the
  // caller's old values.
  Login.clear();
  Password.clear();
  if (TQZIniFile* store = ServiceIniFile()) {
    Login = store->ReadString(Section, QStringLiteral("Login"), QString()).toHtmlEscaped();
    Password = ReadProtectedString(*store, Section, QStringLiteral("Password")).toHtmlEscaped();
  }
  if (!Login.isEmpty() && !Password.isEmpty()) {
    return true;
  }
  const QString crlf = QStringLiteral("\r\n");
  MSG(QStringLiteral("Login or password for ") + Section + QStringLiteral(" is blank!") + crlf +
          QStringLiteral("Setup->Callbooks->Insert data from ") + Section + QStringLiteral(" - unselect") + crlf +
          QStringLiteral("OR") + crlf + QStringLiteral("Setup->LotW/eQSL/..->Set login and password for ") + Section +
          QStringLiteral("."),
      QStringLiteral("Error!"), mbOK | mbIconError);
  return false;
}

void WriteCallbookPassword(const QString& Section, const QString& Password)
{
  if (TQZIniFile* store = ServiceIniFile()) {
    WriteProtectedString(*store, Section, QStringLiteral("Password"), Password);
  }
}
