#include "contest/WkdCfmQuery.h"

#include "Utils/StringUtils.h"
#include "logstore/FieldTags.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"

#include <QPointer>
#include <QRegularExpression>

const QStringList WkdCfmStatisticNames = {
    QStringLiteral("DXCC"), QStringLiteral("P150C"),       QStringLiteral("State/Oblast"), QStringLiteral("County/RDA"),
    QStringLiteral("IOTA"), QStringLiteral("WWLocator"),   QStringLiteral("WFF"),          QStringLiteral("WAZ"),
    QStringLiteral("ITU"),  QStringLiteral("Call Worked"), QStringLiteral("WPX")};

namespace {

const QString Country = QStringLiteral("Country");
const QString WWLoc = QStringLiteral("WWLoc");

}  // namespace

TWkdCfmAward InitAwardData(const QString& AwardName)
{
  static const QHash<QString, QStringList> keys = {
      {QStringLiteral("DXCC"), {Country}},
      {QStringLiteral("P150C"), {QStringLiteral("P150C")}},
      {QStringLiteral("WPX"), {QStringLiteral("Prefix")}},
      {QStringLiteral("Call Worked"), {QStringLiteral("Call")}},
      {QStringLiteral("State/Oblast"), {Country, QStringLiteral("State")}},
      {QStringLiteral("County/RDA"), {Country, QStringLiteral("State"), QStringLiteral("County")}},
      {QStringLiteral("IOTA"), {QStringLiteral("IOTA")}},
      {QStringLiteral("WWLocator"), {WWLoc}},
      {QStringLiteral("WFF"), {QStringLiteral("WFF")}},
      {QStringLiteral("WAZ"), {QStringLiteral("WAZ")}},
      {QStringLiteral("ITU"), {QStringLiteral("ITU")}},
  };
  TWkdCfmAward award;
  award.AwardName = AwardName;
  award.KeyFields = keys.value(AwardName);
  award.NumericKey = AwardName == QLatin1String("WAZ") || AwardName == QLatin1String("ITU");
  award.SquareKey = AwardName == QLatin1String("WWLocator");
  return award;
}

QString WkdCfmFrameName(const QString& AwardName)
{
  return QStringLiteral("StatisticFrame_") + FilterIdentChars(AwardName);
}

QString LocatorSquare(const QString& Locator)
{
  return Locator.size() == 6 || Locator.size() == 4 ? Locator.left(4) : QString();
}

namespace {

QString ZoneText(qint32 Zone)
{
  return Zone > 0 ? QString::number(Zone) : QString();
}

// The value of a call-derived key field, or none for any other field.
QString CallKeyValue(const QString& Field, const QString& Call)
{
  if (Field == QLatin1String("Call")) {
    return Call;
  }
  TCountryData data;
  GetCountryDataForCall(Call, TodayDayNumber(), data);
  if (Field == Country) {
    return data.MainPref;
  }
  if (Field == QLatin1String("P150C")) {
    return data.P150C;
  }
  if (Field == QLatin1String("Prefix")) {
    return data.Prefix;
  }
  if (Field == QLatin1String("WAZ")) {
    return ZoneText(data.WAZ);
  }
  if (Field == QLatin1String("ITU")) {
    return ZoneText(data.ITU);
  }
  return QString();
}

QString KeyValue(const QString& Field, int Index, const TWkdCfmKeyInput& Input)
{
  switch (Input.Window) {
    case acwGrid: {
      const QString value = Input.Fields.value(Field).trimmed();
      return Field == WWLoc ? LocatorSquare(value) : value;
    }
    case acwContest:
      return CallKeyValue(Field, Input.Call.trimmed());
    case acwQSOEntry: {
      // The entry's own lines give the fields a call does not decide.
      if (Field == WWLoc) {
        return LocatorSquare(Input.Fields.value(Field).trimmed());
      }
      if (Index > 0 || Field == QLatin1String("IOTA") || Field == QLatin1String("WFF")) {
        return Input.Fields.value(Field).trimmed();
      }
      return CallKeyValue(Field, Input.Call.trimmed());
    }
    default:
      return QString();
  }
}

}  // namespace

