// A radio driven through the back-end interface by a back end of the test's
// own: its readings reach the radio through the state timer, the radio's
// commands reach it in its own terms, and a back end that does not open is
// closed and replaced by the radio without CAT.

#include "station/RadioBackEnd.h"
#include "station/Trx.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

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
  EXPECT_EQ(Radio->TCI(), nullptr);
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
