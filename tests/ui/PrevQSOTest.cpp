// The previous-QSO window on two fixture logs while a call is typed: short
// calls, fast typing, the "From begin call" mask and the frames' items.

#include "Utils/GlobalTypes.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/ThreadHelper.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/support/OpenedPages.h"
#include "ui/QSOEntryLogic.h"
#include "ui/gui/PrevQSOForm.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QTest>

namespace {

class PrevQSOTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    FAppState = AppState.load();
    AppState = asRunning;
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    for (const char* log : {"Log2", "Log1"}) {
      FModule->CreateTable(log);
      ASSERT_TRUE(FModule->SetLogName(log));
    }
    for (const char* call : {"UA1ABC", "UA1XYZ", "DL1AA", "UA1ABC"}) {
      AddQSO(*FModule, {call, 45000, 0.5, "CW", "UA", {}});
    }
    ASSERT_TRUE(FModule->SetLogName("Log2"));
    AddQSO(*FModule, {"UA1ABC", 44000, 0.25, "SSB", "UA", {}});
    ASSERT_TRUE(FModule->SetLogName("Log1"));
    // The view's list names the logs searched.
    SetViewIniFile(FView.get());
    WriteLogsList("PrevQSOLogs", {"Log1", "Log2"});
    FForm = new TPrevQSOForm(*FModule, FView.get());
    FForm->show();
    ASSERT_EQ(FForm->PrevQSOFrame.size(), 2u);
  }
  void TearDown() override
  {
    delete FForm.data();
    ActiveCall().SetQSOEntryCall(QString());
    SetViewIniFile(nullptr);
    AppState = FAppState;
    TLogStoreTest::TearDown();
  }
  void TypeCall(const QString& Call)
  {
    ActiveCall().SetQSOEntryCall(Call);
    FForm->StartPrevQSOSearch();
  }
  // Serves the event loop until every frame shows a result for Call.
  bool WaitForResults(const QString& Call)
  {
    return QTest::qWaitFor([&] {
      for (const TPrevQSOFrame* frame : FForm->PrevQSOFrame) {
        if (!frame->Model.IsOpen() || frame->Model.Result().Call != Call) {
          return false;
        }
      }
      return true;
    });
  }
  QStringList Calls(const TPrevQSOFrame& Frame)
  {
    QStringList calls;
    for (int row = 0; row < Frame.Model.rowCount(); ++row) {
      calls << Frame.Model.FieldValue(row, "Call").toString();
    }
    return calls;
  }

  QPointer<TPrevQSOForm> FForm;
  TAppState FAppState = asCreated;
};

TEST_F(PrevQSOTest, OneOrTwoCharactersEmptyEveryFrameAndStartNoQuery)
{
  TypeCall("UA1ABC");
  ASSERT_TRUE(WaitForResults("UA1ABC"));
  for (const char* call : {"U", "UA"}) {
    TypeCall(call);
    for (const TPrevQSOFrame* frame : FForm->PrevQSOFrame) {
      EXPECT_FALSE(frame->Model.IsOpen()) << call;
      EXPECT_FALSE(frame->Search.SearchTimer.isActive()) << call;
      EXPECT_FALSE(frame->Search.Running()) << call;
    }
  }
  QTest::qWait(300);
  for (const TPrevQSOFrame* frame : FForm->PrevQSOFrame) {
    EXPECT_FALSE(frame->Model.IsOpen());
    EXPECT_EQ(frame->PrevQSONamePanel->text(), "Log " + frame->LogName());
  }
}

