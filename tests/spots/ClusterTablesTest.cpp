// What the cluster window computes for its spot pages: filters and captions,
// sort steps, the table rebuilt from a store, alarm purging, TCI colours and
// the right-click address.

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "spots/ClusterTables.h"
#include "spots/SpotGrids.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Feeds fixed inputs to the helper functions behind the spot pages and compares their results.
// Band and mode filters travel as strings of names wrapped in # signs, which the button, caption,
// row filter and table query all have to read alike. Macro lines go through two stages: variables
// are expanded first, then the line is cut into text to send and command words. The tests share no
// state, and only the table test needs a store, with settings in a temporary folder.
TEST(ClusterTables, BandButtonsAndFilters)
{
  EXPECT_EQ(BandFilterForButton(QStringLiteral("20M")), QStringLiteral("#20M#"));
  // "All" is stored as an empty filter, which lets every band through, even a spot without one.
  EXPECT_TRUE(BandFilterForButton(QStringLiteral("All")).isEmpty());
  const QString vhf = BandFilterForButton(QStringLiteral("VHF"));
  EXPECT_EQ(vhf, u'#' + VHFBandList() + u'#');
  // A stored filter restores its button after a restart.
  EXPECT_EQ(ButtonForBandFilter(QStringLiteral("#20M#")), QStringLiteral("20M"));
  EXPECT_EQ(ButtonForBandFilter(vhf), QStringLiteral("VHF"));
  // Two bands match no single button, so the answer is empty rather than the first band found.
  EXPECT_TRUE(ButtonForBandFilter(QStringLiteral("#20M##40M#")).isEmpty());
  EXPECT_TRUE(ButtonForBandFilter(QString()).isEmpty());

  EXPECT_TRUE(PassesSpotFilter(QString(), QString()));
  EXPECT_TRUE(PassesSpotFilter(vhf, QStringLiteral("2M")));
  EXPECT_FALSE(PassesSpotFilter(vhf, QStringLiteral("20M")));  // "#2M#" is not part of "#20M#"
  // Once a filter is set, a spot with no band fails it.
  EXPECT_FALSE(PassesSpotFilter(QStringLiteral("#20M#"), QString()));

  EXPECT_EQ(BandFilterCaption(QStringLiteral("#20M#")), QStringLiteral("(20M)"));
  EXPECT_EQ(BandFilterCaption(QStringLiteral("#20M##40M#")), QStringLiteral("(filter on)"));
  // The VHF filter has its own button, yet its caption is the general one, because only a single
  // band is named.
  EXPECT_EQ(BandFilterCaption(vhf), QStringLiteral("(filter on)"));
  EXPECT_TRUE(BandFilterCaption(QString()).isEmpty());

  QString bands;
  QString modes;
  // Ticks arrive as one mixed list: 70CM follows CW but still joins 20M in the band filter, in
  // tick order.
  FavoriteFiltersFromTicks({QStringLiteral("20M"), QStringLiteral("CW"), QStringLiteral("70CM")}, bands, modes);
  EXPECT_EQ(bands, QStringLiteral("#20M##70CM#"));
  EXPECT_EQ(modes, QStringLiteral("#CW#"));
}

TEST(ClusterTables, TitleClickFlipsOnlyTheCurrentField)
{
  QString field = QStringLiteral("Freq");
  bool ascending = true;
  // The flag tells a title click from a refresh. Field and direction carry over from step to step
  // here, so the order of these calls matters.
  StepSpotSort(QStringLiteral("Freq"), false, field, ascending);  // refresh
  EXPECT_TRUE(ascending);
  StepSpotSort(QStringLiteral("Freq"), true, field, ascending);  // same title again
  EXPECT_FALSE(ascending);
  StepSpotSort(QStringLiteral("DXCall"), true, field, ascending);  // another title
  EXPECT_EQ(field, QStringLiteral("DXCall"));
  EXPECT_FALSE(ascending);
}

