// The own-call spots window and the band review windows over a spot machine
// with fixture stores, offscreen: lifetime, band, mode and call-mask
// filters, pausing while scrolled away, title clicks, double-click
// insertion, and the BandReview<n> sections kept gap-free across closes and
// reopened with the view.

#include "Utils/gui/FormRegistry.h"
#include "spots/gui/BandReviewForm.h"
#include "spots/gui/MySpotsForm.h"
#include "tests/spots/RecordingSpotGridPeer.h"
#include "tests/spots/SpotIntakeTest.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

namespace {

class SpotWindowsTest : public TSpotMachineTest {
protected:
  void SetUp() override
  {
    TSpotMachineTest::SetUp();
    MakeMachine(Data + QStringLiteral("ClusterRelay"));
    FView = std::make_unique<TQZIniFile>(Data + QStringLiteral("INI/view.ini"));
    RegisterBandReviewForms([this] { return Context(); }, {});
  }
  void TearDown() override
  {
    CloseBandReviewForms();
    FMySpots.reset();
    TSpotMachineTest::TearDown();
  }

  TSpotWindowContext Context()
  {
    TSpotWindowContext context;
    context.Machine = FMachine.get();
    context.MainIni = FMainIni.get();
    context.ViewIni = FView.get();
    return context;
  }

  static void Add(TSpotsCall& Store, std::vector<TSpot> Spots)
  {
    for (TSpot& spot : Spots) {
      Store.Append(spot, false);
    }
  }

  static QStringList Calls(const TSpotGridView* View)
  {
    QStringList calls;
    for (int row = 0; row < View->Model->rowCount(); ++row) {
      calls << View->Model->FieldValue(row, QStringLiteral("DXCall")).toString();
    }
    return calls;
  }

  static void Click(TBandReviewForm* Form, QEvent::Type Type)
  {
    QTableView* grid = Form->View()->Grid;
    const QPoint at = grid->visualRect(Form->View()->Model->index(0, 0)).center();
    QMouseEvent event(Type, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &event);
  }

