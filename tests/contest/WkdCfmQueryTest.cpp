// The worked/confirmed query of one statistic against a brute-force count
// over two generated logs (both cell forms, chosen kinds, DXCC mode groups,
// a county holding a quote), the key values of each active-call window, and
// the query thread's hand-back.

#include "contest/WkdCfmQuery.h"
#include "contest/gui/DXCCHintForm.h"
#include "contest/gui/WorkedConfirmedForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLoader.h"
#include "tests/contest/FakeWkdCfmPeer.h"
#include "tests/contest/RandomLogFixture.h"
#include "tests/contest/StatisticLogFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// AllOf takes this list as the grid's rows, and BruteForce walks the same list, so cells[0] is 80M
// on both sides of a comparison.
const QStringList Bands = {"80M", "40M", "20M", "15M"};
// These are modes as the logs store them. USB is in the logs but not among the grid modes of
// AllOf, so the tests also meet QSOs whose mode has no column name of its own.
const QStringList Modes = {"CW", "SSB", "USB", "FT8", "RTTY"};
const QStringList Countries = {"DL", "UA", "K"};
const QStringList States = {"NY", "TX"};
const QStringList Counties = {"O'Brien", "Kings"};

using TQso = TRandomQso;

// The QSOs are kept in memory as well as inserted into the logs, because BruteForce and the row
// counts work on this vector and never on the database.
std::vector<TQso> GenerateQsos()
{
  // Each field draws from the one generator passed in, so adding or reordering a draw changes the
  // values that follow. Tests further down need at least one QSO behind what they look at, down to
  // K / NY / O'Brien on 20M in SSB in Log1, and can fail after such a change.
  return GenerateRandomQsos(58, 500, 5, 8, [](QRandomGenerator& Random, TQso& Qso) {
    Qso.Band = Pick(Random, Bands);
    Qso.Mode = Pick(Random, Modes);
    Qso.Country = Pick(Random, Countries);
    Qso.State = Pick(Random, States);
    Qso.County = Pick(Random, Counties);
    // Four of the five values start with JO31 and count for the key JO31 whatever their length;
    // KN00 is the one that must stay out.
    Qso.Locator = Pick(Random, {"JO31", "JO31AB", "JO31A", "JO31ABCD", "KN00"});
    // bounded(3) gives 0 to 2, so the zones are 14, 15 and 16, and the WAZ case asks for the
    // middle one.
    Qso.Zone = 14 + int(Random.bounded(3));
  });
}