TEST_F(PrevQSOTest, FastTypingShowsTheLastCall)
{
  for (const char* call : {"UA1", "UA1A", "UA1AB", "UA1ABC"}) {
    TypeCall(call);
    QTest::qWait(30);
  }
  ASSERT_TRUE(WaitForResults("UA1ABC"));
  EXPECT_EQ(Calls(*FForm->PrevQSOFrame[0]), QStringList({"UA1ABC", "UA1ABC"}));
  EXPECT_EQ(Calls(*FForm->PrevQSOFrame[1]), QStringList({"UA1ABC"}));
  EXPECT_EQ(FForm->PrevQSOFrame[0]->PrevQSONamePanel->text(), "Log Log1 - QSOs (2 QSOs)");
  EXPECT_EQ(FForm->PrevQSOFrame[1]->PrevQSONamePanel->text(), "Log Log2 - QSOs (1 QSOs)");
}

TEST_F(PrevQSOTest, FromBeginCallListsEveryCallThatBeginsWithTheText)
{
  TypeCall("UA1");
  ASSERT_TRUE(WaitForResults("UA1"));
  QStringList calls = Calls(*FForm->PrevQSOFrame[0]);
  calls.sort();
  EXPECT_EQ(calls, QStringList({"UA1ABC", "UA1ABC", "UA1XYZ"}));
}

TEST_F(PrevQSOTest, OnlyTheFrameOfTheActiveLogHasUseFilter)
{
  EXPECT_TRUE(FForm->PrevQSOFrame[0]->UseFilterMenu->isVisible());
  EXPECT_FALSE(FForm->PrevQSOFrame[1]->UseFilterMenu->isVisible());
  EXPECT_FALSE(FForm->PrevQSOFrame[1]->UseFilterMenu->isChecked());
}

// A frame's period restricts its search and shows in its caption; a click
// on a column title sorts by it, a second click reverses it.
TEST_F(PrevQSOTest, ThePeriodRestrictsAFrameAndTitlesSortTheRows)
{
  TPrevQSOFrame& log2 = *FForm->PrevQSOFrame[1];
  log2.DatePeriod.SetPeriod(true, 44500, false, 0);
  TypeCall("UA1");
  ASSERT_TRUE(WaitForResults("UA1"));
  EXPECT_EQ(log2.Model.rowCount(), 0);
  EXPECT_EQ(log2.PrevQSONamePanel->text(), "Log Log2 - QSOs (0 QSOs) " + log2.DatePeriod.GetString());

  TPrevQSOFrame& log1 = *FForm->PrevQSOFrame[0];
  const int callColumn = log1.Model.Result().Fields.indexOf("Call");
  log1.SortByColumn(callColumn);
  EXPECT_EQ(Calls(log1), QStringList({"UA1ABC", "UA1ABC", "UA1XYZ"}));
  log1.SortByColumn(callColumn);
  EXPECT_EQ(Calls(log1), QStringList({"UA1XYZ", "UA1ABC", "UA1ABC"}));
  EXPECT_EQ(log1.PrevQSOGrid->currentIndex().row(), 0);
}

// "Select dupe QSO" greys the QSOs with the call on the radio's band and
// mode; the QSOs of another mode stay as they are, and so does every row
// with the item off.
TEST_F(PrevQSOTest, SelectDupeQSOGreysTheQSOsOnTheRadiosBandAndMode)
{
  FModule->LogConnection.Execute("UPDATE Log1 SET BandADIF = '20M'");
  FModule->LogConnection.Execute(
      "UPDATE Log1 SET Mode = 'SSB' WHERE KeyField = (SELECT MIN(KeyField) FROM Log1 WHERE Call = 'UA1ABC')");
  FView->WriteUInt64("CATSetup", "SavedFreq", 14025000);
  FView->WriteString("CATSetup", "SavedModeName", "CW");
  TPrevQSOFrame& frame = *FForm->PrevQSOFrame[0];
  const auto greyModes = [&] {
    QStringList modes;
    for (int row = 0; row < frame.Model.rowCount(); ++row) {
      if (frame.PrevQSOGrid->model()->data(frame.PrevQSOGrid->model()->index(row, 0), Qt::BackgroundRole).isValid()) {
        modes << frame.Model.FieldValue(row, "Mode").toString();
      }
    }
    return modes;
  };
  TypeCall("UA1ABC");
  ASSERT_TRUE(WaitForResults("UA1ABC"));
  EXPECT_EQ(greyModes(), QStringList());
  frame.SelectDupeQSOMenu->setChecked(true);
  EXPECT_EQ(greyModes(), QStringList({"CW"}));
}

