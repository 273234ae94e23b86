#include "spots/ClusterSourceSetup.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/ProtectedData.h"
#include "platform/StoredPath.h"
#include "spots/Spot.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString ErrorCaption = QStringLiteral("Error!");

QString DataTableFile(const QString& DataFolder, const QString& Name, int Connection)
{
  return DataFolder + QStringLiteral("DATA/") + Name + GetTelnetKeySuffix(Connection) + QStringLiteral(".qz");
}

void OpenEmpty(TVolgaTable& Table, const std::vector<TFieldDef>& Fields)
{
  Table.Close();
  Table.SetTableName(QString());
  Table.SetFieldDefs(Fields);
  Table.Open();
}

// A free name beside FileName for a file that does not load.
QString AsideName(const QString& FileName)
{
  QString aside = FileName + QStringLiteral(".bad");
  for (int n = 1; QFileInfo::exists(aside); ++n) {
    aside = FileName + QStringLiteral(".bad") + QString::number(n);
  }
  return aside;
}

// Opens the file's table; one that does not load is renamed aside, the
// operator is told, and OpenEmptyTable opens an empty one.
void LoadTableOrSetAside(TVolgaTable& Table, const QString& FileName, void (*OpenEmptyTable)(TVolgaTable&))
{
  if (!QFileInfo::exists(FileName)) {
    OpenEmptyTable(Table);
    return;
  }
  try {
    Table.LoadFromFile(FileName);
    return;
  } catch (const ETableError& E) {
    Table.Close();
    const QString aside = AsideName(FileName);
    const QString fate = QFile::rename(FileName, aside) ? QStringLiteral("It was renamed to ") + aside
                                                        : QStringLiteral("It could not be renamed and stays as it is");
    MSG(QStringLiteral("Can not read the table ") + FileName + QStringLiteral(" (") + E.Text() +
            QStringLiteral(").\r\n") + fate + QStringLiteral("; the window starts with an empty table."),
        ErrorCaption, mbOK | mbIconError);
  }
  OpenEmptyTable(Table);
}

void ShowWriteError(const QString& FileName, const QString& Reason)
{
  MSG(QStringLiteral("Error write to file: ") + FileName + QStringLiteral("\r\n") + Reason, ErrorCaption,
      mbOK | mbIconError);
}

bool MakeFolderOf(const QString& FileName)
{
  const QString folder = QFileInfo(FileName).absolutePath();
  if (QDir().mkpath(folder)) {
    return true;
  }
  ShowWriteError(FileName, QStringLiteral("Can not create the folder ") + folder);
  return false;
}

const QString PromptField = QStringLiteral("LoginPrompt");
const QString AnswerField = QStringLiteral("LoginPromptAnswer");

// The width of an answer as typed, and as stored in protected form: 100
// characters sealed and encoded take up to 178.
constexpr int ScriptAnswerWidth = 100;
constexpr int StoredScriptAnswerWidth = 255;

std::vector<TFieldDef> ScriptTableFields(int AnswerWidth)
{
  return {{PromptField, vftString, 100}, {AnswerField, vftString, AnswerWidth}};
}

struct TScriptRow {
  QString Prompt;
  QString Answer;
};

std::vector<TScriptRow> ScriptRows(TVolgaTable& Table)
{
  std::vector<TScriptRow> rows;
  TDataField* prompt = Table.FieldByName(PromptField);
  TDataField* answer = Table.FieldByName(AnswerField);
  for (int row = 0; row < Table.RecordCount(); ++row) {
    rows.push_back({Table.ViewText(row, prompt), Table.ViewText(row, answer)});
  }
  return rows;
}

// Opens Table empty with the script fields and appends Rows.
void FillScriptTable(TVolgaTable& Table, int AnswerWidth, const std::vector<TScriptRow>& Rows)
{
  OpenEmpty(Table, ScriptTableFields(AnswerWidth));
  for (const TScriptRow& row : Rows) {
    Table.Append();
    Table.FieldByName(PromptField)->SetAsString(row.Prompt);
    Table.FieldByName(AnswerField)->SetAsString(row.Answer);
    Table.Post();
  }
}

// The loaded table's answers in the clear for editing. An answer sealed
// under another user's key can't be read: it comes back empty, and the
// operator is told to type it again.
void UnprotectScriptAnswers(TVolgaTable& Table, const QString& FileName)
{
  std::vector<TScriptRow> rows = ScriptRows(Table);
  bool unreadable = false;
  for (TScriptRow& row : rows) {
    QString plain;
    unreadable = !UnprotectText(row.Answer, plain) || unreadable;
    row.Answer = plain;
  }
  FillScriptTable(Table, ScriptAnswerWidth, rows);
  if (unreadable) {
    MSG(QStringLiteral("Some login answers of ") + FileName +
            QStringLiteral(" can not be read with this user's key.\r\nPlease type them again."),
        ErrorCaption, mbOK | mbIconWarning);
  }
}

// The table as stored: every answer sealed. False when an answer could not
// be sealed (the key's error box was shown); nothing is then written.
bool ProtectedScriptTable(TVolgaTable& Table, TVolgaTable& Stored)
{
  std::vector<TScriptRow> rows = ScriptRows(Table);
  for (TScriptRow& row : rows) {
    const QString sealed = ProtectText(row.Answer);
    if (sealed.isEmpty() && !row.Answer.isEmpty()) {
      return false;
    }
    row.Answer = sealed;
  }
  FillScriptTable(Stored, StoredScriptAnswerWidth, rows);
  return true;
}

}  // namespace

QString TelnetServersTableFile(const QString& DataFolder, int Connection)
{
  return DataTableFile(DataFolder, QStringLiteral("TelnetServers"), Connection);
}