// Runs the event loop for Milliseconds.
void Wait(int Milliseconds)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < Milliseconds) {
    // With nothing pending this returns at once, so the loop polls until the time is up. A slow
    // handler can make the wait longer than asked, never shorter.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

// The position is the index into the Sent flags of a QSO and of the choice, and the letters appear
// in a cell in this order. The received list below works the same way: index 10 is U15.
const char* const SentLetters[6] = {"P", "L", "E", "C", "H", "R"};
const char* const ReceivedLetters[16] = {"P",   "L",   "E",   "C",   "H",   "V",   "U11", "U12",
                                         "U13", "U14", "U15", "U16", "U17", "U18", "U19", "U20"};

// The cell a group of QSOs must show.
QString ExpectedCell(const std::vector<const TQso*>& Group, const TWkdCfmOptions& Options)
{
  // An empty text means no QSO at all. One QSO without any confirmation already gives Wkd or W, so
  // the two states stay distinct.
  if (Group.empty()) {
    return QString();
  }
  const auto anyChosen = [](const auto& Flags) { return std::find(Flags.begin(), Flags.end(), true) != Flags.end(); };
  QString received;
  QString sent;
  bool anyReceived = false;
  bool anySent = false;
  for (size_t i = 0; i < 16; ++i) {
    // A chosen kind counts in both forms. With no kind chosen the sum form counts all sixteen,
    // while the detail form counts none, and its cell then falls through to the sent letters or W.
    const bool counted = Options.Choice.Received[i] || (!Options.Detail && !anyChosen(Options.Choice.Received));
    const bool present = std::any_of(Group.begin(), Group.end(), [i](const TQso* Q) { return Q->Received[i]; });
    if (counted && present) {
      anyReceived = true;
      received += QLatin1String(ReceivedLetters[i]);
    }
  }
  for (size_t i = 0; i < 6; ++i) {
    // The same rule as for received kinds, decided separately: an empty received choice does not
    // change which sent kinds count.
    const bool counted = Options.Choice.Sent[i] || (!Options.Detail && !anyChosen(Options.Choice.Sent));
    const bool present = std::any_of(Group.begin(), Group.end(), [i](const TQso* Q) { return Q->Sent[i]; });
    if (counted && present) {
      anySent = true;
      sent += QLatin1String(SentLetters[i]);
    }
  }
  if (Options.Detail) {
    if (anyReceived) {
      // Received kinds win over sent ones, which are then left out. With kinds 1 and 10 chosen and
      // both present in the group the cell reads CLU15, even if the QSL was also sent.
      return QStringLiteral("C") + received;
    }
    // With ShowSentQSL off a sent QSL is treated as if it were not there, and the cell falls back
    // to plain worked. The sum form below does the same with Snt and Wkd.
    return anySent && Options.ShowSentQSL ? QStringLiteral("S") + sent : QStringLiteral("W");
  }
  if (anyReceived) {
    return QStringLiteral("Cfm");
  }
  return anySent && Options.ShowSentQSL ? QStringLiteral("Snt") : QStringLiteral("Wkd");
}

class WkdCfmQueryTest : public testing::Test {
protected:
  void SetUp() override
  {
    OpenStatisticLog(FDir, FLog);
    // A failed ASSERT in SetUp makes googletest skip the test body, so without the country file no
    // test reports misleading differences in its cells.
    ASSERT_TRUE(LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0));
    // OpenStatisticLog provides Log1 only; the second table has to exist before the QSOs are
    // inserted, as they are spread over both logs.
    CreateLogTable(FLog, QStringLiteral("Log2"));
    FQsos = GenerateQsos();
    InsertRandomQsos(FLog, FQsos);
  }
  void TearDown() override
  {
    FLog.Close();
    FreeBandModeTables();
  }

  // The query thread and the frames are given this path instead of FLog, so they read the same log
  // file through a connection of their own.
  QString LogFile() const { return FDir.filePath(QStringLiteral("log.qzd2")); }

  static TWkdCfmOptions AllOf()
  {
    TWkdCfmOptions options;
    options.Logs = {QStringLiteral("Log1"), QStringLiteral("Log2")};
    options.Bands = Bands;
    options.GridModes = {QStringLiteral("CW"), QStringLiteral("SSB"), QStringLiteral("FT8"), QStringLiteral("RTTY")};
    options.Choice.Sent[0] = options.Choice.Received[0] = true;  // paper, as a new frame has it
    return options;
  }

  // The path under test in one step: the award and its key values become a statement, the crosstab
  // runs it with the log modes, and the result is folded into one text per band and grid mode. The
  // same Options must go through all of it, since they fix the layout of the cells.
  TWkdCfmCells Query(const QString& Award, const QStringList& Keys, const TWkdCfmOptions& Options)
  {
    return FillWkdCfmCells(
        RunCrosstab(FLog, BuildWkdCfmQuery(InitAwardData(Award), Keys, Options), WkdCfmLogModes(Options)), Options);
  }

  TWkdCfmCells BruteForce(const std::function<bool(const TQso&)>& Matches, const TWkdCfmOptions& Options)
  {
    // Every cell starts as an empty text, with bands as the outer index and grid modes as the
    // inner one, the layout Query returns.
    TWkdCfmCells cells(Options.Bands.size(), QStringList(QVector<QString>(Options.GridModes.size())));
    for (int b = 0; b < Options.Bands.size(); ++b) {
      for (int m = 0; m < Options.GridModes.size(); ++m) {
        // Narrowing the options to one grid mode makes WkdCfmLogModes return just the log modes of
        // that column. A group such as PHONE can stand for several of them, so comparing qso.Mode
        // with the column name would not do.
        TWkdCfmOptions one = Options;
        one.GridModes = {Options.GridModes[m]};
        const QStringList logModes = WkdCfmLogModes(one);
        std::vector<const TQso*> group;
        for (const TQso& qso : FQsos) {
          // Qso.Log counts from 0 and the table names from 1: a QSO with Log 0 belongs to Log1.
          if (Matches(qso) && qso.Band == Options.Bands[b] && logModes.contains(qso.Mode) &&
              Options.Logs.contains(QStringLiteral("Log%1").arg(qso.Log + 1))) {
            group.push_back(&qso);
          }
        }
        cells[b][m] = ExpectedCell(group, Options);
      }
    }
    return cells;
  }

  // Declared before FLog and so destroyed after it: the directory is removed only when the
  // connection object is gone.
  QTemporaryDir FDir;
  TSqlConnection FLog;
  std::vector<TQso> FQsos;
};