QStringList WkdCfmKeyValues(const TWkdCfmAward& Award, const TWkdCfmKeyInput& Input)
{
  if (Input.Window == acwContest && Award.KeyFields.size() != 1) {
    return {};
  }
  QStringList values;
  for (int i = 0; i < Award.KeyFields.size(); ++i) {
    const QString value = KeyValue(Award.KeyFields[i], i, Input);
    if (value.isEmpty()) {
      return {};
    }
    values << value;
  }
  return values;
}

QStringList WkdCfmLogModes(const TWkdCfmOptions& Options)
{
  if (Options.ModeType != mtLogModeFromDXCCMode) {
    return Options.GridModes;
  }
  QStringList modes;
  for (const QString& group : Options.GridModes) {
    modes << GetModeListForModeDXCC(group, QStringLiteral(","), false).split(QLatin1Char(','), Qt::SkipEmptyParts);
  }
  modes.removeDuplicates();
  return modes;
}

QString WkdCfmKeyCondition(const TWkdCfmAward& Award, TCrosstabQuery& Query, const QStringList& Keys)
{
  QStringList parts;
  for (int i = 0; i < Award.KeyFields.size() && i < Keys.size(); ++i) {
    const QString name = QStringLiteral(":Param%1").arg(i + 1);
    const QString column = Award.SquareKey ? QStringLiteral("substr(WWLoc,1,4)") : QuoteSqlName(Award.KeyFields[i]);
    // A zone is compared as the number the log column holds.
    parts << (Award.NumericKey ? QStringLiteral("%1 = CAST(%2 AS INTEGER)") : QStringLiteral("%1 = %2"))
                 .arg(column, name);
    Query.Binds.insert(name, Keys[i]);
  }
  return parts.join(QStringLiteral(" AND "));
}

TCrosstabQuery BuildWkdCfmQuery(const TWkdCfmAward& Award, const QStringList& Keys, const TWkdCfmOptions& Options)
{
  TCrosstabQuery query;
  const QString condition = WkdCfmKeyCondition(Award, query, Keys) + QStringLiteral(" AND ") +
                            BoundInList(query, QStringLiteral("BandADIF"), QStringLiteral("Band"), Options.Bands) +
                            QStringLiteral(" AND ") +
                            BoundInList(query, QStringLiteral("Mode"), QStringLiteral("Mode"), WkdCfmLogModes(Options));
  query.KeyColumns = {QStringLiteral("BandADIF")};
  query.Select = QStringLiteral("L.BandADIF");
  query.From = GroupedLogSource(Options.Logs, {}, {}, condition, Options.Period);
  query.GroupBy = QStringLiteral("L.BandADIF");
  query.Pivot = QStringLiteral("L.Mode");
  query.Head = BuildTransformHead(Options.Choice, Options.Detail ? ckDetail : ckChosenSums);
  query.Period = Options.Period;
  query.LogCount = Options.Logs.size();
  return query;
}

namespace {

QString Quoted(const QString& Value)
{
  return StringsToQuotedCommaText({Value});
}

}  // namespace

QString WkdCfmCellStatement(const TWkdCfmAward& Award, const QStringList& Keys, const TWkdCfmOptions& Options,
                            const QString& Band, const QString& GridMode)
{
  QStringList parts;
  for (int i = 0; i < Award.KeyFields.size() && i < Keys.size(); ++i) {
    const QString column = Award.SquareKey ? QStringLiteral("substr(WWLoc,1,4)") : QuoteSqlName(Award.KeyFields[i]);
    parts << column + QStringLiteral(" = ") + (Award.NumericKey ? QString::number(Keys[i].toInt()) : Quoted(Keys[i]));
  }
  const bool corner = Band.isEmpty() && GridMode.isEmpty();
  if (corner || !Band.isEmpty()) {
    parts << QStringLiteral("BandADIF IN (") + StringsToQuotedCommaText(corner ? Options.Bands : QStringList{Band}) +
                 QLatin1Char(')');
  }
  if (corner || !GridMode.isEmpty()) {
    TWkdCfmOptions modes = Options;
    if (!corner) {
      modes.GridModes = QStringList{GridMode};
    }
    parts << QStringLiteral("Mode IN (") + StringsToQuotedCommaText(WkdCfmLogModes(modes)) + QLatin1Char(')');
  }
  return FieldTagsSelectTemplate + QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND ")) +
         LiteralDatePeriodSQL(Options.Period);
}