  std::unique_ptr<TQZIniFile> FView;
  std::unique_ptr<TMySpotsForm> FMySpots;
  TRecordingSpotGridPeer FPeer;
};

TEST_F(SpotWindowsTest, MySpotsListsOwnCallSpotsOfTheLifetimeAndPausesWhileScrolledAway)
{
  std::vector<TSpot> spots;
  for (int i = 0; i < 40; ++i) {
    spots.push_back(BandSpot(qPrintable(QStringLiteral("K%1MY").arg(i)), 14000000 + quint64(i), "20M", 40 - i));
  }
  // Older than the cluster lifetime of 30 minutes: still stored, not listed.
  spots.push_back(BandSpot("K0OLD", 7000000, "40M", 40 * 60));
  Add(FMachine->MyCallSpotsData, spots);
  FMySpots = std::make_unique<TMySpotsForm>(Context());
  FMySpots->resize(500, 200);
  FMySpots->show();
  QApplication::processEvents();
  EXPECT_EQ(Calls(FMySpots->View()).size(), 40);
  EXPECT_FALSE(Calls(FMySpots->View()).contains(QStringLiteral("K0OLD")));
  EXPECT_EQ(FMySpots->Caption(), QStringLiteral("My spots"));

  QScrollBar* bar = FMySpots->View()->Grid->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  bar->setValue(0);
  EXPECT_TRUE(FMySpots->StopScrollSpots());
  EXPECT_EQ(FMySpots->Caption(), QStringLiteral("My spots - *** Scrolling paused! ***"));
  // An arrival while paused leaves the table as it is.
  Add(FMachine->MyCallSpotsData, {BandSpot("K9NEW", 21000000, "15M")});
  FMySpots->RefreshMySpotTable(false);
  EXPECT_EQ(Calls(FMySpots->View()).size(), 40);

  // A title click resumes, refreshes and keeps the direction.
  QHeaderView* header = FMySpots->View()->Grid->horizontalHeader();
  const int call = FMySpots->View()->Model->ColumnOfField(QStringLiteral("DXCall"));
  emit header->sectionClicked(call);
  emit header->sectionClicked(call);
  EXPECT_FALSE(FMySpots->StopScrollSpots());
  EXPECT_EQ(FMySpots->Caption(), QStringLiteral("My spots"));
  EXPECT_EQ(Calls(FMySpots->View()).size(), 41);
  EXPECT_TRUE(FMySpots->View()->SortASC);
  EXPECT_EQ(Calls(FMySpots->View()).first(), QStringLiteral("K0MY"));
}

TEST_F(SpotWindowsTest, BandReviewFiltersByBandModeAndCallMask)
{
  Add(FMachine->SpotsData, {BandSpot("K1AA", 14025000, "20M"), BandSpot("K2BB", 14074000, "20M", 0, "FT8"),
                            BandSpot("DL1CC", 14030000, "20M"), BandSpot("K3DD", 7010000, "40M"),
                            BandSpot("K4OLD", 14020000, "20M", 40 * 60)});
  CreateBandReviewForm();
  ASSERT_EQ(BandReviewForms().size(), 1);
  TBandReviewForm* form = BandReviewForms()[0];
  // "ALL" in both lists: every spot younger than the lifetime.
  EXPECT_EQ(Calls(form->View()).size(), 4);
  EXPECT_EQ(form->Caption(), QStringLiteral("Band: ALL / Mode:ALL"));

  form->BandComboBox->setCurrentText(QStringLiteral("20M"));
  form->ModeComboBox->setCurrentText(QStringLiteral("CW"));
  EXPECT_EQ(Calls(form->View()), (QStringList{QStringLiteral("K1AA"), QStringLiteral("DL1CC")}));
  EXPECT_EQ(form->Caption(), QStringLiteral("Band: 20M / Mode:CW"));
  form->DXCallEdit->setText(QStringLiteral("K*"));
  EXPECT_EQ(Calls(form->View()), QStringList{QStringLiteral("K1AA")});
}

TEST_F(SpotWindowsTest, BandReviewTitleClickFlipsOnlyTheSameColumnAndDoubleClickModeIgnoresSingleClicks)
{
  Add(FMachine->SpotsData, {BandSpot("K1AA", 14025000, "20M"), BandSpot("K2BB", 7010000, "40M")});
  CreateBandReviewForm();
  TBandReviewForm* form = BandReviewForms()[0];
  form->show();
  QHeaderView* header = form->View()->Grid->horizontalHeader();
  const int freq = form->View()->Model->ColumnOfField(QStringLiteral("Freq"));
  emit header->sectionClicked(freq);
  EXPECT_TRUE(form->View()->SortASC);
  EXPECT_EQ(Calls(form->View()).first(), QStringLiteral("K2BB"));
  emit header->sectionClicked(freq);
  EXPECT_FALSE(form->View()->SortASC);
  EXPECT_EQ(Calls(form->View()).first(), QStringLiteral("K1AA"));
  emit header->sectionClicked(form->View()->Model->ColumnOfField(QStringLiteral("DXCall")));
  EXPECT_FALSE(form->View()->SortASC);

  form->DoubleClickMenu->setChecked(true);
  Click(form, QEvent::MouseButtonPress);
  EXPECT_TRUE(FPeer.Inserts.empty());
  Click(form, QEvent::MouseButtonDblClick);
  EXPECT_EQ(FPeer.InsertedCalls(), QStringList{QStringLiteral("K2BB")});
}

TEST_F(SpotWindowsTest, ClosingTheMiddleWindowRenumbersTheRestAndTheViewReopensThem)
{
  for (int n = 0; n < 3; ++n) {
    CreateBandReviewForm();
  }
  BandReviewForms()[2]->DXCallEdit->setText(QStringLiteral("K*"));
  SaveBandReviewForms();
  for (int n = 0; n < 3; ++n) {
    EXPECT_TRUE(FView->SectionExists(QStringLiteral("BandReview%1").arg(n)));
  }

  QPointer<TBandReviewForm> middle = BandReviewForms()[1];
  middle->close();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(middle.isNull());
  ASSERT_EQ(BandReviewForms().size(), 2);
  EXPECT_EQ(BandReviewForms()[1]->objectName(), QStringLiteral("BandReview1"));
  EXPECT_TRUE(FView->SectionExists(QStringLiteral("BandReview0")));
  EXPECT_TRUE(FView->SectionExists(QStringLiteral("BandReview1")));
  EXPECT_FALSE(FView->SectionExists(QStringLiteral("BandReview2")));

  // Closing the view keeps both; restoring it brings them back in order.
  CloseBandReviewForms();
  EXPECT_TRUE(BandReviewForms().isEmpty());
  RestoreBandReviewForms();
  ASSERT_EQ(BandReviewForms().size(), 2);
  EXPECT_EQ(BandReviewForms()[1]->DXCallEdit->text(), QStringLiteral("K*"));
  EXPECT_TRUE(BandReviewForms()[0]->DXCallEdit->text().isEmpty());
}

TEST_F(SpotWindowsTest, WindowsOpenByClassName)
{
  RegisterMySpotsForm([this] { return Context(); });
  std::unique_ptr<QWidget> mySpots(CreateFormByClassName(QStringLiteral("TMySpotsForm"), nullptr));
  EXPECT_EQ(mySpots.get(), TMySpotsForm::Instance());
  EXPECT_EQ(CreateFormByClassName(QStringLiteral("TMySpotsForm"), nullptr), mySpots.get());
  std::unique_ptr<QWidget> review(CreateFormByClassName(QStringLiteral("TBandReviewForm"), nullptr));
  EXPECT_EQ(review->objectName(), QStringLiteral("BandReview0"));
  review.reset();
  EXPECT_TRUE(BandReviewForms().isEmpty());
}

}  // namespace