TEST_F(WkdCfmQueryTest, CellsMatchBruteForceForEveryFormAndChoice)
{
  struct TOptionCase {
    const char* Name;
    std::function<void(TWkdCfmOptions&)> Apply;
  };
  // Each entry edits a fresh copy of AllOf, so it names only what differs and nothing carries over
  // to the next case. Seven entries with four keys give 28 grids to compare.
  const std::vector<TOptionCase> optionCases = {
      {"paper, chosen sums", [](TWkdCfmOptions&) {}},
      {"sent not shown", [](TWkdCfmOptions& O) { O.ShowSentQSL = false; }},
      {"no received kind chosen counts all", [](TWkdCfmOptions& O) { O.Choice.Received = {}; }},
      {"LoTW and User15, detail",
       [](TWkdCfmOptions& O) {
         // The choice is replaced as a whole, as AllOf has already switched on the paper kinds and
         // they would otherwise count here too.
         O.Choice = TQSLChoice();
         O.Choice.Sent[1] = O.Choice.Received[1] = O.Choice.Received[10] = true;
         O.Detail = true;
       }},
      {"detail without received kinds",
       [](TWkdCfmOptions& O) {
         // The sent choice of AllOf stays on, so these cells can show SP or W but never a C.
         O.Detail = true;
         O.Choice.Received = {};
       }},
      {"one log", [](TWkdCfmOptions& O) { O.Logs = QStringList{QStringLiteral("Log2")}; }},
      {"DXCC mode groups",
       [](TWkdCfmOptions& O) {
         // With this mode type the columns are names of groups, so the list of AllOf, which holds
         // single modes, has to be replaced together with it.
         O.ModeType = mtLogModeFromDXCCMode;
         O.GridModes = QStringList{QStringLiteral("CW"), QStringLiteral("PHONE"), QStringLiteral("DIGITAL")};
       }},
  };
  struct TKeyCase {
    const char* Award;
    QStringList Keys;
    std::function<bool(const TQso&)> Matches;
  };
  // The keys of one award are given from the widest to the narrowest, here country, state, county,
  // the same order in which WkdCfmKeyValues returns them. Matches states the same condition on a
  // QSO in memory.
  const std::vector<TKeyCase> keyCases = {
      {"DXCC", {"DL"}, [](const TQso& Q) { return Q.Country == QLatin1String("DL"); }},
      {"WAZ", {"15"}, [](const TQso& Q) { return Q.Zone == 15; }},
      {"WWLocator", {"JO31"}, [](const TQso& Q) { return Q.Locator.startsWith(QLatin1String("JO31")); }},
      {"County/RDA",
       {"K", "NY", "O'Brien"},
       [](const TQso& Q) {
         return Q.Country == QLatin1String("K") && Q.State == QLatin1String("NY") &&
                Q.County == QLatin1String("O'Brien");
       }},
  };
  for (const TKeyCase& key : keyCases) {
    for (const TOptionCase& option : optionCases) {
      TWkdCfmOptions options = AllOf();
      option.Apply(options);
      const TWkdCfmCells cells = Query(QLatin1String(key.Award), key.Keys, options);
      EXPECT_EQ(cells, BruteForce(key.Matches, options)) << key.Award << " / " << option.Name;
      // Two empty grids would compare equal and prove nothing, so each case must also have found
      // QSOs.
      EXPECT_FALSE(WkdCfmCellsEmpty(cells)) << key.Award << " / " << option.Name;
    }
  }
}

TEST_F(WkdCfmQueryTest, KeyWithoutQSOsGivesEmptyCells)
{
  EXPECT_TRUE(WkdCfmCellsEmpty(Query(QStringLiteral("DXCC"), {QStringLiteral("JA")}, AllOf())));
  // A quote in a key is a value, not statement text.
  EXPECT_TRUE(WkdCfmCellsEmpty(Query(QStringLiteral("DXCC"), {QStringLiteral("DL' OR '1'='1")}, AllOf())));
}

