/*
 * Keeps award definitions in an SQLite database and moves them to and from text files. An award is
 * one row in AwardsList plus a table named after the award that holds its criteria rows, so saving
 * and deleting change both inside a transaction. Text travels from ReadTextLines through
 * ReadAwardFile to SaveAward, and back from LoadAwardRows through AwardFileLines to
 * WriteTextLines. The candidate functions supply the values to choose from at the country, state
 * and county levels, and TAwardLevelTable holds such rows with a use mark for each.
 */
#include "contest/AwardDefinitions.h"

#include "platform/CodePage.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <numeric>

namespace {

const QString AwardsList = QStringLiteral("AwardsList");

// Only trailing empty fields are cut, so the size of the result is the award's number of levels.
// Country, State and an empty third field give 2, while an empty second field before a filled
// third still gives 3.
QStringList FieldsOf(const TAwardDefinition& Definition)
{
  QStringList fields = {Definition.FirstField, Definition.SecondField, Definition.ThridField};
  while (!fields.isEmpty() && fields.last().isEmpty()) {
    fields.removeLast();
  }
  return fields;
}

// The AwardsList row is what shows that a table of this name belongs to an award, so ask before
// that row is deleted.
bool IsListedAward(TSqlConnection& Awards, const QString& AwardName)
{
  TSqlStatement select = Awards.Prepare(QStringLiteral("SELECT 1 FROM AwardsList WHERE AwardName = ?"));
  select.Bind(1, AwardName);
  return select.Step();
}

// Pads short rows: a one-level row still fills all three criteria columns, the missing ones with
// empty text.
QString PartOrEmpty(const TAwardCriteria& Row, int Index)
{
  return Index < Row.size() ? Row[Index] : QString(QLatin1String(""));
}

// Splits at the first "," into the trimmed text before it and the rest; no
// comma, or the comma first, gives the whole trimmed line as the rest.
QPair<QString, QString> SplitAtComma(const QString& Text)
{
  const int comma = Text.indexOf(QLatin1Char(','));
  if (comma <= 0) {
    return {QString(QLatin1String("")), Text.trimmed()};
  }
  return {Text.left(comma).trimmed(), Text.mid(comma + 1).trimmed()};
}

}  // namespace

// The name becomes a table name, hence the narrow character set. Spaces and leading digits pass
// the pattern, so statements must still quote it. AwardsList is refused in any letter case because
// SQLite compares table names without case, and an award of that name would collide with the list
// itself.
bool IsValidAwardName(const QString& Name)
{
  static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_ ]+$"));
  return allowed.match(Name).hasMatch() && !Name.trimmed().isEmpty() && IsValidSqlName(Name) &&
         Name.compare(AwardsList, Qt::CaseInsensitive) != 0;
}

QStringList AwardNames(TSqlConnection& Awards)
{
  TSqlStatement select = Awards.Prepare(QStringLiteral("SELECT DISTINCT AwardName FROM AwardsList ORDER BY AwardName"));
  QStringList names;
  while (select.Step()) {
    names << select.ColumnText(0);
  }
  return names;
}

// Deleting an unlisted name is harmless: no table is dropped and the DELETE matches no row.
// SaveAward calls this inside its own transaction, so TSqlTransaction has to allow nesting.
void DeleteAwardData(TSqlConnection& Awards, const QString& AwardName)
{
  TSqlTransaction transaction(Awards);
  // Drops a table only when the list names it as an award. Without this check, a name that matches
  // some other table in the database would destroy that table.
  if (IsListedAward(Awards, AwardName) && IsValidAwardName(AwardName)) {
    Awards.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + QuoteSqlName(AwardName));
  }
  TSqlStatement remove = Awards.Prepare(QStringLiteral("DELETE FROM AwardsList WHERE AwardName = ?"));
  remove.Bind(1, AwardName);
  remove.Execute();
  transaction.Commit();
}

