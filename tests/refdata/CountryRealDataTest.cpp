// The lookup against the real public country file as the program ships it
// (the build copies Debian's cty.dat beside our companion file), checked
// against an independent reading of that file and against cty.csv.

#include "CountryTestData.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <atomic>
#include <thread>

namespace {

const QString cDebianFolder = QStringLiteral("/usr/share/hamradio-files/");

// What the file says of one entry: its entity and zone overrides.
struct TExpected {
  QString MainPref;
  int WAZ = 0;
  int ITU = 0;
};

// A plain reading of cty.dat: every prefix and "=" call of the entities the
// loader keeps; a later entry of the same text replaces an earlier one.
struct TRealCountryFile {
  QHash<QString, TExpected> Prefixes;
  QHash<QString, TExpected> ExactCalls;
  QHash<QString, int> EntityWAZ;
  QHash<QString, int> EntityITU;

  explicit TRealCountryFile(const QString& FileName)
  {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
      return;
    }
    static const QRegularExpression zone(QStringLiteral(R"(\((\d+)\)|\[(\d+)\])"));
    static const QRegularExpression otherGroups(QStringLiteral(R"(<[^>]*>|\{[^}]*\}|~[^~]*~)"));
    QString mainPref;
    for (const QByteArray& raw : file.readAll().split('\n')) {
      const QString line = QString::fromUtf8(raw).trimmed();
      if (line.isEmpty()) {
        continue;
      }
      if (!raw.startsWith(' ')) {
        const QStringList fields = line.split(u':', Qt::SkipEmptyParts);
        mainPref = fields.value(7).trimmed();
        mainPref = mainPref.startsWith(u'*') ? QString() : mainPref.toUpper();
        EntityWAZ[mainPref] = fields.value(1).trimmed().toInt();
        EntityITU[mainPref] = fields.value(2).trimmed().toInt();
        continue;
      }
      if (mainPref.isEmpty()) {
        continue;
      }
      for (QString item : line.chopped(1).split(u',', Qt::SkipEmptyParts)) {
        TExpected expected{mainPref, EntityWAZ[mainPref], EntityITU[mainPref]};
        for (const QRegularExpressionMatch& m : zone.globalMatch(item)) {
          (m.captured(1).isEmpty() ? expected.ITU : expected.WAZ) =
              (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
        }
        item.remove(zone).remove(otherGroups);
        if (item.startsWith(u'=')) {
          ExactCalls[item.mid(1)] = expected;
        } else {
          Prefixes[item] = expected;
        }
      }
    }
  }
};

class CountryRealData : public ::testing::Test {
protected:
  static void SetUpTestSuite() { FRealFile = new TRealCountryFile(cDebianFolder + QStringLiteral("cty.dat")); }
  static void TearDownTestSuite()
  {
    delete FRealFile;
    FRealFile = nullptr;
  }
  void SetUp() override
  {
    const QStringList problems =
        LoadFreshCountryTables({{TestProgramFolder() + QStringLiteral("/CountryData/cty.dat"), 0}});
    ASSERT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    ASSERT_FALSE(FRealFile->Prefixes.isEmpty()) << "install the Debian package hamradio-files";
  }
  void TearDown() override { FreeCountryTables(); }