TEST_F(WkdCfmQueryTest, CellStatementListsTheQsosBehindACell)
{
  TWkdCfmOptions options = AllOf();
  options.ModeType = mtLogModeFromDXCCMode;
  options.GridModes = QStringList{QStringLiteral("CW"), QStringLiteral("PHONE")};
  // The expected counts below contain no date condition, so this period has to enclose the dates
  // of all the QSOs they count.
  options.Period.SetPeriod(true, 44000, true, 46000);
  const QStringList keys = {"K", "NY", "O'Brien"};
  // Log 0 alone is counted, although the options name both logs: the statement holds a placeholder
  // for the table, and this test fills in Log1.
  const auto inCounty = [](const TQso& Q) {
    return Q.Log == 0 && Q.Country == QLatin1String("K") && Q.State == QLatin1String("NY") &&
           Q.County == QLatin1String("O'Brien");
  };
  const QStringList phone = {"SSB"};  // USB is not a log mode of the PHONE group
  struct TCase {
    const char* Name;
    QString Band, Mode;
    std::function<bool(const TQso&)> Matches;
  };
  // An empty band or mode leaves that side open, but only within the grid: the top-left cell takes
  // CW and the phone modes, not FT8 or RTTY, which have no column here.
  const std::vector<TCase> cases = {
      {"top-left cell", {}, {}, [&](const TQso& Q) { return Q.Mode == QLatin1String("CW") || phone.contains(Q.Mode); }},
      {"band heading", "40M", {}, [](const TQso& Q) { return Q.Band == QLatin1String("40M"); }},
      {"mode heading", {}, "PHONE", [&](const TQso& Q) { return phone.contains(Q.Mode); }},
      {"cell", "20M", "PHONE", [&](const TQso& Q) { return Q.Band == QLatin1String("20M") && phone.contains(Q.Mode); }},
  };
  for (const TCase& item : cases) {
    const QString statement =
        WkdCfmCellStatement(InitAwardData(QStringLiteral("County/RDA")), keys, options, item.Band, item.Mode);
    // replace() changes the string it is called on, hence the copy of the constant statement.
    TSqlStatement select =
        FLog.Prepare(QString(statement).replace(QStringLiteral("%LOGNAME%"), QStringLiteral("Log1")));
    int rows = 0;
    while (select.Step()) {
      ++rows;
    }
    const auto expected =
        std::count_if(FQsos.begin(), FQsos.end(), [&](const TQso& Q) { return inCounty(Q) && item.Matches(Q); });
    EXPECT_EQ(rows, expected) << item.Name;
    EXPECT_GT(rows, 0) << item.Name;
  }
  // A period that leaves the QSOs out.
  options.Period.SetPeriod(true, 46000, false, 0);
  // The key K has QSOs in Log1, as the loop above has shown, so an empty result here comes from
  // the period alone.
  TSqlStatement none = FLog.Prepare(WkdCfmCellStatement(InitAwardData(QStringLiteral("DXCC")), {"K"}, options, {}, {})
                                        .replace(QStringLiteral("%LOGNAME%"), QStringLiteral("Log1")));
  EXPECT_FALSE(none.Step());
}

