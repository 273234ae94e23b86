// The spot intake: which store each spot reaches by its source's setting and
// its status, which new spots are announced as spot XML, a damaged spot file
// moved aside with one message, a local spot that waits for a busy
// spot-file mutex instead of being lost, and the solar indices of a
// cluster's WWV and WCY lines.

#include "spots/ReadSpotThread.h"

#include "spots/InsertToSpotThread.h"
#include "spots/SpotXML.h"
#include "tests/spots/SpotIntakeTest.h"

#include <QCoreApplication>
#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr quint32 NewCountry = 0x2000 | 0x1;
constexpr quint32 NewBand = 0x800 | 0x1;
constexpr quint32 Worked = 0x1;
constexpr quint32 Dupe = 0x4000 | 0x8000 | 0x10000 | 0x1;

TEST(SpotRouteTest, SourceSettingStatusAndDupeHidingDecide)
{
  QTemporaryDir folder;
  TQZIniFile ini(folder.filePath("zelqo.ini"));
  TGlobalThreadSaveVariable settings(ini);
  auto styles = std::make_shared<TCountryStatusStyles>(*CountryStatusStyles());
  styles->AlarmStatuses[cfsiNewCountry].AlarmedSpot = true;
  styles->AlarmStatuses[cfsiNewBand].UseHighlight = true;
  PublishCountryStatusStyles(styles);
  SetSourceSpotType(1, gstAll);
  SetSourceSpotType(2, gstAlarmed);
  SetSourceSpotType(3, gstAlarmedColored);
  struct TCase {
    const char* Why;
    quint8 Source;
    quint32 Status;
    bool HideDupes;  // in both tables
    bool Contest;
    bool ToAlarm, ToGeneral;
  } cases[] = {
      {"all spots of source 1", 1, Worked, false, false, false, true},
      {"source 2 takes alarmed spots only", 2, Worked, false, false, false, false},
      {"alarmed spot of source 2", 2, NewCountry, false, false, true, true},
      {"coloured spot of source 3", 3, NewBand, false, false, false, true},
      {"plain spot of source 3", 3, Worked, false, false, false, false},
      {"dupe shown when not hidden", 1, Dupe, false, false, false, true},
      {"dupe hidden from the general table", 1, Dupe, true, false, false, false},
      {"alarmed dupe hidden from the alarm table", 1, Dupe | 0x2000, true, false, false, false},
      {"local spot even as a hidden dupe", 5, Dupe, true, false, false, true},
      {"source outside 1-5 goes nowhere", 6, NewCountry, false, false, false, false},
      {"contest: a new multiplier is an alarm", 2, 0x20, false, true, true, true},
      {"contest: no multiplier, no alarm", 2, 0x4, false, true, false, false},
  };
  for (const TCase& c : cases) {
    settings.SetHideDupeGeneralSpots(c.HideDupes);
    settings.SetHideDupeAlarmSpots(c.HideDupes);
    TSpot spot = IntakeSpot("DL1ABC", 14025000, c.Source);
    spot.CountryStatus = c.Status;
    const TSpotRoute route = RouteSpot(spot, c.Contest, settings);
    EXPECT_EQ(route.ToAlarmStore, c.ToAlarm) << c.Why;
    EXPECT_EQ(route.ToGeneralStore, c.ToGeneral) << c.Why;
  }
  for (TSpotSourceData& source : SpotSources) {
    source.SetSettings({});
  }
  CreateCountryStatusFonts();
}

class SpotIntakeTest : public TSpotMachineTest {
protected:
  void SetUp() override
  {
    TSpotMachineTest::SetUp();
    FQuestions.OtherStatus = Worked;
    MakeMachine(Data + QStringLiteral("ClusterRelay"));
    QObject::connect(FMachine.get(), &TSpotMachine::SolarIndexesReceived, FMachine.get(),
                     [this](int SFI, int A, double K, const QString& Source) {
                       FSolar << QStringLiteral("SFI=%1 A=%2 K=%3 %4").arg(SFI).arg(A).arg(K).arg(Source);
                     });
  }

  QStringList FSolar;
};

