// The main form's side of the radios without windows: the reactions to a
// receive-frequency change, the <RadioInfo> datagram, the band and mode
// procedures, and switching a radio's back end by command number.

#include "station/MainFormRadio.h"

#include "Utils/SystemInfo.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/UdpReceiver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The entry holds Entry; both call items are checked, no spot is picked up.
class TFakeFormQuestions final : public TRadioFormQuestions {
public:
  // The answers come from a reference to the test's Entry, so a test changes what the form sees by
  // assigning to Entry, with no new object. Entry must outlive this object.
  explicit TFakeFormQuestions(const TEntryCall& Entry) : FEntry(Entry) {}
  bool EntryCall(TEntryCall& Call) const override
  {
    Call = FEntry;
    // An empty call means that there is no entry. The frequency checks then have nothing to clear
    // or to spot, as in the band tests, which leave Entry empty.
    return !FEntry.Call.isEmpty();
  }
  bool AutoInsertCallToSpot() const override { return true; }
  bool AutoClearCallField() const override { return true; }
  bool AutoInsertSpot() const override { return false; }
  bool ActiveCallWindowExists() const override { return true; }
  bool FindSpot(quint64, int, TSpotPick&) const override { return false; }

private:
  const TEntryCall& FEntry;
};

class MainFormRadioTest : public RadioTest {
protected:
  // Both radios get a saved frequency before they are created and restored. The signals are
  // connected before that too, so the log is cleared at the end and a test sees just its own
  // changes.
  void SetUp() override
  {
    RadioTest::SetUp();
    View->WriteUInt64("CATSetup", "SavedFreq", 14025000);
    View->WriteUInt64("CATSetup2", "SavedFreq", 14025000);
    Radio = std::make_unique<TMainFormRadio>(&Questions);
    LogSignals(*Radio);
    Radio->CreateTrx();
    Radio->RestoreTrx(true);
    Log.clear();
  }
  void TearDown() override
  {
    // FreeTrx is called on the form object, so it has to come before the reset. The broadcast
    // settings and station data are global and go back to their defaults, or the next test could
    // send datagrams.
    Radio->FreeTrx();
    Radio.reset();
    BroadcastSettings = TBroadcastSettings();
    MyData = TMyData();
    RadioTest::TearDown();
  }
  // Each signal becomes one line in the same list. The tests compare whole lists, so they check
  // the order of the reactions and the absence of others as well as their content.
  void LogSignals(TMainFormRadio& Form)
  {
    QObject::connect(&Form, &TMainFormRadio::EntryCallToClear, [this] {
      // The handler really empties the entry, as the entry window would. After a "clear" a test
      // has to fill Entry again before the next step.
      Entry = TEntryCall();
      Log.push_back("clear");
    });
    QObject::connect(&Form, &TMainFormRadio::LocalSpot, [this](const QString& Call, const QString& Mode, quint64 Freq) {
      Log.push_back("spot " + Call + " " + Mode + " " + QString::number(Freq));
    });
    QObject::connect(&Form, &TMainFormRadio::ActiveRadioReported,
                     [this](TTrxData* Sender, quint32) { Log.push_back("entry " + Number(Sender)); });
    QObject::connect(&Form, &TMainFormRadio::ActiveBandChanged, [this] { Log.push_back("entry band"); });
    QObject::connect(&Form, &TMainFormRadio::RadioBandChanged,
                     [this](int Radio) { Log.push_back("band map band " + QString::number(Radio)); });
    QObject::connect(&Form, &TMainFormRadio::FreqOrSplitChanged,
                     [this](int Radio, TTrxData*, quint32) { Log.push_back("band map " + QString::number(Radio)); });
    QObject::connect(&Form, &TMainFormRadio::BandChanged, [this] { Log.push_back("HamCAP"); });
    QObject::connect(&Form, &TMainFormRadio::BackEndOpening, [this](const QString& Text) { Log.push_back(Text); });
  }
  static QString Number(const TTrxData* Sender) { return QString::number(Sender->NumberRadio()); }

