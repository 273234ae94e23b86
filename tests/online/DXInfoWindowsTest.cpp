// The DX information windows against a loopback web server
// (tests/online/dxinfo_peer.py) serving small hand-made pages: Club Log's
// log search, the 425 DX News search and calendar, the announced
// operations, and the QSL-manager look-ups with their writes into the log
// and the user database.

#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "Utils/TimersUnit.h"
#include "Utils/gui/FormRegistry.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "controls/gui/StringGridQZ.h"
#include "logstore/FieldTags.h"
#include "online/CallbookLookup.h"
#include "online/Clublog.h"
#include "online/gui/ADXODXInfoForm.h"
#include "online/gui/ClublogForm.h"
#include "online/gui/DXCalendarForm.h"
#include "online/gui/QSLInfoDeForm.h"
#include "online/gui/QslDirForm.h"
#include "online/gui/Search425Form.h"
#include "refdata/CountryLoader.h"
#include "tests/online/LoopbackPeer.h"
#include "tests/online/LoopbackPeerTest.h"
#include "tests/online/NoOnlineWindowHost.h"
#include "tests/online/RecordingEntry.h"
#include "tests/support/OpenedPages.h"
#include "tests/support/RecordingMessageSink.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

const QString cNotRegistered = QStringLiteral("<html><form></form><p>XX9XX is not registered in Club Log.</p></html>");
// One heading row without QSO rows, which the window has to report as not found.
const QString cHeaderOnly =
    QStringLiteral("<html><form></form><table><tr><th>Band</th><th>CW</th></tr></table></html>");
// The charts link ends at an apostrophe of the page's script.
const QString cFound = QStringLiteral(
    "<html><form></form><script>go('%1/charts/?c=5X1A&q=1');</script><table><tr><th>Band</th><th>CW</th></tr>"
    "<tr><td>20</td><td><b>X</b></td></tr></table></html>");

// The folder of the fake's pages, made before the fake starts.
struct TDXInfoPages {
  QTemporaryDir Pages;
};

// Bases are built in the order listed, so the folder exists when its path is handed to the fake,
// and it is removed only after the fake has ended. Swapping the two bases would pass the path of
// an unbuilt object.
struct TDXInfoPeer : TDXInfoPages, TLoopbackPeer {
  TDXInfoPeer() : TLoopbackPeer("dxinfo_peer.py", {Pages.path()}) {}
  // The tests name a page by its path, then @ and a word of the query, as in logsearch.php@XX9XX.
  // A name may contain folders, such as manager/man_result.php@5X1A, which are created first
  // because QFile does not make them.
  void Page(const QString& Name, const QString& Text) const
  {
    ASSERT_TRUE(QDir(Pages.path()).mkpath(QFileInfo(Pages.filePath(Name)).path()));
    QFile file(Pages.filePath(Name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text.toUtf8());
  }
  // Dropping empty parts keeps the line break at the end of the log from counting as one more
  // request.
  QStringList LogLines() const { return Log().split(u'\n', Qt::SkipEmptyParts); }
};

}  // namespace

class DXInfoWindows : public TRunningProgramTest<TDXInfoPeer> {
protected:
  void SetUp() override
  {
    TRunningProgramTest::SetUp();
    // The timers go in after the base has set up the program and are taken out before the base
    // tears it down.
    SetTimersZelqo(&Timers);
  }

  void TearDown() override
  {
    // The window works with the Clublog member, which is declared after Host and so destroyed
    // before it. Left to Host's destructor, the window would outlive its peer.
    Host.Window.reset();
    SetTimersZelqo(nullptr);
    TRunningProgramTest::TearDown();
  }

  void PointAtPeer(TQZIniFile& MainSettings) override
  {
    // Every service used here gets the fake's address, so no look-up leaves the machine.
    for (const char* section : {"ClubLog", "425DXN", "ADXO", "QslDir", "QSLInfoDe"}) {
      MainSettings.WriteString(QLatin1String(section), QStringLiteral("ServiceAddress"), Peer->Base());
    }
  }

  static bool Wait(const std::function<bool()>& Condition) { return WaitUntil(10000, Condition); }

  // The match is on a part of the line: K1 would also count a request for K1ABC. Tests that mean a
  // whole request compare entire lines.
  int Requests(const QString& Part) const { return int(Peer->LogLines().filter(Part).size()); }