TEST(ClusterTables, TableIsFilteredAndSorted)
{
  // Declared first so that it is destroyed last: the folder outlives the ini file, settings and
  // store built on it.
  QTemporaryDir dir;
  TQZIniFile ini(dir.filePath(QStringLiteral("main.ini")));
  TGlobalThreadSaveVariable settings(ini);
  TSpotsCall store(500, settings);
  const struct {
    const char* Call;
    quint64 Freq;
    const char* Band;
  } spots[] = {{"K1AA", 14025000, "20M"}, {"K2BB", 7010000, "40M"}, {"K3CC", 14030000, "20M"}};
  for (const auto& s : spots) {
    TSpot spot;
    spot.SetDXCall(QLatin1String(s.Call));
    spot.Freq = s.Freq;
    spot.SetBandADIF(QLatin1String(s.Band));
    spot.DateTimeSpot = spot.DateTimeOfGet = 1e6;  // far ahead: young enough
    store.Append(spot, false);
  }
  TSpotTableQuery query;
  query.TimeLifeSpot = 1;
  query.BandFilter = QStringLiteral("#20M#");
  // The last argument asks for descending order, so 14030000 comes before 14025000; K2BB on 40M is
  // filtered out.
  const std::vector<TSpotTableRow> rows = BuildSpotTable(store, query, QStringLiteral("Freq"), false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Spot.GetDXCall(), QStringLiteral("K3CC"));
  EXPECT_EQ(rows[1].Spot.GetDXCall(), QStringLiteral("K1AA"));
}

