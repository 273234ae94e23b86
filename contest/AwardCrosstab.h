#pragma once
// The worked/confirmed crosstab every award and statistic table is built
// from: rows are the counted entities (award references, countries, calls),
// columns the bands or the modes, and each cell one text that says how many
// QSOs fall there and which QSL flags they carry. SQLite has no pivot, so one
// statement groups by the row keys and the pivot column, and the rows are
// spread over the fixed column list here. Runs on the caller's connection and
// thread; reads the logs and the award database, never changes them.

#include "contest/statistic/SelectPeriodUnit.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class TSqlConnection;

// The sent and received QSL columns, in the order of the cell's sums.
extern const std::array<const char*, 6> QSLSentColumns;
extern const std::array<const char*, 16> QSLReceivedColumns;

// The chosen QSL methods: the first six sent columns, the sixteen received.
struct TQSLChoice {
  std::array<bool, 6> Sent{};
  std::array<bool, 16> Received{};
};

// The three cell kinds: per-method sums, counts, sums of the chosen methods.
enum TCrosstabKind { ckDetail = 0, ckCounts = 1, ckChosenSums = 2 };

// The SQL expression of one cell over the QSO rows aliased L. No chosen sent
// (or received) column means all of them.
QString BuildTransformHead(const TQSLChoice& Choice, TCrosstabKind Kind);

enum TCfmWkdType { cwCfm, cwSnt, cwWkd, cwNone };

struct TCfmWkd {
  TCfmWkdType CfmWkdType = cwNone;
  QString CfmWkdValue;
};

// Reads one cell: a chosen-sums cell in summary (Detail false), a detail cell
// with the marks of the chosen methods. An empty cell gives cwNone.
TCfmWkd GetCfmWkd(const QString& CellValue, bool Detail, const TQSLChoice& Choice);

// The condition on the chosen received columns, as " AND (QSLR<>0 OR ...)";
// empty when none is chosen.
QString GetConfirmedCondition(const TQSLChoice& Choice);

// The checked items of a list, or all of them when none is checked.
QStringList GetCheckedSQLList(const QStringList& Items, const QVector<bool>& Checked);

// A computed crosstab: KeyColumns name the row keys, Columns the pivot
// values in their order; each row has its keys and one cell per column
// (empty where no QSO falls).
struct TCrosstab {
  QStringList KeyColumns;
  QStringList Columns;
  QVector<QStringList> Keys;
  QVector<QStringList> Cells;
};

// One crosstab statement: Select names the key expressions (with AS), From
// the source with its joins and filters, GroupBy the key expressions, Pivot
// the column expression, Head the cell. Binds are named parameters and the
// date period of each log index is bound too.
struct TCrosstabQuery {
  QStringList KeyColumns;
  QString Select;
  QString From;
  QString GroupBy;
  QString OrderBy;
  QString Pivot;
  QString Head;
  QHash<QString, QString> Binds;
  TDatePeriod Period;
  int LogCount = 0;
};

// Runs Query and spreads its pivot over Columns; pivot values outside
// Columns are dropped. TSqlError when SQLite refuses the statement.
TCrosstab RunCrosstab(TSqlConnection& Connection, const TCrosstabQuery& Query, const QStringList& Columns);

// The SELECT of each log joined into one source aliased L: UNION ALL of the
// logs' rows (Keys first, then the band, mode, call and QSL columns), each
// with Condition and the period condition of its log index.
QString LogUnionSource(const QStringList& Logs, const QStringList& Keys, const QString& Condition,
                       const TDatePeriod& Period);
// The same rows summed per key (named KeyNames) and the Groups columns: one
// row per group with the sums of the QSL columns Sums (none: all), for the
// sum heads (detail, chosen sums). Summing only what the head reads and
// grouping only by the pivot keeps the sort of a large log short.
QString GroupedLogSource(const QStringList& Logs, const QStringList& Keys, const QStringList& KeyNames,
                         const QString& Condition, const TDatePeriod& Period,
                         const QStringList& Groups = {QStringLiteral("BandADIF"), QStringLiteral("Mode")},
                         const QStringList& Sums = {});