  // The program as the windows see it: the Club Log window a look-up opens
  // (the only one it opens here), the country statistic and the QSO entry.
  class THost final : public TNoOnlineWindowHost {
  public:
    // Each request is recorded, but the window is made only once. Clublog must be set before the
    // first call, because it is dereferenced here.
    bool ShowFormNoFocus(const QString& Name) override
    {
      Opened << Name;
      if (!Window) {
        Window = std::make_unique<TClublogForm>(*Clublog);
        // The unique_ptr owns the window, so closing must not delete it as well.
        Window->setAttribute(Qt::WA_DeleteOnClose, false);
        Window->show();
      }
      return true;
    }
    const TStatistic* CountryStatistic() override { return Statistic; }
    TCallbookEntry& Entry() override { return Recorded; }

    TClublogFormPeer* Clublog = nullptr;
    QStringList Opened;
    std::unique_ptr<TClublogForm> Window;
    // Not owned, and null until a test sets it; the statistic has to outlive the windows that read
    // it.
    const TStatistic* Statistic = nullptr;
    TRecordingEntry Recorded;
  };

  TTimersZelqo Timers;
  THost Host;
  TClublogFormPeer Clublog{Host};
};

TEST_F(DXInfoWindows, ClublogShowsResultsAndRequestsQSLAfterLogin)
{
  // Three pages, one for each state the window can show: unknown call, no QSO and QSO found. They
  // are written before the searches that ask for them.
  Peer->Page(QStringLiteral("logsearch.php@XX9XX"), cNotRegistered);
  Peer->Page(QStringLiteral("logsearch.php@HDR1"), cHeaderOnly);
  Peer->Page(QStringLiteral("logsearch.php@5X1A"), cFound.arg(Peer->Base()));
  TClublogForm form(Clublog);
  TOpenedPages pages;
  const QStringList& opened = pages.URLs;
  form.MyCallEdit->setText(QStringLiteral("DL1AA"));

  form.DXCallEdit->setText(QStringLiteral("XX9XX"));
  form.SearchButtonClick();
  // The search runs in a thread, so each result is awaited by the text or the grid it brings.
  ASSERT_TRUE(Wait([&] { return form.InfoLabel->text() == QStringLiteral("Call not registered on Clublog!"); }));
  EXPECT_EQ(form.DXCallEdit->text(), QStringLiteral("XX9XX"));

  form.DXCallEdit->setText(QStringLiteral("HDR1"));
  form.SearchButtonClick();
  ASSERT_TRUE(Wait([&] { return form.InfoLabel->text() == QStringLiteral("QSO not found!"); }));
  // The page did hold a heading row, but without QSOs the grid stays hidden.
  EXPECT_TRUE(form.QSOGrid->isHidden());

  form.DXCallEdit->setText(QStringLiteral("5X1A"));
  form.SearchButtonClick();
  ASSERT_TRUE(Wait([&] { return !form.QSOGrid->isHidden(); }));
  EXPECT_EQ(form.QSOGrid->RowCount(), 2);
  // The page wraps this X in bold tags, and the cell must hold the letter without them.
  EXPECT_EQ(form.QSOGrid->Cells(1, 1), QStringLiteral("X"));
  const QString link = Peer->Base() + QStringLiteral("/charts/?c=5X1A&q=1");
  EXPECT_EQ(ClublogQSLRequestLink(), link);
  EXPECT_FALSE(form.RequestQSLButton->isHidden());
  EXPECT_TRUE(form.RequestQSLButton->toolTip().endsWith(link));
  // The requests carry the calls encoded; the browser signs in on the
  // service's own page before it opens the target.
  EXPECT_EQ(Requests(QStringLiteral("/logsearch.php?log=5X1A&call=DL1AA&iframe=1")), 1);
  form.RequestQSLButtonClick();
  form.OpenURLButtonClick();
  // Two pages for each button, in this order: the login, then the target. RequestQSL opens the
  // link found in the page, OpenURL the search for both calls.
  EXPECT_EQ(opened,
            (QStringList{Peer->Base() + QStringLiteral("/login.php"), link, Peer->Base() + QStringLiteral("/login.php"),
                         Peer->Base() + QStringLiteral("/logsearch.php?log=5X1A&call=DL1AA")}));
  // Nothing of the account reaches the disk.
  EXPECT_FALSE(QDir(Folder.filePath(QStringLiteral("Temp"))).exists());
}