// Replaces the whole award: whatever was stored under the name goes first, then the list row, the
// table and its rows are written anew. An invalid name throws before anything is touched.
void SaveAward(TSqlConnection& Awards, const TAwardDefinition& Definition, const QVector<TAwardCriteria>& Rows)
{
  if (!IsValidAwardName(Definition.AwardName)) {
    throw TSqlError(QStringLiteral("Not a valid award name: %1").arg(Definition.AwardName), 1);
  }
  const QString table = QuoteSqlName(Definition.AwardName);
  TSqlTransaction transaction(Awards);
  // Must run before the inserts, or the list would hold the award twice and CREATE TABLE would
  // meet the old table. A table of this name that AwardsList doesn't mention is left alone here,
  // and SQLite then refuses the CREATE.
  DeleteAwardData(Awards, Definition.AwardName);
  TSqlStatement list = Awards.Prepare(
      QStringLiteral("INSERT INTO AwardsList (AwardName, FirstField, SecondField, ThridField, FirstFieldVisible, "
                     "SecondFieldVisible) VALUES (?, ?, ?, ?, ?, ?)"));
  int index = 1;
  for (const QString& value :
       {Definition.AwardName, Definition.FirstField, Definition.SecondField, Definition.ThridField}) {
    // The four texts take parameters 1 to 4, which leaves 5 and 6 for the visibility flags. A null
    // string is swapped for an empty one before it is bound.
    list.Bind(index++, value.isNull() ? QString(QLatin1String("")) : value);
  }
  list.Bind(index++, Definition.FirstFieldVisible);
  list.Bind(index, Definition.SecondFieldVisible);
  list.Execute();
  Awards.Execute(QStringLiteral("CREATE TABLE ") + table +
                 QStringLiteral(" (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, FirstCriteria VARCHAR(255), "
                                "SecondCriteria VARCHAR(255), ThridCriteria VARCHAR(255))"));
  TSqlStatement insert =
      Awards.Prepare(QStringLiteral("INSERT INTO ") + table +
                     QStringLiteral(" (FirstCriteria, SecondCriteria, ThridCriteria) VALUES (?, ?, ?)"));
  for (const TAwardCriteria& row : Rows) {
    for (int level = 0; level < 3; ++level) {
      insert.Bind(level + 1, PartOrEmpty(row, level));
    }
    insert.Execute();
    // The statement is reused for the next row, and SQLite accepts new bindings only after a
    // reset.
    insert.Reset();
  }
  transaction.Commit();
}

// Rows come back in the order they were saved, since KeyField grows with each insert. Each is cut
// to the definition's level count, so a two-level award yields two values per row and not the
// padded third.
QVector<TAwardCriteria> LoadAwardRows(TSqlConnection& Awards, const TAwardDefinition& Definition)
{
  const int levels = FieldsOf(Definition).size();
  TSqlStatement select = Awards.Prepare(QStringLiteral("SELECT FirstCriteria, SecondCriteria, ThridCriteria FROM ") +
                                        QuoteSqlName(Definition.AwardName) + QStringLiteral(" ORDER BY KeyField"));
  QVector<TAwardCriteria> rows;
  while (select.Step()) {
    TAwardCriteria row;
    for (int level = 0; level < levels; ++level) {
      row << select.ColumnText(level);
    }
    rows << row;
  }
  return rows;
}

// Empty parts between semicolons are kept and parts past the third are dropped: "UA; MO ;;x" gives
// UA, MO and an empty third. A blank line gives an empty list.
QStringList SplitCriteriaLine(const QString& Line)
{
  const QString text = Line.trimmed();
  if (text.isEmpty()) {
    return {};
  }
  QStringList parts = text.split(QLatin1Char(';'));
  for (QString& part : parts) {
    part = part.trimmed();
  }
  return parts.mid(0, 3);
}

