// The worked/confirmed crosstab against a brute-force count: two generated
// logs, award databases with criteria rows and without, both pivots, the
// three cell kinds, each filter and a date period; then the reading of cells.

#include "contest/AwardCrosstab.h"

#include "logstore/FieldTags.h"
#include "logstore/LogTables.h"
#include "platform/SqliteDatabase.h"
#include "tests/contest/RandomLogFixture.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

const QStringList Bands = {"80M", "40M", "20M", "15M", "10M"};
const QStringList Modes = {"CW", "SSB", "FT8", "RTTY"};
const QStringList Countries = {"DL", "UA", "K", "JA", "G", "F", "VK"};
const QStringList Continents = {"EU", "AS", "NA", "OC", ""};
const QStringList Operators = {"DL1AA", "DL2BB"};
const QStringList Propagation = {"", "SAT", "ES"};

using TQso = TRandomQso;

std::vector<TQso> GenerateQsos()
{
  return GenerateRandomQsos(57, 600, 4, 6, [](QRandomGenerator& Random, TQso& Qso) {
    Qso.Call = Random.bounded(20) == 0 ? QString() : QStringLiteral("C%1").arg(Random.bounded(50));
    Qso.Band = Random.bounded(30) == 0 ? QStringLiteral("2M") : Pick(Random, Bands);  // 2M is off the list
    Qso.Mode = Pick(Random, Modes);
    Qso.Country = Random.bounded(15) == 0 ? QString() : Pick(Random, Countries);
    Qso.Continent = Pick(Random, Continents);
    Qso.Operator = Pick(Random, Operators);
    Qso.Propagation = Pick(Random, Propagation);
    Qso.Locator = QStringLiteral("JO%1%2AB").arg(Random.bounded(3)).arg(Random.bounded(3));
    if (Random.bounded(4) == 0) {
      Qso.Locator = QStringLiteral("KN%1%2").arg(Random.bounded(2)).arg(Random.bounded(2));
    }
    Qso.Zone = 1 + int(Random.bounded(5));
    Qso.Date = 45000 + Random.bounded(100);
  });
}

// Row keys of a QSO in an award, or none when the award does not count it.
using TKeyOf = std::function<std::optional<QStringList>(const TQso&)>;

struct TAwardCase {
  const char* Name;
  TAwardDefinition Definition;
  QStringList Criteria;  // first criteria; empty for free mode
  TKeyOf KeyOf;
};

std::optional<QStringList> KeyIn(const QString& Key, const QStringList& Criteria)
{
  if (Criteria.contains(Key)) {
    return QStringList{Key};
  }
  return std::nullopt;
}

const QStringList CountryCriteria = {"DL", "UA", "K", "ZS"};  // ZS is never worked
const QStringList WazCriteria = {"01", "02", "03", "04", "05", "40"};
const QStringList SquareCriteria = {"JO00", "JO11", "JO22", "KN00", "KN11"};
const QStringList FieldCriteria = {"JO", "KN", "AA"};

std::vector<TAwardCase> AwardCases()
{
  return {
      {"Country",
       {"Country", "Country", "", "", true, true},
       CountryCriteria,
       [](const TQso& Q) { return KeyIn(Q.Country, CountryCriteria); }},
      {"WAZ",
       {"WAZ", "WAZ", "", "", true, true},
       WazCriteria,
       [](const TQso& Q) { return KeyIn(QStringLiteral("%1").arg(Q.Zone, 2, 10, QLatin1Char('0')), WazCriteria); }},
      {"WWLoc",
       {"WWLoc", "WWLoc", "", "", true, true},
       SquareCriteria,
       [](const TQso& Q) { return KeyIn(Q.Locator.left(4), SquareCriteria); }},
      {"Fields",
       {"Fields", "BigWWLoc", "", "", true, true},
       FieldCriteria,
       [](const TQso& Q) { return KeyIn(Q.Locator.left(2), FieldCriteria); }},
      {"Free",
       {"Free", "Country", "Mode", "", true, true},
       {},
       [](const TQso& Q) -> std::optional<QStringList> {
         if (Q.Country.isEmpty()) {
           return std::nullopt;
         }
         return QStringList{Q.Country, Q.Mode};
       }},
  };
}

