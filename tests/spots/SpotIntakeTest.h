#pragma once
// A spot machine on a temporary data folder, as the intake tests and the
// end-to-end test of the spot server link drive it: its own runtime folder,
// the shipped band plan, the settings stores, the spot XML caught on a
// loopback receiver, and helpers that write records into the spot file
// under the spot-file mutex. Main thread of a test.

#include "Utils/CountryStatus.h"
#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "platform/DateTime.h"
#include "spots/SpotFiles.h"
#include "spots/SpotMachine.h"
#include "spots/SpotSources.h"
#include "spots/SpotStatus.h"
#include "tests/platform/RuntimeFixture.h"
#include "tests/spots/SpotTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/UdpReceiver.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

constexpr int IntakeWaitMs = 20000;

// A spot of a telnet source as the spot server files it.
inline TSpot IntakeSpot(const char* Call, quint64 Freq, quint8 Source, const char* Info = "cq")
{
  TSpot spot;
  spot.SetDXCall(QString::fromLatin1(Call));
  spot.SetSpotterCall(QStringLiteral("G4ABC"));
  spot.SetInfo(QString::fromUtf8(Info));
  spot.SetBandADIF(QStringLiteral("20M"));
  spot.SetMode(QStringLiteral("CW"));
  spot.Freq = Freq;
  spot.DateTimeSpot = DateTimeToSerial(QDateTime::currentDateTimeUtc());
  spot.DateTimeOfGet = spot.DateTimeSpot;
  spot.InsertedInBase = 0;
  spot.SpotSource = Source;
  return spot;
}

// A telnet spot on Band, received AgeSeconds ago.
inline TSpot BandSpot(const char* Call, quint64 Freq, const char* Band, double AgeSeconds = 0, const char* Mode = "CW")
{
  TSpot spot = IntakeSpot(Call, Freq, ssTelnet1);
  spot.SetBandADIF(QLatin1String(Band));
  spot.SetMode(QLatin1String(Mode));
  spot.DateTimeOfGet -= AgeSeconds / 86400.0;
  return spot;
}

// Publishes Type as the one setting of a source that differs from the default.
inline void SetSourceSpotType(int Source, TGetSpotType Type)
{
  TSpotSourceSettings settings;
  settings.FGetSpotType = Type;
  SpotSources[size_t(Source)].SetSettings(settings);
}

// The spot machine's questions as a test answers them: no contest, no
// transmission, no service users, the general status rule; once OtherStatus
// is set, Statuses give the status of each call and OtherStatus that of the
// others.
class TFakeSpotQuestions : public TSpotMachineQuestions {
public:
  bool ContestRunning() const override { return false; }
  bool ContestWindowOpen() const override { return false; }
  quint32 ContestStatus(const QString&, const QString&, const QString&) const override { return csErrorBandMode; }
  quint32 CountryStatus(const QString& Call, const QString& BandADIF, const QString& Mode) const override
  {
    return OtherStatus ? Statuses.value(Call, *OtherStatus) : GetCountryStatusOfCall(Call, BandADIF, Mode);
  }
  bool Transmitting() const override { return false; }
  void IsUserOf(const QString&, bool&, bool&, bool&) const override {}

  QHash<QString, quint32> Statuses;
  std::optional<quint32> OtherStatus;
};

class TSpotMachineTest : public TRuntimeFolderTest {
protected:
  void SetUp() override
  {
    TRuntimeFolderTest::SetUp();
    ASSERT_TRUE(FFolder.isValid());
    Data = FFolder.path() + u'/';
    SetDataFolder(Data);
    CreateBandPlanLog(Data, QStringLiteral("spots.qzd2"));
    QDir().mkpath(Data + QStringLiteral("Temp"));
    FMainIni = std::make_unique<TQZIniFile>(Data + QStringLiteral("INI/zelqo.ini"));
    FSettings = std::make_unique<TGlobalThreadSaveVariable>(*FMainIni);
    FSettings->InitVariable();
    BroadcastSettings.Spot_Send_N1MM = true;
    BroadcastSettings.SpotAddress_Send_N1MM = QStringLiteral("127.0.0.1");
    BroadcastSettings.SpotPort_Send_N1MM = FXML.Port();
    // New countries raise an alarm; new bands are only coloured.
    auto styles = std::make_shared<TCountryStatusStyles>(*CountryStatusStyles());
    styles->AlarmStatuses[cfsiNewCountry].AlarmedSpot = true;
    styles->AlarmStatuses[cfsiNewBand].UseHighlight = true;
    PublishCountryStatusStyles(styles);
    TestMessages().Clear();
  }

  void TearDown() override
  {
    FMachine.reset();
    FSettings.reset();
    FMainIni.reset();
    BroadcastSettings = TBroadcastSettings();
    CreateCountryStatusFonts();
    for (TSpotSourceData& source : SpotSources) {
      source.SetSettings({});
    }
    AppState = asCreated;
    TRuntimeFolderTest::TearDown();
  }

  // The machine, asking FQuestions.
  void MakeMachine(const QString& SpotServerPath)
  {
    FMachine = std::make_unique<TSpotMachine>(Data, SpotServerPath, *FSettings, *FMainIni, FQuestions);
    ASSERT_NE(FMachine->SpotFileMutex(), nullptr);
  }

  // Starts the intake as the spot machine connects.
  void StartIntake()
  {
    AppState = asRunning;
    FMachine->RequestToConnect();
    ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return FMachine->IntakeRunning(); }));
  }

  void WriteSpots(const std::vector<TSpot>& Spots)
  {
    QByteArray bytes;
    for (const TSpot& spot : Spots) {
      bytes += SpotToRecordBytes(spot);
    }
    WriteSpotBytes(bytes);
  }

  void WriteSpotBytes(const QByteArray& Bytes)
  {
    const TSpotFileLock lock(*FMachine->SpotFileMutex(), WaitInfinite);
    ASSERT_TRUE(lock.Held());
    ASSERT_TRUE(AppendToSpotFileLocked(SpotsDataListFile(Data), Bytes));
  }

  // The calls of a store in frequency order.
  static QStringList Calls(const TSpotsCall& Store)
  {
    QStringList calls;
    for (int i = 0; i < Store.Count(); ++i) {
      calls << Store.GetSortFreqSpotsList(i).GetDXCall();
    }
    return calls;
  }

  QTemporaryDir FFolder;
  QString Data;
  TUdpReceiver FXML;
  std::unique_ptr<TQZIniFile> FMainIni;
  std::unique_ptr<TGlobalThreadSaveVariable> FSettings;
  TFakeSpotQuestions FQuestions;
  std::unique_ptr<TSpotMachine> FMachine;
};