// Returns nothing when a level is missing or empty; parts beyond Levels are ignored.
std::optional<TAwardCriteria> GetCriteria(const QStringList& Parts, int Levels)
{
  static const QStringList zeroPadded = {"UA", "UA9", "UA2", "R1FJ", "UR", "UN", "UK"};
  TAwardCriteria row = Parts.mid(0, Levels);
  if (row.size() < Levels) {
    return std::nullopt;
  }
  for (const QString& value : row) {
    if (value.isEmpty()) {
      return std::nullopt;
    }
  }
  // For these countries a one-character third value gets a leading zero, so UA, MO, 5 becomes UA,
  // MO, 05. Rows with fewer levels and values of two or more characters stay as they are.
  if (Levels == 3 && row[2].size() == 1 && zeroPadded.contains(row[0])) {
    row[2].prepend(QLatin1Char('0'));
  }
  return row;
}

// The first line carries the field names and so the level count ReadAwardFile will expect of the
// rows. The award's name and its visibility flags are not written.
QStringList AwardFileLines(const TAwardDefinition& Definition, const QVector<TAwardCriteria>& Rows)
{
  QStringList lines = {FieldsOf(Definition).join(QLatin1Char(';'))};
  for (const TAwardCriteria& row : Rows) {
    lines << row.join(QLatin1Char(';'));
  }
  return lines;
}

// The first non-blank line names the fields, the others are rows. Without a field line it returns
// false and leaves Definition and Rows untouched. A bad row doesn't stop the reading: it is added
// to Skipped, which is not cleared here, and the result is still true. AwardName is left for the
// caller to set.
bool ReadAwardFile(const QStringList& Lines, TAwardDefinition& Definition, QVector<TAwardCriteria>& Rows,
                   QString& Error, QStringList& Skipped)
{
  QStringList lines;
  for (const QString& line : Lines) {
    if (!line.trimmed().isEmpty()) {
      lines << line.trimmed();
    }
  }
  const QStringList fields = lines.isEmpty() ? QStringList() : SplitCriteriaLine(lines.first());
  if (fields.isEmpty()) {
    Error = QStringLiteral("Error in fields: \r\n") + (lines.isEmpty() ? QString() : lines.first());
    return false;
  }
  Definition.FirstField = fields.value(0);
  Definition.SecondField = fields.value(1);
  Definition.ThridField = fields.value(2);
  // The file holds no flags, so they follow from the level count: three fields hide the first, one
  // or two show it.
  Definition.FirstFieldVisible = fields.size() < 3;
  Definition.SecondFieldVisible = true;
  Rows.clear();
  for (int i = 1; i < lines.size(); ++i) {
    const auto row = GetCriteria(SplitCriteriaLine(lines[i]), fields.size());
    if (row) {
      Rows << *row;
    } else {
      Skipped << QStringLiteral("Error in GetCriteria:\r\n") + lines[i];
    }
  }
  return true;
}

// Fills the levels from the right when commas are missing. At level 3, "UA, MO, 05" gives UA, MO,
// 05, while "UA, 05" gives UA, an empty second value and 05. Commas beyond those needed stay in
// the last value.
TAwardCriteria ValueListLine(const QString& Line, int Level)
{
  if (Level <= 1) {
    return {Line.trimmed()};
  }
  const auto first = SplitAtComma(Line);
  if (Level == 2) {
    return {first.first, first.second};
  }
  const int comma = first.second.indexOf(QLatin1Char(','));
  if (comma < 0) {
    return {first.first, QString(QLatin1String("")), first.second};
  }
  return {first.first, first.second.left(comma).trimmed(), first.second.mid(comma + 1).trimmed()};
}