TEST_F(WkdCfmQueryTest, KeyValuesComeFromTheWindowOfTheActiveCall)
{
  // The three helpers mirror what each window can offer: the grid has fields but no call, the
  // contest window a call but no fields, and the entry window both.
  const auto grid = [](const QHash<QString, QString>& Fields) { return TWkdCfmKeyInput{acwGrid, QString(), Fields}; };
  const auto contest = [](const QString& Call) { return TWkdCfmKeyInput{acwContest, Call, {}}; };
  const auto entry = [](const QString& Call, const QHash<QString, QString>& Fields) {
    return TWkdCfmKeyInput{acwQSOEntry, Call, Fields};
  };
  struct TCase {
    const char* Award;
    TWkdCfmKeyInput Input;
    QStringList Expected;
  };
  // A locator gives a key only with 4 or 6 characters and is cut to its first four, so JO31AB
  // becomes JO31 while JO31A gives nothing. An award of several keys needs all of them: without
  // the county the result is empty, not K and NY. In the entry window the sources mix: K comes
  // from the call, CT from the field.
  const std::vector<TCase> cases = {
      {"WWLocator", grid({{"WWLoc", "JO31AB"}}), {"JO31"}},
      {"WWLocator", grid({{"WWLoc", "JO31"}}), {"JO31"}},
      {"WWLocator", grid({{"WWLoc", "JO31A"}}), {}},
      {"WWLocator", grid({{"WWLoc", "JO31ABCD"}}), {}},
      {"County/RDA", grid({{"Country", "K"}, {"State", "NY"}, {"County", "O'Brien"}}), {"K", "NY", "O'Brien"}},
      {"County/RDA", grid({{"Country", "K"}, {"State", "NY"}}), {}},
      {"DXCC", contest("DL1ABC"), {"DL"}},
      {"WAZ", contest("DL1ABC"), {"14"}},
      {"Call Worked", contest("DL1ABC"), {"DL1ABC"}},
      {"WPX", contest("DL1ABC"), {"DL1"}},
      {"State/Oblast", contest("W1AW"), {}},  // two keys: not in the contest window
      {"IOTA", contest("DL1ABC"), {}},
      {"State/Oblast", entry("W1AW", {{"State", "CT"}}), {"K", "CT"}},
      {"WWLocator", entry("DL1ABC", {{"WWLoc", "JO31AB"}}), {"JO31"}},
      {"IOTA", entry("DL1ABC", {{"IOTA", "EU-001"}}), {"EU-001"}},
      {"DXCC", entry("", {}), {}},
      {"DXCC", TWkdCfmKeyInput{acwNone, QStringLiteral("DL1ABC"), {}}, {}},
      {"Unknown", grid({{"Country", "DL"}}), {}},
  };
  for (const TCase& item : cases) {
    EXPECT_EQ(WkdCfmKeyValues(InitAwardData(QLatin1String(item.Award)), item.Input), item.Expected)
        << item.Award << " " << item.Input.Call.toStdString();
  }
}

TEST_F(WkdCfmQueryTest, ThreadHandsCellsBackUnlessTerminated)
{
  const TWkdCfmOptions options = AllOf();
  int delivered = 0;
  TWkdCfmCells cells;
  // The object the result is handed to. It lives in the main thread and outlives both query
  // threads.
  QObject receiver;
  {
    TWkdCfmQueryThread thread(LogFile(), InitAwardData(QStringLiteral("DXCC")), {QStringLiteral("DL")}, options,
                              &receiver, [&](const TWkdCfmCells& Cells) {
                                ++delivered;
                                cells = Cells;
                              });
    thread.start();
    thread.wait();
    // wait() blocks the main thread without running events, so the finished result is still queued
    // here and reaches the callback only through this call.
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(cells, Query(QStringLiteral("DXCC"), {QStringLiteral("DL")}, options));
  {
    TWkdCfmQueryThread thread(LogFile(), InitAwardData(QStringLiteral("DXCC")), {QStringLiteral("DL")}, options,
                              &receiver, [&](const TWkdCfmCells&) { ++delivered; });
    thread.start();
    thread.wait();
    thread.Terminate();  // after the run, before the main thread takes the result
    QCoreApplication::processEvents();
  }
  // The second thread object is gone by now; one more pass over the events shows that no late call
  // arrives from it either.
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, 1);
}

// The frames and windows over the same logs, with a view settings file of
// their own and the active call given by the test.
class WorkedConfirmedWindowTest : public WkdCfmQueryTest {
protected:
  void SetUp() override
  {
    // The base comes first: it opens the log the peer points to, and its temporary directory also
    // holds the settings file.
    WkdCfmQueryTest::SetUp();
    FView = std::make_unique<TQZIniFile>(FDir.filePath(QStringLiteral("view.ini")));
    SetViewIniFile(FView.get());
    FPeer.FLogFile = LogFile();
    FPeer.FLogName = QStringLiteral("Log1");
    FPeer.FActiveBand = QStringLiteral("20M");
    FPeer.FActiveMode = QStringLiteral("CW");
  }
  void TearDown() override
  {
    // The forms reach the settings through this global pointer, so it is cleared while FView still
    // exists; FView itself is freed only with the fixture.
    SetViewIniFile(nullptr);
    WkdCfmQueryTest::TearDown();
  }

  static void WaitFor(const TWkdCfmFrame& Frame)
  {
    // A query starts from a timer, so Querying() can still be false right after the request.
    // Without this pause the loop below could end before the query had begun.
    Wait(50);
    QElapsedTimer timer;
    timer.start();
    // After five seconds the wait gives up without a failure of its own; the checks that follow
    // then fail on the missing result.
    while (Frame.Querying() && timer.elapsed() < 5000) {
      Wait(10);
    }
    // Querying() turns false when the thread is done, while its result may still be queued. This
    // pause lets the frame take it.
    Wait(50);
  }