  static TRealCountryFile* FRealFile;
};

TRealCountryFile* CountryRealData::FRealFile = nullptr;

// Of the 85,456 calls of the real partial-call list only the special-event
// calls with five letters after the digits, two lines that end in "/" and
// the list's version line fail the shape check.
TEST_F(CountryRealData, TheCallsOfTheRealPartialCallListHaveTheShapeOfACall)
{
  QFile file(TestDataFile(QStringLiteral("partialcalls/MASTER.SCP")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QStringList failing;
  int calls = 0;
  while (!file.atEnd()) {
    const QString line = QString::fromLatin1(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) {
      continue;
    }
    ++calls;
    if (!IsValidCall(line, QString())) {
      failing << line;
    }
  }
  EXPECT_EQ(calls, 85456);
  EXPECT_EQ(failing.join(u' ').toStdString(), "DL17UBOOT K2UA/ N2CU/ PA30SPARC VER20230502");
}

TEST_F(CountryRealData, EveryExactCallResolvesToItsOwnEntity)
{
  const qint32 today = TodayDayNumber();
  int viaCallLookup = 0;
  for (auto it = FRealFile->ExactCalls.cbegin(); it != FRealFile->ExactCalls.cend(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    TCountryData data;
    FindExactCall(it.key(), today, data);
    EXPECT_EQ(data.MainPref, it->MainPref);
    EXPECT_EQ(data.WAZ, it->WAZ);
    EXPECT_EQ(data.ITU, it->ITU);
    // The full lookup reaches every exact call that parses as a call.
    TCallData parsed;
    ParseCall(it.key(), today, false, parsed);
    if (parsed.Valid) {
      ++viaCallLookup;
      GetCountryDataForCall(it.key(), today, data);
      EXPECT_EQ(data.MainPref, it->MainPref);
      EXPECT_EQ(data.WAZ, it->WAZ);
    }
  }
  EXPECT_GT(viaCallLookup, FRealFile->ExactCalls.size() * 99 / 100);
}

TEST_F(CountryRealData, EveryPrefixResolvesToItsOwnEntity)
{
  const qint32 today = TodayDayNumber();
  for (auto it = FRealFile->Prefixes.cbegin(); it != FRealFile->Prefixes.cend(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    TCountryData data;
    FindPrefix(it.key(), today, data);
    if (it.key() == u"KG4") {
      // KG4 alone is no Guantanamo call: only KG4 with two letters is.
      EXPECT_EQ(data.MainPref, u"K");
      FindPrefix(QStringLiteral("KG4AB"), today, data);
    }
    EXPECT_EQ(data.MainPref, it->MainPref);
    EXPECT_EQ(data.WAZ, it->WAZ);
    EXPECT_EQ(data.ITU, it->ITU);
  }
}

TEST_F(CountryRealData, EveryEntityHasTheADIFCodeOfCtyCsv)
{
  QFile csv(cDebianFolder + QStringLiteral("cty.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  int checked = 0;
  for (const QByteArray& raw : csv.readAll().split('\n')) {
    const QStringList fields = QString::fromUtf8(raw).split(u',');
    if (fields.size() < 3 || fields[0].startsWith(u'*')) {
      continue;
    }
    SCOPED_TRACE(fields[0].toStdString());
    TCountryData data;
    GetCountryDataByMainPrefix(fields[0].toUpper(), data);
    EXPECT_FALSE(data.MainPref.isEmpty());
    EXPECT_EQ(data.ADIFCode, fields[2].toInt());
    EXPECT_EQ(data.FlagNumer, fields[2].toInt());
    ++checked;
  }
  EXPECT_EQ(checked, LastCountryIndex() + 1);
}

// Calls of real logs whose entity or zones depend on how a portable prefix,
// a WAE entry or a stored DXCC code is read.
TEST_F(CountryRealData, PortablePrefixesWAEEntriesAndDXCCCodes)
{
  const struct {
    const char* Call;
    int ADIFCode;  // 0: the call alone
    bool WAECountry;
    const char* MainPref;
    const char* Continent;
    int WAZ;
    int ITU;
  } cases[] = {
      // A portable prefix without a digit as written, not as OH0, HB0, VK0.
      {"OH/DF7PN", 0, false, "OH", "EU", 15, 18},
      {"HB/DL1ABC", 0, false, "HB", "EU", 14, 28},
      {"VK/DL1ABC", 0, false, "VK", "OC", 30, 59},
      // African Italy counts as Italy, in its own zones.
      {"IG9ABC", 0, false, "I", "EU", 33, 37},
      {"IH9P", 0, false, "I", "EU", 33, 37},
      {"IT9ABC", 0, false, "I", "EU", 15, 28},
      {"TX5S", 0, false, "FO/C", "NA", 7, 10},
      // The WAE countries, for the rules that count them.
      {"IT9ABC", 0, true, "*IT9", "EU", 15, 28},
      {"IG9ABC", 0, true, "*IG9", "AF", 33, 37},
      {"TA1ABC", 0, true, "*TA1", "EU", 20, 39},
      {"TA2ABC", 0, true, "TA", "AS", 20, 39},
      {"GM3ABC", 0, true, "GM", "EU", 14, 27},
      // A stored DXCC code: the call's areas when the call finds that entity.
      {"VE3CX", 1, false, "VE", "NA", 4, 4},
      {"W7DKE", 291, false, "K", "NA", 3, 6},
      {"IG9ABC", 248, false, "I", "EU", 33, 37},
      {"VE3CX", 291, false, "K", "NA", 5, 8},
  };
  const qint32 today = TodayDayNumber();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Call);
    const QString call = QString::fromLatin1(c.Call);
    TCountryData data;
    if (c.ADIFCode != 0) {
      GetCountryDataForCallInEntity(call, today, quint16(c.ADIFCode), data);
      EXPECT_EQ(data.ADIFCode, c.ADIFCode);
    } else if (c.WAECountry) {
      GetWAECountryDataForCall(call, today, data);
    } else {
      GetCountryDataForCall(call, today, data);
    }
    EXPECT_EQ(data.MainPref, QString::fromLatin1(c.MainPref));
    EXPECT_EQ(data.Continent, QString::fromLatin1(c.Continent));
    EXPECT_EQ(data.WAZ, c.WAZ);
    EXPECT_EQ(data.ITU, c.ITU);
  }
  // The WPX prefix keeps its rules: OH/DF7PN is OH0, and a stored code
  // does not lose the call's prefix.
  TCountryData data;
  GetCountryDataForCall(QStringLiteral("OH/DF7PN"), today, data);
  EXPECT_EQ(data.Prefix, u"OH0");
  GetCountryDataForCallInEntity(QStringLiteral("VE3CX"), today, 291, data);
  EXPECT_EQ(data.Prefix, u"VE3");
}

// Every member of a record, as texts.
QStringList AllFieldsOf(const TCountryData& D)
{
  return {D.MainPref,
          D.P150C,
          D.Prefix,
          D.HomeCall,
          D.Country,
          D.Continent,
          QString::number(D.WAZ),
          QString::number(D.ITU),
          QString::number(D.Lon),
          QString::number(D.Lat),
          QString::number(D.UTC),
          QString::number(D.FlagNumer),
          QString::number(D.ADIFCode),
          QString::number(int(D.IsDistrictPref)),
          D.State,
          QString::number(D.BeginDate),
          QString::number(D.EndDate)};
}

// The answers kept in countrydata/lookup-answers.tsv (its header says which
// calls): a faster search must find what the plain one found, field by field,
// for the DXCC entity and for the WAE list.
TEST_F(CountryRealData, RealCallsKeepTheirKeptAnswers)
{
  const qint32 today = TodayDayNumber();
  const std::vector<QStringList> rows = ReadTestTable(QStringLiteral("countrydata/lookup-answers.tsv"));
  ASSERT_GT(rows.size(), 2000U);
  // A spot list or a typed call reuses one record call after call: what
  // the last call left in it must not leak into the next answer.
  TCountryData reusedD;
  TCountryData reusedW;
  int differing = 0;
  for (const QStringList& row : rows) {
    ASSERT_EQ(row.size(), 13) << row.join(u' ').toStdString();
    const QString& call = row[0];
    TCountryData d;
    TCountryData w;
    GetCountryDataForCall(call, today, d);
    GetWAECountryDataForCall(call, today, w);
    GetCountryDataForCall(call, today, reusedD);
    GetWAECountryDataForCall(call, today, reusedW);
    const QStringList answer{call,
                             d.MainPref,
                             d.Prefix,
                             d.HomeCall,
                             d.Continent,
                             QString::number(d.WAZ),
                             QString::number(d.ITU),
                             QString::number(d.ADIFCode),
                             QString::number(int(d.IsDistrictPref)),
                             w.MainPref,
                             w.Continent,
                             QString::number(w.WAZ),
                             QString::number(w.ITU)};
    if (answer != row && ++differing <= 20) {
      ADD_FAILURE() << "kept:  " << row.join(u' ').toStdString() << "\nfound: " << answer.join(u' ').toStdString();
    }
    if ((AllFieldsOf(reusedD) != AllFieldsOf(d) || AllFieldsOf(reusedW) != AllFieldsOf(w)) && ++differing <= 20) {
      ADD_FAILURE() << call.toStdString() << " in a reused record: " << AllFieldsOf(reusedD).join(u' ').toStdString()
                    << " / " << AllFieldsOf(reusedW).join(u' ').toStdString();
    }
  }
  EXPECT_EQ(differing, 0);
}

// Lookups from 8 threads at once give what one thread gets (run this suite
// under ThreadSanitizer: cmake -DZELQO_SANITIZE=thread).
TEST_F(CountryRealData, LookupsFromEightThreadsAgree)
{
  QStringList calls;
  for (auto it = FRealFile->Prefixes.cbegin(); it != FRealFile->Prefixes.cend(); ++it) {
    calls << it.key() + QStringLiteral("1ABC") << QStringLiteral("DL/") + it.key() + QStringLiteral("9Z");
  }
  for (auto it = FRealFile->ExactCalls.cbegin(); it != FRealFile->ExactCalls.cend(); ++it) {
    calls << it.key() << it.key() + QStringLiteral("/P");
  }
  const qint32 today = TodayDayNumber();
  std::vector<QString> expected;
  for (const QString& call : calls) {
    TCountryData data;
    GetCountryDataForCall(call, today, data);
    expected.push_back(data.MainPref + u'|' + data.Prefix + u'|' + data.HomeCall);
  }
  std::atomic<int> mismatches = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (qsizetype i = 0; i < calls.size(); ++i) {
        const qsizetype n = (i + t * 997) % calls.size();
        TCountryData data;
        GetCountryDataForCall(calls[n], today, data);
        if (data.MainPref + u'|' + data.Prefix + u'|' + data.HomeCall != expected[n]) {
          ++mismatches;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
