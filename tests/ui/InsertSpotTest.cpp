// A clicked spot fills the QSO entry and tunes a radio on rigctld's dummy
// rig in each spot-click order, without blocking the event loop; a second
// click while tuning is dropped, Shift skips tuning, and VIA and IOTA come
// from the comment.

#include "station/Hamlib.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/RigctldPeer.h"
#include "ui/InsertSpot.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 10000;

// The fixture is the insertion's peer: it records what reaches the entry.
class InsertSpotTest : public RadioTest, public TSpotInsertPeer {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    ASSERT_TRUE(FPeer.Listening());
    View->WriteInteger("CATSetup", "CATType", ctHamlib);
    View->WriteInteger("CATSetup", "ModeFrom", mfRadio);
    auto backEnd = BackEndFile("Hamlib");
    backEnd->WriteBool("RIGSetup", "NetworkRadio", true);
    backEnd->WriteString("RIGSetup", "NetAddress", "127.0.0.1");
    backEnd->WriteInteger("RIGSetup", "NetPort", FPeer.Port);
    backEnd->WriteInteger("RIGSetup", "StatusCommandPollInterval", 20);
    backEnd.reset();
    FPair = std::make_unique<TTrx>([](TTrxData*, quint32) {});
    FRadio = FPair->GetData(1);
    FRadio->RestoreData();
    FRadio->OpenRadio();
    ASSERT_TRUE(WaitForCondition(WaitMs, [this] { return FRadio->CATLink() == clkUp; }));

    SetSpotInsertPeer(this);
  }
  void TearDown() override
  {
    SetSpotInsertPeer(nullptr);
    FPair.reset();
    RadioTest::TearDown();
  }
  // Puts the radio on 7.074 MHz USB and waits until it reports it.
  void Detune()
  {
    FPeer.Rigctl({"F", "7074000"});
    FPeer.Rigctl({"M", "USB", "0"});
    ASSERT_TRUE(WaitForCondition(
        WaitMs, [this] { return FRadio->TrxFreqRx() == 7074000 && FRadio->TrxModeName() == QStringLiteral("SSB"); }));
  }
  TTrxData* ActiveRadio() override { return FRadio; }
  bool ShiftHeld() const override { return FShift; }
  void SetBeforeInsertSpotChangeFreq(bool On) override { FTuningFlags << On; }
  void UnlockFreq() override {}
  bool ClearSplitAfterTuning() const override { return false; }
  bool InsertInfoFromSpot() const override { return false; }
  void SetQSOEntryCallData(const QString& Call, quint64 FreqHz) override
  {
    FEntryCall = Call;
    FEntryFreq = FreqHz;
  }
  bool EntryTakesFields() const override { return true; }
  void SetEntryField(int Field, const QString& Text) override { FFields[Field] = Text; }

  bool WaitForInsertion()
  {
    return WaitForCondition(WaitMs, [] { return !SpotInsertionRunning(); });
  }

  TRigctldPeer FPeer;
  std::unique_ptr<TTrx> FPair;
  TTrxData* FRadio = nullptr;
  bool FShift = false;
  QList<bool> FTuningFlags;
  QString FEntryCall;
  quint64 FEntryFreq = 0;
  QMap<int, QString> FFields;
};

TEST_F(InsertSpotTest, EachSpotClickOrderTunesTheRadioAndFillsTheEntry)
{
  for (TOnSpotClick order : {scFreq, scModeFreq, scFreqMode, scModePauseFreq, scFreqPauseMode}) {
    Detune();
    FRadio->OnSpotClick = order;
    FEntryCall.clear();
    FTuningFlags.clear();
    ASSERT_TRUE(InsertSpot("DL1ABC", "tnx QSL via k1abc EU-005", 14025000, "CW", true));
    ASSERT_TRUE(WaitForInsertion()) << int(order);
    EXPECT_EQ(FRadio->TrxFreqRx(), 14025000u) << int(order);
    EXPECT_EQ(FPeer.Rigctl({"f"}).value(0), "14025000") << int(order);
    if (order != scFreq) {
      ASSERT_TRUE(WaitForCondition(WaitMs, [this] { return FRadio->TrxModeName() == QStringLiteral("CW"); }))
          << int(order);
    }
    // The radio-state callback ignored the reports while the radio moved.
    EXPECT_EQ(FTuningFlags, QList<bool>({true, false})) << int(order);
    EXPECT_EQ(FEntryCall, "DL1ABC");
    EXPECT_EQ(FEntryFreq, 14025000u);
  }
  EXPECT_EQ(FFields.value(14), "K1ABC");
  EXPECT_EQ(FFields.value(20), "EU-005");
  EXPECT_FALSE(FFields.contains(13));  // the comment only with its option
}

TEST_F(InsertSpotTest, ASecondClickWhileTuningIsDropped)
{
  Detune();
  FRadio->OnSpotClick = scModePauseFreq;
  ASSERT_TRUE(InsertSpot("DL1ABC", QString(), 14025000, "CW", true));
  EXPECT_TRUE(SpotInsertionRunning());
  EXPECT_FALSE(InsertSpot("F5XYZ", QString(), 21025000, "CW", true));
  ASSERT_TRUE(WaitForInsertion());
  EXPECT_EQ(FEntryCall, "DL1ABC");
  EXPECT_EQ(FPeer.Rigctl({"f"}).value(0), "14025000");
  // A comment without VIA empties the entry's Via field.
  EXPECT_EQ(FFields.value(14, "unset"), "");
}

TEST_F(InsertSpotTest, ShiftSkipsTuningButFillsTheEntry)
{
  Detune();
  FShift = true;
  ASSERT_TRUE(InsertSpot("DL1ABC", QString(), 14025000, "CW", true));
  ASSERT_TRUE(WaitForInsertion());
  EXPECT_EQ(FEntryCall, "DL1ABC");
  EXPECT_TRUE(FTuningFlags.isEmpty());
  EXPECT_EQ(FPeer.Rigctl({"f"}).value(0), "7074000");
}

}  // namespace
