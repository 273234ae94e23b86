/*
 * Tests the title bar that replaces the window frame, in two layers. The CaptionPanelLogic cases
 * feed plain numbers to the functions for gradient, button places and caption text, so they need
 * no window. The CaptionPanel cases build a real form, put a bar on it and check buttons, menus,
 * window state and flags from outside. A form's menus are set up before its bar is created,
 * because the bar takes them over in its constructor. Cases that read laid-out positions or window
 * states show the form and wait for its exposure first.
 */
#include "controls/CaptionPanelLogic.h"
#include "controls/gui/CaptionPanelQZ.h"
#include "controls/gui/ColorButtonQZ.h"

#include "Utils/gui/FormState.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One pixel per character: widths are easy to reason about.
int CharCount(const QString& Text)
{
  return static_cast<int>(Text.size());
}

// A tool window as the windows of the program build it: a pop-up menu with
// the stay-on-top item, then the bar the main form gives it.
class TToolForm : public TCaptionPanelForm {
public:
  // With WithOnTop false the handler stays empty, and the bar's menu then has no stay-on-top item.
  explicit TToolForm(TSetOfWndSysCommand Commands, bool WithOnTop = true)
  {
    setObjectName(QStringLiteral("BeaconsForm"));
    setWindowTitle(QStringLiteral("Beacons"));
    auto* popup = new QMenu(this);
    // The menu is handed to no call below; only its parent and this object name tie it to the
    // form.
    popup->setObjectName(QStringLiteral("MainPopupMenu"));
    TOnTopClick onTop;
    if (WithOnTop) {
      onTop = [this](QAction* Item) { ToggleStayOnTop(this, Item); };
    }
    SaveRestoreFormState(this, nullptr, fsaCreate, {}, onTop);
    // The pointer is not kept; tests get the bar back through CaptionPanel().
    new TCaptionPanelQZ(this, Commands);
  }
};

// Takes direct children only, so buttons nested deeper in the bar are not counted. findChildren
// keeps the order of the child list, and the tests index into it: 0 is close, 1 maximise/restore,
// 2 minimise.
QList<TColorButtonQZ*> BarButtons(const TCaptionPanelQZ* Bar)
{
  return Bar->findChildren<TColorButtonQZ*>(Qt::FindDirectChildrenOnly);
}

// Writes a separator as "-", so one list comparison checks both the items and their grouping.
QStringList MenuTexts(const QMenu* Menu)
{
  QStringList texts;
  for (const QAction* action : Menu->actions()) {
    texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  return texts;
}

}  // namespace

TEST(CaptionPanelLogic, GradientTableRunsFromStartToEnd)
{
  const TGradientTable table = BuildGradientTable(QColor(255, 0, 100), QColor(0, 255, 100));
  EXPECT_EQ(table[0], QColor(255, 0, 100));
  EXPECT_EQ(table[255], QColor(0, 255, 100));
  // One step of 255/255 per entry; the rising channel truncates toward zero.
  EXPECT_EQ(table[1], QColor(254, 1, 100));
  // Red is 255 - 128 = 127 and green 0 + 128 = 128; blue is equal at both ends and stays 100.
  EXPECT_EQ(table[128], QColor(127, 128, 100));
  // 10 + 125 = 135, while 140 + 125 and 200 + 125 pass 255 and are held there.
  EXPECT_EQ(LightenColor(QColor(10, 140, 200), 125), QColor(135, 255, 255));
}

TEST(CaptionPanelLogic, GradientStripesCoverTheBar)
{
  // A bar narrower than the table gets one stripe per pixel plus one that starts at the right
  // edge, 100, hence 101.
  const std::vector<TGradientStripe> narrow = GradientStripes(100);
  ASSERT_EQ(narrow.size(), 101u);
  EXPECT_EQ(narrow.back().Entry, 100);
  EXPECT_EQ(narrow.back().Left, 100);

  const std::vector<TGradientStripe> wide = GradientStripes(510);
  // From 255 pixels of width on, the table is the limit: 510 / 255 gives stripes two pixels wide,
  // and the last one runs from 510 to 512, past the bar.
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(wide[1].Left, 2);
  EXPECT_EQ(wide[1].Right, 4);
  EXPECT_EQ(wide.back().Entry, 255);
  EXPECT_EQ(wide.back().Right, 512);
}