TEST_F(DXInfoWindows, ClublogAutomaticShowOpensTheWindow)
{
  Peer->Page(QStringLiteral("logsearch.php@5X1A"), cFound.arg(Peer->Base()));
  // Automatic showing is read from the settings, so it is switched on before the look-up starts.
  View->WriteBool(QStringLiteral("ClublogForm"), QStringLiteral("AutoShowHideMenu_Checked"), true);
  // The host needs the peer to build the window when the look-up asks for it.
  Host.Clublog = &Clublog;
  // With a window already open, the test could not tell who had opened it.
  ASSERT_EQ(ClublogForm(), nullptr);
  TGetCallDataFromClublogThread thread(Clublog, QStringLiteral("5X1A"), QStringLiteral("DL1AA"), false);
  thread.Start();
  // Nothing is awaited after this: by the time WaitFor returns, the window has been opened and
  // filled.
  thread.WaitFor();
  EXPECT_EQ(Host.Opened, QStringList{QStringLiteral("Clublog")});
  ASSERT_NE(ClublogForm(), nullptr);
  EXPECT_EQ(ClublogForm()->Tag, 1);
  EXPECT_FALSE(ClublogForm()->QSOGrid->isHidden());
  // The window did not exist when the look-up began, so the call in its field was handed over with
  // the result.
  EXPECT_EQ(ClublogForm()->DXCallEdit->text(), QStringLiteral("5X1A"));
}

TEST_F(DXInfoWindows, Search425SkipsShortCallsAndQueuesSearches)
{
  Peer->Page(QStringLiteral("index.php@wsearch"), QStringLiteral("<html>Search results for: <b>call</b></html>"));
  TSearch425Form form(Host);
  // A two-letter call is below the minimum, so neither the viewer nor the timer may react to the
  // button.
  form.CallEdit->setText(QStringLiteral("K1"));
  form.SearchButtonClick();
  EXPECT_TRUE(form.HtmlViewer->isHidden());
  EXPECT_FALSE(form.SearchTimer.isActive());

  form.CallEdit->setText(QStringLiteral("SLOW1"));
  form.SearchButtonClick();
  // The wait ends with the timer run out and SLOW1 not yet in the fake's log. The next search is
  // thus entered before the first has been logged, which is what puts the queue to use.
  ASSERT_TRUE(Wait([&] { return Requests(QStringLiteral("SLOW1")) == 0 && !form.SearchTimer.isActive(); }));
  form.CallEdit->setText(QStringLiteral("K1ABC"));
  form.SearchButtonClick();
  ASSERT_TRUE(Wait([&] { return Requests(QStringLiteral("K1ABC")) == 1; }));
  // Both searches must arrive, and in the order entered: the later one neither overtakes nor
  // replaces the slow one.
  const QStringList searches = Peer->LogLines().filter(QStringLiteral("wsearch"));
  ASSERT_EQ(searches.size(), 2);
  EXPECT_TRUE(searches[0].endsWith(QStringLiteral("SLOW1")));
  EXPECT_TRUE(searches[1].endsWith(QStringLiteral("K1ABC")));
  // An entire line is compared, since a search for the part K1 would also hit the request for
  // K1ABC.
  EXPECT_FALSE(Peer->LogLines().contains(QStringLiteral("/index.php?op=wsearch&query=K1")));
  ASSERT_TRUE(Wait([&] { return form.HtmlViewer->toPlainText().contains(QStringLiteral("Search results for:")); }));
}