// The cell text the builder must give for a group of QSOs.
QString ExpectedCell(const std::vector<const TQso*>& Group, const TAwardFilter& Filter)
{
  std::array<int, 6> sent{};
  std::array<int, 16> received{};
  for (const TQso* qso : Group) {
    for (size_t i = 0; i < 6; ++i) {
      sent[i] += qso->Sent[i];
    }
    for (size_t i = 0; i < 16; ++i) {
      received[i] += qso->Received[i];
    }
  }
  const auto join = [](const auto& Sums, const auto& Chosen, const QString& Separator) {
    bool any = false;
    for (bool flag : Chosen) {
      any = any || flag;
    }
    QStringList texts;
    int total = 0;
    for (size_t i = 0; i < Sums.size(); ++i) {
      if (!any || Chosen[i]) {
        texts << QString::number(Sums[i]);
        total += Sums[i];
      }
    }
    return Separator.isEmpty() ? QString::number(total) : texts.join(Separator);
  };
  if (Filter.ShowMethod) {
    return join(sent, std::array<bool, 6>{}, QStringLiteral("_")) + QLatin1Char('/') +
           join(received, std::array<bool, 16>{}, QStringLiteral("_"));
  }
  return join(sent, Filter.Methods.Sent, QString()) + QLatin1Char('/') +
         join(received, Filter.Methods.Received, QString());
}

bool Passes(const TQso& Q, const TAwardFilter& Filter)
{
  bool confirmed = false;
  for (size_t i = 0; i < 16; ++i) {
    confirmed = confirmed || (Filter.Methods.Received[i] && Q.Received[i]);
  }
  const TDatePeriod& period = Filter.Period;
  return Filter.Logs.contains(QStringLiteral("Log%1").arg(Q.Log + 1)) && Filter.Bands.contains(Q.Band) &&
         Filter.Modes.contains(Q.Mode) && (Filter.Operators.isEmpty() || Filter.Operators.contains(Q.Operator)) &&
         (Filter.Propagation.isEmpty() || Filter.Propagation.contains(Q.Propagation)) &&
         (Filter.Continents.isEmpty() || Filter.Continents.contains(Q.Continent)) && (!Filter.OnlyCfm || confirmed) &&
         (!period.UseFrom() || Q.Date >= period.FromDate()) && (!period.UseTo() || Q.Date <= period.ToDate());
}

// The whole table by brute force, as row keys -> column -> cell.
QMap<QStringList, QMap<QString, QString>> BruteForce(const std::vector<TQso>& Qsos, const TAwardCase& Award,
                                                     const TAwardFilter& Filter, bool ByBands)
{
  QMap<QStringList, QMap<QString, std::vector<const TQso*>>> groups;
  for (const QString& criteria : Award.Criteria) {
    if (!Filter.OnlyCfm) {
      groups[{criteria}];  // every reference is listed, worked or not
    }
  }
  for (const TQso& qso : Qsos) {
    const auto keys = Award.KeyOf(qso);
    if (keys && Passes(qso, Filter)) {
      groups[*keys][ByBands ? qso.Band : qso.Mode].push_back(&qso);
    }
  }
  QMap<QStringList, QMap<QString, QString>> table;
  for (auto row = groups.cbegin(); row != groups.cend(); ++row) {
    auto& cells = table[row.key()];
    for (auto cell = row.value().cbegin(); cell != row.value().cend(); ++cell) {
      cells[cell.key()] = ExpectedCell(cell.value(), Filter);
    }
  }
  return table;
}