TEST_F(SpotIntakeTest, SolarLinesOfTheClusterStoreTheirIndices)
{
  StartIntake();
  const QByteArray text =
      "WWV de W0MU <18>:   SFI=150, A=5, K=2, No Storms -> No Storms\r\n"
      "WCY de DK0WCY-1 <17> : K=3 expK=3 A=12 R=88 SFI=141 SA=qui GMF=act Au=no\r\n"
      "WWV de W0MU <21>:   no indices today\r\n";
  {
    const TSpotFileLock lock(*FMachine->SpotFileMutex(), WaitInfinite);
    ASSERT_TRUE(AppendToSpotFileLocked(TelnetTextFile(Data, 1), text));
  }
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return FSolar.size() == 2; }))
      << FSolar.join(u'\n').toStdString();
  EXPECT_EQ(FSolar, QStringList({"SFI=150 A=5 K=2 Telnet: ", "SFI=141 A=12 K=3 Telnet: "}));
}

TEST_F(SpotIntakeTest, StoresAndAnnouncesByRoute)
{
  FQuestions.Statuses = {{"VP8LP", NewCountry}, {"DL1DUP", Dupe}};
  SetSourceSpotType(2, gstAlarmed);
  FSettings->SetHideDupeGeneralSpots(true);
  StartIntake();
  WriteSpots({IntakeSpot("K1ABC", 14025000, 1, "<tnx> & 73"), IntakeSpot("DL1DUP", 14026000, 1),
              IntakeSpot("F5XYZ", 14027000, 2), IntakeSpot("VP8LP", 14028000, 2)});
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return FMachine->SpotsData.Count() == 2; }));
  EXPECT_EQ(Calls(FMachine->SpotsData), QStringList({"K1ABC", "VP8LP"}));
  EXPECT_EQ(Calls(FMachine->AlarmSpotsData), QStringList({"VP8LP"}));
  // One datagram per new general spot, in file order; none for the others.
  const QByteArray first = FXML.Receive();
  const QByteArray second = FXML.Receive();
  EXPECT_TRUE(first.contains("<dxcall>K1ABC</dxcall>")) << first.constData();
  EXPECT_TRUE(first.contains("<comment>&lt;tnx&gt; &amp; 73</comment>")) << first.constData();
  EXPECT_TRUE(first.contains("<frequency>14025.00</frequency>")) << first.constData();
  EXPECT_TRUE(second.contains("<dxcall>VP8LP</dxcall>")) << second.constData();
  EXPECT_TRUE(second.contains("<status>double mult</status>")) << second.constData();
  EXPECT_TRUE(FXML.Receive(300).isEmpty());
  EXPECT_FALSE(QFile::exists(SpotsDataListFile(Data)));
}

TEST_F(SpotIntakeTest, DamagedSpotFileIsMovedAsideWithOneMessage)
{
  StartIntake();
  QByteArray damaged = SpotToRecordBytes(IntakeSpot("K1ABC", 14025000, 1));
  damaged[20] = 'X';  // the DX call field lost its closing zero
  WriteSpotBytes(SpotToRecordBytes(IntakeSpot("DL1ABC", 14020000, 1)) + damaged);
  const QString aside = SpotsDataListFile(Data) + QStringLiteral(".bad");
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [&] { return QFile::exists(aside); }));
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [] { return TestMessages().Count() > 0; }));
  EXPECT_FALSE(QFile::exists(SpotsDataListFile(Data)));
  // The next passes find nothing to read and say nothing more.
  WriteSpots({IntakeSpot("F5XYZ", 14030000, 1)});
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return Calls(FMachine->SpotsData).contains("F5XYZ"); }));
  ASSERT_EQ(TestMessages().Count(), 1u);
  const TRecordedMessage message = TestMessages().Messages().front();
  EXPECT_EQ(message.Caption, QStringLiteral("Error in TReadSpotThread!"));
  EXPECT_TRUE(message.Text.contains(aside)) << message.Text.toStdString();
  EXPECT_TRUE(message.Text.contains(QStringLiteral("record 2"))) << message.Text.toStdString();
}

