// The routines of the spot grids and telnet text: sort orders, scrolling
// rules, cell texts, line colours and clicks on real DXSpider output.

#include "Utils/gui/HintWindowQZ.h"
#include "controls/gui/EditQZ.h"
#include "logstore/DataBaseModule.h"
#include "spots/ClusterParsing.h"
#include "spots/SpotGrids.h"
#include "spots/gui/SpotGridsGui.h"
#include "tests/logstore/ShippedDatabases.h"
#include "tests/spots/RecordingSpotGridPeer.h"
#include "tests/spots/SpotTestSupport.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The lines a cluster sent in a transcript of Python byte literals
// ("[G4ABC] << b'...\r\n'"), with the BELs dropped as the telnet text has them.
QStringList ReceivedLines(const QString& Name)
{
  QFile file(TestDataFile(Name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Name.toStdString();
  static const QRegularExpression literal(QStringLiteral("<< (?:\\(async\\) )?b(['\"])(.*)\\1$"));
  QStringList lines;
  for (const QString& row : QString::fromUtf8(file.readAll()).split(u'\n')) {
    const QRegularExpressionMatch match = literal.match(row);
    if (!match.hasMatch()) {
      continue;
    }
    QString text = match.captured(2);
    text.replace(QLatin1String("\\x07"), QString()).replace(QLatin1String("\\'"), QLatin1String("'"));
    lines += text.split(QLatin1String("\\r\\n"), Qt::SkipEmptyParts);
  }
  return lines;
}

QString FirstLineStarting(const QStringList& Lines, const QString& Start)
{
  for (const QString& line : Lines) {
    if (line.startsWith(Start)) {
      return line;
    }
  }
  ADD_FAILURE() << "no line starting with " << Start.toStdString();
  return QString();
}

// Records what the spot routines hand to the QSO entry and the favourites.
class SpotGridsTest : public testing::Test {
protected:
  TRecordingSpotGridPeer FPeer;
};

// The reference databases of a data folder of the test's own, open as the
// program's module, with an IOTA reference and a call's clubs.
class SpotReferenceHints : public testing::Test {
protected:
  void SetUp() override
  {
    const QString data = FDir.path() + "/DATA/";
    ASSERT_TRUE(CopyShippedDatabases(data));
    TSqlConnection db;
    ASSERT_TRUE(db.Open(data + "DataBase.mdb", somExisting));
    db.Execute("INSERT INTO IOTA (IOTA, Description) VALUES ('EU-005', 'Great Britain')");
    FModule = std::make_unique<TDataBaseModule>(FDir.path());
    ASSERT_EQ(FModule->Tag, 0);
    FModule->UserDataBaseConnection.Execute(
        "INSERT INTO ClubMembers (Call, Club) VALUES ('DL1ABC', 'AGCW'), ('DL1ABC', 'HSC')");
  }
  void TearDown() override
  {
    SetDataBaseModule(nullptr);
    FModule.reset();
  }
  void OpenModule() { SetDataBaseModule(FModule.get()); }

  QTemporaryDir FDir;
  std::unique_ptr<TDataBaseModule> FModule;
};

}  // namespace

TEST(SpotGridRules, SortOrderAndField)
{
  const struct {
    const char* Field;
    bool Ascending;
    const char* Order;
  } orders[] = {
      // A time sort always orders by receiving time.
      {"DateTimeSpot", true, "DateTimeOfGet ASC"},
      {"DateTimeOfGet", false, "DateTimeOfGet DESC"},
      {"", true, "DateTimeOfGet ASC"},
      // Other fields break ties by receiving time in the same direction.
      {"Freq", false, "Freq DESC, DateTimeOfGet DESC"},
      {"DXCall", true, "DXCall ASC, DateTimeOfGet ASC"},
  };
  for (const auto& row : orders) {
    EXPECT_EQ(BuildSpotSortOrder(QLatin1String(row.Field), row.Ascending), QLatin1String(row.Order)) << row.Field;
  }
  const QStringList fields = SpotTableFields();
  EXPECT_EQ(ResolveSpotSortField(fields, QStringLiteral("Freq")), QStringLiteral("Freq"));
  EXPECT_EQ(ResolveSpotSortField(fields, QStringLiteral("DateTimeOfGet")), QStringLiteral("DateTimeSpot"));
  EXPECT_EQ(ResolveSpotSortField(fields, QString()), QStringLiteral("DateTimeSpot"));
  EXPECT_EQ(ResolveSpotSortField(fields, QStringLiteral("NoSuchField")), QStringLiteral("DateTimeSpot"));
}

TEST(SpotGridRules, SortBreaksTiesByReceivingTime)
{
  std::vector<TSpotTableRow> rows(3);
  const quint64 freqs[] = {14000000, 7000000, 14000000};
  const double gets[] = {3, 1, 2};
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].Spot.Freq = freqs[i];
    rows[i].Spot.DateTimeOfGet = gets[i];
  }
  SortSpotRows(rows, BuildSpotSortOrder(QStringLiteral("Freq"), false));
  EXPECT_EQ(rows[0].Spot.DateTimeOfGet, 3);
  EXPECT_EQ(rows[1].Spot.DateTimeOfGet, 2);
  EXPECT_EQ(rows[2].Spot.Freq, 7000000u);
}