QMap<QStringList, QMap<QString, QString>> AsMap(const TCrosstab& Table)
{
  QMap<QStringList, QMap<QString, QString>> map;
  for (int row = 0; row < Table.Keys.size(); ++row) {
    auto& cells = map[Table.Keys[row]];
    for (int column = 0; column < Table.Columns.size(); ++column) {
      if (!Table.Cells[row][column].isEmpty()) {
        cells[Table.Columns[column]] = Table.Cells[row][column];
      }
    }
  }
  return map;
}

class AwardCrosstabTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    InitFieldTags(FDir.path());
    ASSERT_TRUE(FLog.Open(FDir.filePath(QStringLiteral("log.qzd2")), somCreate));
    FQsos = GenerateQsos();
    for (const char* log : {"Log1", "Log2"}) {
      CreateLogTable(FLog, QLatin1String(log));
    }
    InsertRandomQsos(FLog, FQsos);
    MakeAwards();
  }

  void MakeAwards()
  {
    TSqlConnection awards;
    ASSERT_TRUE(awards.Open(AwardsFile(), somCreate));
    awards.Execute(
        QStringLiteral("CREATE TABLE AwardsList (AwardName TEXT, FirstField TEXT, SecondField TEXT, "
                       "ThridField TEXT, FirstFieldVisible INTEGER, SecondFieldVisible INTEGER)"));
    for (const TAwardCase& award : AwardCases()) {
      TSqlStatement list = awards.Prepare(QStringLiteral("INSERT INTO AwardsList VALUES (?,?,?,?,1,1)"));
      const TAwardDefinition& d = award.Definition;
      int index = 1;
      for (const QString& value : {d.AwardName, d.FirstField, d.SecondField, d.ThridField}) {
        list.Bind(index++, value);
      }
      list.Execute();
      awards.Execute(QStringLiteral("CREATE TABLE %1 (FirstCriteria TEXT, SecondCriteria TEXT, ThridCriteria TEXT)")
                         .arg(QuoteSqlName(d.AwardName)));
      for (const QString& criteria : award.Criteria) {
        TSqlStatement row =
            awards.Prepare(QStringLiteral("INSERT INTO %1 (FirstCriteria) VALUES (?)").arg(QuoteSqlName(d.AwardName)));
        row.Bind(1, criteria);
        row.Execute();
      }
    }
  }

  QString AwardsFile() const { return FDir.filePath(QStringLiteral("AwardsBase.mdb")); }

  static TAwardFilter AllOf()
  {
    TAwardFilter filter;
    filter.Logs = {QStringLiteral("Log1"), QStringLiteral("Log2")};
    filter.Bands = Bands;
    filter.Modes = Modes;
    filter.Methods.Sent[0] = filter.Methods.Received[0] = true;  // Paper
    return filter;
  }

  QTemporaryDir FDir;
  TSqlConnection FLog;
  std::vector<TQso> FQsos;
};

