// The main menu's log commands on a real log database, and the hot-key
// set-up window rebinding an entry that the dispatcher then finds.

#include "Utils/MessageBox.h"
#include "logstore/QSOSave.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/ui/HotKeyFakes.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/HotKeys.h"
#include "ui/gui/HotKeysForms.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/MainMenuCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainMenuCommandsTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable(QStringLiteral("Main"));
    FModule->CreateTable(QStringLiteral("Contest"));
    ASSERT_TRUE(FModule->SetLogName(QStringLiteral("Main")));
    AddQSO(*FModule, {QStringLiteral("K1ABC"), 45000, 0.5, QStringLiteral("CW"), QStringLiteral("K"), QString()});
    AddQSO(*FModule, {QStringLiteral("DL1XYZ"), 45000, 0.6, QStringLiteral("SSB"), QStringLiteral("DL"), QString()});
    FModule->LogDataSetOpenAndSort(false);
  }

  qint64 Count(const QString& Table)
  {
    TSqlStatement query = FModule->LogConnection.Prepare(QStringLiteral("SELECT COUNT(*) FROM ") + Table);
    return query.Step() ? query.ColumnInt64(0) : -1;
  }
};

// The log is cleared through the save path's delete, with its after-delete
// question.
TEST_F(MainMenuCommandsTest, ClearLogNeedsTwoYes)
{
  TQSOSave save(*FModule, TQSOSaveSettings());
  for (const std::vector<int>& answers : {std::vector<int>{idNo}, std::vector<int>{idYes, idNo}}) {
    TestMessages().Clear();
    TestMessages().QueueAnswers(answers);
    EXPECT_FALSE(ClearLog(save));
    EXPECT_EQ(Count(QStringLiteral("Main")), 2);
    EXPECT_EQ(TestMessages().Count(), answers.size());
  }
  TestMessages().Clear();
  TestMessages().QueueAnswers({idYes, idYes, idNo});
  EXPECT_TRUE(ClearLog(save));
  const std::vector<TRecordedMessage> boxes = TestMessages().Messages();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Text, MessageBoxText(QStringLiteral("Are you sure?")));
  EXPECT_EQ(boxes[1].Text, MessageBoxText(QStringLiteral("All record will be delete!\r\nAre you sure?")));
  EXPECT_EQ(boxes[1].Caption, QStringLiteral("Warning!"));
  EXPECT_EQ(boxes[2].Text, MessageBoxText(QStringLiteral("Recalculate all statistics?")));
  EXPECT_EQ(Count(QStringLiteral("Main")), 0);
  EXPECT_EQ(FModule->RecordCount(), 0);
}

TEST_F(MainMenuCommandsTest, TheQuickLogMenuListsOnlyLogsAndSwitches)
{
  FModule->LogConnection.Execute(QStringLiteral("CREATE TABLE Main_DXCCStat (Id INTEGER)"));
  QMenu menu;
  FillLogsPopupMenu(menu, *FModule);
  QStringList captions;
  for (const QAction* item : menu.actions()) {
    captions << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
  }
  EXPECT_EQ(captions, QStringList({QStringLiteral("Main*"), QStringLiteral("Contest")}));
  menu.actions().at(1)->trigger();
  EXPECT_EQ(FModule->LogName(), QStringLiteral("Contest"));
  FillLogsPopupMenu(menu, *FModule);
  EXPECT_TRUE(menu.actions().at(1)->isChecked());
  EXPECT_FALSE(menu.actions().at(0)->isChecked());
}

TEST(HotKeysSetupFormTest, ApplyRebindsSavesAndMarksTheKeyBusy)
{
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("HotKeys.ini"));
  THotKeysList list;
  RegisterMainHotKeys(list);
  THotKeysSetupForm form(list, file, nullptr);
  form.setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(form.KeysComboBox->itemText(0), QStringLiteral("None"));
  // The row of "Recalc statistic" (17, Ctrl+T) shows its key in the box.
  const int row = int(form.HotKeysGrid->findItems(QStringLiteral("Recalc statistic"), Qt::MatchExactly).first()->row());
  form.HotKeysGrid->setCurrentCell(row, 0);
  EXPECT_TRUE(form.KeysComboBox->currentText().startsWith(QStringLiteral("CTRL+T ")));
  EXPECT_TRUE(form.KeysComboBox->currentText().endsWith(QStringLiteral("(busy)")));
  const int free = form.KeysComboBox->findText(QStringLiteral("CTRL+ALT+Y "), Qt::MatchStartsWith);
  ASSERT_GT(free, 0);
  EXPECT_EQ(form.KeysComboBox->itemText(free).size(), 26);
  form.KeysComboBox->setCurrentIndex(free);
  form.ApplyButton->click();
  // At once: the list, the file, the table and the busy mark.
  EXPECT_EQ(list.GetId('Y', hksCtrl | hksAlt), 17);
  EXPECT_EQ(list.GetId('T', hksCtrl), -1);
  EXPECT_EQ(form.HotKeysGrid->currentRow(), row);
  EXPECT_EQ(form.HotKeysGrid->item(row, 1)->text(), QStringLiteral("CTRL+ALT+Y"));
  EXPECT_TRUE(form.KeysComboBox->currentText().endsWith(QStringLiteral("(busy)")));
  THotKeysList reloaded;
  RegisterMainHotKeys(reloaded);
  reloaded.LoadFromIni(file, QLatin1String(MainHotKeysSection));
  EXPECT_EQ(reloaded.GetId('Y', hksCtrl | hksAlt), 17);
  // "None" unbinds.
  form.KeysComboBox->setCurrentIndex(0);
  form.ApplyButton->click();
  EXPECT_EQ(list.GetKeysStr(17, false), QString());
}

}  // namespace