namespace {

QStringList UserFields()
{
  QStringList fields;
  for (int i = 1; i <= 10; ++i) {
    fields << QStringLiteral("User%1").arg(i);
  }
  return fields;
}

// Pads to two digits, so 1 becomes 01, and text order equals number order.
QStringList NumberedValues(int Count)
{
  QStringList values;
  for (int i = 1; i <= Count; ++i) {
    values << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
  }
  return values;
}

// Every field AA-RR, or with Squares every square AA00-RR99, letters before
// digits in the nesting order.
QStringList LocatorValues(bool Squares)
{
  // Gives 18 x 18 = 324 fields, or 32,400 squares, already in sorted order.
  QStringList values;
  for (char first = 'A'; first <= 'R'; ++first) {
    for (char second = 'A'; second <= 'R'; ++second) {
      const QString field = QString(QLatin1Char(first)) + QLatin1Char(second);
      if (!Squares) {
        values << field;
        continue;
      }
      for (int square = 0; square < 100; ++square) {
        values << field + QStringLiteral("%1").arg(square, 2, 10, QLatin1Char('0'));
      }
    }
  }
  return values;
}

// The separator is a control character, so that rows such as AB, C and A, BC get different keys.
QString RowKey(const TAwardCriteria& Row)
{
  return Row.join(QChar(0x1F));
}

}  // namespace

const QStringList FirstLevelFields =
    QStringList{"Country", "P150C", "Call", "WAZ", "ITU", "IOTA", "WWLoc", "BigWWLoc", "Prefix", "WFF"} + UserFields();
const QStringList SecondLevelFields = QStringList{"State", "WFF"} + UserFields();
const QStringList ThirdLevelFields = QStringList{"County"} + UserFields();

// Fields without a branch here, such as Call, Prefix or User1, give an empty list, and so does
// IOTA when Reference is null or not open.
QStringList FirstLevelCandidates(const QString& Field, TSqlConnection* Reference)
{
  QStringList values;
  if (Field == QLatin1String("Country")) {
    FillMainPrefixList(values, true, QString());
    values.removeDuplicates();
    values.sort();
  } else if (Field == QLatin1String("P150C")) {
    FillP150CList(values, QString());
    values.removeDuplicates();
    values.sort();
  } else if (Field == QLatin1String("WAZ")) {
    values = NumberedValues(40);
  } else if (Field == QLatin1String("ITU")) {
    values = NumberedValues(80);
  } else if (Field == QLatin1String("WWLoc")) {
    values = LocatorValues(true);
  } else if (Field == QLatin1String("BigWWLoc")) {
    values = LocatorValues(false);
  } else if (Field == QLatin1String("IOTA") && Reference != nullptr && Reference->IsOpen()) {
    TSqlStatement select = Reference->Prepare(QStringLiteral("SELECT IOTA FROM IOTA ORDER BY IOTA"));
    while (select.Step()) {
      values << select.ColumnText(0);
    }
  }
  return values;
}

// Titles are for display and can't be mapped back to a field: Country and P150C share one.
QString FirstLevelTitle(const QString& Field)
{
  if (Field == QLatin1String("P150C")) {
    return QStringLiteral("Country");
  }
  if (Field == QLatin1String("WAZ") || Field == QLatin1String("ITU")) {
    return Field + QStringLiteral(" zone");
  }
  return Field;
}

// Runs one prepared query per country, so the result follows the order of Countries and is sorted
// by code only within each. A country listed twice gives its rows twice.
QVector<TAwardCriteria> StateCandidates(TSqlConnection& Reference, const QStringList& Countries)
{
  TSqlStatement select = Reference.Prepare(
      QStringLiteral("SELECT Country, Code FROM PrimaryArea WHERE Country = ? ORDER BY Country, Code"));
  QVector<TAwardCriteria> rows;
  for (const QString& country : Countries) {
    // Comes before Bind because the previous country's run has stepped the statement.
    select.Reset();
    select.Bind(1, country);
    while (select.Step()) {
      rows << TAwardCriteria{select.ColumnText(0), select.ColumnText(1)};
    }
  }
  return rows;
}