TEST_F(DXInfoWindows, CalendarMarksStatusAndReportsMissingMarkers)
{
  // The prefixes in the first column come from this country file, which has to be installed on the
  // machine. It is loaded before the page arrives, as the rows are resolved when they are shown.
  ASSERT_TRUE(LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0));
  TStatistic statistic(0, QStringLiteral("Country"));
  // The fourth argument tells confirmed from worked: 5X with true shows as Cfm, DL with false as
  // Wkd. JA is not entered at all and so shows as New.
  statistic.Add(QStringLiteral("5X"), QStringLiteral("20M"), 0, true, QStringLiteral("CW"));
  statistic.Add(QStringLiteral("DL"), QStringLiteral("20M"), 0, false, QStringLiteral("CW"));
  // The host keeps only the address. The statistic is declared before the form, so it is still
  // alive when the form goes.
  Host.Statistic = &statistic;
  Peer->Page(QStringLiteral("index.php@wcal"),
             QStringLiteral("<table><tr><td><b>Period</b></td><td width=80% align=center><b>Operation</b></td>"
                            "<td width=5% align=center><b>Bulletin</b></td></tr>\n"
                            "<tr><td>01/12-20/12</td><td><b>5X1A/P</b>Uganda</td><td>1801</td></tr>\n"
                            "<tr><td>till 31/12</td><td><b>DL1ABC (op)</b>Germany</td><td>1802</td></tr>\n"
                            "<tr><td>Dec</td><td><b>JA1XYZ</b>Japan</td><td>1803</td></tr>\n"
                            "<tr><td>Dec</td><td><b>*TEST*</b>nowhere</td><td>x</td></tr>\n"
                            "</table><!-- Footer -->"));
  TDXCalendarForm form(Host);
  form.show();
  // No button is pressed: opening the window is enough to fetch the calendar.
  ASSERT_TRUE(Wait([&] { return form.Model->rowCount() == 4; }));
  const std::vector<QStringList> expected = {
      {"5X", "Cfm", "5X1A/P", "01/12-20/12", "Uganda", "1801"},
      {"DL", "Wkd", "DL1ABC (op)", "till 31/12", "Germany", "1802"},
      {"JA", "New", "JA1XYZ", "Dec", "Japan", "1803"},
      {"???", "", "*TEST*", "Dec", "nowhere", "0"},
  };
  EXPECT_EQ(form.Model->Rows(), expected);

  // The page is passed in directly, without the server. It lacks the heading and footer, which
  // counts as a failed fetch and not as an empty calendar.
  form.ShowPage(QStringLiteral("<html>maintenance</html>"));
  EXPECT_EQ(form.StatusBar->text(), QStringLiteral("Can not receive data!"));
}

TEST_F(DXInfoWindows, AnnouncedOperationsOpenOnlyRowsWithLinks)
{
  // The template leaves only the call open, so the two rows below differ in nothing but the link.
  const QString row = QStringLiteral(
      "<tr class=\"adxoitem\"><td class=\"date\">Dec01</td><td class=\"date\">Dec20</td><td class=\"cty\">X</td>"
      "<td><span class=\"call\">%1</span></td><td class=\"qsl\">&nbsp;</td><td class=\"rep\">R</td>"
      "<td class=\"info\">A &amp; B</td></tr>\n");
  TADXODXInfoForm form(Host);
  // Collects the addresses that would otherwise go to the browser.
  TOpenedPages pages;
  const QStringList& opened = pages.URLs;
  // The month row is put in front because entries are read only after it.
  form.ShowPage(QStringLiteral("<tr align=\"center\"><td class=\"month\">Dec</td></tr>") +
                row.arg(QStringLiteral("TO5X")) + row.arg(QStringLiteral("<a href=\"https://k1a.example/\">K1A</a>")));
  ASSERT_EQ(form.Model->rowCount(), 2);
  EXPECT_EQ(form.Model->Cell(0, 7), QStringLiteral("A & B"));
  // A non-breaking blank stands for an empty cell and must not show up as a character.
  EXPECT_EQ(form.Model->Cell(0, 5), QString());
  form.OpenRowLink(0);
  // The first row has a plain call without a link, so opening it does nothing.
  EXPECT_TRUE(opened.isEmpty());
  form.OpenRowLink(1);
  EXPECT_EQ(opened, QStringList{QStringLiteral("https://k1a.example/")});
}

