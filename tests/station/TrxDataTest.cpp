// One radio and the radio pair without CAT: readings and the change mask,
// mode names by mode source, saved state, a back end that fails to open,
// commands through a radio without CAT and the active radio.

#include "station/Trx.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/RecordingMessageSink.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The reports one radio pair gave.
struct TReports {
  std::vector<quint32> Masks;
  void Clear() { Masks.clear(); }
};

class TrxDataTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    Pair = std::make_unique<TTrx>([this](TTrxData*, quint32 Mask) { Reports.Masks.push_back(Mask); }, &Asked);
  }
  void TearDown() override
  {
    Pair.reset();
    RadioTest::TearDown();
  }
  // Radio 1 opened without CAT at SavedFreq, reports cleared.
  TTrxData& OpenRadio1(TModeFrom ModeFrom)
  {
    View->WriteUInt64("CATSetup", "SavedFreq", 14025000);
    View->WriteInteger("CATSetup", "ModeFrom", ModeFrom);
    TTrxData& radio = *Pair->GetData(1);
    radio.RestoreData();
    radio.OpenRadio();
    Reports.Clear();
    return radio;
  }
  void Read(TTrxData& Radio, quint64 Freq, quint32 Mode, quint32 Tx = ParamBit(pmRx))
  {
    Radio.LogDataChange(Freq, Freq, Freq, Mode, Tx, ParamBit(pmRitOff), ParamBit(pmXitOff), ParamBit(pmSplitOff),
                        StateUnknown, 0, 0);
  }

  TReports Reports;
  std::unique_ptr<TTrx> Pair;
};

}  // namespace

TEST_F(TrxDataTest, PairSlotsAndUnopenedRadios)
{
  EXPECT_EQ(Pair->GetData(0), Pair->GetData(1));
  EXPECT_NE(Pair->GetData(2), Pair->GetData(1));
  EXPECT_EQ(Pair->GetData(2)->NumberRadio(), 2);
  EXPECT_EQ(Pair->GetData(2)->CATSection(), QStringLiteral("CATSetup2"));
  EXPECT_EQ(Pair->Active(), Pair->GetData(1));
  // A reading before the first opening changes nothing and calls nothing.
  Read(*Pair->GetData(1), 7074000, ParamBit(pmSSB_U));
  EXPECT_EQ(Pair->GetData(1)->TrxFreqRx(), 0u);
  EXPECT_TRUE(Reports.Masks.empty());
}

TEST_F(TrxDataTest, ReadingsRaiseOnlyWhatChanged)
{
  TTrxData& radio = OpenRadio1(mfRadio);
  EXPECT_EQ(radio.TrxFreqRx(), 14025000u);
  EXPECT_EQ(radio.TrxBandRx(), QStringLiteral("20M"));
  Read(radio, 7074000, ParamBit(pmSSB_U));
  Read(radio, 7074000, ParamBit(pmSSB_U));
  Read(radio, 7074000, ParamBit(pmSSB_L));  // still "SSB"
  Read(radio, 7074000, ParamBit(pmCW_U));
  Read(radio, 7074000, ParamBit(pmCW_U), StateUnknown);  // undetermined transmit word
  Read(radio, 7074000, ParamBit(pmCW_U), StateUnknown);
  EXPECT_EQ(Reports.Masks,
            (std::vector<quint32>{tdcFreqRx | tdcFreqTx | tdcBandRx | tdcBandTx | tdcMode, tdcMode, tdcTxOn, tdcTxOn}));
  EXPECT_FALSE(radio.TxOn());
  EXPECT_EQ(radio.TrxBandTx(), QStringLiteral("40M"));
  EXPECT_EQ(radio.TrxModeName(), QStringLiteral("CW"));
  // Program closing: readings are dropped.
  Reports.Clear();
  AppState = asClosing;
  Read(radio, 3573000, ParamBit(pmCW_U));
  EXPECT_EQ(radio.TrxFreqRx(), 7074000u);
  EXPECT_TRUE(Reports.Masks.empty());
}

TEST_F(TrxDataTest, TransverterAndCarrierShowInTheFrequency)
{
  View->WriteInteger("CATSetup", "TransverterFreq1", 116000);
  TTrxData& radio = OpenRadio1(mfRadio);
  radio.SetTrxFreqRx(144000000);
  EXPECT_EQ(radio.NoRadioData.Freq, 28000000u);
  EXPECT_EQ(radio.TrxFreqRx(), 144000000u);
  EXPECT_EQ(radio.TrxBandRx(), QStringLiteral("2M"));
  // A new carrier takes a reading at once: the shown frequency follows it.
  radio.SetCarrierFreq(1500);
  EXPECT_EQ(radio.TrxFreqRx(), 144001500u);
  radio.SetTrxFreqRx(144074000);
  EXPECT_EQ(radio.NoRadioData.Freq, 28072500u);
  EXPECT_EQ(radio.TrxFreqRx(), 144074000u);
  // Below the transverter offset there is no radio frequency: nothing changes.
  radio.SetTrxFreqRx(100000000);
  EXPECT_EQ(radio.NoRadioData.Freq, 28072500u);
}

