// The fldigi operations and the fldigi link: the modem-name table, the
// parameter encoding, and a real fldigi (under a private Xvfb) adopted by
// the link, kept in step with the QSO entry, following the radio, and
// handing over the QSOs it logs.
#include "Utils/GlobalTypes.h"
#include "Utils/RunUtils.h"
#include "digital/FldigiUnit.h"
#include "station/Macros.h"
#include "station/RigParams.h"
#include "station/Trx.h"
#include "tests/digital/DigitalFixture.h"
#include "tests/digital/FldigiPeer.h"
#include "tests/support/FakeActiveCallSources.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

namespace {

constexpr int WaitMs = 5000;

TEST(FldigiModeTest, ModemNamesBecomeLogModes)
{
  struct TCase {
    const char* Fldigi;
    const char* Mode;
    const char* SubMode;
  };
  // One name of each row of the table, and names outside it.
  const TCase cases[] = {
      {"Cont-8/500", "CONTESTI", ""},
      {"DOMX22", "DOMINO", ""},
      {"FELDHELL", "HELL", ""},
      {"FSKH105", "HELL", "FSKH105"},
      {"HELL80", "HELL", "HELL80"},
      {"MFSK16", "MFSK", "MFSK16"},
      {"MFSK64L", "MFSK", "MFSK64"},
      {"MFSK128L", "MFSK", "MFSK128"},
      {"WEFAX576", "FAX", ""},
      {"NAVTEX", "TOR", "NAVTEX"},
      {"MT63-2KL", "MT63", ""},
      {"BPSK31", "PSK", "PSK31"},
      {"BPSK63", "PSK", "PSK63"},
      {"BPSK63F", "PSK", "PSK63F"},
      {"BPSK1000", "PSK", "PSK1000"},
      {"QPSK63", "PSK", "QPSK63"},
      {"8PSK250F", "PSK", ""},
      {"OLIVIA", "OLIVIA", ""},
      {"OLIVIA-64/1K", "OLIVIA", ""},
      {"OLIVIA-4/250", "OLIVIA", "OLIVIA 4/250"},
      {"OLIVIA-32/2K", "OLIVIA", "OLIVIA 32/2K"},
      {"THOR22", "THOR", ""},
      {"THRBX4", "THRB", ""},
      {"PACKET", "PKT", ""},
      // Not in the table: the name stays the mode.
      {"RTTY", "RTTY", ""},
      {"CW", "CW", ""},
      // Names are compared with case.
      {"bpsk31", "bpsk31", ""},
  };
  QSet<QString> adifModes;
  for (const QStringList& row : ReadTestTable(QStringLiteral("adif/ADIF_316_modes_submodes.tsv"))) {
    if (row[0] == QLatin1String("MODE")) {
      adifModes << row[1];
    }
  }
  for (const TCase& c : cases) {
    QString mode = QStringLiteral("old");
    QString subMode = QStringLiteral("old");
    FldigiModeToLogMode(QLatin1String(c.Fldigi), mode, subMode);
    EXPECT_EQ(mode, QLatin1String(c.Mode)) << c.Fldigi;
    EXPECT_EQ(subMode, QLatin1String(c.SubMode)) << c.Fldigi;
    if (QLatin1String(c.Fldigi) != QLatin1String("bpsk31")) {
      EXPECT_TRUE(adifModes.contains(mode)) << c.Fldigi << " gives " << mode.toStdString();
    }
  }
}

TEST(FldigiParamTest, OneValueEachWithTextEscaped)
{
  EXPECT_EQ(FldigiTextParam("A&B<C>D"),
            "<params><param><value><string>A&amp;B&lt;C&gt;D</string></value></param></params>");
  EXPECT_EQ(FldigiBoolParam(false), "<params><param><value><boolean>0</boolean></value></param></params>");
  EXPECT_EQ(FldigiIntParam(-5), "<params><param><value><i4>-5</i4></value></param></params>");
  EXPECT_EQ(FldigiFreqParam(14069000), "<params><param><value><double>14069000</double></value></param></params>");
}

TEST(FldigiParamTest, FailedCallsGiveEmptyOrZero)
{
  SetFldigiPort(FreeTcpPort());
  EXPECT_TRUE(FldigiCall("fldigi.version").isEmpty());
  EXPECT_TRUE(FldigiModemGetName().isEmpty());
  EXPECT_EQ(FldigiModemGetCarrier(), 0);
  EXPECT_EQ(FldigiMainGetFrequency(), 0);
  EXPECT_FALSE(FldigiIsTransmitting());
  SetFldigiPort(DefaultFldigiPort);
}

// Without a running fldigi the link must start one: without a program path
// the operator is told what could not run and why.
class FldigiNotRunningTest : public TDigitalTest {};

TEST_F(FldigiNotRunningTest, NoProgramPathIsNamedAsTheReason)
{
  SetFldigiPort(FreeTcpPort());
  SetFldigiExeName(QStringLiteral("/nowhere/fldigi"));
  struct TCase {
    const char* ExePath;
    const char* Message;
  };
  const TCase cases[] = {
      {"", "Can not run fldigi: it does not answer on port"},
      {"/nowhere/fldigi", "Can not run fldigi: file not found: /nowhere/fldigi"},
  };
  for (const TCase& c : cases) {
    FSettings->WriteString("Fldigi", "ExePath", c.ExePath);
    TestMessages().Clear();
    EXPECT_FALSE(StartFldigiLink(FLinks)) << c.ExePath;
    EXPECT_EQ(ActiveExtProg(), nullptr);
    EXPECT_TRUE(TestMessages().AllText().contains(QLatin1String(c.Message))) << TestMessages().AllText().toStdString();
  }
  SetFldigiExeName(QStringLiteral("fldigi"));
  SetFldigiPort(DefaultFldigiPort);
}

// The open entry as the link meets it: the calls put in join its fields.
class TEntryTakingCalls : public TFakeActiveCallSources {
public:
  explicit TEntryTakingCalls(QStringList& Fields) : FFields(Fields) {}
  bool PutCallInEntry(const QString& Call) override
  {
    FFields << "Call=" + Call;
    return true;
  }

private:
  QStringList& FFields;
};

class FldigiLinkTest : public TDigitalTest {
protected:
  void SetUp() override
  {
    TDigitalTest::SetUp();
    ASSERT_TRUE(FPeer.Start());
    FSettings->WriteString("Fldigi", "ExePath", FPeer.Exe);
    FEntryOpen = true;
    RecordEntryFields(FEntry);
    ActiveCall().SetSources(&FEntrySources);
    QObject::connect(&FLinks, &TDigitalLinks::EntrySaveRequested, &FLinks, [this] { ++FSaves; });
  }
  void TearDown() override
  {
    delete ActiveExtProg();
    FreeTrx();
    ActiveCall().SetSources(nullptr);
    TDigitalTest::TearDown();
  }
  // A poll round or two pass.
  static void Rounds() { SleepWithMessages(400); }

