// The chaser's lists over a small log: whether a state or county is needed,
// the worked-calls table and its window reading the log off the main
// thread, the club member lists of the user database (import layouts, a
// second import, a club with a quote, worked and confirmed members through
// the attached log), and the clubs window's kept look, Escape and the
// members editor's keys.

#include "contest/ClubMembers.h"
#include "contest/StateCountyStatistic.h"
#include "contest/WkdCalls.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "Utils/TranslateKeyToLatin.h"
#include "Utils/gui/WidgetProperties.h"
#include "contest/gui/ClubsMemberForm.h"
#include "contest/gui/WkdCallsForm.h"
#include "contest/gui/WkdCfmFrame.h"
#include "logstore/UserDatabaseSync.h"
#include "platform/SqliteDatabase.h"
#include "tests/contest/FakeWkdCfmPeer.h"
#include "tests/contest/StatisticLogFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the state and county labels, the worked-calls table and the club lists against one
// six-QSO log, and the two club windows without databases. SetUp writes the log rows and an empty
// members table; the tests then call the list functions directly or let a window do so through a
// fake peer that names the log file and table. Expected counts follow from those six rows, so a
// change to them ripples through several tests. The window tests share a view settings file
// installed globally, which must be removed again before its owner is destroyed.
struct TLogQso {
  const char* Call;
  const char* Band;
  const char* Mode;
  const char* Country;
  const char* State;
  const char* County;
  bool QSLR;
};

// Holds the log and the user database, both in one temporary directory. K0XYZ is logged twice with
// the same data and DL1AA on two bands, so lists that count calls can be told apart from lists
// that count QSOs.
class ChaserListsTest : public testing::Test {
protected:
  void SetUp() override
  {
    OpenStatisticLog(FDir, FLog);
    for (const TLogQso& qso : std::initializer_list<TLogQso>{
             {"W1AW", "20M", "CW", "K", "CT", "Hartford", true},
             {"K0XYZ", "40M", "SSB", "K", "IA", "O'Brien", false},
             {"K0XYZ", "40M", "SSB", "K", "IA", "O'Brien", false},
             {"N0ABC", "20M", "FT8", "K", "IA", "Kings", false},
             {"DL1AA", "20M", "SSB", "DL", "", "", true},
             {"DL1AA", "15M", "CW", "DL", "", "", false},
         }) {
      // Prepared anew for each row, so no binding or finished state carries over from the previous
      // one.
      TSqlStatement insert =
          FLog.Prepare(QStringLiteral("INSERT INTO Log1 (Call, BandADIF, Mode, Country, State, County, QSLR, DateQSO) "
                                      "VALUES (?,?,?,?,?,?,?,45000)"));
      // SQLite numbers its parameters from 1; after the six texts the index stands at 7, the place
      // of QSLR.
      int index = 1;
      for (const char* value : {qso.Call, qso.Band, qso.Mode, qso.Country, qso.State, qso.County}) {
        insert.Bind(index++, QString::fromUtf8(value));
      }
      insert.Bind(index, qso.QSLR);
      insert.Execute();
    }
    ASSERT_TRUE(FUser.Open(FDir.filePath(QStringLiteral("UserDataBase.mdb")), somCreate));
    // The import and the club queries need this table, and a newly created database has none.
    EnsureClubMembersTable(FUser);
  }
  void TearDown() override
  {
    // The log is closed while its directory still exists, and the band and mode tables are dropped
    // so that the next test starts by loading its own.
    FLog.Close();
    FreeBandModeTables();
  }

  QString LogFile() const { return FDir.filePath(QStringLiteral("log.qzd2")); }

  QTemporaryDir FDir;
  TSqlConnection FLog;
  TSqlConnection FUser;
};