TEST(SpotGridRules, ScrolledAwayPerPositionMode)
{
  const TScrollRange top{0, 0, 10, 50};
  const TScrollRange middle{20, 0, 10, 50};
  const TScrollRange bottom{40, 0, 10, 50};
  const struct {
    TScrollRange Range;
    bool Ascending;
    int Mode;
    bool Away;
  } cases[] = {
      // Mode 0 follows the sort: ascending keeps the newest at the bottom.
      {bottom, true, 0, false},
      {top, true, 0, true},
      {top, false, 0, false},
      {middle, false, 0, true},
      {bottom, false, 0, true},
      // Mode 1 always top, mode 2 always bottom, whatever the sort.
      {top, true, 1, false},
      {middle, true, 1, true},
      {bottom, false, 2, false},
      {top, false, 2, true},
      // Unknown modes never pause.
      {middle, true, 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSpotGridScrolledAway(true, false, c.Range, c.Ascending, c.Mode), c.Away)
        << c.Range.Position << " asc " << c.Ascending << " mode " << c.Mode;
  }
  EXPECT_FALSE(IsSpotGridScrolledAway(false, false, middle, true, 1));  // table closed
  EXPECT_FALSE(IsSpotGridScrolledAway(true, true, middle, true, 1));    // all rows shown
  EXPECT_EQ(SpotGridScrollTarget(false, true, 0), sstBottom);
  EXPECT_EQ(SpotGridScrollTarget(false, false, 0), sstTop);
  EXPECT_EQ(SpotGridScrollTarget(false, false, 2), sstBottom);
  EXPECT_EQ(SpotGridScrollTarget(true, true, 2), sstNone);
}

TEST(SpotGridRules, CellsAndFrequencyFrame)
{
  EXPECT_TRUE(IsSpotOnRadioFreq(14025299, 14025000, 300));
  EXPECT_FALSE(IsSpotOnRadioFreq(14025300, 14025000, 300));
  EXPECT_TRUE(IsSpotOnRadioFreq(14024701, 14025000, 300));
  EXPECT_FALSE(IsSpotOnRadioFreq(14024700, 14025000, 300));

  const TSpotCellText starred = SpotIOTACellText(QStringLiteral("*EU-005"));
  EXPECT_EQ(starred.Text, QStringLiteral("EU-005"));
  EXPECT_TRUE(starred.Emphasised);
  EXPECT_FALSE(SpotIOTACellText(QStringLiteral("EU-005")).Emphasised);
  EXPECT_EQ(SpotServiceCellText(true).Text, QStringLiteral("+"));
  EXPECT_TRUE(SpotServiceCellText(true).Emphasised);
  EXPECT_TRUE(SpotServiceCellText(false).Text.isEmpty());
}

