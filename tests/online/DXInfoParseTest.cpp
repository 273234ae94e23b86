// The readers of the DX information pages on small hand-made pages that
// carry the sites' markers: Club Log's log search, the 425 DX News search
// and calendar, the announced operations, and the QSL-manager services.

#include "online/Clublog.h"
#include "online/DXInfoPages.h"
#include "online/DXNews.h"
#include "online/QslManagers.h"

#include <gtest/gtest.h>

namespace {

// Only text for building and comparing links; these tests open no connection.
const QString cBase = QStringLiteral("https://clublog.example");

// The reader starts after the end of the form, so every body is placed behind one. The last check
// of the first Club Log test leaves the form out and gets nothing.
QString ClublogPage(const QString& Body)
{
  return QStringLiteral("<html><form action=x></form>") + Body + QStringLiteral("</html>");
}

// The calendar is recognised by this heading row, so its spelling has to match what the reader
// looks for.
const QString cCalendarHeader = QStringLiteral(
    "<table><tr><td><b>Period</b></td><td width=80% align=center><b>Operation</b></td>"
    "<td width=5% align=center><b>Bulletin</b></td></tr>");

// Rows are read between the heading and the footer comment, and a page needs both. The calendar
// test also passes a page without the footer and expects it to be refused.
QString CalendarPage(const QString& Rows)
{
  return QStringLiteral("<html>") + cCalendarHeader + Rows + QStringLiteral("</table><!-- Footer --></html>");
}

QString ADXORow(const QString& Call, const QString& Rep, const QString& Info)
{
  // The three values go in with a single arg call, which fills the places in one pass and leaves a
  // percent sign inside a value alone.
  return QStringLiteral(
             "<tr class=\"adxoitem\"><td class=\"date\">2026 Dec01</td><td class=\"date\">2026 Dec20</td>"
             "<td class=\"cty\">Uganda</td><td><span class=\"call\">%1</span></td>"
             "<td class=\"qsl\">EA5GL</td><td class=\"rep\">%2</td><td class=\"info\">%3</td></tr>\n")
      .arg(Call, Rep, Info);
}

// The month row has to come before the entries; rows without it are not read, as the last check of
// the ADXO test shows.
QString ADXOPage(const QString& Rows)
{
  return QStringLiteral("<table><tr align=\"center\"><td class=\"month\">Dec</td></tr>\n") + Rows +
         QStringLiteral("</table>");
}

}  // namespace

TEST(ClublogParse, PagesGiveStateRowsAndRequestLink)
{
  const TClublogPage unknown =
      ParseClublogPage(ClublogPage(QStringLiteral("<p>XX9XX is not registered in Club Log.</p>")), cBase);
  EXPECT_EQ(unknown.State, clCallNotRegistered);

  const TClublogPage headerOnly =
      ParseClublogPage(ClublogPage(QStringLiteral("<table><tr><th>Band</th><th>CW</th></tr></table>")), cBase);
  // A table with nothing but its heading means no QSO, yet the heading row is still returned.
  EXPECT_EQ(headerOnly.State, clQSONotFound);
  ASSERT_EQ(headerOnly.Rows.size(), 1u);
  EXPECT_EQ(headerOnly.Rows[0], (QStringList{"Band", "CW"}));

  const TClublogPage found =
      ParseClublogPage(ClublogPage(QStringLiteral("<a href='%1/charts/?c=5X1A&amp;q=1'>Request</a>"
                                                  "<table><tr><th>Band</th><th>CW</th></tr>"
                                                  "<tr><td>20</td><td><b>X</b>&amp;\x07</td></tr></table>")
                                       .arg(cBase)),
                       cBase);
  EXPECT_EQ(found.State, clQSOFound);
  // The link comes back as the page wrote it, with its entity undecoded, while the table cells
  // below are decoded.
  EXPECT_EQ(found.QSLRequestLink, cBase + QStringLiteral("/charts/?c=5X1A&amp;q=1"));
  ASSERT_EQ(found.Rows.size(), 2u);
  // Entities decoded, control characters gone; bold marks are the window's.
  EXPECT_EQ(found.Rows[1], (QStringList{"20", "<b>X</b>&"}));

  // Without the form's end nothing is read.
  EXPECT_EQ(ParseClublogPage(QStringLiteral("<table><tr><td>1</td></tr></table>"), cBase).State, clQSONotFound);
}