TEST_F(TrxDataTest, BandMapModeCommandsTheRadioOnceAfterTheReading)
{
  TTrxData& radio = OpenRadio1(mfBandMap);
  radio.SetTrxMode(ParamBit(pmSSB_U));
  radio.SetTrxFreqRx(14074000);
  EXPECT_EQ(radio.TrxModeName(), QStringLiteral("FT8"));
  // Not inside the reading: the band plan's radio mode arrives afterwards.
  EXPECT_EQ(radio.NoRadioData.ModeTrx, ParamBit(pmSSB_U));
  QCoreApplication::processEvents();
  EXPECT_EQ(radio.NoRadioData.ModeTrx, ParamBit(pmDIG_U));
  EXPECT_EQ(radio.TrxMode(), ParamBit(pmDIG_U));
  // TrxMode := 1 sends nothing.
  radio.SetTrxMode(StateUnknown);
  EXPECT_EQ(radio.NoRadioData.ModeTrx, ParamBit(pmDIG_U));
}

TEST_F(TrxDataTest, ManualModeNameTellsTheWindowsOnce)
{
  TTrxData& radio = OpenRadio1(mfManual);
  radio.SetModeName(QStringLiteral("FT8"), 14074000);
  EXPECT_EQ(radio.NoRadioData.ModeTrx, ParamBit(pmDIG_U));
  EXPECT_EQ(radio.TrxModeName(), QStringLiteral("FT8"));
  EXPECT_EQ(Reports.Masks, std::vector<quint32>{tdcMode});
  Reports.Clear();
  radio.SetModeName(QStringLiteral("FT8"), 14074000);
  EXPECT_TRUE(Reports.Masks.empty());
  // In radio mode the name follows the radio, not the command.
  radio.SetModeFrom(mfRadio);
  EXPECT_EQ(View->ReadInteger("CATSetup", "ModeFrom", -1), int(mfRadio));
  radio.SetModeName(QStringLiteral("CW"), 14074000);
  EXPECT_EQ(radio.TrxModeName(), QStringLiteral("CW"));
  radio.SetModeName(QStringLiteral("CWR"), 14074000);
  EXPECT_EQ(radio.TrxMode(), ParamBit(pmCW_L));
}

TEST_F(TrxDataTest, TransmitOnlyThroughCAT)
{
  TTrxData& radio = OpenRadio1(mfRadio);
  radio.OpenCwPtt();
  radio.SetTxOn(true);
  EXPECT_FALSE(radio.TxOn());  // no PTT line
  auto backEnd = BackEndFile("NoRadio");
  backEnd->WriteString("CWPTTSetup", "PortType", "ptt via cat");
  backEnd.reset();
  radio.OpenRadio();
  radio.OpenCwPtt();
  EXPECT_TRUE(radio.PTTviaCAT());
  Reports.Clear();
  radio.SetTxOn(true);
  EXPECT_TRUE(radio.TxOn());
  radio.SetTxOn(false);
  EXPECT_EQ(Reports.Masks, (std::vector<quint32>{tdcTxOn, tdcTxOn}));
}

TEST_F(TrxDataTest, SavedStateRoundTrip)
{
  TTrxData& radio = OpenRadio1(mfManual);
  radio.SetTrxFreqRx(3573000);
  radio.SetModeName(QStringLiteral("FT8"), 3573000);
  radio.OnSpotClick = scFreqMode;
  radio.SaveData();
  TTrxData copy(1);
  copy.RestoreData();
  copy.OpenRadio();
  EXPECT_EQ(copy.TrxFreqRx(), 3573000u);
  EXPECT_EQ(copy.TrxModeName(), QStringLiteral("FT8"));
  EXPECT_EQ(copy.ModeFrom(), mfManual);
  EXPECT_EQ(copy.OnSpotClick, scFreqMode);
}

TEST_F(TrxDataTest, FailedBackEndGivesOneMessageAndARadioWithoutCAT)
{
  // No OmniRig server is registered here: its own message, then the radio's.
  View->WriteInteger("CATSetup", "CATType", ctOmniRig);
  TTrxData& radio = OpenRadio1(mfRadio);
  ASSERT_EQ(TestMessages().Count(), 2u);
  EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(),
              testing::EndsWith("OmniRig version 1.X is not installed!"));
  EXPECT_THAT(TestMessages().Messages()[1].Text.toStdString(), testing::EndsWith("Radio1: Can not open OmniRig!"));
  EXPECT_EQ(TestMessages().Messages()[1].Caption, QStringLiteral("Error"));
  EXPECT_EQ(radio.CATType, ctNoRadio);
  EXPECT_EQ(radio.TrxFreqRx(), 14025000u);
  radio.SetTrxFreqRx(7030000);
  EXPECT_EQ(radio.TrxFreqRx(), 7030000u);
}

TEST_F(TrxDataTest, ActiveRadioTakesTheCarrierWithTheExternalProgram)
{
  QSignalSpy changes(Pair.get(), &TTrx::ActiveChanged);
  OpenRadio1(mfRadio).SetCarrierFreq(1500);
  Pair->GetData(2)->OpenRadio();
  Pair->ChangeActive();
  Pair->ChangeActive();
  EXPECT_EQ(Pair->GetData(1)->CarrierFreq(), 1500u);
  EXPECT_EQ(Pair->GetData(2)->CarrierFreq(), 0u);
  Asked.ExternalProgram = true;
  Pair->ChangeActive();
  EXPECT_EQ(Pair->Active(), Pair->GetData(2));
  EXPECT_EQ(Pair->GetData(1)->CarrierFreq(), 0u);
  EXPECT_EQ(Pair->GetData(2)->CarrierFreq(), 1500u);
  EXPECT_EQ(changes.count(), 3);
  // Both radios refresh every window on a change of the active radio.
  EXPECT_THAT(Reports.Masks, testing::Contains(tdcAll));
}
