/*
 * Checks how a window's place, size, style, state and listed child properties pass through an ini
 * file. A form restores them while it is built and writes them when it is destroyed or closed, and
 * a second form on the same file must show them again. The window's object name serves as the ini
 * section. Tests that check style or state after a restart also call RestoreFormStyleState, which
 * ticks the matching item of the registered main form too. Ini objects are declared before the
 * forms that use them, so they outlive the last save.
 */
#include "Utils/gui/FormState.h"

#include "Utils/IniFile.h"
#include "Utils/gui/WidgetProperties.h"
#include "tests/support/RecordingMessageSink.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Child object name and property, joined by a dot. The stored key has an underscore instead, as in
// ClockPanel_Width.
const QStringList ClockProps = {QStringLiteral("SecondsCheck.Checked"), QStringLiteral("ClockPanel.Width")};

// A tool window as the windows of the program build it: its create handler
// runs the create action, its destroy handler the destroy action.
class TClockForm : public QWidget {
public:
  explicit TClockForm(TQZIniFile* Ini, bool WithPopupMenu = true, const TOnTopClick& OnTop = ToggleOnTop()) : FIni(Ini)
  {
    setObjectName(QStringLiteral("ClockForm"));
    resize(300, 200);
    Seconds = new QCheckBox(QStringLiteral("Seconds"), this);
    Seconds->setObjectName(QStringLiteral("SecondsCheck"));
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("ClockPanel"));
    Panel->resize(50, 20);
    if (WithPopupMenu) {
      Popup = new QMenu(this);
      Popup->setObjectName(QStringLiteral("MainPopupMenu"));
      Popup->addAction(QStringLiteral("Font..."));
    }
    // Comes last because the listed children and the popup menu must exist, with their names set,
    // before values can be put into them.
    SaveRestoreFormState(this, FIni, fsaCreate, ClockProps, OnTop);
  }
  // Saving here works because the child widgets are deleted later, by the QWidget destructor. FIni
  // must still be alive at this point.
  ~TClockForm() override { SaveRestoreFormState(this, FIni, fsaDestroy, ClockProps); }

  static TOnTopClick ToggleOnTop()
  {
    // The handler is given only the action, so it reaches the window through the action's parent.
    return [](QAction* Item) { ToggleStayOnTop(qobject_cast<QWidget*>(Item->parent()), Item); };
  }

  QCheckBox* Seconds;
  QWidget* Panel;
  // Stays null when the form is built without a popup menu.
  QMenu* Popup = nullptr;

private:
  TQZIniFile* FIni;
};

class FormState : public testing::Test {
protected:
  void SetUp() override
  {
    RegisterWidgetProperties();
    ViewFile = Folder.filePath(QStringLiteral("zelqo_view.ini"));
  }

  // A fresh fixture is made for each test, so no stored values leak from one test into another.
  // The folder is removed with it.
  QTemporaryDir Folder;
  QString ViewFile;
};

}  // namespace

