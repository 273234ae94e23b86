#include "logstore/DataBaseModule.h"

#include "Utils/MessageBox.h"
#include "logstore/JetDatabase.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<TDataBaseModule*> GDataBaseModule{nullptr};

constexpr int MaxUserCallLength = 14;

// The text of column 0 of the first row of a prepared look-up with one
// parameter, or empty; the statement is reset for the next call.
QString FirstText(TSqlStatement& Statement, const QString& Value)
{
  if (Value.isEmpty() || !Statement.IsValid()) {
    return QString();
  }
  Statement.Reset();
  Statement.Bind(1, Value);
  const QString result = Statement.Step() ? Statement.ColumnText(0) : QString();
  Statement.Reset();
  return result;
}

// Calls the handler for every usable line of a user list: lines end at CR or
// LF (runs of them are one break); a line is taken as it stands when it has
// 1 to 14 characters.
template <typename THandler>
void ForEachUserLine(const uchar* Data, qint64 Size, THandler Handler)
{
  qint64 start = 0;
  for (qint64 i = 0; i <= Size; ++i) {
    if (i < Size && Data[i] != '\r' && Data[i] != '\n') {
      continue;
    }
    const qint64 length = i - start;
    if (length >= 1 && length <= MaxUserCallLength) {
      Handler(QByteArray(reinterpret_cast<const char*>(Data + start), length));
    }
    start = i + 1;
  }
}

}  // namespace

QStringList UserDataBaseTables()
{
  return {QStringLiteral("ClubMembers"),
          QStringLiteral("Locators"),
          QStringLiteral("QSLManagers"),
          QStringLiteral("RDA"),
          QStringLiteral("LogModesToADIFModes"),
          QStringLiteral("ADIFModesToLogModes"),
          QStringLiteral("ExtProgModesToLogModes"),
          QStringLiteral("SubModes")};
}

void SetDataBaseModule(TDataBaseModule* Module)
{
  GDataBaseModule = Module;
}

TDataBaseModule* DataBaseModule()
{
  return GDataBaseModule;
}

TDataBaseModule::TDataBaseModule(const QString& DataFolder) : FDataFolder(DataFolder)
{
  if (!FDataFolder.endsWith(QLatin1Char('/'))) {
    FDataFolder += QLatin1Char('/');
  }
  DataModuleCreate();
}

TDataBaseModule::~TDataBaseModule()
{
  DataModuleDestroy();
}

QString TDataBaseModule::DataBaseFile() const
{
  return FDataFolder + QStringLiteral("DATA/DataBase.mdb");
}

QString TDataBaseModule::UserDataBaseFile() const
{
  return FDataFolder + QStringLiteral("DATA/UserDataBase.mdb");
}

QString TDataBaseModule::MasterDatFile() const
{
  return FDataFolder + QStringLiteral("DATA/MasterDat.mdb");
}

void TDataBaseModule::DataModuleCreate()
{
  if (!OpenADOConnection(DataBaseConnection, DataBaseFile())) {
    MSG(QStringLiteral("DataBase Error!\r\nReinstall log!"), QStringLiteral("Error!"), mbOK | mbIconError);
    Tag = -1;
    return;
  }
  if (!OpenUserDataBase()) {
    Tag = -1;
    return;
  }
  try {
    CopyMissingUserTables();
  } catch (const TSqlError& e) {
    ShowExceptionInfo("TDataBaseModule", e);
  }
  if (!OpenADOConnection(MasterDatConnection, MasterDatFile())) {
    Tag = -1;
    return;
  }
  try {
    PrepareDataSets();
  } catch (const TSqlError& e) {
    // A reference or user database without its tables cannot answer.
    ShowExceptionInfo("TDataBaseModule", e);
    Tag = -1;
    return;
  }
  InitUsersList();
}

bool TDataBaseModule::OpenUserDataBase()
{
  QString error;
  if (!QFileInfo::exists(UserDataBaseFile())) {
    CreateJetDatabase(UserDataBaseFile(), error);
  }
  if (OpenADOConnection(UserDataBaseConnection, UserDataBaseFile())) {
    return true;
  }
  UserDataBaseConnection.Close();
  QFile::remove(UserDataBaseFile());
  CreateJetDatabase(UserDataBaseFile(), error);
  MSG(QStringLiteral("UserDataBase recreated!"), QStringLiteral("Error!"), mbOK | mbIconError);
  return OpenADOConnection(UserDataBaseConnection, UserDataBaseFile());
}

