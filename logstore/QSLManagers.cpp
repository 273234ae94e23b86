#include "logstore/QSLManagers.h"

#include "Utils/RegularQZ.h"
#include "Utils/StringUtils.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <vector>

void EnsureQSLManagerInfoColumn(TSqlConnection& UserDataBase)
{
  if (!UserDataBase.ColumnNames(QStringLiteral("QSLManagers")).contains(QStringLiteral("Info"), Qt::CaseInsensitive)) {
    UserDataBase.Execute(QStringLiteral("ALTER TABLE QSLManagers ADD COLUMN Info TEXT"));
  }
}

TSqlStatement CreateQSLManagerDataSet(TSqlConnection& UserDataBase)
{
  return UserDataBase.Prepare(
      QStringLiteral("SELECT KeyField, Manager, FromDate, ToDate FROM QSLManagers WHERE DXCall = :DXCall ORDER BY "
                     "ToDate"));
}

qint64 FindQSLManagerForCall(TSqlStatement& DataSet, const QString& DXCall, QString& Manager, double Date)
{
  DataSet.Reset();
  DataSet.Bind(QStringLiteral(":DXCall"), DXCall);
  qint64 taken = -1;
  qint64 last = -1;
  QString takenManager;
  QString lastManager;
  int rows = 0;
  while (DataSet.Step()) {
    ++rows;
    last = DataSet.ColumnInt64(0);
    lastManager = DataSet.ColumnText(1);
    const double from = std::round(DataSet.ColumnDouble(2));
    const double to = std::round(DataSet.ColumnDouble(3));
    if (from <= Date && Date <= to) {
      taken = last;
      takenManager = lastManager;
      break;
    }
    // A row whose period is reversed around Date is passed over.
    if (!(from > Date && to < Date)) {
      taken = last;
      takenManager = lastManager;
    }
  }
  DataSet.Reset();
  if (rows == 0) {
    Manager.clear();
    return -1;
  }
  if (taken < 0) {
    taken = last;
    takenManager = lastManager;
  }
  Manager = takenManager;
  return taken;
}

double LastQSLManagerDate(TSqlConnection& UserDataBase)
{
  return UserDataBase.QueryValue(QStringLiteral("SELECT Max(ToDate) FROM QSLManagers")).toDouble();
}

TQSLManagerMerge::TQSLManagerMerge(TSqlConnection& UserDataBase)
    : FFind(UserDataBase.Prepare(
          QStringLiteral("SELECT KeyField, FromDate, ToDate FROM QSLManagers WHERE (DXCall = :DXCall) AND (Manager = "
                         ":Manager) ORDER BY ToDate"))),
      FInsert(UserDataBase.Prepare(
          QStringLiteral("INSERT INTO QSLManagers (DXCall, Manager, FromDate, ToDate, Info) VALUES (?, ?, ?, ?, ?)"))),
      FUpdate(UserDataBase.Prepare(QStringLiteral(
          "UPDATE QSLManagers SET FromDate = ?, ToDate = ?, Info = COALESCE(?, Info) WHERE KeyField = ?")))
{
}

void TQSLManagerMerge::AddOrMergeManager(const QString& DXCall, const QString& Manager, TManagerImportCounts& Counts,
                                         double ToDate, double FromDate, const QString& Info)
{
  if (DXCall.isEmpty() || Manager.isEmpty()) {
    return;
  }
  FFind.Reset();
  FFind.Bind(QStringLiteral(":DXCall"), DXCall);
  FFind.Bind(QStringLiteral(":Manager"), Manager);
  qint64 key = -1;
  double from = 0;
  double to = 0;
  while (FFind.Step()) {
    key = FFind.ColumnInt64(0);
    from = FFind.ColumnDouble(1);
    to = FFind.ColumnDouble(2);
  }
  FFind.Reset();
  const QString info = Info.isEmpty() ? QString() : Info;  // null keeps the stored info
  if (key < 0) {
    FInsert.Reset();
    FInsert.Bind(1, DXCall);
    FInsert.Bind(2, Manager);
    FInsert.Bind(3, FromDate);
    FInsert.Bind(4, ToDate);
    FInsert.Bind(5, info);
    FInsert.Execute();
    ++Counts.Added;
    return;
  }
  if (ToDate <= to && FromDate >= from) {
    return;
  }
  FUpdate.Reset();
  FUpdate.Bind(1, std::min(from, FromDate));
  FUpdate.Bind(2, std::max(to, ToDate));
  FUpdate.Bind(3, info);
  FUpdate.Bind(4, key);
  FUpdate.Execute();
  ++Counts.Updated;
}

