// A radio driven through the back-end interface by a back end of the test's
// own: its readings reach the radio through the state timer, the radio's
// commands reach it in its own terms, and a back end that does not open is
// closed and replaced by the radio without CAT. What only some radios do
// (CW keyed by the radio, a panorama's DDS lock, its spots) reaches the back
// end through the interface as well, and a back end without it answers
// "not supported".

#include "station/RadioBackEnd.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "station/FreqWindow.h"
#include "station/Macros.h"
#include "station/Trx.h"
#include "station/gui/CWForm.h"
#include "tests/station/CWFakes.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <QSpinBox>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr int WaitMs = 10000;

// What the fake back end was told, kept by the test: the back end itself
// belongs to the radio.
struct TFakeLog {
  bool Opens = true;
  int NumberRadio = 0;
  QString Section;
  std::atomic<bool>* CATParamsChanged = nullptr;
  TRadioReading Reading;
  std::vector<std::pair<quint64, TRigParam>> Freqs;
  std::vector<quint32> Modes, Vfos, TxWords;
  std::vector<qint32> SplitFreqs;
  int Closed = 0;
  // CW keyed by the radio, its panorama and the spots on it.
  QStringList Morse;
  std::vector<int> Speeds;
  int Stops = 0;
  quint64 DDS = 0;
  qint32 IF = 0;
  std::vector<quint64> DDSSet;
  QStringList Spots;
};

// A polled back end that reads and writes VFO A and B, whose thread is the
// test raising CATParamsChanged.
class TFakeBackEnd final : public TRadioBackEnd {
public:
  explicit TFakeBackEnd(TFakeLog& Log) : FLog(Log) {}
  quint8 Type() const override { return ctTCI; }
  quint32 Capabilities() const override { return rcPolled; }
  bool Open(const TRadioBackEndContext& Context) override
  {
    FLog.NumberRadio = Context.NumberRadio;
    FLog.Section = Context.Section;
    FLog.CATParamsChanged = &Context.CATParamsChanged;
    return FLog.Opens;
  }
  void Close() override { ++FLog.Closed; }
  quint32 ReadableParams() const override { return ParamBit(pmFreqA) | ParamBit(pmFreqB); }
  quint32 WriteableParams() const override { return ParamBit(pmFreqA) | ParamBit(pmFreqB); }
  bool Read(TRadioReading& Reading) const override
  {
    Reading = FLog.Reading;
    return true;
  }
  void SetFreq(quint64 RadioFreq, TRigParam Param, bool) override { FLog.Freqs.emplace_back(RadioFreq, Param); }
  void SetMode(quint32 Mode) override { FLog.Modes.push_back(Mode); }
  void SetVfo(quint32 Vfo) override { FLog.Vfos.push_back(Vfo); }
  void SetSplitFreq(qint32 FreqSplit) override { FLog.SplitFreqs.push_back(FreqSplit); }
  void SetTx(quint32 TxWord) override { FLog.TxWords.push_back(TxWord); }
  // Its CW line is the radio's own, as a TCI radio's is.
  TCWPTTBackEnd CWPTTBackEnd() const override { return cbeTCI; }
  qsizetype SendMorse(const QString& Text) override
  {
    FLog.Morse << Text;
    return Text.size();
  }
  void SetKeySpeed(int Speed) override { FLog.Speeds.push_back(Speed); }
  void StopMorse() override { ++FLog.Stops; }
  bool ReadDDS(quint64& DDS, qint32& IF) const override
  {
    DDS = FLog.DDS;
    IF = FLog.IF;
    return true;
  }
  void SetDDS(quint64 DDS) override { FLog.DDSSet.push_back(DDS); }
  bool ShowsDXSpots() const override { return true; }
  void SendDXSpot(const QString& Call, const QString& Mode, quint64 FreqHz, quint32 Colour,
                  const QString& Text) override
  {
    FLog.Spots << QStringLiteral("%1 %2 %3 %4 %5").arg(Call, Mode).arg(FreqHz).arg(Colour).arg(Text);
  }

private:
  TFakeLog& FLog;
};

class RadioBackEndTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    View->WriteInteger("CATSetup", "ModeFrom", mfManual);
    Radio = std::make_unique<TTrxData>(1);
    Radio->RestoreData();
  }
  void TearDown() override
  {
    Radio.reset();
    RadioTest::TearDown();
  }
  // The fake's reading of VFO A and B, handed over as its thread would.
  void Report(quint64 FreqA, quint64 FreqB, quint32 Split)
  {
    Log.Reading.FreqA = FreqA;
    Log.Reading.FreqB = FreqB;
    Log.Reading.Split = Split;
    Log.Reading.Vfo = Split == ParamBit(pmSplitOn) ? ParamBit(pmVfoAB) : ParamBit(pmVfoAA);
    Log.Reading.Mode = ParamBit(pmCW_U);
    *Log.CATParamsChanged = true;
  }

  TFakeLog Log;
  std::unique_ptr<TTrxData> Radio;
};

}  // namespace

TEST_F(RadioBackEndTest, ReadingsArriveAndCommandsGoOutInTheRadiosTerms)
{
  Radio->OpenRadio(std::make_unique<TFakeBackEnd>(Log));
  EXPECT_EQ(Radio->CATType, ctTCI);
  EXPECT_EQ(Log.NumberRadio, 1);
  EXPECT_EQ(Log.Section, QStringLiteral("CATSetup"));
  ASSERT_NE(Log.CATParamsChanged, nullptr);

  // Split off: VFO A is received and transmitted on; split on: B transmits.
  Report(7030000, 7031000, ParamBit(pmSplitOff));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return Radio->TrxFreqRx() == 7030000; }));
  EXPECT_EQ(Radio->TrxFreqTx(), 7030000u);
  EXPECT_EQ(Radio->TrxBandRx(), QStringLiteral("40M"));
  Report(7030000, 7032000, ParamBit(pmSplitOn));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return Radio->TrxFreqTx() == 7032000; }));
  EXPECT_TRUE(Radio->SplitOn());

  // The transmit frequency goes to VFO B while split is on, the receive
  // frequency to VFO A.
  Radio->SetTrxFreqTx(7033000);
  Radio->SetTrxFreqRx(7025000);
  Radio->SetTrxMode(ParamBit(pmCW_L));
  Radio->SetSplitFreq(2000);
  EXPECT_EQ(Log.Freqs, (std::vector<std::pair<quint64, TRigParam>>{{7033000, pmFreqB}, {7025000, pmFreqA}}));
  EXPECT_EQ(Log.Modes, std::vector<quint32>{ParamBit(pmCW_L)});
  EXPECT_EQ(Log.SplitFreqs, std::vector<qint32>{2000});
  EXPECT_EQ(Log.Vfos, std::vector<quint32>{ParamBit(pmVfoAB)});

  // Closing closes the back end once; the radio goes on without CAT.
  Radio->CloseRadio();
  EXPECT_EQ(Log.Closed, 1);
  EXPECT_EQ(Radio->BackEnd().Type(), ctNoRadio);
  Radio->SetTrxFreqRx(14025000);
  EXPECT_EQ(Radio->TrxFreqRx(), 14025000u);
  EXPECT_EQ(Log.Freqs.size(), 2u);
}

TEST_F(RadioBackEndTest, ABackEndThatDoesNotOpenIsClosedAndTheRadioHasNoCAT)
{
  Log.Opens = false;
  Radio->OpenRadio(std::make_unique<TFakeBackEnd>(Log));
  EXPECT_EQ(Log.Closed, 1);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(), testing::EndsWith("Radio1: Can not open TCI!"));
  EXPECT_EQ(Radio->CATType, ctNoRadio);
  EXPECT_FALSE(Radio->Has(rcPolled));
  Radio->SetTrxFreqRx(3573000);
  EXPECT_EQ(Radio->NoRadioData.Freq, 3573000u);
  EXPECT_EQ(Radio->TrxFreqRx(), 3573000u);
  EXPECT_TRUE(Log.Freqs.empty());
}

