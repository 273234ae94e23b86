// The frequency window offscreen on the radio pair: the digit under the
// pointer and its step, downward steps that would pass zero, one display or
// two in split, the mode and VFO texts, the band, mode and "BM" buttons,
// macros to a real rigctld and to the key commands, and the layout of the
// button groups.

#include "station/FreqWindow.h"
#include "station/gui/FreqForm.h"
#include "station/gui/FreqLEDLabel.h"

#include "Utils/TimersUnit.h"
#include "controls/gui/ColorButtonQZ.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/RigctldPeer.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 5000;

class FreqFormTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    Macros = std::make_unique<TQZIniFile>(DataDir.path() + QStringLiteral("/INI/FreqFormMacros.ini"));
  }

  void TearDown() override
  {
    delete Form.data();
    FreeTrx();
    RadioTest::TearDown();
  }

  // Both radios without CAT, the mode from the radio; the window shown.
  TTrxData& OpenWindow()
  {
    CreateTrx(
        [](TTrxData*, quint32) {
          if (FreqForm() != nullptr) {
            FreqForm()->GlobalCatProc();
          }
        },
        &Asked);
    for (int number = 1; number <= 2; ++number) {
      View->WriteInteger(RadioCATSection(number), "ModeFrom", mfRadio);
      Trx()->GetData(number)->RestoreData();
      Trx()->GetData(number)->OpenRadio();
    }
    Macros->SaveAnyWay();
    Form = new TFreqForm;
    Form->resize(450, 260);
    Form->show();
    return *Trx()->Active();
  }

  TColorButtonQZ* Button(const QString& Name) const { return Form->findChild<TColorButtonQZ*>(Name); }

  // A press of Button over the middle of the display's Position-th digit.
  void PressDigit(TFreqLEDLabel* Display, int Position, Qt::MouseButton Button)
  {
    const int n = Display->Digits();
    int x = 0;
    for (int p = 1; p <= Position; ++p) {
      x += p < Position ? DigitWidth(Display->width(), n, p) : DigitWidth(Display->width(), n, p) / 2;
    }
    const QPointF at(x, Display->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, Display->mapToGlobal(at), Button, Button, Qt::NoModifier);
    QCoreApplication::sendEvent(Display, &press);
  }

  static int DigitWidth(int Width, int Digits, int Position)
  {
    const int normal = qRound(Width / (3 * 0.7 + (Digits - 3)));
    return Position > Digits - 3 ? qRound(0.7 * normal) : normal;
  }

  std::unique_ptr<TQZIniFile> Macros;
  QPointer<TFreqForm> Form;
};

struct TDigitCase {
  int Digits;
  int Position;  // 1-based from the left
  quint64 Step;
};

TEST(FreqDisplayTest, DigitUnderThePointerGivesItsStep)
{
  const std::vector<TDigitCase> cases = {
      {9, 1, 100000000}, {9, 6, 1000}, {9, 7, 100},         {9, 9, 1},     {8, 1, 10000000},
      {8, 5, 1000},      {8, 8, 1},    {10, 1, 1000000000}, {10, 7, 1000}, {10, 10, 1},
  };
  constexpr int Width = 600;
  for (const TDigitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Digits << " digits, position " << c.Position);
    const double shares = 3 * 0.7 + (c.Digits - 3);
    const int normal = qRound(Width / shares);
    const int small = qRound(0.7 * normal);
    int start = 0;
    for (int p = 1; p < c.Position; ++p) {
      start += p > c.Digits - 3 ? small : normal;
    }
    const int width = c.Position > c.Digits - 3 ? small : normal;
    EXPECT_EQ(FreqDigitStep(Width, c.Digits, start), c.Step);
    EXPECT_EQ(FreqDigitStep(Width, c.Digits, start + width - 1), c.Step);
  }
  // Right of the last digit (the rounding leaves a few pixels) nothing.
  const int all = 6 * qRound(Width / 8.1) + 3 * qRound(0.7 * qRound(Width / 8.1));
  EXPECT_EQ(FreqDigitStep(Width, 9, all), 0u);
  EXPECT_EQ(FreqDisplayFormat(9), QStringLiteral("000 000.000"));
  EXPECT_EQ(FreqDisplayFormat(8), QStringLiteral("00 000.000"));
  EXPECT_EQ(FreqDisplayFormat(10), QStringLiteral("0000 000.000"));
}