TEST_F(AwardCrosstabTest, MatchesBruteForceCountForEveryAwardFilterAndPivot)
{
  struct TFilterCase {
    const char* Name;
    std::function<void(TAwardFilter&)> Apply;
  };
  const std::vector<TFilterCase> filters = {
      {"everything, Paper", [](TAwardFilter&) {}},
      {"no method chosen counts all", [](TAwardFilter& F) { F.Methods = TQSLChoice(); }},
      {"LoTW and User15",
       [](TAwardFilter& F) {
         F.Methods = TQSLChoice();
         F.Methods.Sent[1] = F.Methods.Received[1] = F.Methods.Received[10] = true;
       }},
      {"detail cells", [](TAwardFilter& F) { F.ShowMethod = true; }},
      {"one log", [](TAwardFilter& F) { F.Logs = QStringList{QStringLiteral("Log2")}; }},
      {"bands",
       [](TAwardFilter& F) {
         F.Bands = QStringList{QStringLiteral("20M"), QStringLiteral("10M")};
       }},
      {"modes", [](TAwardFilter& F) { F.Modes = QStringList{QStringLiteral("FT8")}; }},
      {"operator", [](TAwardFilter& F) { F.Operators = QStringList{QStringLiteral("DL2BB")}; }},
      {"propagation", [](TAwardFilter& F) { F.Propagation = QStringList{QStringLiteral("SAT")}; }},
      {"continents",
       [](TAwardFilter& F) {
         F.Continents = QStringList{QStringLiteral("EU"), QStringLiteral("AS")};
       }},
      {"only confirmed", [](TAwardFilter& F) { F.OnlyCfm = true; }},
      {"date period", [](TAwardFilter& F) { F.Period = TDatePeriod(true, 45020, true, 45060); }},
      {"date from only", [](TAwardFilter& F) { F.Period = TDatePeriod(true, 45050, false, 0); }},
  };
  for (const TAwardCase& award : AwardCases()) {
    for (const TFilterCase& filterCase : filters) {
      for (bool byBands : {true, false}) {
        SCOPED_TRACE(std::string(award.Name) + ", " + filterCase.Name + (byBands ? ", by bands" : ", by modes"));
        TAwardFilter filter = AllOf();
        filterCase.Apply(filter);
        TAttachedAwards attached(FLog, AwardsFile());
        const TAwardDefinition definition = ReadAwardDefinition(FLog, QLatin1String(award.Name));
        const TCrosstab table = OpenAwardCrosstab(FLog, definition, filter, byBands);
        EXPECT_EQ(table.Columns, byBands ? filter.Bands : filter.Modes);
        EXPECT_EQ(AsMap(table), BruteForce(FQsos, award, filter, byBands));
      }
    }
  }
}

TEST_F(AwardCrosstabTest, FreeAwardNamesItsColumnsAndLeavesOutEmptyValues)
{
  TAttachedAwards attached(FLog, AwardsFile());
  const TCrosstab table = OpenAwardCrosstab(FLog, ReadAwardDefinition(FLog, QStringLiteral("Free")), AllOf(), true);
  EXPECT_EQ(table.KeyColumns, (QStringList{"Country", "Mode"}));
  for (const QStringList& keys : table.Keys) {
    EXPECT_FALSE(keys[0].isEmpty());
  }
  const TCrosstab fields = OpenAwardCrosstab(FLog, ReadAwardDefinition(FLog, QStringLiteral("Fields")), AllOf(), true);
  EXPECT_EQ(fields.KeyColumns, QStringList{QStringLiteral("WWLoc")});
}

TEST_F(AwardCrosstabTest, OnlyNotWorkedListsTheReferencesNoQsoMatches)
{
  TAwardFilter filter = AllOf();
  filter.OnlyNotWkd = true;
  TAttachedAwards attached(FLog, AwardsFile());
  const TCrosstab countries =
      OpenAwardCrosstab(FLog, ReadAwardDefinition(FLog, QStringLiteral("Country")), filter, true);
  EXPECT_EQ(countries.Keys, QVector<QStringList>{QStringList{QStringLiteral("ZS")}});
  const TCrosstab zones = OpenAwardCrosstab(FLog, ReadAwardDefinition(FLog, QStringLiteral("WAZ")), filter, false);
  EXPECT_EQ(zones.Keys, QVector<QStringList>{QStringList{QStringLiteral("40")}});
}