// Each missing table comes with its columns, indexes and rows as one
// transaction, so an interrupted copy leaves the table missing (and copied
// again at the next start) rather than half filled.
void TDataBaseModule::CopyMissingUserTables()
{
  TSqlConnection& user = UserDataBaseConnection;
  TSqlStatement attach = user.Prepare(QStringLiteral("ATTACH DATABASE ? AS refdb"));
  attach.Bind(1, DataBaseFile());
  attach.Execute();
  for (const QString& table : UserDataBaseTables()) {
    if (user.TableExists(table)) {
      continue;
    }
    TSqlStatement schema = user.Prepare(
        QStringLiteral("SELECT sql FROM refdb.sqlite_master WHERE tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL "
                       "ORDER BY type = 'index', rowid"));
    schema.Bind(1, table);
    QStringList statements;
    while (schema.Step()) {
      statements << schema.ColumnText(0);
    }
    if (statements.isEmpty()) {
      continue;  // the reference database lacks it too
    }
    TSqlTransaction transaction(user);
    for (const QString& statement : statements) {
      user.Execute(statement);
    }
    user.Execute(QStringLiteral("INSERT INTO main.") + QuoteSqlName(table) + QStringLiteral(" SELECT * FROM refdb.") +
                 QuoteSqlName(table));
    transaction.Commit();
  }
  user.Execute(QStringLiteral("DETACH DATABASE refdb"));
}

void TDataBaseModule::PrepareDataSets()
{
  IOTADataSet = DataBaseConnection.Prepare(QStringLiteral("SELECT Description FROM IOTA WHERE IOTA = :IOTA"));
  RDADataSet = UserDataBaseConnection.Prepare(QStringLiteral("SELECT RDA FROM RDA WHERE Call = :Call"));
  SubModesDataSet =
      UserDataBaseConnection.Prepare(QStringLiteral("SELECT Mode FROM SubModes WHERE SubMode = :SubMode"));
  CallMemberDataSet = UserDataBaseConnection.Prepare(QStringLiteral("SELECT Club FROM ClubMembers WHERE Call = :Call"));
}

void TDataBaseModule::DataModuleDestroy()
{
  if (DataBaseModule() == this) {
    SetDataBaseModule(nullptr);
  }
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    UserList.clear();
  }
  // Statements go before their connections.
  IOTADataSet = TSqlStatement();
  RDADataSet = TSqlStatement();
  SubModesDataSet = TSqlStatement();
  CallMemberDataSet = TSqlStatement();
  UserDataBaseDataSet = TSqlStatement();
  StateCountySeparators.reset();
  DataBaseConnection.Close();
  UserDataBaseConnection.Close();
  MasterDatConnection.Close();
}

// --- Service users -----------------------------------------------------------------

void TDataBaseModule::AddUsersFromFile(const QString& FileName, bool TUserOf::*Flag)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
    return;
  }
  // The lists are large: read them through a read-only mapping.
  const qint64 size = file.size();
  const uchar* data = file.map(0, size);
  QByteArray bytes;
  if (!data) {
    bytes = file.readAll();
    data = reinterpret_cast<const uchar*>(bytes.constData());
  }
  ForEachUserLine(data, size, [&](const QByteArray& Call) {
    auto it = UserList.find(Call);
    if (it == UserList.end()) {
      it = UserList.insert(Call, TUserOf());
    }
    (*it).*Flag = true;
  });
}

void TDataBaseModule::InitUsersList()
{
  std::lock_guard<std::recursive_mutex> guard(FLock);
  UserList.clear();
  AddUsersFromFile(FDataFolder + QStringLiteral("DATA/LoTWUsers.txt"), &TUserOf::LoTW);
  AddUsersFromFile(FDataFolder + QStringLiteral("DATA/eQSLUsers.txt"), &TUserOf::eQSL);
  AddUsersFromFile(FDataFolder + QStringLiteral("DATA/HamlogUsers.txt"), &TUserOf::Hamlog);
}

void TDataBaseModule::IsUserOf(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog)
{
  const QByteArray key = EncodeText8(Call);
  std::lock_guard<std::recursive_mutex> guard(FLock);
  const TUserOf user = UserList.value(key);
  LoTW = user.LoTW;
  eQSL = user.eQSL;
  Hamlog = user.Hamlog;
}

// --- Prepared look-ups -------------------------------------------------------------

QString TDataBaseModule::GetIOTADescription(const QString& IOTA)
{
  return FirstText(IOTADataSet, IOTA);
}

QString TDataBaseModule::GetRDA(const QString& Call)
{
  return FirstText(RDADataSet, Call);
}