TEST_F(FormState, ToolWindowKeepsPlaceSizeAndListedPropertiesAcrossRuns)
{
  {
    // Leaving this scope destroys the form first, which saves, and then the ini object. The values
    // must be in the file by then, as it is opened anew below.
    TQZIniFile view(ViewFile);
    TClockForm first(&view);
    first.setGeometry(120, 90, 340, 210);
    first.Seconds->setChecked(true);
    first.Panel->resize(77, 20);
  }
  TQZIniFile file(ViewFile);
  QStringList keys;
  file.ReadSection(QStringLiteral("ClockForm"), keys);
  // Besides the two listed properties, style, state and the four bounds are stored. The entries
  // come back in alphabetical order, and a Boolean is written as True.
  EXPECT_EQ(keys, QStringList({"ClockPanel_Width=77", "FormStyle=0", "Height=210", "Left=120",
                               "SecondsCheck_Checked=True", "State=0", "Top=90", "Width=340"}));

  TQZIniFile view(ViewFile);
  TClockForm second(&view);
  EXPECT_EQ(second.geometry(), QRect(120, 90, 340, 210));
  EXPECT_TRUE(second.Seconds->isChecked());
  EXPECT_EQ(second.Panel->width(), 77);
  EXPECT_TRUE(OpenForms().contains(&second));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(FormState, WindowAtTheRightEdgeOfOneScreenComesBackVisible)
{
  // On one 1920x1080 screen, a window starting within a few pixels of the right or bottom edge is
  // pulled back until it fits. Left 1905 leaves 15 pixels and becomes 1920 - 400 = 1520, while
  // 1899 leaves 21 and stays. Top 1060 leaves 20 and becomes 1080 - 300 = 780. With two monitors
  // 1905 is kept, as the window may continue on the next screen.
  struct TCase {
    QPoint Saved;
    int Monitors;
    QPoint Expected;
  } cases[] = {
      {{1905, 100}, 1, {1520, 100}},
      {{1905, 100}, 2, {1905, 100}},
      {{1899, 1070}, 1, {1899, 780}},
      {{100, 1060}, 1, {100, 780}},
      // A window wider than the screen stops at its left edge.
      {{1950, 0}, 1, {0, 0}},
  };
  for (const TCase& test : cases) {
    // Left 1950 marks the wide case: 1920 - 2400 would be -480, so the result is held at 0.
    const QSize formSize = test.Saved.x() == 1950 ? QSize(2400, 300) : QSize(400, 300);
    EXPECT_EQ(KeepFormOnScreen(test.Saved, formSize, QSize(1920, 1080), test.Monitors), test.Expected)
        << test.Saved.x() << "," << test.Saved.y() << " on " << test.Monitors;
  }

  // The same through a real window on the screen this test runs on.
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // With more screens the saved place would be kept, so the check below would not apply. The table
  // above has already run by then.
  if (QGuiApplication::screens().size() != 1) {
    GTEST_SKIP() << "needs a single screen";
  }
  {
    TQZIniFile view(ViewFile);
    view.WriteInteger(QStringLiteral("ClockForm"), QStringLiteral("Left"), screen.width() - 15);
    view.WriteInteger(QStringLiteral("ClockForm"), QStringLiteral("Width"), 200);
    view.WriteInteger(QStringLiteral("ClockForm"), QStringLiteral("Height"), 100);
    TClockForm form(&view);
    // The pull back uses the stored width of 200, not the 300 the constructor sets.
    EXPECT_EQ(form.x(), screen.width() - 200);
  }
}

TEST_F(FormState, DialogKeepsItsDesignedSize)
{
  TQZIniFile view(ViewFile);
  {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("AboutForm"));
    dialog.resize(250, 150);
    SaveRestoreFormState(&dialog, &view, fsaCreate, {});
    // Saving a dialog writes its position but no width, as the two reads below confirm.
    SaveRestoreFormState(&dialog, &view, fsaDestroy, {});
  }
  EXPECT_TRUE(view.ReadString(QStringLiteral("AboutForm"), QStringLiteral("Width"), QString()).isEmpty());
  EXPECT_TRUE(view.ReadString(QStringLiteral("AboutForm"), QStringLiteral("Left"), QString()) == QStringLiteral("0"));
  // Even a width that is present in the file must not be applied to a dialog.
  view.WriteInteger(QStringLiteral("AboutForm"), QStringLiteral("Width"), 900);
  QDialog again;
  again.setObjectName(QStringLiteral("AboutForm"));
  again.resize(250, 150);
  SaveRestoreFormState(&again, &view, fsaCreate, {});
  EXPECT_EQ(again.width(), 250);
}

TEST_F(FormState, StayOnTopItemOnlyWithPopupMenuAndHandler)
{
  TQZIniFile view(ViewFile);
  TClockForm withMenu(&view);
  const QList<QAction*> items = withMenu.Popup->actions();
  // The form added only the Font item. The on-top item and a separator are put in front of it.
  // ASSERT stops the test here, since the lines below index into the list.
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items.at(0)->objectName(), QStringLiteral("OntopMenu"));
  EXPECT_EQ(items.at(0)->text(), QStringLiteral("Stay on top"));
  EXPECT_TRUE(items.at(1)->isSeparator());
  EXPECT_EQ(items.at(2)->text(), QStringLiteral("Font..."));

  // An empty handler leaves the popup menu as it was built, with its single item.
  TClockForm noHandler(&view, true, nullptr);
  EXPECT_EQ(noHandler.findChild<QAction*>(QStringLiteral("OntopMenu")), nullptr);
  EXPECT_EQ(noHandler.Popup->actions().size(), 1);
  TClockForm noMenu(&view, false);
  EXPECT_EQ(noMenu.findChild<QAction*>(QStringLiteral("OntopMenu")), nullptr);
}