  std::unique_ptr<TQZIniFile> FView;
  TFakeWkdCfmPeer FPeer;
};

TEST_F(WorkedConfirmedWindowTest, CallChangesWithinTheIntervalStartOneQuery)
{
  TWkdCfmFrame frame(QStringLiteral("DXCC"), FPeer, nullptr, nullptr);
  frame.RestoreView();
  frame.SetTimerInterval(100);
  FPeer.FKeyInput = {acwContest, QStringLiteral("DL1ABC"), {}};
  frame.PaintStatistic();
  // 30 ms is well inside the interval of 100 ms, so the second call meets a pending timer. Whether
  // that fires at 100 ms or starts over and fires at 130, the next wait covers it.
  Wait(30);
  frame.PaintStatistic();
  Wait(300);
  WaitFor(frame);
  // The number of key reads stands for the number of queries started: two paint calls, one read.
  EXPECT_EQ(FPeer.FKeyReads, 1);
  EXPECT_FALSE(frame.IsEptyStat());
  EXPECT_TRUE(frame.CaptionText().contains(QStringLiteral("(DL)")));
}

TEST_F(WorkedConfirmedWindowTest, TerminatedQueryNeverTouchesTheGrid)
{
  TWkdCfmFrame frame(QStringLiteral("DXCC"), FPeer, nullptr, nullptr);
  frame.RestoreView();
  frame.PaintDXCCStatistic(QStringLiteral("DL"));
  while (frame.Querying()) {
    // Sleeping instead of running events is the point: Wait() would deliver the result to the grid
    // and leave nothing to drop.
    QThread::msleep(5);  // the result is queued, not yet taken
  }
  frame.PaintDXCCStatistic(QString());  // drops the finished thread
  // Gives the dropped result its chance to arrive; without running events the grid would be empty
  // in any case.
  Wait(100);
  EXPECT_TRUE(frame.IsEptyStat());
  // Row 0 and column 0 hold the mode and band headings, which are never empty cells to check.
  for (int row = 1; row < frame.Grid()->rowCount(); ++row) {
    for (int column = 1; column < frame.Grid()->columnCount(); ++column) {
      EXPECT_TRUE(frame.Grid()->item(row, column)->text().isEmpty());
    }
  }
}