// ---- The weekly list ----------------------------------------------------------

bool ParseWeeklyListDate(const QString& Text, double& Date)
{
  QString text = Text.trimmed();
  if (text.size() == 8) {
    text.prepend(u'0');
  }
  static const QStringList months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  bool dayOk = false;
  bool yearOk = false;
  const int day = text.mid(0, 2).toInt(&dayOk);
  const int month = int(months.indexOf(text.mid(3, 3).toUpper())) + 1;
  const int year = text.mid(7, 2).toInt(&yearOk);
  const QDate date(year >= 96 ? 1900 + year : 2000 + year, month, day);
  if (!dayOk || !yearOk || month == 0 || text.size() < 9 || !date.isValid()) {
    return false;
  }
  Date = DateToSerial(date);
  return true;
}

void WeekendPeriod(double& FromDate, double& ToDate)
{
  // 1 Sunday ... 7 Saturday.
  const int d = SerialToDate(FromDate).dayOfWeek() % 7 + 1;
  ToDate = FromDate - d + 8;
  FromDate = FromDate + 6 - d;
}

QList<QPair<QString, QString>> WeeklyListPairs(const QString& Line)
{
  static const int columns[3][4] = {{0, 12, 12, 12}, {24, 13, 37, 13}, {50, 12, 62, 12}};
  QList<QPair<QString, QString>> pairs;
  for (const auto& c : columns) {
    const QString call = Line.mid(c[0], c[1]).trimmed();
    const QString manager = Line.mid(c[2], c[3]).trimmed();
    if (!call.isEmpty() && !manager.isEmpty()) {
      pairs.append({call, manager});
    }
  }
  return pairs;
}

namespace {

// The lines of a text file; false when it cannot be read.
bool ReadTextLines(const QString& FileName, QStringList& Lines, QString& Error)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    Error = QStringLiteral("Can not open file: ") + FileName;
    return false;
  }
  Lines = DecodeTextFile(file.readAll()).split(u'\n');
  for (QString& line : Lines) {
    if (line.endsWith(u'\r')) {
      line.chop(1);
    }
  }
  return true;
}

// Runs Body in one transaction that keeps what was merged also when Body
// fails or throws.
bool InImportTransaction(TSqlConnection& UserDataBase, QString& Error, const std::function<bool()>& Body)
{
  TSqlTransaction transaction(UserDataBase);
  bool done = false;
  try {
    done = Body();
  } catch (const std::exception& error) {
    Error = QString::fromUtf8(error.what());
  }
  transaction.Commit();
  return done;
}

QString DateText(double Date)
{
  return QLocale::c().toString(SerialToDate(Date), QStringLiteral("d-MMM-yyyy"));
}

}  // namespace

bool ImportWeeklyList(TSqlConnection& UserDataBase, const QString& FileName, TManagerImportCounts& Counts,
                      const TCorrectDate& CorrectDate, const TManagerImportStep& Step, QString& Error)
{
  QStringList lines;
  if (!ReadTextLines(FileName, lines, Error)) {
    return false;
  }
  return InImportTransaction(UserDataBase, Error, [&] {
    TQSLManagerMerge merge(UserDataBase);
    double from = 0;
    double to = 0;
    for (const QString& line : lines) {
      if (line.startsWith(u' ')) {
        QString text = line.trimmed();
        const bool corrected = text.size() >= 8 || (CorrectDate && CorrectDate(text, from));
        if (!corrected || !ParseWeeklyListDate(text, from)) {
          Error = QStringLiteral("Wrong date in the list: ") + line.trimmed() + QStringLiteral(" (last date: ") +
                  DateText(from) + u')';
          return false;
        }
        to = from;
      } else if (line.trimmed().compare(QLatin1String("WEEKEND"), Qt::CaseInsensitive) == 0) {
        WeekendPeriod(from, to);
      } else {
        for (const auto& [call, manager] : WeeklyListPairs(line)) {
          merge.AddOrMergeManager(call, manager, Counts, to, from, QString());
        }
      }
      if (Step && Step(Counts)) {
        break;
      }
    }
    return true;
  });
}