  // The declaration order matters: Questions refers to Entry, and Radio holds a pointer to
  // Questions. Members are destroyed in reverse order, so the form goes first.
  TEntryCall Entry;
  TFakeFormQuestions Questions{Entry};
  QStringList Log;
  std::unique_ptr<TMainFormRadio> Radio;
};

}  // namespace

TEST_F(MainFormRadioTest, CallFollowsTheRadioWithinTheTolerance)
{
  TTrxData& radio = *Trx()->Active();
  // The three values are the call, the frequency it was entered on, and whether it came from a
  // spot.
  Entry = {QStringLiteral("DL1ABC"), 14025000, false};
  // Tolerance 300 (CW): 301 Hz away keeps the call, 302 Hz clears it.
  radio.SetTrxFreqRx(14025301);
  // The call stays, so neither "spot" nor "clear" appears; the two windows are told about the new
  // frequency all the same.
  EXPECT_EQ(Log, (QStringList{"entry 1", "band map 1"}));
  Log.clear();
  radio.SetTrxFreqRx(14025302);
  // The spot carries the entry's frequency, 14025000, and not the new one. It has to come before
  // the clear, which removes the call and the frequency it needs.
  EXPECT_EQ(Log, (QStringList{"spot DL1ABC CW 14025000", "clear", "entry 1", "band map 1"}));
  // A call that came from a spot never becomes a local spot.
  Log.clear();
  Entry = {QStringLiteral("DL1ABC"), 14025000, true};
  radio.SetTrxFreqRx(14026000);
  EXPECT_EQ(Log, (QStringList{"clear", "entry 1", "band map 1"}));
  // While a spot insertion tunes the radio nothing is cleared.
  Log.clear();
  Entry = {QStringLiteral("DL1ABC"), 14025000, true};
  // With this flag set, even a move of 2000 Hz keeps the call. Without it, tuning to a spot would
  // wipe the call that the spot has just filled in.
  Radio->BeforeInsertSpotChangeFreq = true;
  radio.SetTrxFreqRx(14027000);
  EXPECT_EQ(Log, (QStringList{"entry 1", "band map 1"}));
}

TEST_F(MainFormRadioTest, RadioInfoDatagram)
{
  TUdpReceiver catcher;
  BroadcastSettings.Radio_Send_N1MM = true;
  BroadcastSettings.RadioAddress_Send_N1MM = QStringLiteral("127.0.0.1");
  // The receiver chooses the port, so the settings can be filled in only after it exists.
  BroadcastSettings.RadioPort_Send_N1MM = catcher.Port();
  MyData.FCallsign = QStringLiteral("DL1ABC");
  MyData.FAntenna = QStringLiteral("Yagi <5 el> & \"dipole\"");
  Trx()->Active()->SetTrxFreqRx(14025000 + 5);  // 1402500.5 tens of hertz: to the even unit
  Trx()->Active()->SetTrxFreqRx(14025000);
  // Two changes were made, so two datagrams are waiting. This one belongs to 14025005, and the
  // comparison of the whole text below uses the one for the return to 14025000.
  EXPECT_TRUE(catcher.Receive(1000).contains("<Freq>1402500</Freq>"));
  // The whole datagram is compared byte for byte, including the line ends, the indentation and the
  // missing line end after the last tag. The host name differs between machines, so it is read
  // here and escaped in the same way as the antenna text.
  const QByteArray expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<RadioInfo>\r\n     <StationName>" +
                              GetLocalHostName().toHtmlEscaped().toUtf8() +
                              "</StationName>\r\n"
                              "     <RadioNr>1</RadioNr>\r\n"
                              "     <Freq>1402500</Freq>\r\n"
                              "     <TXFreq>1402500</TXFreq>\r\n"
                              "     <Mode>CW</Mode>\r\n"
                              "     <OpCall>DL1ABC</OpCall>\r\n"
                              "     <Antenna>Yagi &lt;5 el&gt; &amp; &quot;dipole&quot;</Antenna>\r\n"
                              "     <Rotors></Rotors>\r\n"
                              "</RadioInfo>";
  EXPECT_EQ(catcher.Receive(1000), expected);
  // Tens of hertz kept, finer parts rounded.
  Trx()->Active()->SetTrxFreqRx(14025016);
  // 14025016 Hz is 1402501.6 tens of hertz and goes up to 1402502.
  EXPECT_TRUE(catcher.Receive(1000).contains("<Freq>1402502</Freq>"));
  // The other radio and a transmitting radio send nothing.
  Trx()->GetData(2)->SetTrxFreqRx(7030000);
  auto backEnd = BackEndFile("NoRadio");
  backEnd->WriteString("CWPTTSetup", "PortType", "PTT via CAT");
  // The settings object is released before radio 1 is opened again, so its changes are finished by
  // the time they are needed.
  backEnd.reset();
  Radio->ReInitCAT(1, true);
  // Takes a waiting datagram off the socket, so that it is not mistaken for one sent during
  // transmission.
  catcher.Receive(200);
  Trx()->Active()->SetTxOn(true);
  Trx()->Active()->SetTrxFreqRx(14030000);
  // An empty array means that nothing came within 200 ms, although the frequency did change.
  EXPECT_EQ(catcher.Receive(200), QByteArray());
}