// The IOTA hint names the reference without its mark, with its description
// from the reference database, or without one while it is closed.
TEST_F(SpotReferenceHints, TheIOTAHintNamesTheReferencesDescription)
{
  EXPECT_EQ(SpotIOTAHintText(QStringLiteral("*EU-005")), QStringLiteral("EU-005:"));
  OpenModule();
  EXPECT_EQ(SpotIOTAHintText(QStringLiteral("*EU-005")), QStringLiteral("EU-005:Great Britain"));
  EXPECT_EQ(SpotIOTAHintText(QStringLiteral("EU-999")), QStringLiteral("EU-999:"));
}

TEST(SpotGridRules, TelnetLineColoursOfRealClusterText)
{
  const QStringList session = ReceivedLines(QStringLiteral("dxcluster/dxspider_session1_new_users.txt"));
  const QString live = FirstLineStarting(session, QStringLiteral("DX de G4ABC:"));
  EXPECT_EQ(TelnetLineColour(live, true), tlcDXCall);
  EXPECT_EQ(TelnetLineColour(live, false), tlcNone);
  EXPECT_EQ(TelnetLineColour(live.left(40), true), tlcDXCall);
  EXPECT_EQ(TelnetLineColour(live.left(39), true), tlcNone);
  // Talk ("DL1XYZ de G4ABC: hi there") and the node's "To LOCAL" announce
  // are talk-shaped; the prompt has no ":" after " de ".
  EXPECT_EQ(TelnetLineColour(FirstLineStarting(session, QStringLiteral("DL1XYZ de G4ABC:")), true), tlcMessages);
  EXPECT_EQ(TelnetLineColour(FirstLineStarting(session, QStringLiteral("To LOCAL")), true), tlcMessages);
  EXPECT_EQ(TelnetLineColour(FirstLineStarting(session, QStringLiteral("G4ABC de Q1QQQ-2")), true), tlcNone);
  EXPECT_EQ(TelnetLineColour(QStringLiteral("To ALL de G4ABC: contest this weekend"), true), tlcAnnounce);
  EXPECT_EQ(TelnetLineColour(QStringLiteral("WWV de W0MU <18>:   SFI=70, A=5, K=1"), true), tlcWWV);
  // Exact letter case for the line starts, none for the talk mask.
  EXPECT_EQ(TelnetLineColour(QStringLiteral("to all de G4ABC: x"), true), tlcMessages);
  EXPECT_FALSE(IsTalkLine(QStringLiteral("DE G4ABC: no text before")));
}

TEST_F(SpotGridsTest, ClicksOnTelnetLinesOfRealClusterText)
{
  const QStringList session = ReceivedLines(QStringLiteral("dxcluster/dxspider_session2_spots_shdx_cc11.txt"));
  const QString live = FirstLineStarting(session, QStringLiteral("DX de G4ABC:      3505.5"));
  const QString listing = FirstLineStarting(session, QStringLiteral("   1830.0 VP8LP"));
  ASSERT_GE(live.size(), 70);
  QString shortLine = live;
  shortLine.remove(12, live.size() - 69);  // 69 characters, still a valid line
  ASSERT_EQ(shortLine.size(), 69);
  TSpot spot;
  ASSERT_TRUE(ParseDXSpotLine(shortLine, spot));

  TEditQZ memo;
  memo.SetText(QStringList{live, listing, shortLine}.join(u'\n'));
  ASSERT_EQ(memo.StringListAttr().Count(), 3);
  for (int line = 0; line < 3; ++line) {
    memo.SetCaretXY({0, line});
    InsertSpotFromTelnetLine(&memo, false);
  }
  const std::vector<TRecordingSpotGridPeer::TInsert>& inserted = FPeer.Inserts;
  ASSERT_EQ(inserted.size(), 2u);
  EXPECT_EQ(inserted[0].Call, QStringLiteral("OH2BH/P"));
  EXPECT_EQ(inserted[0].FreqHz, 3505500u);
  EXPECT_TRUE(inserted[0].ChangeFreq);
  EXPECT_EQ(inserted[1].Call, QStringLiteral("VP8LP"));

  memo.SetCaretXY({0, 0});
  InsertSpotFromTelnetLine(&memo, true);
  ASSERT_EQ(FPeer.Favorites.size(), 1u);
  EXPECT_EQ(FPeer.Favorites[0].Call, QStringLiteral("OH2BH/P"));
  EXPECT_EQ(inserted.size(), 2u);
}