// ---- Text files by a line mask ---------------------------------------------

void TManagerTextMask::SetMask(const QString& Mask)
{
  FFormatTXT = Mask;
  FFieldNames.clear();
  for (;;) {
    const qsizetype open = FFormatTXT.indexOf(u'<');
    const qsizetype close = open < 0 ? -1 : FFormatTXT.indexOf(u'>', open);
    if (close < 0) {
      break;
    }
    const QString name = FFormatTXT.mid(open + 1, close - open - 1);
    FFormatTXT.replace(open, close - open + 1, QStringLiteral("%s"));
    FFieldNames << name;
  }
  FValues = QStringList(FFieldNames.size(), QString());
}

bool TManagerTextMask::Scan(const QString& Line)
{
  FValues = QStringList(FFieldNames.size(), QString());
  std::vector<TScanValue> targets;
  for (QString& value : FValues) {
    targets.emplace_back(&value);
  }
  const bool matched =
      ScanStringQZ(Line, FFormatTXT, std::span<const TScanValue>(targets), soTextMayEndFirst | soStoreStars) > 0;
  for (QString& value : FValues) {
    value = value.trimmed();
  }
  return matched;
}

QString TManagerTextMask::GetValueFromFieldTxt(const QString& FieldTxt) const
{
  const qsizetype index = FFieldNames.indexOf(FieldTxt);
  return index < 0 ? QString() : FValues.value(index);
}

void TManagerTextMask::GetDataFromStr(const QString& S, QString& DXCall, double& ToDate, double& FromDate,
                                      QString& Info, QString& Manager, const QString& FromFormat,
                                      const QString& ToFormat)
{
  Scan(S);
  DXCall = GetValueFromFieldTxt(QStringLiteral("DXCall"));
  Manager = GetValueFromFieldTxt(QStringLiteral("Manager"));
  Info = GetValueFromFieldTxt(QStringLiteral("Info"));
  const double today = DateToSerial(QDate::currentDate());
  const auto dateOf = [&](const char* Name, const QString& Format, bool Start) {
    const QString text = GetValueFromFieldTxt(QLatin1String(Name));
    const QDate date = text.isEmpty() ? QDate() : ParseDateByPattern(text, Format, Start);
    return date.isValid() ? DateToSerial(date) : today;
  };
  FromDate = dateOf("FromDate", FromFormat, true);
  ToDate = dateOf("ToDate", ToFormat, false);
  if (ToDate < FromDate) {
    FromDate = ToDate;
  }
}

bool ImportManagersFromText(TSqlConnection& UserDataBase, const QString& FileName, TManagerTextMask& Mask,
                            const QString& FromFormat, const QString& ToFormat, TManagerImportCounts& Counts,
                            const TManagerImportStep& Step, QString& Error)
{
  QStringList lines;
  if (!ReadTextLines(FileName, lines, Error)) {
    return false;
  }
  return InImportTransaction(UserDataBase, Error, [&] {
    TQSLManagerMerge merge(UserDataBase);
    for (const QString& line : lines) {
      QString call, manager, info;
      double from = 0;
      double to = 0;
      Mask.GetDataFromStr(line, call, to, from, info, manager, FromFormat, ToFormat);
      merge.AddOrMergeManager(call, manager, Counts, to, from, info);
      if (Step && Step(Counts)) {
        break;
      }
    }
    return true;
  });
}

// ---- A table of another database -------------------------------------------

namespace {

bool OpenOtherDatabase(TSqlConnection& Connection, const QString& BaseFile, QString* Error = nullptr)
{
  return Connection.Open(BaseFile, somExisting, Error);
}

// Name as the database spells it, or empty when it has no such name.
QString NameOf(const QStringList& Names, const QString& Name)
{
  for (const QString& known : Names) {
    if (known.compare(Name, Qt::CaseInsensitive) == 0 && IsValidSqlName(known)) {
      return known;
    }
  }
  return QString();
}

// The date of a source value: a stored day number as it stands, a text by
// its pattern.
double SourceDate(const QVariant& Value, const QString& Format, bool Start)
{
  if (Value.typeId() == QMetaType::Double || Value.typeId() == QMetaType::LongLong) {
    return std::floor(Value.toDouble());
  }
  const QDate date = ParseDateByPattern(Value.toString().trimmed(), Format, Start);
  if (!date.isValid()) {
    throw std::runtime_error("a date does not convert");
  }
  return DateToSerial(date);
}

}  // namespace