TEST_F(DXInfoWindows, QslDirectoryListsManagersAndInsertsOnlyRealOnes)
{
  const QString cell = QStringLiteral("<td height=25 class=\"%1\">%2</td>");
  QString page = QStringLiteral("<h1><span class=\"rosso\">5X1A</span> Qsl info</h1>");
  for (const char* manager : {"EA5GL", "IK2DUW", "M0OXO"}) {
    page += cell.arg(QStringLiteral("rosso80b"), QLatin1String(manager)) +
            cell.arg(QStringLiteral("blu80b"), QStringLiteral("2026")) +
            cell.arg(QStringLiteral("blu70b"), QStringLiteral("DXNL"));
  }
  Peer->Page(QStringLiteral("manager/man_result.php@5X1A"), page);
  TRecordingEntry& entry = Host.Recorded;
  // The entry holds the same call as the window, so the insert below is for the station being
  // logged.
  entry.Call = QStringLiteral("5X1A");
  TQslDirForm form(Host);
  form.CallEdit->setText(QStringLiteral("5X1A"));
  form.InsertButtonClick();  // the placeholder row
  // Before a search the grid holds only its placeholder, and the button must not write that to the
  // entry.
  EXPECT_TRUE(entry.Order.isEmpty());
  form.SearchButtonClick();
  // Row 0 is the heading, so three managers make four rows.
  ASSERT_TRUE(Wait([&] { return form.ManagersGrid->RowCount() == 4; }));
  // The last manager listed is selected by itself, so the insert below takes M0OXO without a
  // click.
  EXPECT_EQ(form.ManagersGrid->currentRow(), 3);
  EXPECT_EQ(form.ManagersGrid->Cells(0, 1), QStringLiteral("EA5GL"));
  form.InsertButtonClick();
  // Order lists the fields written, so nothing but the manager field was touched.
  EXPECT_EQ(entry.Order, QList<int>{cbfVia});
  EXPECT_EQ(entry.Fields[cbfVia], QStringLiteral("M0OXO"));

  // No page exists for this call, so the answer lacks the expected heading, and the old managers
  // give way to the placeholder.
  form.CallEdit->setText(QStringLiteral("TO5X"));
  form.SearchButtonClick();
  ASSERT_TRUE(Wait([&] { return form.windowTitle() == QStringLiteral("Wrong answer!"); }));
  EXPECT_EQ(form.ManagersGrid->Cells(0, 1), QStringLiteral("Manager not found"));
}

TEST_F(DXInfoWindows, QSLInfoAsksEachCallOnce)
{
  Peer->Page(QStringLiteral("directsearch/directsearch.aspx@A1AA"), QStringLiteral("ea5gl: direct only\r\nmore"));
  Peer->Page(QStringLiteral("directsearch/directsearch.aspx@B1BB"), QStringLiteral("Nothing found!"));
  TQSLInfoDeForm form(Host);
  // A1AA is passed twice, so three calls must give two rows and two requests.
  form.SearchCalls({QStringLiteral("A1AA"), QStringLiteral("B1BB"), QStringLiteral("A1AA")});
  EXPECT_EQ(form.ManagersTable->rowCount(), 2);
  // Both conditions are needed: two requests alone would not rule out a third still on its way
  // from a running thread.
  ASSERT_TRUE(
      Wait([&] { return Requests(QStringLiteral("directsearch")) == 2 && form.GetThreadList->ThreadsCount() == 0; }));
  ASSERT_TRUE(Wait([&] { return form.ManagersTable->Cell(0, 1) == QStringLiteral("EA5GL"); }));
  // The service's "Nothing found!" leaves the cell empty, so it cannot be taken for a manager.
  EXPECT_EQ(form.ManagersTable->Cell(1, 1), QString());
  EXPECT_EQ(Requests(QStringLiteral("call=A1AA")), 1);
}

// ---- Writes into the log and the user database

class ManagerWrites : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The log's field sizes come from the field model of the data folder.
    InitFieldTags(Dir.path());
    ASSERT_TRUE(Db.Open(Dir.filePath(QStringLiteral("t.db")), somCreate));
    Db.Execute(
        QStringLiteral("CREATE TABLE QSLManagers (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, DXCall TEXT, "
                       "Manager TEXT, FromDate REAL, ToDate REAL)"));
    Db.Execute(
        QStringLiteral("CREATE TABLE Log1 (KeyField INTEGER PRIMARY KEY, Call TEXT, Via TEXT, SelectField INTEGER)"));
    // QSOs 1 and 3 share the call A1AA, but only QSO 1 is selected. A write that ignored the
    // selection would change QSO 3 as well.
    Db.Execute(QStringLiteral("INSERT INTO Log1 VALUES (1, 'A1AA', '', 1), (2, 'B1BB', 'OLD', 1), (3, 'A1AA', '', 0)"));
  }
  // Returns the first column of each result row, so a query that wants more has to join its fields
  // into one text.
  QStringList Rows(const QString& Sql)
  {
    QStringList rows;
    TSqlStatement query = Db.Prepare(Sql);
    while (query.Step()) {
      rows << query.ColumnText(0);
    }
    return rows;
  }

  QTemporaryDir Dir;
  TSqlConnection Db;
};