TEST_F(AwardCrosstabTest, CountsHeadGivesQsosAndConfirmedQsosPerGroup)
{
  TCrosstabQuery query;
  query.KeyColumns = {QStringLiteral("Mode")};
  query.Select = QStringLiteral("L.Mode AS Mode");
  query.GroupBy = QStringLiteral("L.Mode");
  query.Pivot = QStringLiteral("L.BandADIF");
  query.Head = BuildTransformHead(TQSLChoice(), ckCounts);  // no flag: any received flag confirms
  query.LogCount = 2;
  query.From = LogUnionSource({QStringLiteral("Log1"), QStringLiteral("Log2")}, {}, QStringLiteral("1"), query.Period);
  const TCrosstab table = RunCrosstab(FLog, query, Bands);
  QMap<QString, QMap<QString, QPair<int, int>>> expected;
  for (const TQso& qso : FQsos) {
    if (!Bands.contains(qso.Band)) {
      continue;
    }
    auto& cell = expected[qso.Mode][qso.Band];
    const bool confirmed = std::find(qso.Received.begin(), qso.Received.end(), true) != qso.Received.end();
    cell.first += !qso.Call.isEmpty();
    cell.second += !qso.Call.isEmpty() && confirmed;
  }
  ASSERT_EQ(table.Keys.size(), Modes.size());
  for (int row = 0; row < table.Keys.size(); ++row) {
    for (int column = 0; column < Bands.size(); ++column) {
      const auto cell = expected[table.Keys[row][0]][Bands[column]];
      EXPECT_EQ(table.Cells[row][column], QStringLiteral("%1/%2").arg(cell.first).arg(cell.second));
    }
  }
}

TEST(AwardCrosstab, MissingAwardDatabaseIsAnErrorAndNoFileIsMade)
{
  QTemporaryDir dir;
  TSqlConnection log;
  ASSERT_TRUE(log.Open(dir.filePath(QStringLiteral("log.qzd2")), somCreate));
  const QString missing = dir.filePath(QStringLiteral("AwardsBase.mdb"));
  EXPECT_THROW(TAttachedAwards(log, missing), TSqlError);
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(AwardCrosstab, ReadsCellsInSummaryAndDetail)
{
  TQSLChoice paperLoTW;
  paperLoTW.Sent[0] = paperLoTW.Received[0] = paperLoTW.Sent[1] = paperLoTW.Received[1] = true;
  TQSLChoice verified;
  verified.Sent[5] = verified.Received[5] = true;
  struct TCase {
    const char* Cell;
    bool Detail;
    TQSLChoice Choice;
    TCfmWkdType Type;
    const char* Text;
  } cases[] = {
      {"", false, paperLoTW, cwNone, ""},
      {"0/0", false, paperLoTW, cwWkd, "Wkd"},
      {"3/0", false, paperLoTW, cwSnt, "Snt"},
      {" 3/ 2", false, paperLoTW, cwCfm, "Cfm"},  // leading blanks are read
      {"0_0_0_0_0_0/1_1_0_0_0_0_0_0_0_0_0_0_0_0_0_0", true, paperLoTW, cwCfm, "PL"},
      {"0_0_0_0_0_0/0_0_1_0_0_0_0_0_0_0_0_0_0_0_0_0", true, paperLoTW, cwWkd, "Wkd"},  // eQSL not chosen
      {"0_0_0_0_0_2/0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0", true, verified, cwSnt, "R"},
      {"0_0_0_0_0_0/0_0_0_0_0_1_0_0_0_0_0_0_0_0_0_0", true, verified, cwCfm, "V"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Cell);
    const TCfmWkd result = GetCfmWkd(QLatin1String(c.Cell), c.Detail, c.Choice);
    EXPECT_EQ(result.CfmWkdType, c.Type);
    EXPECT_EQ(result.CfmWkdValue, QLatin1String(c.Text));
  }
}

TEST(AwardCrosstab, ConfirmedConditionAndCheckedList)
{
  TQSLChoice choice;
  EXPECT_EQ(GetConfirmedCondition(choice), QString());
  choice.Received[1] = choice.Received[15] = true;
  EXPECT_EQ(GetConfirmedCondition(choice), QStringLiteral(" AND (LoTWR<>0 OR User20<>0)"));
  const QStringList items = {"A", "B", "C"};
  EXPECT_EQ(GetCheckedSQLList(items, {false, false, false}), items);
  EXPECT_EQ(GetCheckedSQLList(items, {false, true, true}), (QStringList{"B", "C"}));
}

}  // namespace