TEST(CaptionPanelLogic, LimitsAndButtonPlaces)
{
  // A margin may take at most half the height, 16 / 2 = 8, or nothing would be left for the
  // buttons.
  EXPECT_EQ(ClampMargin(20, 16), 8);
  EXPECT_EQ(ClampMargin(-3, 16), 0);
  EXPECT_EQ(ClampIndentIcon(30), 16);
  // Close, maximise/restore and minimise from the right edge leftwards; a
  // left button after an icon on the left.
  EXPECT_EQ(ArrangeButtonLefts({wbaRight, wbaRight, wbaRight}, 200, 1, 14, 0, 0), std::vector<int>({185, 171, 157}));
  // The left button starts at margin 1 plus 18 for the icon, 19. It takes no room on the right, so
  // the other one still sits at 200 - 1 - 14 = 185.
  EXPECT_EQ(ArrangeButtonLefts({wbaLeft, wbaRight}, 200, 1, 14, 18, 0), std::vector<int>({19, 185}));
}

TEST(CaptionPanelLogic, TextKeepsItsEndAndCentresOnTheWholeBar)
{
  const TCaptionTextPlace longText =
      PlaceCaptionText(QStringLiteral("0123456789"), taLeftJustify, QRect(0, 0, 6, 16), 200, CharCount);
  EXPECT_EQ(longText.Text, QStringLiteral("456789"));

  // Buttons take 42 pixels at the right: the centred text leaves 42 at the left.
  const TCaptionTextPlace centred =
      PlaceCaptionText(QStringLiteral("Beacons"), taCenter, QRect(0, 0, 158, 16), 200, CharCount);
  // The free width is 158 - 42 = 116, which puts the middle at 100, the middle of the whole bar.
  EXPECT_EQ(centred.Rect, QRect(42, 0, 116, 16));
  EXPECT_EQ(centred.HorizontalAlign, int(Qt::AlignHCenter));
  // Centred text gets a blank on each side.
  EXPECT_EQ(centred.Text, QStringLiteral(" Beacons "));

  const TCaptionTextPlace right =
      PlaceCaptionText(QStringLiteral("Beacons"), taRightJustify, QRect(0, 0, 158, 16), 200, CharCount);
  EXPECT_EQ(right.HorizontalAlign, int(Qt::AlignRight));
}

TEST(CaptionPanel, AlwaysShowsTheThreeWindowButtons)
{
  // Only close is asked for, yet three buttons must appear: the set shapes the menu checked at the
  // end, not the buttons.
  TToolForm form(TSetOfWndSysCommand{wscClose});
  TCaptionPanelQZ* bar = form.CaptionPanel();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->objectName(), QStringLiteral("CaptionPanel"));
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  form.resize(300, 200);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  const QList<TColorButtonQZ*> buttons = BarButtons(bar);
  ASSERT_EQ(buttons.size(), 3);
  const int right = bar->width() - bar->Margin() - bar->ButtonsWidth();
  EXPECT_EQ(buttons.at(0)->objectName(), QStringLiteral("CaptionPanelButton3"));
  EXPECT_EQ(buttons.at(0)->x(), right);
  EXPECT_EQ(buttons.at(0)->toolTip(), QStringLiteral("Close"));
  EXPECT_EQ(buttons.at(1)->objectName(), QStringLiteral("CaptionPanelButton2"));
  EXPECT_EQ(buttons.at(1)->x(), right - bar->ButtonsWidth());
  // The numbers in the names are not positions: from the right edge leftwards they run 3, 2, 0.
  EXPECT_EQ(buttons.at(2)->objectName(), QStringLiteral("CaptionPanelButton0"));
  EXPECT_EQ(bar->ButtonsWidth(), bar->height() - 2 * bar->Margin());

  // A closed window menu: stay on top, then only Close.
  EXPECT_EQ(MenuTexts(bar->PopupMenu()), QStringList({"Stay on top", "-", "-", "Close"}));
  // With wscMinimized in the set the menu also offers Maximize and Restore.
  TToolForm plain(TSetOfWndSysCommand{wscMinimized, wscClose}, false);
  EXPECT_EQ(MenuTexts(plain.CaptionPanel()->PopupMenu()),
            QStringList({"Maximize", "Restore", "Minimize", "-", "Close"}));
}

