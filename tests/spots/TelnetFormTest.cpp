// The telnet window over a spot machine, offscreen: the text of the three
// connections, the click kind that inserts a spot (the cluster window's
// setting), Alt+C on the active page, the scrolling pause it shares with the
// cluster window, and its text controls' fonts and colours kept with the
// window.

#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/WidgetProperties.h"
#include "controls/gui/EditQZ.h"
#include "spots/gui/TelnetForm.h"
#include "spots/gui/TelnetTextPage.h"
#include "tests/spots/RecordingSpotGridPeer.h"
#include "tests/spots/SpotIntakeTest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString SpotLine = QStringLiteral("DX de G4ABC:      3505.5  OH2BH/P                                     1758Z");

class TelnetFormTest : public TSpotMachineTest {
protected:
  void SetUp() override
  {
    TSpotMachineTest::SetUp();
    RegisterWidgetProperties();
    RegisterEditQZProperties();
    MakeMachine(Data + QStringLiteral("ClusterRelay"));
    FView = std::make_unique<TQZIniFile>(Data + QStringLiteral("INI/view.ini"));
    QObject::connect(FMachine.get(), &TSpotMachine::SpotServerCommand, FMachine.get(),
                     [this](const QString& Command) { Sent << Command; });
  }
  void TearDown() override
  {
    FForm.reset();
    TSpotMachineTest::TearDown();
  }

  TTelnetForm& Form()
  {
    if (!FForm) {
      TTelnetFormContext context;
      context.Machine = FMachine.get();
      context.ViewIni = FView.get();
      FForm = std::make_unique<TTelnetForm>(context);
      FForm->resize(400, 200);
      FForm->show();
      QApplication::processEvents();
    }
    return *FForm;
  }

  void ClickLine(TEditQZ* Memo, QEvent::Type Type)
  {
    const QPoint at(10, Memo->fontMetrics().height() / 2 + 2);
    QMouseEvent event(Type, QPointF(at), Memo->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(Memo, &event);
  }

  std::unique_ptr<TQZIniFile> FView;
  std::unique_ptr<TTelnetForm> FForm;
  TRecordingSpotGridPeer FPeer;
  QStringList Sent;
};

TEST_F(TelnetFormTest, ShowsEachConnectionsTextAndInsertsOnTheClusterWindowsClickKind)
{
  FMachine->TelnetTexts[1].Add(SpotLine);
  Form().RefreshTelnetText(2);
  TEditQZ* memo = Form().Pages[1]->Memo();
  EXPECT_EQ(memo->objectName(), QStringLiteral("Telnet2Memo"));
  EXPECT_EQ(memo->GetStrings(0), SpotLine);
  EXPECT_TRUE(Form().Pages[0]->Memo()->Text().isEmpty());

  // The cluster window's "Use double click" is ticked by default here.
  Form().PageControl->setCurrentIndex(1);
  QApplication::processEvents();
  ClickLine(memo, QEvent::MouseButtonPress);
  EXPECT_TRUE(FPeer.Inserts.empty());
  ClickLine(memo, QEvent::MouseButtonDblClick);
  EXPECT_EQ(FPeer.InsertedCalls(), QStringList{QStringLiteral("OH2BH/P")});

  FPeer.Inserts.clear();
  FView->WriteBool(QStringLiteral("ClusterForm"), QStringLiteral("DoubleClickMenu_Checked"), false);
  ClickLine(memo, QEvent::MouseButtonPress);
  EXPECT_EQ(FPeer.InsertedCalls(), QStringList{QStringLiteral("OH2BH/P")});

  QKeyEvent altC(QEvent::KeyPress, Qt::Key_C, Qt::AltModifier);
  QApplication::sendEvent(&Form(), &altC);
  ASSERT_FALSE(Sent.isEmpty());
  EXPECT_TRUE(Sent.last().startsWith(QLatin1String("CONNECT_TELNET=2\n"))) << Sent.last().toStdString();
}

TEST_F(TelnetFormTest, ScrollingUpFreezesThePageUntilContinued)
{
  for (int i = 0; i < 40; ++i) {
    FMachine->TelnetTexts[0].Add(QStringLiteral("line %1").arg(i));
  }
  Form().RefreshTelnetText(1);
  TEditQZ* memo = Form().Pages[0]->Memo();
  ASSERT_LT(memo->VisibleLineCount(), 40);
  memo->SetFirstVisibleLine(0);
  EXPECT_TRUE(Form().Pages[0]->Paused());
  EXPECT_TRUE(Form().Pages[0]->ScrollButton()->isVisible());
  FMachine->TelnetTexts[0].Add(QStringLiteral("line new"));
  Form().RefreshTelnetText(1);
  EXPECT_NE(memo->GetStrings(memo->StringListAttr().Count() - 1), QStringLiteral("line new"));
  Form().Pages[0]->ScrollButton()->click();
  EXPECT_FALSE(Form().Pages[0]->Paused());
  EXPECT_EQ(memo->GetStrings(memo->StringListAttr().Count() - 1), QStringLiteral("line new"));
}

TEST_F(TelnetFormTest, FontsColoursTicksAndPageComeBackWithTheWindow)
{
  TEditQZ* memo = Form().Pages[2]->Memo();
  QFont font = memo->font();
  font.setPointSize(17);
  memo->setFont(font);
  memo->SetColor(QColor(0x10, 0x20, 0x30));
  Form().ShowHintsMenu->setChecked(true);
  Form().HightlightDXCallsMenu->setChecked(false);
  Form().PageControl->setCurrentIndex(2);
  FForm.reset();

  EXPECT_EQ(Form().Pages[2]->Memo()->font().pointSize(), 17);
  EXPECT_EQ(Form().Pages[2]->Memo()->Color(), QColor(0x10, 0x20, 0x30));
  EXPECT_TRUE(Form().ShowHintsMenu->isChecked());
  EXPECT_FALSE(Form().HightlightDXCallsMenu->isChecked());
  EXPECT_EQ(Form().PageControl->currentIndex(), 2);
  EXPECT_NE(Form().Pages[0]->Memo()->font().pointSize(), 17);
}

TEST_F(TelnetFormTest, OpensOnceByClassNameWithoutACaptionBar)
{
  int made = 0;
  RegisterTelnetForm(
      [this] {
        TTelnetFormContext context;
        context.Machine = FMachine.get();
        context.ViewIni = FView.get();
        return context;
      },
      [&made](TTelnetForm&) { ++made; });
  std::unique_ptr<QWidget> window(CreateFormByClassName(QStringLiteral("TTelnetForm"), nullptr));
  ASSERT_EQ(window.get(), TTelnetForm::Instance());
  EXPECT_EQ(CreateFormByClassName(QStringLiteral("TTelnetForm"), nullptr), window.get());
  EXPECT_EQ(made, 1);
  window->show();
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  window.reset();
  EXPECT_EQ(TTelnetForm::Instance(), nullptr);
}

}  // namespace
