// The main window's "Lock windows" in the running program: every tool window
// that opens by name, not only the band maps and maps, is held in place while
// the item is checked and moves freely again once it is cleared. The windows
// are moved and resized as the window manager would, through move() and
// resize() on the offscreen platform.

#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "app/ContestRegistration.h"
#include "app/SpotWindowsWiring.h"
#include "contest/ContestSession.h"
#include "contest/gui/WorkedConfirmedForm.h"
#include "digital/DigitalTerminal.h"
#include "refdata/gui/TimeAndSolarWindows.h"
#include "spots/ClusterParsing.h"
#include "station/CWModes.h"
#include "station/Macros.h"
#include "station/gui/CWForm.h"
#include "tests/contest/FakeWkdCfmPeer.h"
#include "tests/ui/WiringRuns.h"
#include "ui/WindowMenu.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

#include <map>

#include <gtest/gtest.h>

namespace {

// The program with the spot, statistic, solar and contest windows
// registered as Zelqo3's main does.
class ToolWindowLock : public TSpotWiringRun {
protected:
  void SetUp() override
  {
    TSpotWiringRun::SetUp();
    RegisterSpotWindows();
    // Nothing of the log is asked: no log file, no active call.
    static TFakeWkdCfmPeer noLog;
    RegisterWorkedConfirmedForm(noLog);
    RegisterContestWindow();
    // As the program does: the running form's view, never this test's form.
    RegisterTimeAndSolarWindows(TestProgramFolder(), ViewIniFile);
    Start();
  }
  void TearDown() override
  {
    TSpotWiringRun::TearDown();
    ForgetContestWindow();
  }

  // Opens every window of the main menu that is registered and not modal;
  // the visible ones by their window names.
  std::map<QString, QPointer<QWidget>> OpenToolWindows()
  {
    std::map<QString, QPointer<QWidget>> windows;
    for (const TMainMenuRow& row : MainMenuRows()) {
      if (row.WindowName.isEmpty() || (row.Params & fcpModal) != 0 ||
          !IsFormClassRegistered(QStringLiteral("T") + row.WindowName + QStringLiteral("Form"))) {
        continue;
      }
      QPointer<QWidget>& form = FForm->FormVariable(row.WindowName);
      if (form == nullptr || !form->isVisible()) {
        FForm->WindowMenuClick(row.MenuName);
      }
      QApplication::processEvents();
      if (form != nullptr && form->isVisible()) {
        windows[row.WindowName] = form;
      }
    }
    return windows;
  }

  void Lock(bool On) { FForm->findChild<QAction*>(QStringLiteral("LockWindowsMenu"))->setChecked(On); }
};

TEST_F(ToolWindowLock, EveryToolWindowIsHeldWhileLockedAndMovesOnceFreed)
{
  std::map<QString, QPointer<QWidget>> windows = OpenToolWindows();
  for (const char* name : {"Cluster", "SolarIndexMap", "PrevQSO", "CallsQueue", "MySpots", "WorkedConfirmed",
                           "ContestMain", "ContestScore", "ContestMult"}) {
    EXPECT_TRUE(windows.count(QLatin1String(name)) == 1) << name << " did not open";
  }

  // (A window that one opened later closed again is left out.)
  std::erase_if(windows, [](const auto& Entry) { return Entry.second == nullptr; });
  Lock(true);
  for (const auto& [name, window] : windows) {
    SCOPED_TRACE(name.toStdString());
    const QRect place = window->geometry();
    window->move(window->pos() + QPoint(23, 17));
    window->resize(window->size() + QSize(31, 19));
    QApplication::processEvents();
    EXPECT_EQ(window->geometry(), place);
  }

  Lock(false);
  for (const auto& [name, window] : windows) {
    SCOPED_TRACE(name.toStdString());
    const QPoint moved = window->pos() + QPoint(23, 17);
    window->move(moved);
    QApplication::processEvents();
    EXPECT_EQ(window->pos(), moved);
  }
}

}  // namespace