TEST_F(SpotGridsTest, TelnetLineColouringMarksTheCallField)
{
  const QStringList session = ReceivedLines(QStringLiteral("dxcluster/dxspider_session1_new_users.txt"));
  TEditQZ memo;
  memo.SetText(FirstLineStarting(session, QStringLiteral("DX de G4ABC:")) + u'\n' +
               FirstLineStarting(session, QStringLiteral("DL1XYZ de G4ABC:")));
  const TTelnetColours colours;
  ColourTelnetLine(&memo, 0, true, colours);
  ColourTelnetLine(&memo, 1, true, colours);
  const auto charAt = [&memo](int Line, int Char) {
    return *memo.StringListAttr().GetStrings(Line)->Items()[size_t(Char)];
  };
  const QRgb red = qRgb(0xFF, 0, 0);
  EXPECT_NE(charAt(0, TelnetDXCallFirst - 1).FontColor, red);
  EXPECT_EQ(charAt(0, TelnetDXCallFirst).FontColor, red);
  EXPECT_EQ(charAt(0, TelnetDXCallFirst).BkColor, qRgb(0xFF, 0xFF, 0));
  EXPECT_EQ(charAt(0, TelnetDXCallFirst).FontStyles, fsBold);
  EXPECT_EQ(charAt(0, TelnetDXCallLast).FontColor, red);
  EXPECT_NE(charAt(0, TelnetDXCallLast + 1).FontColor, red);
  EXPECT_EQ(charAt(1, 0).FontColor, colours.Messages.rgb());
  EXPECT_EQ(charAt(1, 20).FontColor, colours.Messages.rgb());
}

TEST_F(SpotGridsTest, HintShowsForSpotLinesOnly)
{
  const QStringList session = ReceivedLines(QStringLiteral("dxcluster/dxspider_session2_spots_shdx_cc11.txt"));
  const QString live = FirstLineStarting(session, QStringLiteral("DX de G4ABC:      3505.5"));
  QString shortLine = live;
  shortLine.remove(12, live.size() - 69);
  TEditQZ memo;
  memo.resize(600, 200);
  memo.show();
  memo.SetText(live + u'\n' + shortLine);
  const auto hintAtLine = [&memo](int Line) {
    int x = 0;
    int y = 0;
    memo.CursorToMouse(3, Line, x, y);
    ShowTelnetLineHint(&memo, x + 1, y + 1, true);
    return HintWindow() != nullptr && HintWindow()->isVisible();
  };
  EXPECT_TRUE(hintAtLine(0));
  EXPECT_EQ(memo.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(hintAtLine(1));
  EXPECT_EQ(memo.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SpotReferenceHints, TheSpotHintNamesTheCallsClubs)
{
  LoadTestCountryTables();
  TSpot spot;
  spot.SetDXCall(QStringLiteral("dl1abc"));
  spot.Freq = 14025000;
  EXPECT_FALSE(SpotHintText(spot, QStringLiteral("G4ABC"), QStringLiteral("12:00")).contains("Clubs:"))
      << "no reference database open";
  OpenModule();
  // The call is looked up in capitals.
  const QString hint = SpotHintText(spot, QStringLiteral("G4ABC"), QStringLiteral("12:00"));
  EXPECT_TRUE(hint.contains(QStringLiteral("\r\nClubs: AGCW,HSC\r\n"))) << hint.toStdString();
  spot.SetDXCall(QStringLiteral("DL2XYZ"));
  EXPECT_FALSE(SpotHintText(spot, QStringLiteral("G4ABC"), QStringLiteral("12:00")).contains("Clubs:"));
}
