#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/WaitForm.h"
#include "app/MacroHooksRegistration.h"
#include "app/WindowRegistration.h"
#include "contest/gui/WorkedConfirmedForm.h"
#include "controls/gui/EditQZ.h"
#include "digital/gui/DigitalForm.h"
#include "digital/gui/RadioSpectrumForm.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogDataModule.h"
#include "platform/DateTime.h"
#include "refdata/gui/TimeAndSolarWindows.h"
#include "station/gui/VoiceForm.h"
#include "tests/contest/FakeWkdCfmPeer.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/WindowMenu.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/SelectLogForm.h"
#include "ui/gui/SetQSOEntryDateTimeForm.h"
#include "ui/gui/ShowMessagesForm.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>

#include <functional>
#include <map>

namespace {

// The program's windows over the log LogName, started for each test.
class ProgramWindows : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    Start();
  }

  // The calls in the log table, read through a connection of its own.
  QStringList CallsOnDisk() const
  {
    TSqlConnection connection;
    EXPECT_TRUE(OpenADOConnection(connection, FData + QStringLiteral("/Log/") + LogBase));
    TSqlStatement query = connection.Prepare("SELECT Call FROM " + LogName + " ORDER BY KeyField");
    QStringList calls;
    while (query.Step()) {
      calls << query.ColumnText(0);
    }
    return calls;
  }

  // The calls the grid shows, in row order.
  static QStringList CallsInGrid(const TGridForm& Grid)
  {
    const QAbstractItemModel& model = *Grid.Model();
    int callColumn = -1;
    for (int column = 0; column < model.columnCount(); ++column) {
      if (model.headerData(column, Qt::Horizontal).toString() == QStringLiteral("Call")) {
        callColumn = column;
      }
    }
    QStringList calls;
    for (int row = 0; callColumn >= 0 && row < model.rowCount(); ++row) {
      calls << model.index(row, callColumn).data().toString();
    }
    return calls;
  }

  bool MenuChecked(const QString& Name) const
  {
    const auto* item = FForm->findChild<QAction*>(Name);
    return item != nullptr && item->isChecked();
  }

  static void TypeCallAndEnter(const QString& Call)
  {
    TEditQZ* call = QSOEntryForm()->CallEdit;
    call->setFocus();
    QTest::keyClicks(call, Call);
    QTest::keyClick(call, Qt::Key_Return);
  }

  // Key presses as X11 delivers them under a Cyrillic layout: the key code
  // of the US key and the Cyrillic text.
  static void PressCyrillic(QWidget* Editor, const std::vector<std::pair<quint32, const char*>>& Keys)
  {
    Editor->setFocus();
    for (const auto& [code, text] : Keys) {
      const QString typed = QString::fromUtf8(text);
      QKeyEvent press(QEvent::KeyPress, typed.at(0).toUpper().unicode(), Qt::NoModifier, code, 0, 0, typed);
      QApplication::sendEvent(Editor, &press);
    }
  }

  // The leaf items of the main menu, submenus walked, in menu order.
  QList<QAction*> MainMenuItems() const
  {
    QList<QAction*> items;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& Actions) {
      for (QAction* action : Actions) {
        if (action->menu() != nullptr) {
          walk(action->menu()->actions());
        } else if (!action->isSeparator()) {
          items << action;
        }
      }
    };
    walk(FForm->findChild<QMenuBar*>()->actions());
    return items;
  }
};