namespace {

// Adds two cells of the same kind sum by sum ("s/r" or "s_s_../r_r_..").
QString AddCells(const QString& A, const QString& B)
{
  if (A.isEmpty()) {
    return B;
  }
  const QStringList a = A.split(QRegularExpression(QStringLiteral("[/_]")));
  const QStringList b = B.split(QRegularExpression(QStringLiteral("[/_]")));
  QString sum;
  int position = 0;
  for (int i = 0; i < a.size() && i < b.size(); ++i) {
    position += a[i].size();
    sum += QString::number(a[i].toLongLong() + b[i].toLongLong());
    if (position < A.size()) {
      sum += A[position++];
    }
  }
  return sum;
}

QString CellText(const QString& Summed, const TWkdCfmOptions& Options)
{
  const TCfmWkd state = GetCfmWkd(Summed, Options.Detail, Options.Choice);
  switch (state.CfmWkdType) {
    case cwCfm:
      return Options.Detail ? QStringLiteral("C") + state.CfmWkdValue : state.CfmWkdValue;
    case cwSnt:
      if (Options.ShowSentQSL) {
        return Options.Detail ? QStringLiteral("S") + state.CfmWkdValue : state.CfmWkdValue;
      }
      return Options.Detail ? QStringLiteral("W") : QStringLiteral("Wkd");
    case cwWkd:
      return Options.Detail ? QStringLiteral("W") : QStringLiteral("Wkd");
    case cwNone:
      break;
  }
  return QString();
}

}  // namespace

TWkdCfmCells FillWkdCfmCells(const TCrosstab& Table, const TWkdCfmOptions& Options)
{
  QHash<QString, int> rowOf;
  for (int row = 0; row < Table.Keys.size(); ++row) {
    rowOf.insert(Table.Keys[row].value(0), row);
  }
  TWkdCfmCells cells(Options.Bands.size(), QStringList(QVector<QString>(Options.GridModes.size())));
  for (int b = 0; b < Options.Bands.size(); ++b) {
    const auto row = rowOf.constFind(Options.Bands[b]);
    if (row == rowOf.cend()) {
      continue;
    }
    for (int m = 0; m < Options.GridModes.size(); ++m) {
      TWkdCfmOptions single = Options;
      single.GridModes = {Options.GridModes[m]};
      QString summed;
      for (const QString& mode : WkdCfmLogModes(single)) {
        const int column = Table.Columns.indexOf(mode);
        if (column >= 0 && !Table.Cells[row.value()][column].isEmpty()) {
          summed = AddCells(summed, Table.Cells[row.value()][column]);
        }
      }
      cells[b][m] = CellText(summed, Options);
    }
  }
  return cells;
}

bool WkdCfmCellsEmpty(const TWkdCfmCells& Cells)
{
  for (const QStringList& row : Cells) {
    for (const QString& cell : row) {
      if (!cell.isEmpty()) {
        return false;
      }
    }
  }
  return true;
}

TWkdCfmQueryThread::TWkdCfmQueryThread(const QString& LogFile, const TWkdCfmAward& Award, const QStringList& Keys,
                                       const TWkdCfmOptions& Options, QObject* Receiver, TDone Done)
    : FLogFile(LogFile), FAward(Award), FKeys(Keys), FOptions(Options), FReceiver(Receiver), FDone(std::move(Done))
{
}

TWkdCfmQueryThread::~TWkdCfmQueryThread()
{
  Terminate();
  wait();
}

void TWkdCfmQueryThread::run()
{
  TWkdCfmCells cells;
  try {
    TSqlConnection connection;
    if (!connection.Open(FLogFile, somExisting)) {
      return;
    }
    cells = FillWkdCfmCells(
        RunCrosstab(connection, BuildWkdCfmQuery(FAward, FKeys, FOptions), WkdCfmLogModes(FOptions)), FOptions);
  } catch (const TSqlError&) {
    return;  // the grid stays as it was cleared
  }
  if (FTerminated) {
    return;
  }
  QPointer<TWkdCfmQueryThread> self(this);
  QMetaObject::invokeMethod(FReceiver, [self, cells] {
    // The frame may have dropped this thread while the call was queued.
    if (self != nullptr && !self->Terminated()) {
      self->FDone(cells);
    }
  });
}