QString TDataBaseModule::GetModeFromSubmode(const QString& SubMode)
{
  return FirstText(SubModesDataSet, SubMode);
}

QString TDataBaseModule::GetClubs(const QString& Call)
{
  if (Call.isEmpty() || !CallMemberDataSet.IsValid()) {
    return QString();
  }
  QStringList clubs;
  CallMemberDataSet.Reset();
  CallMemberDataSet.Bind(1, Call);
  while (CallMemberDataSet.Step()) {
    const QString club = CallMemberDataSet.ColumnText(0);
    if (!club.isEmpty() && !clubs.contains(club)) {
      clubs << club;
    }
  }
  CallMemberDataSet.Reset();
  return clubs.join(QLatin1Char(','));
}

// --- Locked look-ups on connections of their own -----------------------------------

std::unique_ptr<TSqlConnection> TDataBaseModule::OpenOwnConnection(const QString& FileName) const
{
  auto connection = std::make_unique<TSqlConnection>();
  if (!connection->Open(FileName, somExisting)) {
    return nullptr;
  }
  return connection;
}

// Column 0 of every row of Sql on the user database; Mode, when not null, is
// its one parameter.
QStringList TDataBaseModule::SubModesColumn(const QString& Sql, const QString& Mode)
{
  std::lock_guard<std::recursive_mutex> guard(FLock);
  QStringList values;
  std::unique_ptr<TSqlConnection> connection = OpenOwnConnection(UserDataBaseFile());
  if (!connection) {
    return values;
  }
  try {
    TSqlStatement statement = connection->Prepare(Sql);
    if (!Mode.isNull()) {
      statement.Bind(1, Mode);
    }
    while (statement.Step()) {
      values << statement.ColumnText(0);
    }
  } catch (const TSqlError&) {
    values.clear();  // a user database without SubModes lists nothing
  }
  return values;
}

void TDataBaseModule::GetAllModesNameList(QStringList& SubModes, bool ClearList)
{
  if (ClearList) {
    SubModes.clear();
  }
  SubModes << SubModesColumn(QStringLiteral("SELECT DISTINCT Mode FROM SubModes"), QString());
}

void TDataBaseModule::GetAllSubModesNameList(QStringList& SubModes, bool ClearList)
{
  if (ClearList) {
    SubModes.clear();
  }
  SubModes << SubModesColumn(QStringLiteral("SELECT SubMode FROM SubModes ORDER BY KeyField"), QString());
}

void TDataBaseModule::GetSubModesFromMode(const QString& Mode, QStringList& SubModes, bool ClearList)
{
  if (ClearList) {
    SubModes.clear();
  }
  if (Mode.isEmpty()) {
    return;
  }
  SubModes << SubModesColumn(QStringLiteral("SELECT SubMode FROM SubModes WHERE Mode = ? ORDER BY KeyField"), Mode);
}

bool GetRICDataForCall(const QString& Call, QString& IM, QString& GOR, QString& EMAIL)
{
  TDataBaseModule* module = DataBaseModule();
  if (Call.isEmpty() || !module) {
    return false;
  }
  std::lock_guard<std::recursive_mutex> guard(module->Lock());
  std::unique_ptr<TSqlConnection> connection = module->OpenOwnConnection(module->DataBaseFile());
  if (!connection) {
    return false;
  }
  try {
    TSqlStatement statement = connection->Prepare(QStringLiteral("SELECT IM, GOR, EMAIL FROM RIC WHERE CALL = ?"));
    statement.Bind(1, Call);
    if (!statement.Step()) {
      return false;
    }
    QString* values[] = {&IM, &GOR, &EMAIL};
    for (int i = 0; i < 3; ++i) {
      if (values[i]->isEmpty()) {
        *values[i] = statement.ColumnText(i);
      }
    }
    return true;
  } catch (const TSqlError&) {
    return false;
  }
}

QString GetLocatorFromUserDataBase(const QString& Call)
{
  TDataBaseModule* module = DataBaseModule();
  if (Call.isEmpty() || !module) {
    return QString();
  }
  std::lock_guard<std::recursive_mutex> guard(module->Lock());
  std::unique_ptr<TSqlConnection> connection = module->OpenOwnConnection(module->UserDataBaseFile());
  if (!connection) {
    return QString();
  }
  try {
    TSqlStatement statement = connection->Prepare(QStringLiteral("SELECT Locator FROM Locators WHERE Call = ?"));
    statement.Bind(1, Call);
    return statement.Step() ? statement.ColumnText(0) : QString();
  } catch (const TSqlError&) {
    return QString();
  }
}