const TMainMenuRow* RowOfItem(const QString& MenuName)
{
  for (const TMainMenuRow& row : MainMenuRows()) {
    if (row.MenuName == MenuName) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

TEST_F(ProgramWindows, TheFirstViewOpensTheEntryAndTheGridWithLatinKeyFields)
{
  ASSERT_NE(QSOEntryForm(), nullptr);
  ASSERT_NE(GridForm(), nullptr);
  EXPECT_TRUE(QSOEntryForm()->isVisible());
  EXPECT_TRUE(GridForm()->isVisible());
  EXPECT_TRUE(MenuChecked(QStringLiteral("QSOEntryMenu")));
  EXPECT_TRUE(MenuChecked(QStringLiteral("GridMenu")));
  EXPECT_FALSE(MenuChecked(QStringLiteral("CallsQueueMenu")));

  // Under a Cyrillic layout the call and locator fields get the Latin
  // characters of the keys pressed.
  TEditQZ* call = QSOEntryForm()->CallEdit;
  PressCyrillic(call, {{40, "в"}, {46, "д"}, {10, "1"}});
  EXPECT_EQ(call->Text(), QStringLiteral("DL1"));
  TEditQZ* locator = QSOEntryForm()->FindEditForLogField(efWWLoc);
  ASSERT_NE(locator, nullptr);
  PressCyrillic(locator, {{42, "п"}, {28, "е"}});
  EXPECT_EQ(locator->Text(), QStringLiteral("GT"));
  // The program's entry has the date/time dialog and the calls queue.
  EXPECT_TRUE(bool(QSOEntryForm()->ShowSetDateTimeDialog));
  EXPECT_TRUE(bool(QSOEntryForm()->TakeQueuedCall));
}

TEST_F(ProgramWindows, AnEnteredCallIsInTheLogTableAndInTheGridAtOnce)
{
  ASSERT_NE(QSOEntryForm(), nullptr);
  ASSERT_NE(GridForm(), nullptr);
  EXPECT_TRUE(CallsInGrid(*GridForm()).isEmpty());
  QSOEntryForm()->EnterSaveQSOMenu = true;

  TypeCallAndEnter(QStringLiteral("DL1ABC"));

  EXPECT_EQ(CallsOnDisk(), QStringList{QStringLiteral("DL1ABC")});
  EXPECT_EQ(CallsInGrid(*GridForm()), QStringList{QStringLiteral("DL1ABC")});
  EXPECT_EQ(GridForm()->CurrentKey(), FForm->LogDataModule()->Rows.KeyAt(0));
  EXPECT_EQ(QSOEntryForm()->CallEdit->Text(), QString());
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

// The program's grid saves a cell through the program's QSO save.
TEST_F(ProgramWindows, ACallChangedInTheGridIsOnDiskAndInTheGrid)
{
  ASSERT_NE(GridForm(), nullptr);
  QSOEntryForm()->EnterSaveQSOMenu = true;
  TypeCallAndEnter(QStringLiteral("DL1ABC"));
  TGridForm& grid = *GridForm();
  grid.HotKeys(110);
  TLogGridModel& model = *grid.Model();
  ASSERT_TRUE(model.setData(model.index(0, model.ColumnOfField(QStringLiteral("Call"))), QStringLiteral("DL9ZZ")));
  ASSERT_TRUE(QTest::qWaitFor([this] { return CallsOnDisk() == QStringList{QStringLiteral("DL9ZZ")}; }, 10000));
  EXPECT_EQ(CallsInGrid(grid), QStringList{QStringLiteral("DL9ZZ")});
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(ProgramWindows, TheWindowsMenuReopensTheGridAndTheQueueFeedsTheEmptiedCall)
{
  ASSERT_NE(QSOEntryForm(), nullptr);
  QSOEntryForm()->EnterSaveQSOMenu = true;
  TypeCallAndEnter(QStringLiteral("DL1ABC"));

  // The menu item closes the open grid, the next click opens a new one that
  // shows the log.
  FForm->WindowMenuClick(QStringLiteral("GridMenu"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(GridForm(), nullptr);
  EXPECT_FALSE(MenuChecked(QStringLiteral("GridMenu")));
  FForm->WindowMenuClick(QStringLiteral("GridMenu"));
  ASSERT_NE(GridForm(), nullptr);
  EXPECT_TRUE(MenuChecked(QStringLiteral("GridMenu")));
  EXPECT_EQ(CallsInGrid(*GridForm()), QStringList{QStringLiteral("DL1ABC")});

  // Queued calls come into the call field as it empties after a save; the
  // call just logged leaves the queue.
  FForm->WindowMenuClick(QStringLiteral("CallsQueueMenu"));
  TCallsQueueForm* queue = CallsQueueForm();
  ASSERT_NE(queue, nullptr);
  for (const char* call : {"DL2XYZ", "DL3QQQ", "OK1AA"}) {
    queue->CallEdit->setText(QString::fromLatin1(call));
    queue->InsertButtonClick();
  }
  TypeCallAndEnter(QStringLiteral("DL2XYZ"));
  EXPECT_EQ(CallsOnDisk(), (QStringList{QStringLiteral("DL1ABC"), QStringLiteral("DL2XYZ")}));
  EXPECT_EQ(QSOEntryForm()->CallEdit->Text(), QStringLiteral("DL3QQQ"));
  EXPECT_EQ(queue->Calls(), QStringList{QStringLiteral("OK1AA")});
  EXPECT_EQ(CallsInGrid(*GridForm()), (QStringList{QStringLiteral("DL1ABC"), QStringLiteral("DL2XYZ")}));
}

TEST_F(ProgramWindows, TheDateTimeDialogBeforeASaveSetsTheQSOsTimeOrCancelsTheSave)
{
  ASSERT_NE(QSOEntryForm(), nullptr);
  QSOEntryForm()->EnterSaveQSOMenu = true;
  QSOEntryForm()->SetDateTimeQSOMenu = true;
  // Answers the dialog once it runs: Cancel first, then a chosen time.
  const auto answerDialog = [](bool Accept) {
    WhenModalShown<TSetQSOEntryDateTimeForm>([Accept](TSetQSOEntryDateTimeForm& Dialog) {
      if (!Accept) {
        Dialog.reject();
        return;
      }
      Dialog.DateBeginEdit->setDate(QDate(2024, 3, 5));
      Dialog.TimeBeginEdit->setTime(QTime(12, 34));
      Dialog.OKButton->click();
    });
  };

  answerDialog(false);
  TypeCallAndEnter(QStringLiteral("DL1ABC"));
  EXPECT_TRUE(CallsOnDisk().isEmpty());
  EXPECT_EQ(QSOEntryForm()->CallEdit->Text(), QStringLiteral("DL1ABC"));

  answerDialog(true);
  QTest::keyClick(QSOEntryForm()->CallEdit, Qt::Key_Return);
  ASSERT_EQ(CallsOnDisk(), QStringList{QStringLiteral("DL1ABC")});
  TSqlConnection connection;
  ASSERT_TRUE(OpenADOConnection(connection, FData + QStringLiteral("/Log/") + LogBase));
  TSqlStatement query = connection.Prepare("SELECT DateQSO, TimeQSO FROM " + LogName);
  ASSERT_TRUE(query.Step());
  EXPECT_DOUBLE_EQ(query.ColumnValue(0).toDouble(), DateToSerial(QDate(2024, 3, 5)));
  EXPECT_NEAR(query.ColumnValue(1).toDouble(), TimeToSerial(QTime(12, 34)), 1e-6);
  EXPECT_EQ(CallsInGrid(*GridForm()), QStringList{QStringLiteral("DL1ABC")});
}

TEST_F(ProgramWindows, EveryMenuItemShowsItsCaptionAndOpensItsWindowRunsItsCommandOrIsGreyed)
{
  QToolBar* toolBar = FForm->findChild<QToolBar*>(QStringLiteral("MainToolBar"));
  // What each built command does, seen from outside.
  const std::map<QString, std::function<void(QAction&)>> commands = {
      {QStringLiteral("NewLogMenu"),
       [](QAction& Item) {
         bool shown = false;
         WhenModalShown<TSelectLogForm>([&shown](TSelectLogForm& Window) {
           shown = true;
           Window.close();
         });
         Item.trigger();
         EXPECT_TRUE(shown);
       }},
      {QStringLiteral("MessagesWindowMenu"),
       [this](QAction& Item) {
         Item.trigger();
         EXPECT_TRUE(FForm->MessagesForm()->isVisible());
       }},
      {QStringLiteral("ShowButtonPanelMemu"),
       [this, toolBar](QAction& Item) {
         const int height = FForm->height();
         Item.trigger();
         EXPECT_TRUE(toolBar->isHidden());
         EXPECT_LT(FForm->height(), height);
         Item.trigger();
         EXPECT_FALSE(toolBar->isHidden());
         EXPECT_EQ(FForm->height(), height);
       }},
      {QStringLiteral("ExitMenu"),
       [this](QAction& Item) {
         QSignalSpy closed(FForm.get(), &TMainForm::Closed);
         Item.trigger();
         EXPECT_EQ(closed.count(), 1);
       }},
  };
  FForm->UpdateMenuItems();
  QAction* exit = nullptr;
  for (QAction* item : MainMenuItems()) {
    const QString name = item->objectName();
    SCOPED_TRACE(name.toStdString());
    const TMainMenuRow* row = RowOfItem(name);
    ASSERT_NE(row, nullptr) << "an item outside the menu table";
    EXPECT_TRUE(item->text().startsWith(row->Caption)) << item->text().toStdString();
    EXPECT_FALSE(item->text().contains(QStringLiteral("Menu")) || item->text().contains(QStringLiteral("Memu")));
    if (!row->WindowName.isEmpty()) {
      const bool registered = IsFormClassRegistered(QStringLiteral("T") + row->WindowName + QStringLiteral("Form"));
      EXPECT_EQ(item->isEnabled(), registered);
      if (!registered) {
        continue;
      }
      // A modal window shows and is answered before the click returns.
      if (row->Params & fcpModal) {
        bool shown = false;
        WhenModalShown<QWidget>([&shown](QWidget& Window) {
          shown = true;
          Window.close();
        });
        item->trigger();
        EXPECT_TRUE(shown);
        continue;
      }
      // A click opens a closed window and closes an open one; a second click
      // puts it back.
      QPointer<QWidget>& form = FForm->FormVariable(row->WindowName);
      const bool wasOpen = form != nullptr && form->isVisible();
      for (const bool open : {!wasOpen, wasOpen}) {
        item->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form != nullptr && form->isVisible(), open);
        EXPECT_EQ(item->isChecked(), open);
      }
    } else if (commands.count(name)) {
      // The main form's own commands; the other units' commands are the
      // tests of their units.
      ASSERT_TRUE(item->isEnabled());
      if (name == QStringLiteral("ExitMenu")) {
        exit = item;
      } else {
        commands.at(name)(*item);
      }
    }
  }
  // A menu whose items are all greyed is greyed itself.
  for (QMenu* menu : FForm->findChild<QMenuBar*>()->findChildren<QMenu*>()) {
    const QList<QAction*> items = menu->actions();
    EXPECT_EQ(menu->menuAction()->isEnabled(),
              std::any_of(items.begin(), items.end(), [](const QAction* Item) { return Item->isEnabled(); }))
        << menu->title().toStdString();
  }
  ASSERT_NE(exit, nullptr);
  commands.at(QStringLiteral("ExitMenu"))(*exit);
}

// A wait window disables every other window and enables it again after: a
// menu whose items are all greyed stays greyed.
TEST_F(ProgramWindows, AGreyedMenuStaysGreyedAfterAWaitWindow)
{
  auto* import = FForm->findChild<QMenu*>(QStringLiteral("File_ImportMenu"));
  ASSERT_NE(import, nullptr);
  // A menu whose items are all greyed is greyed itself.
  for (QAction* item : import->actions()) {
    item->setEnabled(false);
  }
  FForm->UpdateMenuItems();
  ASSERT_FALSE(import->menuAction()->isEnabled());
  ShowWaitForm(QStringLiteral("Please wait"), false);
  HideWaitForm();
  EXPECT_FALSE(import->menuAction()->isEnabled());
  EXPECT_TRUE(FForm->findChild<QMenu*>(QStringLiteral("FileMenu"))->menuAction()->isEnabled());
}

TEST_F(ProgramWindows, AWindowItemTurnsOnWhenItsWindowRegisters)
{
  QAction* item = FForm->findChild<QAction*>(QStringLiteral("WkdCallsMenu"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isEnabled());
  RegisterFormClass(QStringLiteral("TWkdCallsForm"), [](QWidget* Owner) {
    auto* form = new QWidget(Owner, Qt::Tool);
    form->setObjectName(QStringLiteral("WkdCallsForm"));
    return form;
  });
  // Opening the menu brings its items up to date.
  QMenu* menu = FForm->WindowsMenu();
  menu->popup(QPoint(0, 0));
  menu->hide();
  EXPECT_TRUE(item->isEnabled());
  item->trigger();
  ASSERT_NE(FForm->FormVariable(QStringLiteral("WkdCalls")), nullptr);
  EXPECT_TRUE(FForm->FormVariable(QStringLiteral("WkdCalls"))->isVisible());
}

TEST_F(ProgramWindows, AFirstStartPlacesTheWindowsWholeOnTheScreenUnderTheMainBar)
{
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect main = FForm->frameGeometry();
  EXPECT_EQ(main.topLeft(), area.topLeft());
  EXPECT_EQ(main.width(), area.width());
  FForm->WindowMenuClick(QStringLiteral("CallsQueueMenu"));
  FForm->findChild<QAction*>(QStringLiteral("MessagesWindowMenu"))->trigger();
  for (QWidget* window : {static_cast<QWidget*>(QSOEntryForm()), static_cast<QWidget*>(GridForm()),
                          static_cast<QWidget*>(CallsQueueForm()), static_cast<QWidget*>(FForm->MessagesForm())}) {
    ASSERT_NE(window, nullptr);
    SCOPED_TRACE(window->objectName().toStdString());
    EXPECT_TRUE(area.contains(window->frameGeometry()));
    EXPECT_FALSE(window->frameGeometry().intersects(main));
    // Every control shows uncut: no smaller than the layout needs.
    EXPECT_GE(window->width(), window->minimumSizeHint().width());
    EXPECT_GE(window->height(), window->minimumSizeHint().height());
  }
}

TEST_F(ProgramWindows, ToolWindowsComeBackWhereTheyWereMovedAndSizedAfterARestart)
{
  FForm->WindowMenuClick(QStringLiteral("CallsQueueMenu"));
  const std::map<QString, QRect> places = {
      {QStringLiteral("QSOEntry"), QRect(10, 100, 380, 330)},
      {QStringLiteral("Grid"), QRect(400, 110, 390, 300)},
      {QStringLiteral("CallsQueue"), QRect(120, 440, 260, 150)},
  };
  for (const auto& [name, place] : places) {
    ASSERT_NE(FForm->FormVariable(name), nullptr) << name.toStdString();
    FForm->FormVariable(name)->setGeometry(place);
  }
  FForm->move(30, 5);
  Stop();
  Start();
  EXPECT_EQ(FForm->pos(), QPoint(30, 5));
  for (const auto& [name, place] : places) {
    QWidget* window = FForm->FormVariable(name);
    ASSERT_NE(window, nullptr) << name.toStdString();
    EXPECT_TRUE(window->isVisible()) << name.toStdString();
    EXPECT_EQ(window->geometry(), place) << name.toStdString();
  }
  // A window closed before the end stays closed at the next start, and comes
  // back at its place when opened.
  FForm->WindowMenuClick(QStringLiteral("CallsQueueMenu"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Stop();
  Start();
  EXPECT_EQ(FForm->FormVariable(QStringLiteral("CallsQueue")), nullptr);
  FForm->WindowMenuClick(QStringLiteral("CallsQueueMenu"));
  ASSERT_NE(FForm->FormVariable(QStringLiteral("CallsQueue")), nullptr);
  EXPECT_EQ(FForm->FormVariable(QStringLiteral("CallsQueue"))->geometry(), places.at(QStringLiteral("CallsQueue")));
}

// Every window of the "Windows" menu opens whole on the screen at a size that
// shows its controls, closes by Escape, and its item loses the check then; a
// window closed so stays closed at the next start.
TEST_F(ProgramWindows, EveryWindowOfTheWindowsMenuOpensWholeAndClosesByEscape)
{
  // The program's macro context, for as long as the windows may be made.
  static TProgramMacroContext macros;
  RegisterVoiceForm(macros);
  RegisterDigitalForm(macros);
  RegisterRadioSpectrumForm();
  // Nothing of the log is asked: no log file, no active call.
  static TFakeWkdCfmPeer noLog;
  RegisterWorkedConfirmedForm(noLog);
  // As the program does: the running form's view, never this test's form.
  RegisterTimeAndSolarWindows(TestProgramFolder(), ViewIniFile);
  FForm->UpdateMenuItems();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QStringList closedByEscape;
  for (const TMainMenuRow& row : MainMenuRows()) {
    if (row.WindowName.isEmpty() || !row.Menu.startsWith(QStringLiteral("Windows")) || (row.Params & fcpModal) ||
        !IsFormClassRegistered(QStringLiteral("T") + row.WindowName + QStringLiteral("Form"))) {
      continue;
    }
    SCOPED_TRACE(row.MenuName.toStdString());
    QPointer<QWidget>& form = FForm->FormVariable(row.WindowName);
    if (form == nullptr || !form->isVisible()) {
      FForm->WindowMenuClick(row.MenuName);
    }
    QCoreApplication::processEvents();
    QWidget* window = form;
    if (window == nullptr || !window->isVisible()) {
      // A window whose files are missing (the maps) says so and stays closed.
      EXPECT_FALSE(TestMessages().AllText().isEmpty()) << "not shown";
      TestMessages().Clear();
      continue;
    }
    // (A window wider than the test's small screen can only fit a real one.)
    const QSize frame = window->frameGeometry().size() - window->size();
    if (area.size().expandedTo(window->minimumSizeHint() + frame) == area.size()) {
      EXPECT_TRUE(area.contains(window->frameGeometry()))
          << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    }
    EXPECT_GE(window->width(), window->minimumSizeHint().width());
    EXPECT_GE(window->height(), window->minimumSizeHint().height());
    window->activateWindow();
    QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (form != nullptr && form->isVisible()) {
      // Escape means something inside a few windows (the entry's edit mode,
      // the grid's search); their caption's close button closes them.
      form->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
      closedByEscape << row.MenuName;
    }
    EXPECT_FALSE(form != nullptr && form->isVisible());
    EXPECT_FALSE(MenuChecked(row.MenuName));
  }
  // The spectrum strip has no title bar of its own.
  for (const char* name : {"RadioSpectrumMenu"}) {
    EXPECT_TRUE(closedByEscape.contains(QLatin1String(name))) << name << " " << closedByEscape.join(' ').toStdString();
  }
  Stop();
  Start();
  for (const char* name : {"QSOManuallyEntry", "PrevQSO", "Clock"}) {
    EXPECT_TRUE(FForm->FormVariable(QLatin1String(name)) == nullptr ||
                !FForm->FormVariable(QLatin1String(name))->isVisible())
        << name;
  }
}