TEST_F(FormState, StayOnTopItemSetsTheStyleThatIsKept)
{
  {
    TQZIniFile view(ViewFile);
    TClockForm form(&view);
    form.show();
    // Acts like a click, so the handler passed to the constructor runs.
    form.findChild<QAction*>(QStringLiteral("OntopMenu"))->trigger();
    EXPECT_EQ(FormStyleOf(&form), fsStayOnTop);
    // Qt hides a widget when its window flags change, so toggling the style has to show the window
    // again.
    EXPECT_TRUE(form.isVisible());
  }
  TQZIniFile view(ViewFile);
  // The default of -1 tells a missing key from a stored style.
  EXPECT_EQ(view.ReadInteger(QStringLiteral("ClockForm"), QStringLiteral("FormStyle"), -1), fsStayOnTop);
  TClockForm form(&view);
  RestoreFormStyleState(&form, &view);
  EXPECT_EQ(FormStyleOf(&form), fsStayOnTop);
  EXPECT_TRUE(form.findChild<QAction*>(QStringLiteral("OntopMenu"))->isChecked());
}

TEST_F(FormState, MaximisedWindowIsSavedAsSuchAndShownMaximisedAgain)
{
  {
    TQZIniFile view(ViewFile);
    TClockForm form(&view);
    // The form is destroyed while still maximised, so this is the state its destructor saves.
    form.showMaximized();
  }
  TQZIniFile view(ViewFile);
  EXPECT_EQ(view.ReadInteger(QStringLiteral("ClockForm"), QStringLiteral("State"), -1), wsMaximized);
  TClockForm form(&view);
  RestoreFormStyleState(&form, &view);
  EXPECT_TRUE(form.isMaximized());

  // Minimised is kept as 1 but shows as a normal window of unchanged width.
  view.WriteInteger(QStringLiteral("ClockForm"), QStringLiteral("State"), wsMinimized);
  TClockForm normal(&view);
  // Taken after the constructor has restored the size, so that only the effect of the next call is
  // measured.
  const int width = normal.width();
  RestoreFormStyleState(&normal, &view);
  EXPECT_FALSE(normal.isMinimized());
  EXPECT_FALSE(normal.isMaximized());
  EXPECT_EQ(normal.width(), width);
}

TEST_F(FormState, OpenWindowIsMirroredInTheMainFormMenuAndToolBar)
{
  QWidget mainForm;
  mainForm.setObjectName(QStringLiteral("MainForm"));
  auto* menuItem = new QAction(QStringLiteral("My spots"), &mainForm);
  menuItem->setObjectName(QStringLiteral("MySpotsMenu"));
  // Neither this button nor the action above is set checkable. A button that is not checkable
  // ignores setChecked, so the mirroring has to make it checkable first.
  auto* button = new QToolButton(&mainForm);
  button->setObjectName(QStringLiteral("MySpotsButton"));
  // The main form must be registered before a window is mirrored, since the items are looked up in
  // it. MySpotsForm leads to MySpotsMenu and MySpotsButton.
  SetApplicationMainForm(&mainForm);

  QWidget spots;
  spots.setObjectName(QStringLiteral("MySpotsForm"));
  // No ini file is needed for the mirroring: with null the items are still ticked.
  RestoreFormStyleState(&spots, nullptr);
  EXPECT_TRUE(menuItem->isChecked());
  EXPECT_TRUE(button->isChecked());
  SyncFormMenuChecks(&spots, false);
  EXPECT_FALSE(menuItem->isChecked());
  EXPECT_FALSE(button->isChecked());
  // The main form itself is never mirrored.
  SyncFormMenuChecks(&mainForm, true);

  // A window whose item is not named after it marks its own item.
  auto* usersItem = new QAction(QStringLiteral("LoTW/eQSL/Hamlog Users"), &mainForm);
  usersItem->setObjectName(QStringLiteral("LoTWUsersMenu"));
  usersItem->setCheckable(true);
  QWidget users;
  users.setObjectName(QStringLiteral("DownloadServiceUsersForm"));
  // Without this the name would lead to DownloadServiceUsersMenu, which does not exist here.
  SetFormMenuItemName(&users, QStringLiteral("LoTWUsersMenu"));
  RestoreFormStyleState(&users, nullptr);
  EXPECT_TRUE(usersItem->isChecked());
  SyncFormMenuChecks(&users, false);
  EXPECT_FALSE(usersItem->isChecked());
  // The main form is a local object, so the registration must be cleared before it goes out of
  // scope.
  SetApplicationMainForm(nullptr);

  EXPECT_EQ(FormBaseName(QStringLiteral("ClockForm")), QStringLiteral("Clock"));
  // The name ends before its first "Form", not its last, so FormatForm leaves nothing.
  EXPECT_EQ(FormBaseName(QStringLiteral("FormatForm")), QString());
}