TEST_F(MainFormRadioTest, BandChangesOfTheInactiveRadio)
{
  Trx()->GetData(2)->SetTrxFreqRx(7030000);
  // Radio 2 is not the active one, so the entry window hears nothing: both "entry" lines are
  // missing, while the band map and HamCAP are told.
  EXPECT_EQ(Log, (QStringList{"band map band 2", "HamCAP", "band map 2"}));
  Log.clear();
  Trx()->GetData(1)->SetTrxFreqRx(7030000);
  // The same change on the active radio adds "entry band" ahead of the band map's line and "entry
  // 1" after HamCAP. The band reactions come before the frequency reactions.
  EXPECT_EQ(Log, (QStringList{"entry band", "band map band 1", "HamCAP", "entry 1", "band map 1"}));
}

TEST_F(MainFormRadioTest, SwitchingTheBackEndByCommand)
{
  // A number that stands for no back end returns false and leaves the radios alone. A true result
  // means that the number was recognised, not that the radio opened.
  EXPECT_FALSE(Radio->SwitchRadioCATType(502));
  EXPECT_FALSE(Radio->SwitchRadioCATType(560));
  // 525: radio 2 on OmniRig, which cannot open without a registered server.
  ASSERT_TRUE(Radio->SwitchRadioCATType(525));
  // The choice is saved even though opening fails. The radio itself runs without CAT, as the last
  // check of this step shows, so the setting and the running type differ here.
  EXPECT_EQ(View->ReadInteger("CATSetup2", "CATType", -1), int(ctOmniRig));
  EXPECT_THAT(Log, testing::Contains(QStringLiteral("Opening CAT: OmniRig")));
  ASSERT_EQ(TestMessages().Count(), 2u);
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("Radio2: Can not open OmniRig!"));
  EXPECT_EQ(Trx()->GetData(2)->CATType, ctNoRadio);
  // The QSO entry's menu switches the active radio.
  Radio->SetActiveRadio(2);
  Radio->SelectRadioBackEnd(QStringLiteral("No Radio"));
  EXPECT_EQ(View->ReadInteger("CATSetup2", "CATType", -1), int(ctNoRadio));
  // The default of -1 comes back because nothing was ever written for radio 1. Both switches went
  // to radio 2's section alone.
  EXPECT_EQ(View->ReadInteger("CATSetup", "CATType", -1), -1);
  // The view remembers the active radio when it closes.
  Radio->StopTrx(false);
  EXPECT_EQ(View->ReadInteger("MainSetup", "ActiveTrxData", 0), 2);
}