TEST(ClublogParse, QueryValuesAreEncoded)
{
  // Unencoded, the call A&B=C would end at the ampersand and add a parameter B to the query. The
  // slash of a portable call is encoded as well.
  EXPECT_EQ(ClublogSearchURL(cBase, QStringLiteral("5X1A/P"), QStringLiteral("A&B=C"), true),
            cBase + QStringLiteral("/logsearch.php?log=5X1A%2FP&call=A%26B%3DC&iframe=1"));
  // The leading blank is trimmed and the inner one becomes %20. A bare # would start the fragment
  // and cut the query short.
  EXPECT_EQ(Search425URL(cBase, QStringLiteral(" K1 X#")),
            cBase + QStringLiteral("/index.php?op=wsearch&query=K1%20X%23"));
  EXPECT_EQ(QslDirURL(cBase, QStringLiteral("A?B")), cBase + QStringLiteral("/manager/man_result.php?call=A%3FB"));
}

TEST(Search425Parse, ResultFromMarkerOrNoResults)
{
  // Everything before the marker is dropped, so the page head does not reach the window.
  EXPECT_EQ(Search425Result(QStringLiteral("<html>head Search results for: 5X1A<p>x"), QStringLiteral("5X1A")),
            QStringLiteral("Search results for: 5X1A<p>x"));
  EXPECT_EQ(Search425Result(QString(), QStringLiteral("5X1A")), QStringLiteral("No results for: 5X1A"));
  // Blanks around the call do not count: " K1 " has two characters and is too short, K1A has three
  // and passes.
  EXPECT_FALSE(Search425CallSearchable(QStringLiteral(" K1 ")));
  EXPECT_TRUE(Search425CallSearchable(QStringLiteral("K1A")));
}

TEST(DXCalendarParse, RowsGiveFieldsAndLookupCalls)
{
  std::vector<TDXCalendarEntry> entries;
  ASSERT_TRUE(ParseDXCalendar(
      CalendarPage(QStringLiteral("\n<tr><td>01/12-20/12</td><td><b>5X1A/P</b>Uganda<br>by &amp; team</td>"
                                  "<td>1801</td></tr>\n<tr><td>till 31/12</td><td><b>TO5X (FR/R)</b>"
                                  "FO/DL1AA French Polynesia</td><td>1802</td></tr>\n")),
      entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].TimePeriod, QStringLiteral("01/12-20/12"));
  EXPECT_EQ(entries[0].Call, QStringLiteral("5X1A/P"));
  // The line break tag turns into a blank and the entity is decoded, so two lines of the page give
  // one text.
  EXPECT_EQ(entries[0].Expedition, QStringLiteral("Uganda by & team"));
  EXPECT_EQ(entries[0].Ref, 1801);
  // A portable call is looked up whole; a remark after a blank is dropped.
  EXPECT_EQ(CalendarLookupCalls(entries[0]).value(0), QStringLiteral("5X1A/P"));
  // The first call is the bold text up to its blank, TO5X out of "TO5X (FR/R)". The second is the
  // call that opens the description, FO/DL1AA.
  EXPECT_EQ(CalendarLookupCalls(entries[1]), (QStringList{"TO5X", "FO/DL1AA"}));

  EXPECT_FALSE(ParseDXCalendar(QStringLiteral("<html>maintenance</html>"), entries));
  EXPECT_FALSE(ParseDXCalendar(cCalendarHeader + QStringLiteral("<tr><td>x</td></tr>"), entries));
  // The vector still held two entries from the first page, so being empty shows that a refused
  // page also clears the old rows.
  EXPECT_TRUE(entries.empty());
}

TEST(ADXOParse, LinksEntitiesAndBrokenRows)
{
  const QString page = ADXOPage(
      ADXORow(QStringLiteral("<a href=\"https://5x1a.example/?a=1&amp;b=2\">5X1A</a>"),
              QStringLiteral("<a href=\"https://dx.example\">425DXN</a>"), QStringLiteral("HF &amp; 6m &amp; more")) +
      QStringLiteral("<tr class=\"adxoitem\"><td class=\"date\">broken</td></tr>\n") +
      ADXORow(QStringLiteral("TO5X"), QStringLiteral("&nbsp;"), QStringLiteral("&nbsp;")) +
      ADXORow(QStringLiteral("<a href=\"file:///etc/passwd\">ZZ0Z</a>"), QStringLiteral("x"), QStringLiteral("y")));
  const std::vector<TADXOEntry> entries = ParseADXOPage(page);
  // Four rows go in and three come out: the broken one is skipped without taking the next row with
  // it, so entry 1 is TO5X.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].DXCall, QStringLiteral("5X1A"));
  // Here the entity in the link is decoded, as the address is meant to be opened.
  EXPECT_EQ(entries[0].Link, QStringLiteral("https://5x1a.example/?a=1&b=2"));
  EXPECT_EQ(entries[0].ReportedBy, QStringLiteral("425DXN"));
  EXPECT_EQ(entries[0].Info, QStringLiteral("HF & 6m & more"));
  EXPECT_EQ(entries[0].BeginDate, QStringLiteral("2026 Dec01"));
  EXPECT_EQ(entries[0].EndDate, QStringLiteral("2026 Dec20"));
  EXPECT_EQ(entries[0].DXCCName, QStringLiteral("Uganda"));
  EXPECT_EQ(entries[0].QSLVia, QStringLiteral("EA5GL"));
  EXPECT_EQ(entries[1].DXCall, QStringLiteral("TO5X"));
  EXPECT_TRUE(entries[1].Link.isEmpty());
  EXPECT_TRUE(entries[1].ReportedBy.isEmpty());
  EXPECT_TRUE(entries[1].Info.isEmpty());
  // A page may not make the browser open a local file.
  EXPECT_TRUE(entries[2].Link.isEmpty());

  // The row itself is well formed; only the month row before it is absent.
  EXPECT_TRUE(ParseADXOPage(ADXORow(QStringLiteral("K1A"), QString(), QString())).empty());
}