TEST_F(ChaserListsTest, StateAndCountyNeedLabels)
{
  // Keys runs from the country downwards, and its length decides whether a state or a county is
  // judged.
  struct TCase {
    QStringList Keys;
    const char* Band;
    const char* Title;
    const char* Text;
    bool Bold;
  };
  // The whole path of keys has to match, not just its last part. O'Brien is logged under IA, so
  // under CT it is needed on any band. On 20M the IA contact was in Kings, which satisfies the
  // state but leaves O'Brien needed there. The apostrophe also checks that a name with a quote
  // gets through the query.
  const TCase cases[] = {
      {{"K", "TX"}, "20M", "State", "State: Need on any B/M", true},
      {{"K", "IA"}, "15M", "State", "State: Need on 15M", true},  // worked only on 40M and 20M
      {{"K", "IA"}, "40M", "State", "State: Not need on 40M", false},
      {{"K", "IA", "O'Brien"}, "40M", "County", "County: Not need on 40M", false},
      {{"K", "IA", "O'Brien"}, "20M", "County", "County: Need on 20M", true},
      {{"K", "CT", "O'Brien"}, "20M", "County", "County: Need on any B/M", true},
      {{"K", "IA", ""}, "20M", "County", "County:", false},  // no county chosen: nothing to judge
  };
  for (const TCase& item : cases) {
    const TAreaLabel label =
        AreaStatusLabel(FLog, QStringLiteral("Log1"), QLatin1String(item.Title), item.Keys, QLatin1String(item.Band));
    EXPECT_EQ(label.Text, QLatin1String(item.Text)) << item.Keys.join('/').toStdString();
    EXPECT_EQ(label.Bold, item.Bold) << item.Text;
  }
}

TEST_F(ChaserListsTest, WorkedCallsTableListsEachCallOnceWithFooters)
{
  // Lines are trimmed, blank ones dropped, repeats merged and the rest sorted. The sorted order
  // fixes the row numbers used below: 0 is DL1AA and 3 is ZZ9ZZ.
  const QStringList calls = ParseCallsList(QStringLiteral("K0XYZ\r\n\r\n  W1AW \nK0XYZ\nZZ9ZZ\nDL1AA\n"));
  ASSERT_EQ(calls, (QStringList{"DL1AA", "K0XYZ", "W1AW", "ZZ9ZZ"}));
  const TWkdCallsTable plain = BuildWkdCallsTable(FLog, QStringLiteral("Log1"), calls, {"20M", "40M"},
                                                  {"CW", "SSB", "FT8"}, mtLog, TDatePeriod());
  // Slots run through the modes within each band, so a slot's index is band times 3 plus mode:
  // 40M_SSB is 1*3+1 = 4, where K0XYZ is marked. DL1AA's 15M contact has no slot and does not
  // show.
  ASSERT_EQ(plain.Slots, (QStringList{"20M_CW", "20M_SSB", "20M_FT8", "40M_CW", "40M_SSB", "40M_FT8"}));
  EXPECT_EQ(plain.Worked[0], (QVector<bool>{false, true, false, false, false, false}));  // DL1AA
  EXPECT_EQ(plain.Worked[1], (QVector<bool>{false, false, false, false, true, false}));  // K0XYZ twice
  EXPECT_EQ(plain.Worked[3], QVector<bool>(6, false));                                   // never worked
  EXPECT_EQ(plain.SlotCounts, (QVector<int>{1, 1, 0, 0, 1, 0}));                         // N0ABC is not listed
  // The footers count calls and not QSOs: K0XYZ's two identical contacts add one, so the sum over
  // the slots is 3.
  EXPECT_EQ(plain.Total, 3);
  // DXCC groups: DL1AA's and K0XYZ's SSB count as PHONE.
  const TWkdCallsTable groups = BuildWkdCallsTable(FLog, QStringLiteral("Log1"), calls, {"20M", "40M"}, {"CW", "PHONE"},
                                                   mtLogModeFromDXCCMode, TDatePeriod());
  // With two modes per band the order is 20M CW, 20M PHONE, 40M CW, 40M PHONE: W1AW, DL1AA,
  // nobody, K0XYZ.
  EXPECT_EQ(groups.SlotCounts, (QVector<int>{1, 1, 0, 1}));
  EXPECT_EQ(WkdCallsSlotTitle(QStringLiteral("40M"), QStringLiteral("PHONE")), QStringLiteral("40M\nPH"));
  EXPECT_EQ(WkdCallsSlotTitle(QStringLiteral("40M"), QStringLiteral("DIGITAL")), QStringLiteral("40M\nDIG"));
}