// The QSL columns a head of Kind sums.
QStringList HeadSumColumns(const TQSLChoice& Choice, TCrosstabKind Kind);

// Period's condition (" AND DateQSO ...") with its bounds written as
// numbers, for statements that run without parameters.
QString LiteralDatePeriodSQL(const TDatePeriod& Period);

// Adds "Column IN (:Prefix0,...)" for Values to Query's binds and returns it.
QString BoundInList(TCrosstabQuery& Query, const QString& Column, const QString& Prefix, const QStringList& Values);

// An award's definition as the AwardsList row stores it.
struct TAwardDefinition {
  QString AwardName;
  QString FirstField;
  QString SecondField;
  QString ThridField;
  bool FirstFieldVisible = true;
  bool SecondFieldVisible = true;
};

// The window's choices the award query follows.
struct TAwardFilter {
  QStringList Logs;
  QStringList Bands;  // already the checked items, or all
  QStringList Modes;  // already expanded to log modes
  QStringList Operators;
  QStringList Propagation;
  QStringList Continents;
  TQSLChoice Methods;
  bool ShowMethod = false;  // detail cells instead of chosen sums
  bool OnlyWkdCfm = false;
  bool OnlyCfm = false;
  bool OnlyNotWkd = false;
  bool OnlyNotCfm = false;
  bool OnlyNotCfmAtAll = false;
  int SortItem = 0;  // 0 first, 1 second, 2 third criterion
  TDatePeriod Period;
};

// The schema name under which the award database is attached to the log.
extern const QString AwardsSchema;

// Attaches the award database file to Connection for the object's lifetime.
class TAttachedAwards {
public:
  TAttachedAwards(TSqlConnection& Connection, const QString& AwardsBaseFile);
  ~TAttachedAwards();
  TAttachedAwards(const TAttachedAwards&) = delete;
  TAttachedAwards& operator=(const TAttachedAwards&) = delete;

private:
  TSqlConnection& FConnection;
};

// Reads Award's AwardsList row from the award database attached as Schema
// ("main" on the award database's own connection); the fields stay empty
// when no row names it.
TAwardDefinition ReadAwardDefinition(TSqlConnection& Connection, const QString& Award,
                                     const QString& Schema = AwardsSchema);

// True when Award has criteria rows in the attached award database; an
// award without them counts every value found in the logs.
bool HasAwardCriteriaRows(TSqlConnection& Connection, const QString& Award);

// How many criteria columns the results show (the last ones): every level
// down to the first hidden one.
int AwardVisibleCriteria(const TAwardDefinition& Award);

// The award table by bands (ByBands) or modes, on a connection to which the
// award database is attached. Without criteria rows the rows are the distinct
// values found in the logs.
TCrosstab OpenAwardCrosstab(TSqlConnection& Connection, const TAwardDefinition& Award, const TAwardFilter& Filter,
                            bool ByBands);

// The distinct values of Column in Logs, in the order of their lowest
// frequency (bands come out from low to high); empty values left out.
QStringList DistinctLogValues(TSqlConnection& Connection, const QStringList& Logs, const QString& Column);

// The choice a counting statistic follows: the logs, the bands and modes
// (their log values), the received QSL kinds that confirm (none: all), and
// the date period.
struct TLogCountsChoice {
  QStringList Logs;
  QStringList Bands;
  QStringList Modes;
  TQSLChoice Confirmed;
  TDatePeriod Period;
};

// The QSO counts (kind ckCounts) of the chosen QSOs grouped by the log column
// Key and spread over the values Columns of the log column Pivot; rows in the
// order of Key.
TCrosstab LogCountsCrosstab(TSqlConnection& Connection, const TLogCountsChoice& Choice, const QString& Key,
                            const QString& Pivot, const QStringList& Columns);

// A counts cell read: QSOs worked and confirmed. Numbers are read leniently
// (digits with a leading minus; anything else is 0).
struct TWkdCfmCount {
  qint64 Worked = 0;
  qint64 Confirmed = 0;
};
TWkdCfmCount ReadCountsCell(const QString& Cell);
