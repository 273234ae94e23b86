// The send-spot window end to end: spots announced through ClusterRelay
// reach the cluster fake as "DX" commands, local spots reach the spot file
// and the stores with the exact frequency; the call field takes Latin keys
// under a Cyrillic layout; the comment is kept or filled from the template.

#include "spots/gui/SendSpotForm.h"

#include "Utils/gui/FormRegistry.h"
#include "app/SpotWindowsWiring.h"
#include "controls/gui/FloatSpinEditQZ.h"
#include "tests/support/FakeActiveCallSources.h"
#include "tests/ui/ClusterRelayFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

template <class TWidget>
TWidget* Child(QWidget* Form, const char* Name)
{
  auto* widget = Form->findChild<TWidget*>(QLatin1String(Name));
  EXPECT_NE(widget, nullptr) << Name;
  return widget;
}

// Fills the fields and presses "Send".
void Send(TSendSpotForm& Form, int Way, const QString& Call, const QString& KHz, const QString& Info)
{
  Form.SetWay(Way);
  Form.CallEdit()->setText(Call);
  Child<TFloatSpinEditQZ>(&Form, "FreqEdit")->setText(KHz);
  Child<QLineEdit>(&Form, "InfoEdit")->setText(Info);
  Form.SendButtonClick();
}

class SendSpotThroughRelayTest : public TClusterRelayMachineTest {};

TEST_F(SendSpotThroughRelayTest, ClusterCommandAndLocalSpot)
{
  TClusterFakePeer cluster;
  ASSERT_NO_FATAL_FAILURE(StartRelayWithCluster(cluster.Port, 2));
  StartIntake();
  ASSERT_FALSE(cluster.WaitFor(QStringLiteral("CONNECTED")).isNull());

  TSendSpotFormContext context;
  context.Machine = FMachine.get();
  auto* form = new TSendSpotForm(context);
  Send(*form, sswTelnet2, QStringLiteral("YY1YY"), QStringLiteral("14025.0"), QStringLiteral("CQ"));
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("LINE DX 14025.0 YY1YY CQ")).isNull());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telnet2"));
  // One decimal to the cluster; the blanks stay without a comment (the
  // fake's reports are trimmed, so the command text is checked as well).
  Send(*form, sswTelnet2, QStringLiteral("YY2YY"), QStringLiteral("7012.34"), QString());
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("LINE DX 7012.3 YY2YY")).isNull());
  EXPECT_EQ(SpotCommandText(7012340, QStringLiteral("YY2YY"), QString()), QStringLiteral("DX 7012.3 YY2YY "));

  // The local spot keeps the Hz.
  Send(*form, sswLocal, QStringLiteral("YY3YY"), QStringLiteral("7012.34"), QStringLiteral("test"));
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return FMachine->SpotsData.Count() == 1; }));
  const TSpot spot = FMachine->SpotsData.GetSortFreqSpotsList(0);
  EXPECT_EQ(spot.GetDXCall(), QStringLiteral("YY3YY"));
  EXPECT_EQ(spot.Freq, 7012340u);
  EXPECT_EQ(spot.SpotSource, LocalSpotSource);
  delete form;
  FMachine->CloseConnect();
  FLink->DeinitSpotServer();
  EXPECT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return !RelayRunning(); }));
}

// A key press as X11 delivers it under a Cyrillic layout.
void PressNative(QWidget* Editor, quint32 KeyCode, const QString& Text)
{
  QKeyEvent press(QEvent::KeyPress, Text.at(0).toUpper().unicode(), {}, KeyCode, 0, 0, Text);
  QApplication::sendEvent(Editor, &press);
}

TEST(SendSpotForm, CallFieldTypesLatinUnderACyrillicLayout)
{
  RegisterSpotWindows();
  std::unique_ptr<QWidget> window(CreateFormByClassName(QStringLiteral("TSendSpotForm"), nullptr));
  auto* form = qobject_cast<TSendSpotForm*>(window.get());
  ASSERT_NE(form, nullptr);
  // в д 1 ф и с on the keys D L 1 A B C.
  for (const auto& [code, text] :
       std::vector<std::pair<quint32, QString>>{{40, "в"}, {46, "д"}, {10, "1"}, {38, "ф"}, {56, "и"}, {54, "с"}}) {
    PressNative(form->CallEdit(), code, text);
  }
  EXPECT_EQ(form->CallEdit()->text(), QStringLiteral("DL1ABC"));
}