TEST(ClubMemberLineTest, EveryLayoutReadsItsLine)
{
  struct TCase {
    int Layout;
    const char* Line;
    bool Read;
    const char* Club;
    const char* Number;
    const char* Call;
  };
  // Layout 0 carries the club in the line and needs at least a club and a call; its number may be
  // missing. The others take the club from the name passed in, here "File". Layouts 1 to 4 put the
  // number first and differ in the separator, 5 and 6 put the call first, and 7 is a call alone.
  // In layout 6 the number may be absent, and a blank line is reported as not read.
  const TCase cases[] = {
      {0, "RCC : 123 : UA3AA", true, "RCC", "123", "UA3AA"},
      {0, "RCC:UA3AA", true, "RCC", "", "UA3AA"},
      {0, "UA3AA", false, "", "", ""},
      {1, "123 UA3AA", true, "File", "123", "UA3AA"},
      {1, "123\tUA3AA", true, "File", "123", "UA3AA"},
      {2, "123.UA3AA", true, "File", "123", "UA3AA"},
      {3, " 123\tUA3AA ", true, "File", "123", "UA3AA"},
      {4, "123-UA3AA", true, "File", "123", "UA3AA"},
      {5, "UA3AA.123", true, "File", "123", "UA3AA"},
      {6, "UA3AA 123", true, "File", "123", "UA3AA"},
      {6, "UA3AA", true, "File", "", "UA3AA"},
      {7, "UA3AA", true, "File", "", "UA3AA"},
      {7, "   ", false, "", "", ""},
  };
  for (const TCase& item : cases) {
    // A fresh member for each line, so no field can be left over from the line before.
    TClubMember member;
    EXPECT_EQ(ParseMemberLine(QLatin1String(item.Line), item.Layout, QStringLiteral("File"), member), item.Read)
        << item.Layout << " " << item.Line;
    // For a refused line only the return value is checked; the member's fields are left open.
    if (item.Read) {
      EXPECT_EQ(member.Club, QLatin1String(item.Club)) << item.Line;
      EXPECT_EQ(member.ClubNumber, QLatin1String(item.Number)) << item.Line;
      EXPECT_EQ(member.Call, QLatin1String(item.Call)) << item.Line;
    }
  }
}

TEST_F(ChaserListsTest, ImportAddsEachMemberOnceAndKeepsRowsBeforeABreak)
{
  const QStringList lines = {"W1AW 1", "K0XYZ 2", "", "N0ABC", "W1AW 1"};
  const TClubImport first = ImportClubMembers(FUser, lines, 6, QStringLiteral("Joe's Club"), nullptr);
  // Five lines give three members: the blank one is skipped and the second W1AW is already
  // present.
  EXPECT_EQ(first.Added, 3);
  EXPECT_TRUE(first.Error.isEmpty());
  // A repeated import adds nothing, so a list can be imported again after it has grown.
  EXPECT_EQ(ImportClubMembers(FUser, lines, 6, QStringLiteral("Joe's Club"), nullptr).Added, 0);
  // A break after two lines keeps what came before it.
  const TClubImport broken = ImportClubMembers(FUser, {"DL1AA", "DL2BB", "DL3CC"}, 7, QStringLiteral("DARC"),
                                               [](int Line) { return Line <= 2; });
  EXPECT_TRUE(broken.Broken);
  EXPECT_EQ(broken.Added, 2);
  // Names come back sorted: DARC was imported last but stands first.
  EXPECT_EQ(ClubNames(FUser), (QStringList{"DARC", "Joe's Club"}));
  EXPECT_EQ(FindClubsOfCall(FUser, QStringLiteral("K0XYZ")), (QVector<QStringList>{{"Joe's Club", "2"}}));
}