TEST(CaptionPanel, DoubleClickMaximisesAndRestores)
{
  TToolForm form(TSetOfWndSysCommand{wscMinimized, wscClose});
  form.resize(300, 200);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TCaptionPanelQZ* bar = form.CaptionPanel();
  // The point must miss the buttons at the right end of the bar. The window system may change the
  // state later, so the check waits for it.
  QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.isMaximized(); }));
  // The maximise button now shows the restore picture; a click restores.
  BarButtons(bar).at(1)->click();
  EXPECT_FALSE(form.isMaximized());
  QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.isMaximized(); }));
  QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isMaximized(); }));
}

TEST(CaptionPanel, StayOnTopItemsOfMenuAndBarFollowEachOther)
{
  TToolForm form(TSetOfWndSysCommand{wscMinimized, wscClose});
  form.show();
  auto* barItem = form.findChild<QAction*>(QStringLiteral("OntopMenuCaptionPanel"));
  auto* menuItem = form.findChild<QAction*>(QStringLiteral("OntopMenu"));
  ASSERT_NE(barItem, nullptr);
  ASSERT_NE(menuItem, nullptr);
  barItem->trigger();
  EXPECT_EQ(FormStyleOf(&form), fsStayOnTop);
  EXPECT_TRUE(menuItem->isChecked());
  // Qt hides a window when its flags change, so the toggle has to show it again.
  EXPECT_TRUE(form.isVisible());
  menuItem->trigger();
  EXPECT_EQ(FormStyleOf(&form), fsNormal);
  EXPECT_FALSE(barItem->isChecked());
}

TEST(CaptionPanel, MenuBarBecomesAToolBarUnderTheBar)
{
  TCaptionPanelForm form;
  auto* file = form.menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  file->addAction(QStringLiteral("Open"));
  auto* bar = new TCaptionPanelQZ(&form, {wscMinimized, wscMaximizeRestore, wscClose});
  ASSERT_NE(bar->MenuToolBar(), nullptr);
  // The button is named after the menu's object name plus "_Button", so the menu must be named
  // before the bar is created.
  auto* button = bar->MenuToolBar()->findChild<QToolButton*>(QStringLiteral("FileMenu_Button"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("&File"));
  EXPECT_EQ(button->menu(), file);
  EXPECT_EQ(bar->HeightTotal(), bar->HeightMenu() + bar->HeightToolBar());
  EXPECT_GT(bar->HeightToolBar(), 0);

  file->setTitle(QStringLiteral("&Datei"));
  bar->ReInitMainMenu();
  // The same button pointer is read again: the refresh has to update existing buttons, not replace
  // them.
  EXPECT_EQ(button->text(), QStringLiteral("&Datei"));

  EXPECT_THROW(bar->SetWinSizeButton({wscClose}), std::logic_error);
  bar->SetActive(false);
  // Switching the bar off must bring back the native frame and put the real menu bar in the form's
  // menu place again.
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(form.menuWidget(), qobject_cast<QWidget*>(form.findChild<QMenuBar*>()));
}

TEST(CaptionPanel, PropertyLimitsAndBackgroundStyle)
{
  TCaptionPanelForm form;
  auto* bar = new TCaptionPanelQZ(&form, {wscClose});
  bar->SetIndentIcon(30);
  EXPECT_EQ(bar->IndentIcon(), 16);
  bar->SetMargin(20);
  EXPECT_EQ(bar->Margin(), 8);
  bar->SetDrawStyle(dsBackground);
  // The background style holds only while there is a picture. Asking for it without one changes
  // nothing, and taking the picture away falls back to the gradient.
  EXPECT_EQ(bar->DrawStyle(), dsStartEndGradient);
  QPixmap tile(4, 16);
  tile.fill(Qt::red);
  bar->SetBackground(tile);
  bar->SetDrawStyle(dsBackground);
  EXPECT_EQ(bar->DrawStyle(), dsBackground);
  bar->SetBackground(QPixmap());
  EXPECT_EQ(bar->DrawStyle(), dsStartEndGradient);

  form.SetCaption(QStringLiteral("Solar index"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Solar index"));
}