// The values of the QSO that set the active call.
class TFakeSendSpotPeer final : public TSendSpotPeer {
public:
  TSpotInfoValues InfoValues() const override
  {
    TSpotInfoValues values;
    values.Mode = QStringLiteral("CW");
    values.MyLocator = QStringLiteral("JO62");
    values.RSTS = QStringLiteral("599");
    return values;
  }
};

class SendSpotCommentTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    FMainIni = std::make_unique<TQZIniFile>(FFolder.filePath(QStringLiteral("main.ini")));
    FContext.MainIni = FMainIni.get();
    FContext.Peer = &FPeer;
    // The active call is the QSO entry's, on the active radio's frequency.
    FSources.FEntryOpen = true;
    FSources.FEntryCall = QStringLiteral("K1ABC");
    FSources.FRxFreq = 14025500;
    ActiveCall().SetSources(&FSources);
  }
  void TearDown() override
  {
    ActiveCall().SetSources(nullptr);
    ActiveCall().Reset();
  }

  // Opens the window, lets Setup tick its boxes before it shows, and gives
  // back the comment it shows; typing Typed then closing keeps it.
  QString OpenAndClose(const std::function<void(TSendSpotForm&)>& Setup, const QString& Typed = {})
  {
    auto* form = new TSendSpotForm(FContext);
    Setup(*form);
    form->show();
    EXPECT_EQ(form->CallEdit()->text(), QStringLiteral("K1ABC"));
    EXPECT_EQ(Child<TFloatSpinEditQZ>(form, "FreqEdit")->Value(), 14025.5);
    auto* info = Child<QLineEdit>(form, "InfoEdit");
    const QString shown = info->text();
    if (!Typed.isNull()) {
      info->setText(Typed);
    }
    form->close();
    QApplication::processEvents();
    return shown;
  }

  QTemporaryDir FFolder;
  std::unique_ptr<TQZIniFile> FMainIni;
  TFakeActiveCallSources FSources;
  TFakeSendSpotPeer FPeer;
  TSendSpotFormContext FContext;
};

TEST_F(SendSpotCommentTest, SavedCommentComesBackTemplateIsFilledAnew)
{
  const auto tick = [](const char* Box) {
    return [Box](TSendSpotForm& F) { Child<QCheckBox>(&F, Box)->setChecked(true); };
  };
  EXPECT_EQ(OpenAndClose(tick("SaveInfoCheckBox"), QStringLiteral("up 2 hours")), QString());
  EXPECT_EQ(FMainIni->ReadString(QStringLiteral("SpotInfo"), QStringLiteral("Info"), QString()),
            QStringLiteral("up 2 hours"));
  EXPECT_EQ(OpenAndClose(tick("SaveInfoCheckBox")), QStringLiteral("up 2 hours"));
  EXPECT_EQ(OpenAndClose([](TSendSpotForm&) {}), QString());

  // The template wins over the saved comment and follows its own changes.
  auto* form = new TSendSpotForm(FContext);
  Child<QCheckBox>(form, "SaveInfoCheckBox")->setChecked(true);
  Child<QCheckBox>(form, "MacrosToInfoCheckBox")->click();
  EXPECT_FALSE(Child<QCheckBox>(form, "SaveInfoCheckBox")->isChecked());
  form->show();
  auto* info = Child<QLineEdit>(form, "InfoEdit");
  EXPECT_EQ(info->text(), QStringLiteral("CW"));
  Child<QLineEdit>(form, "MactosToInfoEdit")->setText(QStringLiteral("[MODE] [RSTS] [RSTS] de [MYLOC] [mode]"));
  EXPECT_EQ(info->text(), QStringLiteral("CW 599 599 de JO62 [mode]"));
  // Ticking "Save Info" unticks the template.
  Child<QCheckBox>(form, "SaveInfoCheckBox")->click();
  EXPECT_FALSE(Child<QCheckBox>(form, "MacrosToInfoCheckBox")->isChecked());
  delete form;
}

}  // namespace