TEST_F(ChaserListsTest, WorkedAndConfirmedMembersOfAClubWithAQuote)
{
  ImportClubMembers(FUser, {"W1AW 1", "K0XYZ 2", "N0ABC 3", "ZZ9ZZ 4"}, 6, QStringLiteral("Joe's Club"), nullptr);
  const TClubWorked worked = ShowClubMembers(FUser, LogFile(), QStringLiteral("Log1"), QStringLiteral("Joe's Club"));
  // Just the worked members are listed, so ZZ9ZZ is missing, and K0XYZ appears once for its two
  // contacts. The plus marks a confirmed one and takes no part in the sorting, as it would
  // otherwise put W1AW first.
  EXPECT_EQ(worked.Entries, (QStringList{"K0XYZ", "N0ABC", "+W1AW"}));
  EXPECT_EQ(worked.Worked, 3);
  EXPECT_EQ(worked.Confirmed, 1);
  DeleteClub(FUser, QStringLiteral("Joe's Club"));
  EXPECT_TRUE(ClubNames(FUser).isEmpty());
  // A log path that does not exist must raise an error, and the next check makes sure the attempt
  // leaves no new file behind.
  EXPECT_THROW(ShowClubMembers(FUser, FDir.filePath(QStringLiteral("none.qzd2")), QStringLiteral("Log1"), QString()),
               TSqlError);
  EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("none.qzd2"))));
}

TEST_F(ChaserListsTest, WorkedCallsWindowBuildsItsTableOffTheMainThread)
{
  QFile list(FDir.filePath(QStringLiteral("calls.txt")));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("K0XYZ\nW1AW\nK0XYZ\n");
  // Closing flushes the text to disk; the window opens the file by its name.
  list.close();
  TFakeWkdCfmPeer peer;
  // The peer is where the window learns which log to read, so it is filled in before the window is
  // created.
  peer.FLogFile = LogFile();
  peer.FLogName = QStringLiteral("Log1");
  TWkdCallsForm form(peer);
  form.ShowCallsFile(list.fileName());
  // ShowCallsFile returns with the work still pending. Until it is finished the title names the
  // file, and afterwards it changes to the table's own title.
  EXPECT_TRUE(form.Computing());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Load file: ") + list.fileName());
  // The test stops here on a timeout, as the table checked below would not be complete.
  ASSERT_TRUE(WaitUntil(10000, [&] { return !form.Computing(); }));
  EXPECT_EQ(form.Table().Calls, (QStringList{"K0XYZ", "W1AW"}));
  EXPECT_EQ(form.Table().Total, 2);
  EXPECT_EQ(form.Grid()->rowCount(), 3);  // the calls and the footer
  EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Wkd Calls")));
}

// The clubs window and the members editor with a view settings file of
// their own and no databases.
class ClubsWindowTest : public testing::Test {
protected:
  // Done once for the whole suite, before a window tries to keep or restore its look.
  static void SetUpTestSuite() { RegisterWidgetProperties(); }
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    FView = std::make_unique<TQZIniFile>(FDir.filePath(QStringLiteral("view.ini")));
    // Only a raw pointer is handed over; FView keeps ownership. That is why TearDown resets it to
    // null before the fixture's members are destroyed.
    SetViewIniFile(FView.get());
  }
  void TearDown() override { SetViewIniFile(nullptr); }
  // Sends the key straight to the widget, so the result does not depend on focus or on a window
  // being active.
  static void Press(QWidget* Widget, int Key, Qt::KeyboardModifiers Modifiers)
  {
    QKeyEvent event(QEvent::KeyPress, Key, Modifiers);
    QCoreApplication::sendEvent(Widget, &event);
  }

  QTemporaryDir FDir;
  std::unique_ptr<TQZIniFile> FView;
  TFakeWkdCfmPeer FPeer;
};