// With "Allowed edit QSL status" a click on a QSL flag switches it and keeps
// the row; without it the click only locates the QSO.
TEST_F(PrevQSOTest, AllowedEditQSLStatusSwitchesTheClickedFlag)
{
  TypeCall("UA1XYZ");
  ASSERT_TRUE(WaitForResults("UA1XYZ"));
  TPrevQSOFrame& frame = *FForm->PrevQSOFrame[0];
  const qint64 key = frame.Model.FieldValue(0, "KeyField").toLongLong();
  const QModelIndex qslr = frame.PrevQSOGrid->model()->index(0, frame.Model.Result().Fields.indexOf("QSLR"));
  const auto stored = [&] {
    return FModule->LogConnection.QueryValue(QString("SELECT QSLR FROM Log1 WHERE KeyField = %1").arg(key)).toInt();
  };
  frame.CellClick(qslr, false);
  EXPECT_EQ(stored(), 0);
  frame.EditQSLStatusMenu->setChecked(true);
  frame.CellClick(qslr, false);
  EXPECT_EQ(stored(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.Model.IsOpen() && frame.Model.FieldValue(0, "QSLR").toInt() == 1; }));
  EXPECT_EQ(frame.PrevQSOGrid->currentIndex().row(), 0);
}

TEST_F(PrevQSOTest, OpenInItemsOpenTheCallbookPageOfTheRowsCall)
{
  TOpenedPages opened;
  TypeCall("UA1XYZ");
  ASSERT_TRUE(WaitForResults("UA1XYZ"));
  TPrevQSOFrame& frame = *FForm->PrevQSOFrame[0];
  frame.PrevQSOGrid->selectRow(0);
  for (QAction* item : frame.OpenInMenu) {
    item->trigger();
  }
  ASSERT_EQ(opened.URLs.size(), 3);
  EXPECT_TRUE(opened.URLs[0].endsWith("/db/UA1XYZ")) << opened.URLs[0].toStdString();
  EXPECT_EQ(opened.URLs[2], "https://www.hamqth.com/UA1XYZ");
}

// The select hot key marks the current QSO, searches again and moves on.
TEST_F(PrevQSOTest, TheSelectHotKeyMarksTheQSOAndMovesToTheNextRow)
{
  TypeCall("UA1");
  ASSERT_TRUE(WaitForResults("UA1"));
  TPrevQSOFrame& frame = *FForm->PrevQSOFrame[0];
  frame.PrevQSOGrid->selectRow(0);
  const qint64 marked = frame.Model.FieldValue(0, "KeyField").toLongLong();
  const qint64 next = frame.Model.FieldValue(1, "KeyField").toLongLong();
  ASSERT_TRUE(frame.HotKeys(111));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const int row = frame.Model.RowOfKey(marked);
    return row >= 0 && frame.Model.FieldValue(row, "SelectField").toLongLong() != 0;
  }));
  EXPECT_EQ(frame.Model.FieldValue(frame.PrevQSOGrid->currentIndex().row(), "KeyField").toLongLong(), next);
  EXPECT_FALSE(frame.HotKeys(112));
}

// A search thread that ends after its frame asked it to stops delivering:
// the result of the old call never replaces the new one.
TEST_F(PrevQSOTest, ATerminatedQueryDeliversNothing)
{
  TPrevQSOResult delivered;
  bool called = false;
  QObject receiver;
  {
    TLogDataThread thread(&receiver, FModule->LogConnection.FileName(), {"SELECT Call FROM Log1", {}}, "UA1",
                          [&](TPrevQSOResult& Result) {
                            called = true;
                            delivered = Result;
                          });
    thread.Terminate();
  }
  QTest::qWait(50);
  EXPECT_FALSE(called);
}

}  // namespace