TEST(ClusterTables, TCIColourRule)
{
  const TTCISpotColours colours{0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
  EXPECT_EQ(TCISpotColour(0x4000 | 0x2000, colours), 0xC0C0C0u);  // a dupe is grey whatever else
  EXPECT_EQ(TCISpotColour(0x10000000, colours), 0xC0C0C0u);
  // When several status bits are set the first matching rule wins: 0x2000 beats 0x800, which in
  // turn beats 0x40.
  EXPECT_EQ(TCISpotColour(0x2000 | 0x800, colours), colours.NewCountry);
  EXPECT_EQ(TCISpotColour(0x800 | 0x40, colours), colours.NewBand);
  EXPECT_EQ(TCISpotColour(0x40, colours), colours.NotConfirmedBand);
  // A status that matches none of the rules falls through to NotNeeded.
  EXPECT_EQ(TCISpotColour(0x1, colours), colours.NotNeeded);

  TSpot spot;
  spot.SetDXCall(QStringLiteral("K1AA"));
  spot.SetMode(QStringLiteral("CW"));
  spot.Freq = 14025000;
  spot.SetInfo(QStringLiteral("up 2"));
  spot.CountryStatus = 0x2000;
  const TTCISpot sent = TCISpotOf(spot, colours);
  EXPECT_EQ(sent.Call, QStringLiteral("K1AA"));
  EXPECT_EQ(sent.Mode, QStringLiteral("CW"));
  EXPECT_EQ(sent.FreqHz, 14025000u);
  // 0x0000FF (red in the system's order) goes out as red-green-blue 0xFF0000.
  EXPECT_EQ(sent.Colour, 0xFF0000u);
  EXPECT_EQ(sent.Text, QStringLiteral("up 2"));
}

TEST(ClusterTables, RightClickAddressIsEncodedAndWebOnly)
{
  const QString tmpl = QStringLiteral("https://www.qrz.com/db/%call%");
  EXPECT_EQ(RightClickAddress(tmpl, QStringLiteral("K1ABC")).toString(),
            QStringLiteral("https://www.qrz.com/db/K1ABC"));
  // The slash of a portable call becomes %2F, so it stays inside one path segment instead of
  // starting another.
  EXPECT_EQ(RightClickAddress(tmpl, QStringLiteral("K1ABC/P")).toString(QUrl::FullyEncoded),
            QStringLiteral("https://www.qrz.com/db/K1ABC%2FP"));
  // A call cannot leave its place in the address.
  EXPECT_EQ(RightClickAddress(QStringLiteral("http://x.example/?q=%call%&a=1"), QStringLiteral("A&b=c#d"))
                .toString(QUrl::FullyEncoded),
            QStringLiteral("http://x.example/?q=A%26b%3Dc%23d&a=1"));
  // Only web addresses open.
  EXPECT_TRUE(RightClickAddress(QStringLiteral("%call%"), QStringLiteral("file:///etc/passwd")).isEmpty());
  // Here the refused scheme stands in the template itself, not in the call; the result is an empty
  // address either way.
  EXPECT_TRUE(RightClickAddress(QStringLiteral("file:///tmp/%call%"), QStringLiteral("K1ABC")).isEmpty());
  EXPECT_TRUE(RightClickAddress(QStringLiteral("javascript:%call%"), QStringLiteral("K1ABC")).isEmpty());
}

TEST(ClusterTables, TelnetMacroLineIsCutAtBracketGroups)
{
  // Only a closed [..] group is a word. An unclosed "[" or a stray "]" is sent as plain text, and
  // empty pieces between groups send nothing.
  const struct {
    const char* Line;
    const char* Done;
  } cases[] = {
      {"SH/DX[CLEAR]SH/WWV", "send SH/DX|word CLEAR|send SH/WWV"},
      {"SH/DX 10", "send SH/DX 10"},
      {"[CONNECT]", "word CONNECT"},
      {"SET/NAME [Joe", "send SET/NAME [Joe"},
      {"A]B[C", "send A]B[C"},
      {"[DISCONNECT][CONNECT]SH/DX", "word DISCONNECT|word CONNECT|send SH/DX"},
      {"", ""},
  };
  for (const auto& c : cases) {
    QStringList done;
    // Both callbacks append to one list, so the check covers the order between sends and words
    // too.
    RunTelnetMacroLine(
        QLatin1String(c.Line), [&done](const QString& Text) { done << "send " + Text; },
        [&done](const QString& Word) { done << "word " + Word; });
    EXPECT_EQ(done.join(u'|'), QLatin1String(c.Done)) << c.Line;
  }
}

TEST(ClusterTables, TelnetMacroVariablesAndSections)
{
  TTelnetMacroValues values{QStringLiteral("DL1ABC"), 14025600, QStringLiteral("CW"), QStringLiteral("20M")};
  // 14025600 Hz is 14025.6 kHz and rounds to 14026. [CLEAR] is no variable and stays in the line
  // for RunTelnetMacroLine.
  EXPECT_EQ(ExpandTelnetMacroLine(QStringLiteral("DX [KHZ] [CALL] [MODE] [BAND] [CLEAR]"), values),
            QStringLiteral("DX 14026 DL1ABC CW 20M [CLEAR]"));
  // 14025.499 kHz rounds down, just under the half.
  values.TxFreqHz = 14025499;
  EXPECT_EQ(ExpandTelnetMacroLine(QStringLiteral("[KHZ]"), values), QStringLiteral("14025"));
  EXPECT_EQ(TelnetMacroSection(1), QStringLiteral("TelnetMacros"));
  // The first connection's section carries no number; the third's does.
  EXPECT_EQ(TelnetMacroSection(3), QStringLiteral("Telnet3Macros"));
}

TEST(ClusterTables, BandButtonFollowsTheRadio)
{
  // VHF starts strictly above 70 MHz: one hertz more turns "All" into "VHF". Below that the band
  // needs a button of its own, so 4M, an empty band and the name "VHF" itself all give "All".
  const struct {
    quint64 TxFreqHz;
    const char* RxBand;
    const char* Button;
  } cases[] = {
      {14025000, "20M", "20M"}, {70000001, "4M", "VHF"}, {70000000, "4M", "All"},
      {7000000, "", "All"},     {3500000, "VHF", "All"}, {50100000, "6M", "6M"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BandButtonForRadio(c.TxFreqHz, QLatin1String(c.RxBand)), QLatin1String(c.Button)) << c.TxFreqHz;
  }
}
