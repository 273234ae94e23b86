// The spot windows in the running program: the telnet window and two band
// review windows open from the main menu and come back with the view; the
// send-spot window's comment template takes the QSO entry's lines.

#include "Utils/GlobalTypes.h"
#include "app/SpotWindowsWiring.h"
#include "spots/gui/BandReviewForm.h"
#include "spots/gui/TelnetForm.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/QSOEntryLogic.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

namespace {

class SpotWindowsRun : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    RegisterSpotWindows();
    Start();
  }

  void OpenBandReviewWindow() { FForm->findChild<QAction*>(QStringLiteral("OpenBandReviewWindowMenu"))->trigger(); }
};

TEST_F(SpotWindowsRun, TelnetAndTwoBandReviewWindowsOpenFromTheMenuAndComeBackWithTheView)
{
  FForm->WindowMenuClick(QStringLiteral("TelnetMenu"));
  ASSERT_NE(TTelnetForm::Instance(), nullptr);
  OpenBandReviewWindow();
  OpenBandReviewWindow();
  ASSERT_EQ(BandReviewForms().size(), 2);
  EXPECT_TRUE(BandReviewForms()[1]->isVisible());
  // Each window has its item in the "Band review windows..." menu.
  QAction* second = FForm->findChild<QAction*>(QStringLiteral("BandReview1Menu"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text(), QStringLiteral("BandReview1"));
  BandReviewForms()[1]->DXCallEdit->setText(QStringLiteral("DL*"));

  Stop();
  EXPECT_TRUE(BandReviewForms().isEmpty());
  Start();
  ASSERT_NE(TTelnetForm::Instance(), nullptr);
  EXPECT_TRUE(TTelnetForm::Instance()->isVisible());
  ASSERT_EQ(BandReviewForms().size(), 2);
  EXPECT_EQ(BandReviewForms()[1]->DXCallEdit->text(), QStringLiteral("DL*"));
  EXPECT_NE(FForm->findChild<QAction*>(QStringLiteral("BandReview0Menu")), nullptr);
}

TEST_F(SpotWindowsRun, CommentTemplateTakesTheQSOEntrysLines)
{
  TQSOEntryForm* entry = QSOEntryForm();
  ASSERT_NE(entry, nullptr);
  entry->SetTextForEditForLogField(efRSTS, QStringLiteral("579"), false, false);
  entry->SetTextForEditForLogField(efWWLoc, QStringLiteral("KO85"), false, false);
  ActiveCall().SetForm(entry, acwQSOEntry);
  FForm->WindowMenuClick(QStringLiteral("SendSpotMenu"));
  QWidget* window = FForm->FormVariable(QStringLiteral("SendSpot"));
  ASSERT_NE(window, nullptr);
  window->findChild<QCheckBox*>(QStringLiteral("MacrosToInfoCheckBox"))->click();
  window->findChild<QLineEdit*>(QStringLiteral("MactosToInfoEdit"))->setText(QStringLiteral("[RSTS] [WWLOC]"));
  EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("InfoEdit"))->text(), QStringLiteral("579 KO85"));
}

}  // namespace