QStringList DatabaseTableNames(const QString& BaseFile)
{
  TSqlConnection connection;
  return OpenOtherDatabase(connection, BaseFile) ? connection.TableNames() : QStringList();
}

QStringList DatabaseColumnNames(const QString& BaseFile, const QString& Table)
{
  TSqlConnection connection;
  if (!OpenOtherDatabase(connection, BaseFile)) {
    return {};
  }
  const QString table = NameOf(connection.TableNames(), Table);
  return table.isEmpty() ? QStringList() : connection.ColumnNames(table);
}

bool ImportManagersFromTable(TSqlConnection& UserDataBase, const QString& BaseFile, const QString& Table,
                             const TManagerTableColumns& Columns, TManagerImportCounts& Counts,
                             const TManagerImportStep& Step, QString& Error)
{
  TSqlConnection source;
  if (!OpenOtherDatabase(source, BaseFile, &Error)) {
    return false;
  }
  const QString table = NameOf(source.TableNames(), Table);
  const QStringList known = table.isEmpty() ? QStringList() : source.ColumnNames(table);
  QStringList selected;
  for (const QString& column : {Columns.DXCall, Columns.Manager, Columns.FromDate, Columns.ToDate}) {
    selected << NameOf(known, column);
  }
  selected << (Columns.Info.isEmpty() ? QString() : NameOf(known, Columns.Info));
  if (table.isEmpty() || selected.mid(0, 4).contains(QString()) || (!Columns.Info.isEmpty() && selected[4].isEmpty())) {
    Error = QStringLiteral("The table or a column is not in the database: ") + Table;
    return false;
  }
  QStringList quoted;
  for (const QString& column : selected) {
    quoted << (column.isEmpty() ? QStringLiteral("NULL") : QuoteSqlName(column));
  }
  TSqlStatement rows =
      source.Prepare(QStringLiteral("SELECT ") + quoted.join(u',') + QStringLiteral(" FROM ") + QuoteSqlName(table));
  return InImportTransaction(UserDataBase, Error, [&] {
    TQSLManagerMerge merge(UserDataBase);
    while (rows.Step()) {
      const double from = SourceDate(rows.ColumnValue(2), Columns.FromFormat, true);
      const double to = SourceDate(rows.ColumnValue(3), Columns.ToFormat, false);
      merge.AddOrMergeManager(rows.ColumnText(0).trimmed(), rows.ColumnText(1).trimmed(), Counts, to, from,
                              rows.ColumnText(4).trimmed());
      if (Step && Step(Counts)) {
        break;
      }
    }
    return true;
  });
}

// ---- Writing out ---------------------------------------------------------------

QString ManagerTextLine(const QString& DXCall, const QString& Manager, double FromDate, double ToDate,
                        const QString& Info, const QString& DateFormat)
{
  const QLocale locale;
  QString line = DXCall + u',' + Manager + u',' + locale.toString(SerialToDate(FromDate), DateFormat) + u',' +
                 locale.toString(SerialToDate(ToDate), DateFormat);
  if (!Info.isEmpty()) {
    line += u',' + Info;
  }
  return line;
}

bool SaveManagersToText(TSqlConnection& UserDataBase, const QString& FileName, const QString& DateFormat, int& Count,
                        const std::function<bool(int Count)>& Step)
{
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  TSqlStatement rows = UserDataBase.Prepare(
      QStringLiteral("SELECT DXCall, Manager, FromDate, ToDate, Info FROM QSLManagers ORDER BY DXCall, FromDate"));
  Count = 0;
  while (rows.Step()) {
    file.write(EncodeText8(ManagerTextLine(rows.ColumnText(0), rows.ColumnText(1), rows.ColumnDouble(2),
                                           rows.ColumnDouble(3), rows.ColumnText(4), DateFormat)) +
               "\r\n");
    ++Count;
    if (Step && Step(Count)) {
      break;
    }
  }
  return file.commit();
}

void ClearManagers(TSqlConnection& UserDataBase)
{
  UserDataBase.Execute(QStringLiteral("DELETE FROM QSLManagers"));
}