TEST_F(WorkedConfirmedWindowTest, ClickedCellListsItsQsos)
{
  TWkdCfmFrame frame(QStringLiteral("DXCC"), FPeer, nullptr, nullptr);
  frame.resize(900, 900);
  frame.RestoreView();
  frame.PaintDXCCStatistic(QStringLiteral("DL"));
  WaitFor(frame);
  const auto click = [&](const QString& Band, const QString& Mode) {
    QTableWidget* grid = frame.Grid();
    int row = 0;
    int column = 0;
    for (int i = 1; i < grid->rowCount(); ++i) {
      // The heading texts decide which cell is meant. A heading that is not found leaves the index
      // at 0, and the click then goes to the heading row or column.
      row = grid->item(i, 0)->text() == Band ? i : row;
    }
    for (int i = 1; i < grid->columnCount(); ++i) {
      column = grid->item(0, i)->text() == Mode ? i : column;
    }
    const QPoint at = grid->visualItemRect(grid->item(row, column)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // An item view receives its mouse events through the viewport, so the position is in viewport
    // coordinates and the event goes there, not to the table.
    QCoreApplication::sendEvent(grid->viewport(), &press);
  };
  // The grid names bands by frequency, the statement by their ADIF name: the row 14 has to come
  // out as 20M.
  click(QStringLiteral("14"), QStringLiteral("CW"));
  // A reference, so the last check reads what the second click has stored and not the text of the
  // first.
  const QString& statement = FPeer.FShownStatement;
  EXPECT_EQ(FPeer.FShownLogs, QStringList{QStringLiteral("Log1")});
  EXPECT_TRUE(statement.contains(QStringLiteral("BandADIF IN ('20M')"))) << statement.toStdString();
  EXPECT_TRUE(statement.contains(QStringLiteral("Mode IN ('CW')"))) << statement.toStdString();
  click(QStringLiteral("0.136"), QStringLiteral("CW"));  // nothing there: the list closes
  EXPECT_TRUE(statement.isEmpty());
}

TEST_F(WorkedConfirmedWindowTest, FramesStackInNameOrder)
{
  TWorkedConfirmedForm form(FPeer);
  ASSERT_EQ(form.StatisticsWindow(), QStringList{QStringLiteral("DXCC")});  // nothing stored
  form.SetStatistics({QStringLiteral("WPX"), QStringLiteral("DXCC"), QStringLiteral("IOTA")});
  QStringList names;
  // Below the first possible position, so a first frame at y = 0 passes the strict comparison.
  int top = -1;
  for (TWkdCfmFrame* frame : form.Frames()) {
    names << frame->objectName();
    EXPECT_GT(frame->y(), top);
    top = frame->y();
  }
  EXPECT_EQ(names, (QStringList{"StatisticFrame_DXCC", "StatisticFrame_IOTA", "StatisticFrame_WPX"}));
  // The first window is still open, so the list must have been stored by SetStatistics itself and
  // not on closing.
  TWorkedConfirmedForm again(FPeer);  // the list is kept per log
  EXPECT_EQ(again.StatisticsWindow().size(), 3);
}

TEST_F(WorkedConfirmedWindowTest, EmptyFramesCollapseWhenHiddenIfEmpty)
{
  // Both settings have to be written before the window is created, as it is expected to come up
  // with three collapsed frames.
  FView->WriteBool(QStringLiteral("WorkedConfirmedForm"), QStringLiteral("HideStatisticIfEmptyMenu.Checked"), true);
  FView->WriteString(QStringLiteral("Statistics"), TWorkedConfirmedForm::StatisticsKey(FPeer),
                     QStringLiteral("DXCC,WAZ,IOTA"));
  TWorkedConfirmedForm form(FPeer);
  form.show();
  ASSERT_EQ(form.Frames().size(), 3u);
  for (TWkdCfmFrame* frame : form.Frames()) {
    EXPECT_EQ(frame->height(), CollapsedFrameHeight);
  }
  EXPECT_EQ(form.height(), 3 * CollapsedFrameHeight);
  EXPECT_FALSE(form.CanResize(300));  // every frame empty
  // A call with QSOs of its entity expands DXCC and WAZ; IOTA stays a line.
  FPeer.FKeyInput = {acwContest, QStringLiteral("DL1ABC"), {}};
  form.SetTimerInterval(10);
  form.StartStatistic(QString());
  for (TWkdCfmFrame* frame : form.Frames()) {
    WaitFor(*frame);
  }
  const int expanded = form.FrameHeight();
  EXPECT_GE(expanded, LeastFrameHeight);
  // The frames are ordered by name and not as stored: DXCC is 0, IOTA 1 and WAZ 2, although the
  // setting lists WAZ second. IOTA stays collapsed because a call from the contest window gives it
  // no key.
  EXPECT_EQ(form.Frames()[0]->height(), expanded);
  EXPECT_EQ(form.Frames()[1]->height(), CollapsedFrameHeight);  // IOTA
  EXPECT_EQ(form.Frames()[2]->height(), expanded);
  EXPECT_EQ(form.height(), 2 * expanded + CollapsedFrameHeight);
  EXPECT_TRUE(form.CanResize(300));
}

TEST(DXCCHintPositionTest, OpensLeftNearTheRightEdgeAndAboveNearTheBottom)
{
  const QRect work(0, 0, 1000, 800);
  const QSize hint(279, 115);
  struct TCase {
    QRect Cell;
    QPoint Expected;
  };
  // The hint normally starts at the cell's lower right corner: 100 + 60 = 160 and 100 + 20 = 120.
  // At x = 900 it would reach 960 + 279 = 1239, beyond 1000, so it ends at the cell's left edge
  // instead. At y = 700 it would reach 720 + 115 = 835, beyond 800, so it ends at the cell's top.
  // Each direction is decided on its own.
  const TCase cases[] = {
      {QRect(100, 100, 60, 20), QPoint(160, 120)},
      {QRect(900, 100, 60, 20), QPoint(900 - 279, 120)},
      {QRect(100, 700, 60, 20), QPoint(160, 700 - 115)},
      {QRect(900, 700, 60, 20), QPoint(900 - 279, 700 - 115)},
  };
  for (const TCase& item : cases) {
    EXPECT_EQ(DXCCHintPosition(item.Cell, hint, work), item.Expected) << item.Cell.x() << "," << item.Cell.y();
  }
}

}  // namespace