TEST_F(SpotIntakeTest, SourceSettingsChangeWhileTheIntakeRoutesSpots)
{
  constexpr int Batches = 20;
  constexpr int PerBatch = 10;
  constexpr int Total = Batches * PerBatch;
  auto callOf = [](int N) { return QByteArray("K1") + char('A' + N / 26) + char('A' + N % 26) + 'A'; };
  // Alarmed spots pass every spot type: each reaches both tables whichever
  // settings the intake thread happens to see.
  for (int n = 0; n < Total; ++n) {
    FQuestions.Statuses[QString::fromLatin1(callOf(n))] = NewCountry;
  }
  StartIntake();
  const TGetSpotType types[] = {gstAll, gstAlarmed, gstAlarmedColored};
  int published = 0;
  auto publish = [&] {
    SpotSources[2].SetSettings({types[published % 3], QStringLiteral("-%1").arg(published), published % 2 == 0});
    ++published;
  };
  for (int batch = 0; batch < Batches; ++batch) {
    std::vector<TSpot> spots;
    for (int n = batch * PerBatch; n < (batch + 1) * PerBatch; ++n) {
      spots.push_back(IntakeSpot(callOf(n).constData(), 14000000 + quint64(n) * 1000, 2));
    }
    WriteSpots(spots);
    for (int k = 0; k < 50; ++k) {
      publish();
    }
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [&] {
    publish();
    return FMachine->SpotsData.Count() == Total;
  })) << FMachine->SpotsData.Count();
  EXPECT_EQ(FMachine->AlarmSpotsData.Count(), std::min(Total, TSpotMachine::AlarmSpotsCount));  // it keeps the newest
}

TEST_F(SpotIntakeTest, LocalSpotWaitsForTheBusyMutex)
{
  {
    // Held by this thread: the local-spot thread must wait for it.
    const TSpotFileLock lock(*FMachine->SpotFileMutex(), WaitInfinite);
    ASSERT_TRUE(lock.Held());
    FMachine->InsertToSpot(QStringLiteral("DL1ABC"), QString(), ssLocalSpot, QStringLiteral("tnx"),
                           QStringLiteral("Local spot"), 14025300);
    SleepWithMessages(TInsertToSpotThread::MutexWaitMs + 500);
    EXPECT_FALSE(QFile::exists(SpotsDataListFile(Data)));
  }
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return QFile::exists(SpotsDataListFile(Data)); }));
  const TSpotFileLock lock(*FMachine->SpotFileMutex(), WaitInfinite);
  const std::vector<TSpot> spots = ReadAndDeleteSpotFile(SpotsDataListFile(Data));
  ASSERT_EQ(spots.size(), 1u);
  const TSpot& spot = spots.front();
  EXPECT_EQ(spot.GetDXCall(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(spot.GetSpotterCall(), QStringLiteral("Local spot"));
  EXPECT_EQ(spot.GetBandADIF(), QStringLiteral("20M"));
  EXPECT_EQ(spot.GetMode(), QStringLiteral("CW"));  // from the band plan
  EXPECT_EQ(spot.SpotSource, ssLocalSpot);
  EXPECT_EQ(spot.CountryStatus, 0u);
}

TEST(SpotXMLTest, EveryFieldEscapedAndAPointAlways)
{
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German));
  TSpot spot = IntakeSpot("K1<A>", 14025370, 1, "5nn \"up\"");
  spot.SetSpotterCall(QStringLiteral("G4&X"));
  spot.SetMode(QStringLiteral("CW"));
  spot.CountryStatus = 0x800;
  spot.DateTimeSpot = DateTimeToSerial(QDateTime(QDate(2024, 3, 1), QTime(17, 58, 4), Qt::UTC));
  const QString text = SpotXMLText(spot, QStringLiteral("shack&pc"));
  const QString expected = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<spot>\r\n     <app>Zelqo</app>\r\n"
      "     <StationName>shack&amp;pc</StationName>\r\n     <dxcall>K1&lt;A&gt;</dxcall>\r\n"
      "     <frequency>14025.37</frequency>\r\n     <spottercall>G4&amp;X</spottercall>\r\n"
      "     <timestamp>2024-03-01 17:58:04</timestamp>\r\n     <action>add</action>\r\n     <mode>CW</mode>\r\n"
      "     <status>single mult</status>\r\n     <statuslist>single mult</statuslist>\r\n"
      "     <comment>5nn &quot;up&quot;</comment>\r\n</spot>");
  EXPECT_EQ(text, expected);
  spot.Freq = 14025300;
  EXPECT_EQ(SkimmerStatusCommand(spot, false), QStringLiteral("SKIMMER/STATUS K1<A> 14025.3 BNDCTY"));
  QLocale::setDefault(saved);
}

}  // namespace