QString TelnetScriptsTableFile(const QString& DataFolder, int Connection)
{
  return DataTableFile(DataFolder, QStringLiteral("TelnetScripts"), Connection);
}

QString WebClusterSetupFolder(const QString& DataFolder)
{
  return DataFolder + QStringLiteral("DATA/WWWClusterSetup/");
}

QString WebClusterFile(const QString& DataFolder, const QString& Name)
{
  const QString path = SafeChildPath(WebClusterSetupFolder(DataFolder), Name);
  return path.isEmpty() ? QString() : path + QStringLiteral(".ini");
}

QStringList WebClusterNames(const QString& DataFolder)
{
  QStringList names;
  const QFileInfoList files =
      QDir(WebClusterSetupFolder(DataFolder)).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    if (file.size() > 0) {
      names << file.completeBaseName();
    }
  }
  return names;
}

std::vector<TTelnetServerRow> ParseServerListCsv(const QString& Text)
{
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  static const QRegularExpression separator(QStringLiteral("[;,]"));
  std::vector<TTelnetServerRow> rows;
  for (const QString& line : Text.split(lineBreak)) {
    const QStringList fields = line.split(separator);
    if (fields.size() != 2 && fields.size() != 3) {
      continue;
    }
    TTelnetServerRow row{fields[0], fields[1], DefaultTelnetPort};
    bool isNumber = false;
    const int port = fields.size() == 3 ? fields[2].trimmed().toInt(&isNumber) : 0;
    if (isNumber) {
      row.Port = port;
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<TTelnetServerRow> PresetClusterNodes(const QString& ProgramFolder)
{
  QFile file(QDir(ProgramFolder).filePath(QStringLiteral("DATA/ClusterNodes.csv")));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return ParseServerListCsv(QString::fromUtf8(file.readAll()));
}

QString ServerListCsv(const std::vector<TTelnetServerRow>& Rows)
{
  QString text;
  for (const TTelnetServerRow& row : Rows) {
    text += row.Name + u';' + row.Address + u';' + QString::number(row.Port) + QStringLiteral("\r\n");
  }
  return text;
}

void OpenEmptyServerTable(TVolgaTable& Table)
{
  OpenEmpty(Table, {{QStringLiteral("Name"), vftString, 20},
                    {QStringLiteral("Address"), vftString, 255},
                    {QStringLiteral("Port"), vftInteger, 0},
                    {QStringLiteral("Use"), vftBoolean, 0}});
}

void OpenEmptyScriptTable(TVolgaTable& Table)
{
  OpenEmpty(Table, ScriptTableFields(ScriptAnswerWidth));
}

std::vector<TTelnetServerRow> ServerTableRows(TVolgaTable& Table)
{
  std::vector<TTelnetServerRow> rows;
  for (int row = 0; row < Table.RecordCount(); ++row) {
    rows.push_back({Table.ViewText(row, Table.FieldByName(QStringLiteral("Name"))),
                    Table.ViewText(row, Table.FieldByName(QStringLiteral("Address"))),
                    Table.ViewText(row, Table.FieldByName(QStringLiteral("Port"))).toInt()});
  }
  return rows;
}

void AppendServerRows(TVolgaTable& Table, const std::vector<TTelnetServerRow>& Rows)
{
  Table.CheckBrowseMode();
  for (const TTelnetServerRow& row : Rows) {
    Table.Append();
    Table.FieldByName(QStringLiteral("Name"))->SetAsString(row.Name);
    Table.FieldByName(QStringLiteral("Address"))->SetAsString(row.Address);
    Table.FieldByName(QStringLiteral("Port"))->SetAsInteger(row.Port);
    Table.FieldByName(QStringLiteral("Use"))->SetAsBoolean(false);
    Table.Post();
  }
}

QStringList GetSelectedHosts(TVolgaTable& Table)
{
  QStringList hosts;
  TDataField* name = Table.FieldByName(QStringLiteral("Name"));
  TDataField* use = Table.FieldByName(QStringLiteral("Use"));
  for (int row = 0; row < Table.RecordCount(); ++row) {
    if (Table.ViewText(row, use) == QStringLiteral("Yes")) {
      hosts << Table.ViewText(row, name);
    }
  }
  return hosts;
}

void LoadServerTable(TVolgaTable& Table, const QString& FileName)
{
  LoadTableOrSetAside(Table, FileName, OpenEmptyServerTable);
  Table.SetSortOptions(vsoInsertInOrder);
  Table.SetSaveOptions(savSortOnIndex);
  Table.SetIndexFieldNames(QStringLiteral("Name"));
}

void LoadScriptTable(TVolgaTable& Table, const QString& FileName)
{
  LoadTableOrSetAside(Table, FileName, OpenEmptyScriptTable);
  UnprotectScriptAnswers(Table, FileName);
}

bool SaveServerTable(TVolgaTable& Table, const QString& FileName)
{
  Table.CheckBrowseMode();
  return MakeFolderOf(FileName) && Table.SaveToFile(FileName);
}

// The temporary file gets the owner-only mode before a byte is written, and
// the rename keeps it.
bool SaveScriptTable(TVolgaTable& Table, const QString& FileName)
{
  Table.CheckBrowseMode();
  TVolgaTable stored;
  if (!ProtectedScriptTable(Table, stored) || !MakeFolderOf(FileName)) {
    return false;
  }
  QBuffer bytes;
  bytes.open(QIODevice::WriteOnly);
  stored.SaveToStream(bytes);
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(bytes.data()) != bytes.data().size() || !file.commit()) {
    ShowWriteError(FileName, file.errorString());
    return false;
  }
  return true;
}