TEST_F(FreqFormTest, ClickingADigitTunesByItsStep)
{
  TTrxData& radio = OpenWindow();
  radio.SetTrxFreqRx(14074000);
  TFreqLEDLabel* display = Form->RXFreqLabel;
  ASSERT_NE(display, nullptr);
  EXPECT_DOUBLE_EQ(display->Value(), 14074.0);
  PressDigit(display, 6, Qt::LeftButton);  // 1 kHz up
  EXPECT_EQ(radio.TrxFreqRx(), 14075000u);
  PressDigit(display, 9, Qt::RightButton);  // 1 Hz down
  EXPECT_EQ(radio.TrxFreqRx(), 14074999u);
  // The reversed buttons tune the other way.
  Form->ReverseFreqMouseButton->setChecked(true);
  PressDigit(display, 6, Qt::LeftButton);
  EXPECT_EQ(radio.TrxFreqRx(), 14073999u);
  // The wheel over the 100 kHz digit.
  const QPoint at(DigitWidth(display->width(), 9, 1) * 3 + 2, display->height() / 2);
  QCursor::setPos(display->mapToGlobal(at));
  QWheelEvent up(at, display->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(display, &up);
  if (display->mapFromGlobal(QCursor::pos()) == at) {  // a platform that moves the pointer
    EXPECT_EQ(radio.TrxFreqRx(), 14173999u);
  }
}

TEST_F(FreqFormTest, DownwardStepNotBelowTheFrequencyDoesNothing)
{
  TTrxData& radio = OpenWindow();
  radio.SetTrxFreqRx(50000000);
  PressDigit(Form->RXFreqLabel, 1, Qt::RightButton);  // 100 MHz down from 50 MHz
  EXPECT_EQ(radio.TrxFreqRx(), 50000000u);
  quint64 result = 7;
  EXPECT_FALSE(SteppedFreq(1000, 1000, false, result));
  EXPECT_EQ(result, 7u);
  EXPECT_TRUE(SteppedFreq(1001, 1000, false, result));
  EXPECT_EQ(result, 1u);
}

TEST_F(FreqFormTest, SplitShowsTwoDisplaysAndGoesBackToOne)
{
  TTrxData& radio = OpenWindow();
  radio.SetTrxFreqRx(7010000);
  EXPECT_EQ(Form->TXFreqLabel, nullptr);
  // Split with XIT 5 kHz up: the radio transmits away from where it listens.
  radio.NoRadioData.XitOffset = 5000;
  radio.SetSplitOn(true);
  radio.SetXitOn(true);
  ASSERT_EQ(radio.TrxFreqTx(), 7015000u);
  ASSERT_NE(Form->TXFreqLabel, nullptr);
  QPointer<TFreqLEDLabel> tx = Form->TXFreqLabel;
  EXPECT_DOUBLE_EQ(tx->Value(), 7015.0);
  EXPECT_DOUBLE_EQ(Form->RXFreqLabel->Value(), 7010.0);
  EXPECT_TRUE(Form->XitOnLabel->isVisible());
  EXPECT_EQ(Form->SplitLabel->text(), QStringLiteral("Split on"));
  // A refresh keeps the same display.
  Form->GlobalCatProc();
  EXPECT_EQ(Form->TXFreqLabel, tx.data());
  // A click on the transmit display sets the transmit frequency to 7016 kHz
  // (a radio without CAT keeps one frequency and adds its XIT to it).
  PressDigit(tx, 6, Qt::LeftButton);
  EXPECT_EQ(radio.NoRadioData.Freq, 7016000u);
  EXPECT_EQ(Form->TXFreqLabel, tx.data());
  // XIT off: one frequency, one display.
  radio.SetXitOn(false);
  ASSERT_EQ(radio.TrxFreqTx(), radio.TrxFreqRx());
  EXPECT_EQ(Form->TXFreqLabel, nullptr);
  EXPECT_TRUE(tx.isNull());
}

TEST(FreqTextsTest, ModeVfoAndOffsetTexts)
{
  const std::vector<std::pair<quint32, const char*>> modes = {{ParamBit(pmCW_U), "CW_U"},
                                                              {ParamBit(pmSSB_L), "SSB_L"},
                                                              {ParamBit(pmDIG_U), "DIG_U"},
                                                              {ParamBit(pmFM), "FM"},
                                                              {1, "UNKNOWN"},
                                                              {ParamBit(pmVfoA), "UNKNOWN"}};
  for (const auto& [mode, text] : modes) {
    EXPECT_EQ(RadioModeText(mode), QLatin1String(text));
  }
  const std::vector<std::pair<quint32, const char*>> vfos = {{ParamBit(pmVfoAA), "A=A"},
                                                             {ParamBit(pmVfoAB), "A=B"},
                                                             {ParamBit(pmVfoBA), "B=A"},
                                                             {ParamBit(pmVfoBB), "B=B"},
                                                             {ParamBit(pmVfoA), "A"},
                                                             {ParamBit(pmVfoB), "B"},
                                                             {1, ""},
                                                             {ParamBit(pmVfoSwap), ""}};
  for (const auto& [vfo, text] : vfos) {
    EXPECT_EQ(VfoText(vfo), QLatin1String(text));
  }
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(RitXitText(true, 150, false, 0), QStringLiteral("0.15"));
  EXPECT_EQ(RitXitText(true, -1234, true, 12345), QStringLiteral("-1.23/12.30"));
  EXPECT_EQ(RitXitText(false, 0, true, 500), QStringLiteral("0.50"));
}

TEST_F(FreqFormTest, LabelsFollowTheRadio)
{
  TTrxData& radio = OpenWindow();
  radio.SetTrxMode(ParamBit(pmCW_U));
  radio.SetTrxFreqRx(14010000);
  EXPECT_EQ(Form->ModeLabel->text(), QStringLiteral("CW\nCW_U"));
  EXPECT_TRUE(Form->RXShape->isVisible());
  EXPECT_FALSE(Form->TXShape->isVisible());
  EXPECT_FALSE(Form->VfoLabel->isVisible());  // no VFO known without CAT
  radio.SetRitOn(true);
  EXPECT_TRUE(Form->RitOnLabel->isVisible());
  EXPECT_FALSE(Form->XitOnLabel->isVisible());
  EXPECT_TRUE(Form->RitXitValueLabel->isVisible());
}

TEST_F(FreqFormTest, BandAndModeButtons)
{
  TTrxData& radio = OpenWindow();
  radio.SetTrxFreqRx(7010000);
  // 20M was never used: its lower edge.
  Button("BandButton_5")->click();
  EXPECT_EQ(radio.TrxFreqRx(), 14000000u);
  radio.SetTrxFreqRx(14250000);
  Button("ModeButton_1")->click();  // CW
  EXPECT_EQ(radio.TrxMode(), ParamBit(pmCW_U));
  // "BM" takes the band plan's mode at the transmit frequency...
  Button("ModeButton_6")->click();
  EXPECT_EQ(radio.TrxMode(), ParamBit(pmSSB_U));
  EXPECT_EQ(radio.ModeFrom(), mfBandMap);
  // ... narrowed to the running contest's single mode, here where the CW
  // and RTTY segments meet.
  radio.SetTrxFreqRx(14070000);
  Button("ModeButton_6")->click();
  EXPECT_EQ(radio.TrxMode(), ParamBit(pmDIG_U));
  Asked.ContestModes = QStringList{"CW"};
  Button("ModeButton_6")->click();
  EXPECT_EQ(radio.TrxMode(), ParamBit(pmCW_U));
}

TEST_F(FreqFormTest, MacroLinesGoToTheRadioOrTheKeyCommands)
{
  TRigctldPeer peer;
  ASSERT_TRUE(peer.Listening());
  View->WriteInteger("CATSetup", "CATType", ctHamlib);
  auto backEnd = BackEndFile("Hamlib");
  backEnd->WriteBool("RIGSetup", "NetworkRadio", true);
  backEnd->WriteString("RIGSetup", "NetAddress", "127.0.0.1");
  backEnd->WriteInteger("RIGSetup", "NetPort", peer.Port);
  backEnd->WriteInteger("RIGSetup", "StatusCommandPollInterval", 20);
  backEnd.reset();
  Macros->WriteString("", "MacrosButton_1", "F 7074000[LF][CALL]");
  Macros->WriteString("", "MacrosButton_1Caption", "FT8");
  TTrxData& radio = OpenWindow();
  QStringList keyCommands;
  QObject::connect(Form, &TFreqForm::KeyCommand, [&](const QString& Command) { keyCommands << Command; });
  ASSERT_EQ(radio.CATType, ctHamlib);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.CATLink() == clkUp; }));
  EXPECT_EQ(Button("MacrosButton_1")->text(), QStringLiteral("FT8"));
  Button("MacrosButton_1")->click();
  EXPECT_EQ(keyCommands, QStringList{"[CALL]"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return peer.Rigctl({"f"}).value(0) == QStringLiteral("7074000"); }));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 7074000; }));
  EXPECT_DOUBLE_EQ(Form->RXFreqLabel->Value(), 7074.0);
  // The hint shows the stored text, or "nil" for an empty macro.
  EXPECT_EQ(Form->ButtonHint(Button("MacrosButton_1")), QStringLiteral("F 7074000[LF][CALL]"));
  EXPECT_EQ(Form->ButtonHint(Button("MacrosButton_2")), QStringLiteral("nil"));
  radio.CloseRadio();
}