TEST_F(ClubsWindowTest, KeepsTheGridsFontAndColourAndTheFindGroup)
{
  QFont font;
  font.setPointSize(15);
  font.setBold(true);
  {
    // The look is kept when this first window is destroyed at the end of the block, so the second
    // one must be created after it to read the settings back.
    TClubsMemberForm form(FPeer);
    form.ClubsGrid()->setFont(font);
    // palette() hands out a read-only reference, so a copy is changed and then set.
    QPalette palette = form.ClubsGrid()->palette();
    palette.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
    form.ClubsGrid()->setPalette(palette);
    form.findChild<QAction*>(QStringLiteral("FindClubsForCallMenu"))->setChecked(true);
  }
  TClubsMemberForm form(FPeer);
  EXPECT_EQ(form.ClubsGrid()->font().pointSize(), 15);
  EXPECT_TRUE(form.ClubsGrid()->font().bold());
  EXPECT_EQ(form.ClubsGrid()->palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56));
  EXPECT_TRUE(form.findChild<QAction*>(QStringLiteral("FindClubsForCallMenu"))->isChecked());
  // The window is not shown here, which would make isVisible() false in either case; isHidden()
  // reports the group's own setting.
  EXPECT_FALSE(form.findChild<QGroupBox*>(QStringLiteral("FindClubsGroupBox"))->isHidden());
}

TEST_F(ClubsWindowTest, EscapeInTheMembersListClearsTheLogFilterAndCloses)
{
  // Created on the heap because closing the window deletes it, and the QPointer turns null when
  // that happens.
  QPointer<TClubsMemberForm> form = new TClubsMemberForm(FPeer);
  QSignalSpy cleared(form.data(), &TClubsMemberForm::LogFilterClearRequested);
  form->show();
  Press(form->CallsListBox(), Qt::Key_Escape, Qt::NoModifier);
  // No event loop runs in the test, so the deferred deletion has to be delivered by hand before
  // the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(cleared.count(), 1);
  EXPECT_TRUE(form.isNull());
}

TEST_F(ClubsWindowTest, TheMembersEditorsCellEditorsAreAnnouncedByTheClubsWindow)
{
  TClubsMemberForm form(FPeer);
  QSignalSpy opened(&form, &TClubsMemberForm::CellEditorOpened);
  // The action is found by its caption, so a changed caption means no editor is opened and the
  // assertion below fails.
  for (QAction* action : form.findChildren<QAction*>()) {
    if (action->text() == QStringLiteral("Edit members base")) {
      action->trigger();
    }
  }
  // Looking it up as a child of the clubs window works because the editor is created beneath that
  // window.
  auto* editor = form.findChild<TEditMembersBaseForm*>();
  ASSERT_NE(editor, nullptr);
  // The grid has no members here, so a row and an item are made first to give editItem something
  // to open.
  editor->Grid()->setRowCount(1);
  editor->Grid()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("DL1AA")));
  editor->Grid()->editItem(editor->Grid()->item(0, 0));
  ASSERT_EQ(opened.count(), 1);
  // The second signal argument is the key mode for the cell's editor; the clubs window passes on
  // what the members editor announced.
  EXPECT_EQ(opened[0][1].toInt(), int(lkmState));
}

TEST_F(ClubsWindowTest, MembersEditorJumpsByCtrlAndACharacterAndFiltersItsEditors)
{
  TEditMembersBaseForm editor;
  QSignalSpy opened(&editor, &TEditMembersBaseForm::CellEditorOpened);
  QTableWidget* grid = editor.Grid();
  const QStringList calls = {"DL1AA", "K0XYZ", "K1ABC", "W1AW"};
  grid->setRowCount(int(calls.size()));
  for (int row = 0; row < calls.size(); ++row) {
    grid->setItem(row, 0, new QTableWidgetItem(calls[row]));
  }
  struct TJump {
    int Key;
    int Row;  // the current row afterwards
  };
  // Ctrl+K stops at the first of the two K calls, row 1. Z matches nothing and leaves the current
  // row at 3, and D then goes back up to row 0, so the search is not limited to rows below the
  // current one.
  for (const TJump& jump : {TJump{Qt::Key_K, 1}, TJump{Qt::Key_W, 3}, TJump{Qt::Key_Z, 3}, TJump{Qt::Key_D, 0}}) {
    Press(grid, jump.Key, Qt::ControlModifier);
    EXPECT_EQ(grid->currentRow(), jump.Row) << jump.Key;
  }
  editor.show();
  grid->editItem(grid->item(1, 0));
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened[0][1].toInt(), int(lkmState));
  // The first argument carries the cell's editor widget itself, so a receiver can act on it
  // directly.
  EXPECT_NE(opened[0][0].value<QWidget*>(), nullptr);
}

}  // namespace