// Takes the first two values of each state row, country then code, in the form StateCandidates
// returns them.
QVector<TAwardCriteria> CountyCandidates(TSqlConnection& Reference, const QVector<TAwardCriteria>& States)
{
  TSqlStatement select = Reference.Prepare(
      QStringLiteral("SELECT DXCC, PrimaryAdminCode, SecondaryAdminCode FROM SecondaryArea WHERE DXCC = ? AND "
                     "PrimaryAdminCode = ? ORDER BY DXCC, PrimaryAdminCode, SecondaryAdminCode"));
  QVector<TAwardCriteria> rows;
  for (const TAwardCriteria& state : States) {
    select.Reset();
    select.Bind(1, state.value(0));
    select.Bind(2, state.value(1));
    while (select.Step()) {
      rows << TAwardCriteria{select.ColumnText(0), select.ColumnText(1), select.ColumnText(2)};
    }
  }
  return rows;
}

void TAwardLevelTable::Clear()
{
  FRows.clear();
  FUse.clear();
  FIndex.clear();
}

// FRows and FUse grow together and share positions; FIndex maps a row's key to its position. The
// index is taken before the row is added, when the size equals the new position. Appending an
// equal row keeps both, and the key then points to the later one.
void TAwardLevelTable::Append(const TAwardCriteria& Row, bool Used)
{
  FIndex.insert(RowKey(Row), int(FRows.size()));
  FRows << Row;
  FUse << Used;
}

// An already known row is only marked, so its position and the row count don't change.
void TAwardLevelTable::MarkOrAppend(const TAwardCriteria& Row)
{
  const auto found = FIndex.constFind(RowKey(Row));
  if (found != FIndex.constEnd()) {
    FUse[*found] = true;
  } else {
    Append(Row, true);
  }
}

void TAwardLevelTable::Sort()
{
  // Sorts positions instead of rows so that each mark stays with its row. Rows B, A with marks
  // true, false give the order 1, 0 and end as A, B with false, true.
  std::vector<int> order(size_t(FRows.size()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [this](int A, int B) { return FRows[A] < FRows[B]; });
  const QVector<TAwardCriteria> rows = FRows;
  const QVector<bool> use = FUse;
  // Clear empties the members, hence the copies above; appending again also rebuilds FIndex for
  // the new positions.
  Clear();
  for (int index : order) {
    Append(rows[index], use[index]);
  }
}

void TAwardLevelTable::SetUseForAll(bool Value)
{
  std::fill(FUse.begin(), FUse.end(), Value);
}

// An empty table counts as used: it reports false only when it has rows and none is marked.
bool TAwardLevelTable::HasUsedCriteria() const
{
  return FRows.isEmpty() || FUse.contains(true);
}

QVector<TAwardCriteria> TAwardLevelTable::UsedRows() const
{
  QVector<TAwardCriteria> rows;
  for (int i = 0; i < FRows.size(); ++i) {
    if (FUse[i]) {
      rows << FRows[i];
    }
  }
  return rows;
}

QStringList TAwardLevelTable::UsedValues() const
{
  QStringList values;
  for (const TAwardCriteria& row : UsedRows()) {
    // Takes the deepest level of the row, so rows must not be empty.
    values << row.last();
  }
  return values;
}

// The pattern tries CR LF first so that the pair counts as one break. Text ending in a line break
// yields a final empty line, which ReadAwardFile skips.
bool ReadTextLines(const QString& FileName, QStringList& Lines, QString& Error)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    Error = QStringLiteral("Can't read %1: %2").arg(FileName, file.errorString());
    return false;
  }
  Lines = DecodeTextFile(file.readAll()).split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
  return true;
}

bool WriteTextLines(const QString& FileName, const QStringList& Lines, QString& Error)
{
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure
  // leaves the existing file as it was. Write errors also surface there, which is why the single
  // writes aren't checked.
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) {
    Error = QStringLiteral("Can't write %1: %2").arg(FileName, file.errorString());
    return false;
  }
  for (const QString& line : Lines) {
    file.write(EncodeText8(line) + "\r\n");
  }
  if (!file.commit()) {
    Error = QStringLiteral("Can't write %1: %2").arg(FileName, file.errorString());
    return false;
  }
  return true;
}