// The radio-control sign shows, as the window is shown, whether the
// radio-control keys' timer runs.
TEST_F(FreqFormTest, TheRadioControlSignFollowsTheKeysTimer)
{
  OpenWindow();
  EXPECT_FALSE(Form->TrxKeyboardControlLabel->isVisible());
  TTimersZelqo timers;
  SetTimersZelqo(&timers);
  const auto reshown = [this] {
    Form->hide();
    Form->show();
    return Form->TrxKeyboardControlLabel->isVisible();
  };
  EXPECT_FALSE(reshown());
  timers.TrxControlTimer.start();
  EXPECT_TRUE(reshown());
  timers.TrxControlTimer.stop();
  EXPECT_FALSE(reshown());
  SetTimersZelqo(nullptr);
  EXPECT_FALSE(reshown());
}

TEST_F(FreqFormTest, ButtonGroupsShareTheHeight)
{
  // Six rows (1 + 2 + 3) and three captions in 213 pixels: rows of 29.
  EXPECT_EQ(FreqGroupHeights(213, {fbgModes, fbgBands, fbgMacros}), (std::vector<int>{42, 71, 100}));
  EXPECT_EQ(FreqGroupHeights(100, {fbgBands}), (std::vector<int>{100}));
  EXPECT_EQ(FreqColumnWidths(300), (std::vector<int>{50, 50, 50, 50, 50, 48}));
  EXPECT_EQ(FreqFormMinHeight(false, false, false), 80);
  EXPECT_EQ(FreqFormMinHeight(true, true, true), 140);
  EXPECT_EQ(FreqFormMinHeight(true, false, false), 90);

  OpenWindow();
  EXPECT_EQ(Form->Buttons.size(), 36u);
  EXPECT_EQ(Button("BandButton_12")->text(), QStringLiteral("23CM"));
  Form->ModePanelVisibleMenu->setChecked(false);
  Form->BandPanelVisibleMenu->setChecked(false);
  Form->MacrosButtonVisible->setChecked(false);
  EXPECT_FALSE(Form->ButtonPanel->isVisible());
  EXPECT_EQ(Form->minimumHeight(), 80);
  Form->BandPanelVisibleMenu->setChecked(true);
  EXPECT_TRUE(Form->ButtonPanel->isVisible());
  EXPECT_FALSE(Form->ModesGroupBox->isVisible());
  EXPECT_EQ(Form->BandsGroupBox->height(), Form->ButtonPanel->height());
}

}  // namespace