// The radio pair with the fake back end on the active radio, as the CW
// window and the frequency window find it.
class RadioBackEndFeatureTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    View->WriteInteger("CATSetup", "ModeFrom", mfManual);
    MacroFile = std::make_unique<TQZIniFile>(DataDir.path() + QStringLiteral("/INI/CWMachine.ini"));
    Peer.MacroContext.AnyFile = MacroFile.get();
    CreateTrx([](TTrxData*, quint32) {});
    Radio = Trx()->Active();
    Radio->RestoreData();
  }
  void TearDown() override
  {
    FreeTrx();
    RadioTest::TearDown();
  }

  TFakeLog Log;
  TFakeCWFormPeer Peer;
  std::unique_ptr<TQZIniFile> MacroFile;
  TTrxData* Radio = nullptr;
};

TEST_F(RadioBackEndFeatureTest, TheCWWindowKeysTheRadioThroughTheInterface)
{
  Radio->OpenRadio(std::make_unique<TFakeBackEnd>(Log));
  Radio->OpenCwPtt();
  ASSERT_EQ(Radio->CWPortType(), cwpttTCI);
  TCWForm form(Peer);
  form.CWView();
  EXPECT_EQ(form.Caption(), QStringLiteral("CW: TCI"));

  form.SpeedEdit->setValue(form.SpeedEdit->value() + 5);
  ASSERT_FALSE(Log.Speeds.empty());
  EXPECT_EQ(Log.Speeds.back(), form.Speed());

  // A radio keying CW itself sends at once; what it took is sent text.
  form.SendText(QStringLiteral("CQ TEST"));
  EXPECT_EQ(Log.Morse, QStringList{"CQ TEST"});
  EXPECT_EQ(form.TxPosition(), 7);
  form.SetTxOn(false);
  EXPECT_EQ(Log.Stops, 1);

  // A spot for the panorama goes the same way.
  ASSERT_TRUE(Radio->BackEnd().ShowsDXSpots());
  Radio->BackEnd().SendDXSpot(QStringLiteral("DL1ABC"), QStringLiteral("CW"), 14025000, 0xFF0000, QStringLiteral("hi"));
  EXPECT_EQ(Log.Spots, QStringList{"DL1ABC CW 14025000 16711680 hi"});
}

// Locked, a radio with a panorama keeps its receiver and moves the
// panorama's centre; a radio without one keeps its locked frequency.
TEST_F(RadioBackEndFeatureTest, TheFrequencyLockMovesThePanoramaOnlyWhereThereIsOne)
{
  Radio->OpenRadio(std::make_unique<TFakeBackEnd>(Log));
  Log.DDS = 14000000;
  Log.IF = 74000;
  TFreqLock lock;
  ToggleFreqLock(*Radio, lock);
  ASSERT_TRUE(lock.Locked);
  EXPECT_EQ(lock.DDS, 14000000u);
  EXPECT_EQ(lock.IF, 74000);
  TuneByStep(*Radio, false, 100, true, &lock);
  EXPECT_EQ(Log.DDSSet, std::vector<quint64>{14000100});
  EXPECT_EQ(lock.DDS, 14000100u);
  EXPECT_TRUE(Log.Freqs.empty());
  ToggleFreqLock(*Radio, lock);
  EXPECT_FALSE(lock.Locked);

  // Without CAT: no panorama, the plain frequency is locked.
  Radio->CloseRadio();
  Radio->SetTrxFreqRx(7030000);
  quint64 dds = 1;
  qint32 offset = 1;
  EXPECT_FALSE(Radio->BackEnd().ReadDDS(dds, offset));
  EXPECT_EQ(Radio->BackEnd().SendMorse(QStringLiteral("CQ")), 0);
  EXPECT_FALSE(Radio->BackEnd().ShowsDXSpots());
  ToggleFreqLock(*Radio, lock);
  ASSERT_TRUE(lock.Locked);
  EXPECT_EQ(lock.Freq, 7030000u);
  TuneByStep(*Radio, false, 100, true, &lock);
  EXPECT_EQ(lock.Freq, 7030100u);
  EXPECT_EQ(Radio->TrxFreqRx(), 7030100u);
  EXPECT_EQ(Log.DDSSet.size(), 1u);
}