TEST_F(ManagerWrites, PeriodsExtendOrStart)
{
  QString error;
  // ASSERT_TRUE inside the lambda leaves only the lambda, so a failed save is recorded and the
  // test goes on to its comparisons.
  const auto save = [&](const char* Manager, double Day) {
    ASSERT_TRUE(SaveManagersToUserDatabase(Db, {{QStringLiteral("5X1A"), QLatin1String(Manager)}}, Day, error))
        << error.toStdString();
  };
  save("EA5GL", 46000);
  // The same manager a day later moves the end of the period from 46000 to 46001 and adds no row.
  save("EA5GL", 46001);
  // The dates are stored as REAL; the casts drop the decimals, so 46000.0 reads as 46000.
  EXPECT_EQ(Rows(QStringLiteral("SELECT Manager || ':' || CAST(FromDate AS INTEGER) || '-' || CAST(ToDate AS INTEGER) "
                                "FROM QSLManagers ORDER BY KeyField")),
            QStringList{QStringLiteral("EA5GL:46000-46001")});
  // Another manager starts a period of one day, 46002-46002, and the one before keeps its end at
  // 46001.
  save("M0OXO", 46002);
  EXPECT_EQ(Rows(QStringLiteral("SELECT Manager || ':' || CAST(FromDate AS INTEGER) || '-' || CAST(ToDate AS INTEGER) "
                                "FROM QSLManagers ORDER BY KeyField")),
            (QStringList{QStringLiteral("EA5GL:46000-46001"), QStringLiteral("M0OXO:46002-46002")}));
}