namespace {

// The whole program: hot keys from any window of it.
class MainHotKeysTest : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    RegisterMainHotKeyHooks(FHotKeys);
  }
  void TearDown() override
  {
    TProgramRun::TearDown();
    SetHotKeyCommands(nullptr);
  }
  // Types a key where the operator's typing goes: the focused widget.
  void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers)
  {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : FForm.get();
    QTest::keyClick(target, Key, Modifiers);
  }
  QWidget* Window(const char* Name) { return FForm->FormVariable(QLatin1String(Name)); }
  void CloseWindow(const char* Name, const char* Menu)
  {
    if (Window(Name) != nullptr) {
      FForm->WindowMenuClick(QLatin1String(Menu));
    }
    QApplication::processEvents();
    ASSERT_EQ(Window(Name), nullptr);
  }

  TRecordingHotKeyProgram FProgram;
  TMainHotKeyCommands FHotKeys{FProgram};
};

TEST_F(MainHotKeysTest, CtrlDigitsBringUpTheEntryAndTheLogAndARebindingWorksAtOnce)
{
  Start();
  FForm->activateWindow();
  CloseWindow("Grid", "GridMenu");
  CloseWindow("QSOEntry", "QSOEntryMenu");
  EXPECT_EQ(HotKeysList().GetId('2', hksCtrl), 2);
  Press(Qt::Key_2, Qt::ControlModifier);
  ASSERT_NE(Window("Grid"), nullptr);
  Press(Qt::Key_1, Qt::ControlModifier);
  ASSERT_NE(Window("QSOEntry"), nullptr);
  // Asked again, an open window stays open.
  Press(Qt::Key_2, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_NE(Window("Grid"), nullptr);
  EXPECT_TRUE(Window("Grid")->isVisible());

  HotKeysList().SetKeysForIdStr(2, QStringLiteral("ALT+G"));
  CloseWindow("Grid", "GridMenu");
  Press(Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(Window("Grid"), nullptr);
  Press(Qt::Key_G, Qt::AltModifier);
  EXPECT_NE(Window("Grid"), nullptr);
}

}  // namespace

namespace {

TEST_F(MainHotKeysTest, LockWindowsKeepsTheMainWindowInPlace)
{
  Start();
  FForm->show();
  QApplication::processEvents();
  const QPoint place = FForm->pos();
  FForm->findChild<QAction*>(QStringLiteral("LockWindowsMenu"))->setChecked(true);
  FForm->move(place + QPoint(40, 30));
  QApplication::processEvents();
  EXPECT_EQ(FForm->pos(), place);
  FForm->findChild<QAction*>(QStringLiteral("LockWindowsMenu"))->setChecked(false);
  FForm->move(place + QPoint(40, 30));
  QApplication::processEvents();
  EXPECT_EQ(FForm->pos(), place + QPoint(40, 30));
}

}  // namespace

namespace {

// The window factory gives a window its snapping from "Sticky Windows".
TEST_F(MainHotKeysTest, StickyWindowsMakesTheOpenedWindowsSnapToTheScreenEdges)
{
  Start();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint nearCorner = screen.topLeft() + QPoint(6, 5);
  for (const bool sticky : {true, false}) {
    CloseWindow("Grid", "GridMenu");
    FForm->MainIni()->WriteBool(QStringLiteral("MainSetup"), QStringLiteral("StickyWindows"), sticky);
    FForm->WindowMenuClick(QStringLiteral("GridMenu"));
    QApplication::processEvents();
    QWidget* grid = Window("Grid");
    ASSERT_NE(grid, nullptr);
    grid->move(nearCorner);
    QApplication::processEvents();
    EXPECT_EQ(grid->frameGeometry().topLeft(), sticky ? screen.topLeft() : nearCorner) << sticky;
  }
}

}  // namespace