TEST(QslManagerParse, DirectoryAnswer)
{
  const QString cell = QStringLiteral("<td height=25 class=\"%1\">%2</td>");
  QString page = QStringLiteral("<h1><span class=\"rosso\">5X1A</span> Qsl info</h1><table>");
  for (const char* manager : {"EA5GL", "IK2&nbsp;DUW", "M0OXO"}) {
    page += QStringLiteral("<tr>") + cell.arg(QStringLiteral("rosso80b"), QLatin1String(manager)) +
            cell.arg(QStringLiteral("blu80b"), QStringLiteral("2026")) +
            cell.arg(QStringLiteral("blu70b"), QStringLiteral("425DXN")) + QStringLiteral("</tr>");
  }
  std::vector<TQslDirManager> managers;
  ASSERT_TRUE(ParseQslDirPage(page, QStringLiteral("5X1A"), managers));
  ASSERT_EQ(managers.size(), 3u);
  // The non-breaking blank inside the call is removed, not turned into a plain one.
  EXPECT_EQ(managers[1].Manager, QStringLiteral("IK2DUW"));
  EXPECT_EQ(managers[2].Year, QStringLiteral("2026"));
  EXPECT_EQ(managers[2].InfoBy, QStringLiteral("425DXN"));
  // The heading of the page names 5X1A, so it is no answer to a question about TO5X.
  EXPECT_FALSE(ParseQslDirPage(page, QStringLiteral("TO5X"), managers));
  EXPECT_FALSE(ParseQslDirPage(QString(), QStringLiteral("5X1A"), managers));
  // These texts stand in the window when there is no manager, and they must not end up in a log.
  for (const char* placeholder : {"", "NOT FOUND", "Manager not found"}) {
    EXPECT_FALSE(IsInsertableManager(QLatin1String(placeholder))) << placeholder;
  }
  EXPECT_TRUE(IsInsertableManager(QStringLiteral("EA5GL")));
}

TEST(QslManagerParse, InformationServiceAnswer)
{
  // The manager is what stands before the colon, in capitals: "ea5gl: direct or bureau" gives
  // EA5GL. The service's refusal text gives an empty manager, not a call made from its words.
  const std::pair<const char*, const char*> cases[] = {
      {"ea5gl: direct or bureau\r\nmore", "EA5GL"},
      {"  M0OXO  \n", "M0OXO"},
      {"Nothing found!", ""},
      {"", ""},
  };
  for (const auto& [answer, manager] : cases) {
    EXPECT_EQ(ParseQSLInfoDeAnswer(QLatin1String(answer)), QLatin1String(manager)) << answer;
  }
}

TEST(QslManagerParse, PeriodExtendedOrStarted)
{
  const std::vector<TManagerPeriod> periods = {{1, QStringLiteral("EA5GL"), 100, 200},
                                               {2, QStringLiteral("M0OXO"), 201, 300}};
  // The result is the key of the period to extend. M0OXO holds the latest one, so key 2 comes
  // back.
  EXPECT_EQ(PeriodToExtend(periods, QStringLiteral("M0OXO")), 2);
  // EA5GL has a period too, but M0OXO followed it. Extending 100-200 would overlap 201-300, so -1
  // asks for a new period.
  EXPECT_EQ(PeriodToExtend(periods, QStringLiteral("EA5GL")), -1);
  EXPECT_EQ(PeriodToExtend({}, QStringLiteral("EA5GL")), -1);
}

TEST(DXInfoPages, CleanTextAndWebLinks)
{
  // The literal is split because B is a hex digit: in one piece, \x01B would be read as a single
  // character.
  EXPECT_EQ(CleanPageText(QStringLiteral("A\x01"
                                         "B\r\nC\x7F")),
            QStringLiteral("ABC"));
  EXPECT_EQ(WebLinkOnly(QStringLiteral("http://a.example/x")), QStringLiteral("http://a.example/x"));
  for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "/relative", ""}) {
    EXPECT_TRUE(WebLinkOnly(QLatin1String(link)).isEmpty()) << link;
  }
}