TEST_F(ManagerWrites, LogGetsManagersInOneTransaction)
{
  QString error;
  // Without the control character the text has 5 + 150 = 155 characters, more than the field
  // takes, so it is cut to 100.
  const QString longManager = QStringLiteral("EA5\x01GL") + QString(150, u'X');
  // The result is the number of QSOs written. It is 1 although two QSOs have this call, because
  // QSO 3 is not selected.
  EXPECT_EQ(WriteManagersToLog(Db, QStringLiteral("Log1"), {{QStringLiteral("A1AA"), longManager}}, -1, error), 1);
  const QStringList via = Rows(QStringLiteral("SELECT Via FROM Log1 ORDER BY KeyField"));
  EXPECT_TRUE(via[0].startsWith(QStringLiteral("EA5GLX")));
  EXPECT_EQ(via[0].size(), 100);
  EXPECT_EQ(via[1], QStringLiteral("OLD"));
  EXPECT_EQ(via[2], QString());

  // A failure on the second QSO leaves the first as it was.
  Db.Execute(
      QStringLiteral("CREATE TRIGGER Refuse BEFORE UPDATE ON Log1 WHEN NEW.KeyField = 2 "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The trigger lets QSO 1 through and refuses QSO 2. The result is -1 and the transaction is
  // undone, so QSO 1 still starts with EA5GLX and does not hold NEW1.
  EXPECT_EQ(WriteManagersToLog(
                Db, QStringLiteral("Log1"),
                {{QStringLiteral("A1AA"), QStringLiteral("NEW1")}, {QStringLiteral("B1BB"), QStringLiteral("NEW2")}},
                -1, error),
            -1);
  EXPECT_TRUE(Rows(QStringLiteral("SELECT Via FROM Log1 WHERE KeyField = 1"))[0].startsWith(QStringLiteral("EA5GLX")));
  // A table name cannot be bound as an SQL parameter and becomes part of the statement, so a name
  // with other characters is refused, even with nothing to write.
  EXPECT_EQ(WriteManagersToLog(Db, QStringLiteral("Log1; DROP TABLE Log1"), {}, -1, error), -1);
  QStringList calls;
  EXPECT_FALSE(SelectedCalls(Db, QStringLiteral("Log1\""), calls, error));
  ASSERT_TRUE(SelectedCalls(Db, QStringLiteral("Log1"), calls, error));
  // A1AA appears once because its other QSO is not selected.
  EXPECT_EQ(calls, (QStringList{QStringLiteral("A1AA"), QStringLiteral("B1BB")}));
}

// The main menu opens the windows by name ("T" + name + "Form"); without a
// network each shows its empty-result text.
TEST_F(DXInfoWindows, WindowsOpenByNameAndShowEmptyResultsWithoutNetwork)
{
  // Nothing listens on a port that was just found free, so every connection is refused at once.
  const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(FreeTcpPort());
  for (const char* section : {"ClubLog", "425DXN", "ADXO", "QslDir", "QSLInfoDe"}) {
    // This replaces the fake's address from the set-up and has to come before the windows start
    // their look-ups.
    Main->WriteString(QLatin1String(section), QStringLiteral("ServiceAddress"), closed);
  }
  // The names are known to CreateFormByClassName only after these calls.
  RegisterClublogForm(Clublog);
  RegisterSearch425Form(Host);
  RegisterDXCalendarForm(Host);
  RegisterADXODXInfoForm(Host);
  RegisterQslDirForm(Host);
  RegisterQSLInfoDeForm(Host);
  const std::pair<const char*, const char*> windows[] = {
      {"Clublog", "Clublog search"},  {"Search425", "425dxn search"},     {"DXCalendar", "425 DXN "},
      {"ADXODXInfo", "ADXO DX info"}, {"QslDir", "QSL direct addresses"}, {"QSLInfoDe", "QSLInfo.de search"},
  };
  for (const auto& [name, caption] : windows) {
    // Made without a parent, so the unique_ptr is the sole owner and each window is gone before
    // the next is made.
    std::unique_ptr<QWidget> form(CreateFormByClassName(QStringLiteral("T%1Form").arg(QLatin1String(name)), nullptr));
    ASSERT_NE(form, nullptr) << name;
    EXPECT_EQ(form->objectName(), QLatin1String(name) + QStringLiteral("Form"));
    EXPECT_EQ(form->windowTitle(), QLatin1String(caption));
  }

  TDXCalendarForm calendar(Host);
  calendar.show();
  // An unreachable server gives the same text as a page without its markers.
  EXPECT_TRUE(Wait([&] { return calendar.StatusBar->text() == QStringLiteral("Can not receive data!"); }));
  TSearch425Form search(Host);
  search.CallEdit->setText(QStringLiteral("K1ABC"));
  search.SearchButtonClick();
  EXPECT_TRUE(Wait([&] { return search.HtmlViewer->toPlainText() == QStringLiteral("No results for: K1ABC"); }));
  TQslDirForm directory(Host);
  directory.CallEdit->setText(QStringLiteral("K1ABC"));
  directory.SearchButtonClick();
  EXPECT_TRUE(Wait([&] { return directory.windowTitle() == QStringLiteral("Wrong answer!"); }));
  TClublogForm clublog(Clublog);
  clublog.DXCallEdit->setText(QStringLiteral("K1ABC"));
  clublog.MyCallEdit->setText(QStringLiteral("DL1AA"));
  clublog.SearchButtonClick();
  // The label alone is not enough: the queue must also be empty, so that no search thread is left
  // when the window and the timers go.
  EXPECT_TRUE(Wait([&] {
    return clublog.InfoLabel->text() == QStringLiteral("QSO not found!") &&
           Timers.InetSearchQueue()->ThreadsCount() == 0;
  }));
}

TEST_F(DXInfoWindows, QSLInfoRowsGoOnlyWithCtrlDelAndConfirmation)
{
  TQSLInfoDeForm form(Host);
  form.ManagersTable->AppendRow({QStringLiteral("A1AA"), QStringLiteral("EA5GL")});
  // Deleting works on the current row, so one has to be chosen first.
  form.ManagersGrid->setCurrentIndex(form.ManagersTable->index(0, 0));
  const auto press = [&form](Qt::KeyboardModifiers Modifiers) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Modifiers);
    // sendEvent runs the handler before it returns, so the row and message counts can be checked
    // right after each press.
    QCoreApplication::sendEvent(form.ManagersGrid, &key);
  };
  press(Qt::NoModifier);
  // Delete without Ctrl does not even ask.
  EXPECT_EQ(TestMessages().Count(), 0u);
  // Only one answer is queued. The first Ctrl+Del takes it and keeps the row; the second finds
  // none waiting, gets the sink's default and removes the row.
  TestMessages().QueueAnswers({idCancel});
  press(Qt::ControlModifier);
  EXPECT_EQ(form.ManagersTable->rowCount(), 1);
  press(Qt::ControlModifier);
  // Two questions for three key presses: the plain Delete added none.
  ASSERT_EQ(TestMessages().Count(), 2u);
  EXPECT_TRUE(TestMessages().Messages()[1].Text.endsWith(QStringLiteral("Are you sure?")));
  EXPECT_EQ(TestMessages().Messages()[1].Caption, QStringLiteral("Delete"));
  EXPECT_EQ(form.ManagersTable->rowCount(), 0);
}