TEST_F(FormState, BadNumberIsReportedAndTheDefaultUsed)
{
  TQZIniFile view(ViewFile);
  view.WriteString(QStringLiteral("ClockForm"), QStringLiteral("Top"), QStringLiteral("abc"));
  // The constructor reads the bad Top, falls back to 0 and reports it once.
  TClockForm form(&view);
  EXPECT_EQ(form.y(), 0);
  EXPECT_EQ(TestMessages().Count(), 1u);
}

// A window that calls none of the hooks itself, as the factory keeps it: a
// sizeable tool window.
TEST_F(FormState, AKeptWindowRestoresOnCreateAndSavesOnCloseAndOnAViewSave)
{
  QWidget mainForm;
  auto* menuItem = new QAction(QStringLiteral("Log window"), &mainForm);
  menuItem->setObjectName(QStringLiteral("GridMenu"));
  SetApplicationMainForm(&mainForm);
  TQZIniFile view(ViewFile);
  // The name is set before KeepFormState, which needs it for the ini section and for finding
  // GridMenu. The size set here is what a first run shows.
  const auto newGrid = [&view] {
    auto grid = std::make_unique<QWidget>(nullptr, Qt::Tool);
    grid->setObjectName(QStringLiteral("GridForm"));
    grid->resize(200, 100);
    KeepFormState(grid.get(), &view);
    return grid;
  };
  {
    std::unique_ptr<QWidget> grid = newGrid();
    EXPECT_FALSE(HasKeptPlace(grid.get(), &view));
    grid->show();
    EXPECT_TRUE(menuItem->isChecked());
    grid->setGeometry(50, 60, 420, 330);
    // The view saves the open window, which stays open.
    SaveFormState(grid.get());
    EXPECT_EQ(view.ReadInteger(QStringLiteral("GridForm"), QStringLiteral("Width"), 0), 420);
    EXPECT_TRUE(grid->isVisible());
    // Hidden without a close (as with its owner): still open in the menu.
    grid->move(70, 80);
    // Hiding saves the place, so Left becomes 70, but only a close clears the tick.
    grid->hide();
    EXPECT_TRUE(menuItem->isChecked());
    EXPECT_EQ(view.ReadInteger(QStringLiteral("GridForm"), QStringLiteral("Left"), 0), 70);
    grid->show();
    grid->move(90, 100);
    // Closing saves once more, so 90, 100 replaces the place saved by the hide.
    grid->close();
    EXPECT_FALSE(menuItem->isChecked());
  }
  std::unique_ptr<QWidget> again = newGrid();
  EXPECT_TRUE(HasKeptPlace(again.get(), &view));
  // The window has not been shown yet: KeepFormState alone restores the geometry.
  EXPECT_EQ(again->geometry(), QRect(90, 100, 420, 330));
  SetApplicationMainForm(nullptr);
  EXPECT_EQ(TestMessages().Count(), 0u);
}