  TFldigiPeer FPeer;
  bool& FEntryOpen = FLinksPeer.EntryOpen;
  QStringList FEntry;
  TEntryTakingCalls FEntrySources{FEntry};
  int FSaves = 0;
};

TEST_F(FldigiLinkTest, TextsReachFldigiAsTheyAre)
{
  const QString texts[] = {"A&B<C", "<b>&amp;</b>", "Jürgen Øster", "Москва", "日本"};
  for (const QString& text : texts) {
    // fldigi takes a value on its window's thread, a moment after the call.
    FldigiLogSet(flfName, text);
    EXPECT_TRUE(WaitForCondition(WaitMs, [&text] { return FldigiLogGet(flfName) == text; })) << text.toStdString();
  }
}

TEST_F(FldigiLinkTest, AdoptedFldigiAndTheEntryInStep)
{
  const quint32 running = FindProcessByExeName(FPeer.Exe, true);
  ASSERT_TRUE(StartFldigiLink(FLinks));
  ASSERT_NE(ActiveExtProg(), nullptr);
  EXPECT_EQ(ActiveExtProg()->PID(), running) << "no second fldigi";

  // Log-side writes reach fldigi's log fields, and do not come back.
  SendFieldToExtProg("Call", "DL1ABC");
  SendFieldToExtProg("Name", "Hans");
  SendFieldToExtProg("RSTS", "599");
  EXPECT_TRUE(WaitForCondition(WaitMs, [] {
    return FldigiLogGet(flfCall) == "DL1ABC" && FldigiLogGet(flfName) == "Hans" && FldigiLogGet(flfRstOut) == "599";
  }));
  Rounds();
  EXPECT_TRUE(FEntry.filter("Hans").isEmpty()) << FEntry.join(' ').toStdString();
  EXPECT_TRUE(FEntry.filter("DL1ABC").isEmpty()) << FEntry.join(' ').toStdString();

  // fldigi's own entries reach the QSO entry once.
  FEntry.clear();
  FldigiLogSet(flfCall, "k2xyz");
  FldigiLogSet(flfQTH, "Berlin");
  EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return FEntry.contains("QTH=Berlin"); }));
  Rounds();
  EXPECT_EQ(FEntry.count("QTH=Berlin"), 1);
  EXPECT_EQ(FEntry.count("Call=K2XYZ"), 1);

  // The link ends with fldigi.
  FPeer.Kill();
  EXPECT_TRUE(WaitForCondition(WaitMs, [] { return ActiveExtProg() == nullptr; }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "Use fldigi" with fldigi already running needs no program path: the link
// attaches over XML-RPC, and fldigi's BPSK31 is ADIF's PSK with PSK31.
TEST_F(FldigiLinkTest, ARunningFldigiIsAttachedWithoutAProgramPath)
{
  FSettings->WriteString("Fldigi", "ExePath", "");
  FldigiCall("modem.set_by_name", FldigiTextParam("BPSK31"));
  ASSERT_TRUE(WaitForCondition(WaitMs, [] { return FldigiModemGetName() == "BPSK31"; }));
  TestMessages().Clear();
  ASSERT_TRUE(StartFldigiLink(FLinks));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  ASSERT_NE(ActiveExtProg(), nullptr);
  EXPECT_EQ(ActiveExtProg()->Mode(), "PSK");
  EXPECT_EQ(ActiveExtProg()->SubMode(), "PSK31");
  delete ActiveExtProg();
}

TEST_F(FldigiLinkTest, FldigiFollowsAUsbRadioBelowItsCarrier)
{
  FView->WriteUInt64("CATSetup", "SavedFreq", 14070000);
  FView->WriteInteger("CATSetup", "ModeFrom", mfRadio);
  // The program's radio pair, whose active radio the link follows.
  CreateTrx([](TTrxData*, quint32) {});
  TTrxData& radio = *Trx()->GetData(1);
  radio.RestoreData();
  radio.OpenRadio();
  // A radio without CAT reads its "no radio" state again on every change;
  // its receive frequency is the dial plus the audio carrier.
  TNoRadioData& state = radio.NoRadioData;
  state.Freq = state.FreqA = state.FreqB = 14069000;
  state.ModeTrx = ParamBit(pmSSB_U);
  radio.SetCarrierFreq(1000);
  radio.ReGetDataFromCAT();
  ASSERT_EQ(radio.TrxFreqRx(), 14070000u);
  ASSERT_FALSE(radio.LSB());

  FldigiModemSetCarrier(1000);
  ASSERT_TRUE(StartFldigiLink(FLinks));
  EXPECT_TRUE(WaitForCondition(WaitMs, [] { return FldigiMainGetFrequency() == 14069000; }))
      << FldigiMainGetFrequency();
  delete ActiveExtProg();
}

TEST_F(FldigiLinkTest, LoggedQSOsAreSavedOrMergedAndTheFileGoes)
{
  ASSERT_TRUE(StartFldigiLink(FLinks));
  // The link's first round clears an old hand-over file.
  Rounds();
  const QByteArray qso =
      "<CALL:5>K2XYZ<QSO_DATE:8>20261218<TIME_ON:4>1200<FREQ:9>14.070000<MODE:3>PSK"
      "<SUBMODE:5>PSK31<RST_SENT:3>599<RST_RCVD:3>579<NAME:4>John<EOR>\n";
  auto handOver = [this, &qso] {
    QFile file(FPeer.HandOverFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qso);
  };
  // The entry window is open: it saves its QSO.
  handOver();
  EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return FSaves == 1; }));
  EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return !QFile::exists(FPeer.HandOverFile()); }));
  EXPECT_EQ(StoredCount(), 0);

  // It is closed: the file's QSO goes into the log, once.
  FEntryOpen = false;
  for (int time = 0; time < 2; ++time) {
    handOver();
    EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return !QFile::exists(FPeer.HandOverFile()); }));
  }
  ASSERT_EQ(StoredCount(), 1);
  EXPECT_EQ(At(Stored(1), "Call").toString(), "K2XYZ");
  EXPECT_EQ(At(Stored(1), "SubMode").toString(), "PSK31");
  EXPECT_EQ(FSaves, 1);
}

TEST_F(FldigiLinkTest, AHandOverFileStaysWhileNoLogTakesIt)
{
  ASSERT_TRUE(StartFldigiLink(FLinks));
  Rounds();
  FEntryOpen = false;
  FLinksPeer.Module = nullptr;
  QFile file(FPeer.HandOverFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<CALL:5>K2XYZ<QSO_DATE:8>20261218<TIME_ON:4>1200<MODE:3>PSK<EOR>\n");
  file.close();
  EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return !FMessages.filter("no log is open").isEmpty(); }));
  Rounds();
  EXPECT_TRUE(QFile::exists(FPeer.HandOverFile()));
}

}  // namespace
