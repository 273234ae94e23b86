// Station data, profiles, per-frequency profiles, view folders, broadcast
// settings and the IOTA list, on a data folder in a temporary directory with
// the neighbouring subsystems faked.

#include "Utils/FileUtils.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "tests/support/FakeLogStoreServices.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TFakeBroadcastServer : public TBroadcastDataServerBase {};

// Keeps each listener asked for and makes a fake one.
class TRecordingDigitalServices final : public TDigitalServices {
public:
  struct TCall {
    int Accept;
    TListenInterface Interface;
    quint16 Port;
  };
  std::unique_ptr<TBroadcastDataServerBase> CreateBroadcastDataServer(int Accept, TListenInterface Interface,
                                                                      quint16 Port) const override
  {
    FMade.push_back({Accept, Interface, Port});
    return std::make_unique<TFakeBroadcastServer>();
  }

  mutable std::vector<TCall> FMade;
};

// The radio is tuned to FreqHz; one per-frequency profile covers 14 to
// 14.35 MHz; the lock signs shown are kept.
class TFakeRadioServices final : public TRadioServices {
public:
  explicit TFakeRadioServices(quint64 Freq) : FreqHz(Freq) {}
  quint64 ActiveFreqRx() const override { return FreqHz; }
  int GetProfileIndexForFreq(double MHz) const override { return MHz >= 14 && MHz <= 14.35 ? 0 : -1; }
  bool GetProfileForFreq(int Index, TProfileStation& Station) const override
  {
    Station.Callsign = QStringLiteral("DL1ABC/P");
    Station.Locator = QStringLiteral("JO40AA");
    Station.Power = QStringLiteral("5");
    return Index == 0;
  }
  void ShowFreqLockSign(bool Locked) const override { Shown.push_back(Locked); }

  quint64 FreqHz;
  mutable std::vector<bool> Shown;
};

// Reference data of two rules: calls beginning with D are Germany (DX1A of
// ADIF code 1), and only JO62QM converts; the last position asked for a
// locator is kept.
class TFakeRefData final : public TRefDataQuestions {
public:
  bool CountryForCall(const QString& Call, TCallCountry& Country) const override
  {
    if (!Call.startsWith(QLatin1Char('D'))) {
      return false;
    }
    Country.MainPref = QStringLiteral("DL");
    Country.ADIFCode = Call == QStringLiteral("DX1A") ? 1 : 230;
    return true;
  }
  bool IsValidLocator(const QString& Locator) const override { return Locator.size() == 6; }
  bool LocatorToLatLon(const QString& Locator, double& Lat, double& Lon) const override
  {
    Lat = 52.5;
    Lon = 13.4;
    return Locator == QStringLiteral("JO62QM");
  }
  QString LatLonToLocator6(double Lat, double Lon) const override
  {
    LocatorOf = {Lat, Lon};
    return QStringLiteral("JJ00AA");
  }
  bool DegMinSecTextToDegrees(const QString& Deg, const QString& Min, const QString& Sec, double& Degrees,
                              bool IsLongitude) const override
  {
    bool ok = false;
    const double whole = std::abs(Deg.toDouble(&ok)) + Min.toDouble() / 60 + Sec.toDouble() / 3600;
    Degrees = Deg.startsWith(QLatin1Char('-')) ? -whole : whole;
    return ok && std::abs(Degrees) <= (IsLongitude ? 180 : 90);
  }
  QString StateCountySeparator(const QString& MainPref) const override
  {
    return MainPref == QStringLiteral("DL") ? QStringLiteral("-") : QString();
  }

  mutable TGeoPosition LocatorOf{-1, -1};
};

// Records what the station data tell, in order; the entry window is open
// while FEntryLocator points at its own-locator text.
class TRecordingStationDataPeer final : public TStationDataPeer {
public:
  void CallsignChanged(const QString& Call) const override { FTold << QStringLiteral("call ") + Call; }
  void PowerChanged(int Watts) const override { FTold << QStringLiteral("power ") + QString::number(Watts); }
  void StationLoaded(const QString& Profile, bool UseGPS) const override
  {
    FTold << QStringLiteral("loaded ") + Profile + (UseGPS ? QStringLiteral(" GPS on") : QStringLiteral(" GPS off"));
  }
  bool EntryOwnLocator(QString& Locator) const override
  {
    if (FEntryLocator == nullptr) {
      return false;
    }
    Locator = *FEntryLocator;
    return true;
  }

  mutable QStringList FTold;
  const QString* FEntryLocator = nullptr;
};

class TGlobalVariableTest : public testing::Test {
protected:
  void SetUp() override
  {
    ClearNeighbourServices();
    SetDataFolder(FData.path());
    SetMainIniFile(&FMain);
    SetProfileIniFile(&FProfiles);
    MyData = TMyData();
    SetRefDataQuestions(&FRefData);
    SetStationDataPeer(&FPeer);
  }
  void TearDown() override
  {
    FreeGlobalVariables();
    SetMainIniFile(nullptr);
    SetProfileIniFile(nullptr);
    SetDataFolder(QString());
    ClearNeighbourServices();
  }
  QString Path(const QString& Relative) const { return FData.path() + QLatin1Char('/') + Relative; }
  void WriteFile(const QString& Relative, const QByteArray& Bytes)
  {
    QDir().mkpath(QFileInfo(Path(Relative)).path());
    QFile file(Path(Relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
  }

  QTemporaryDir FData;
  TQZIniFile FMain{QString()};
  TQZIniFile FProfiles{QString()};
  TRecordingStationDataPeer FPeer;
  TFakeRefData FRefData;
};

const QString MainSetup = QStringLiteral("MainSetup");

TEST_F(TGlobalVariableTest, MainSettingsGiveTheStationAndItsHomePosition)
{
  FMain.WriteString(MainSetup, QStringLiteral("Call"), QStringLiteral("DL1ABC"));
  FMain.WriteString(MainSetup, QStringLiteral("Power"), QStringLiteral("100"));
  FMain.WriteString(MainSetup, QStringLiteral("LatitudeGr"), QStringLiteral("-12"));
  FMain.WriteString(MainSetup, QStringLiteral("LatitudeMin"), QStringLiteral("30"));
  MyData.FUser1 = QStringLiteral("stale");
  LoadMyData(MyData, QString());

  EXPECT_EQ(MyData.GetCallsign(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(MyData.GetOperator(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(MyData.GetPower(), QStringLiteral("100"));
  EXPECT_TRUE(MyData.GetUser1().isEmpty());
  EXPECT_EQ(MyData.FCountry, QStringLiteral("DL"));  // from the own call
  EXPECT_EQ(MyData.FCountySeparator, QStringLiteral("-"));
  EXPECT_DOUBLE_EQ(MyData.HomeCoordinate.Lat, -12.5);
  EXPECT_DOUBLE_EQ(MyData.HomeCoordinate.Lon, 0);
  EXPECT_DOUBLE_EQ(FRefData.LocatorOf.Lat, -12.5);
  EXPECT_EQ(MyData.GetLocator(), QStringLiteral("JJ00AA"));
  EXPECT_EQ(FPeer.FTold, (QStringList{QStringLiteral("call DL1ABC"), QStringLiteral("loaded  GPS off")}));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(TGlobalVariableTest, HomePositionErrorsAreShownAndLeaveZero)
{
  // All six settings missing ("0"): the position 0, 0.
  MyData.SetLocator(QString());
  EXPECT_DOUBLE_EQ(MyData.HomeCoordinate.Lat, 0);
  EXPECT_DOUBLE_EQ(FRefData.LocatorOf.Lon, 0);
  EXPECT_EQ(TestMessages().Count(), 0u);

  FMain.WriteString(MainSetup, QStringLiteral("LatitudeGr"), QStringLiteral("95"));
  FMain.WriteString(MainSetup, QStringLiteral("LongitudeGr"), QStringLiteral("x"));
  MyData.SetLocator(QString());
  EXPECT_EQ(TestMessages().AllText().count(QStringLiteral("Error in home Latitude!")), 1);
  EXPECT_EQ(TestMessages().AllText().count(QStringLiteral("Error in home Longitude!")), 1);
  EXPECT_DOUBLE_EQ(MyData.HomeCoordinate.Lat, 0);

  TestMessages().Clear();
  MyData.SetLocator(QStringLiteral("XX99"));
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith(QStringLiteral("Error MyLocator in Profile!")));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error!"));
  EXPECT_EQ(MyData.HomeCoordinate.Lat, 0);
  MyData.SetLocator(QStringLiteral("JO62QM"));
  EXPECT_DOUBLE_EQ(MyData.HomeCoordinate.Lon, 13.4);
}

TEST_F(TGlobalVariableTest, ProfileWithoutCallTakesTheMainCallAndPerFrequencyProfilesOverride)
{
  FMain.WriteString(MainSetup, QStringLiteral("Call"), QStringLiteral("DL1ABC"));
  const QString profile = QStringLiteral("Portable");
  FProfiles.WriteString(profile, QStringLiteral("Operator"), QStringLiteral("Op"));
  FProfiles.WriteString(profile, QStringLiteral("Locator"), QStringLiteral("JO62QM"));
  FProfiles.WriteString(profile, QStringLiteral("User2"), QStringLiteral("u2"));
  FProfiles.WriteBool(profile, QStringLiteral("SelfView"), true);
  LoadMyData(MyData, profile);
  EXPECT_EQ(MyData.FProfile, profile);
  EXPECT_EQ(MyData.GetCallsign(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(MyData.GetOperator(), QStringLiteral("Op"));
  EXPECT_EQ(MyData.GetUser2(), QStringLiteral("u2"));
  EXPECT_TRUE(MyData.FSelfView);
  EXPECT_DOUBLE_EQ(MyData.HomeCoordinate.Lat, 52.5);

  // The radio tunes into a per-frequency profile's range.
  TFakeRadioServices radio(14074000);
  SetRadioServices(&radio);
  LoadMyData(MyData, profile);
  EXPECT_EQ(MyData.BandProfileIndex, 0);
  // The range's profile gives a call, so the main call is not taken.
  EXPECT_TRUE(MyData.FCallsign.isEmpty());
  EXPECT_EQ(MyData.GetCallsign(), QStringLiteral("DL1ABC/P"));
  MyData.FCallsign = QStringLiteral("OTHER");
  EXPECT_EQ(MyData.GetCallsign(), QStringLiteral("DL1ABC/P"));
  EXPECT_EQ(MyData.GetPower(), QStringLiteral("5"));
  EXPECT_EQ(MyData.GetOperator(), QString());  // the range's profile has none
  EXPECT_EQ(MyData.GetLocator(), QStringLiteral("JO40AA"));

  // A valid locator typed in the QSO entry window wins.
  QString typed = QStringLiteral("KN");
  FPeer.FEntryLocator = &typed;
  EXPECT_EQ(MyData.GetLocator(), QStringLiteral("JO40AA"));
  typed = QStringLiteral("KN05AB");
  EXPECT_EQ(MyData.GetLocator(), QStringLiteral("KN05AB"));

  radio.FreqHz = 7000000;
  LoadMyData(MyData, profile);
  EXPECT_EQ(MyData.BandProfileIndex, -1);
  EXPECT_EQ(MyData.GetCallsign(), QStringLiteral("DL1ABC"));
}

TEST_F(TGlobalVariableTest, PowerGoesToHamCAPOnlyAsAPositiveInteger)
{
  for (const char* power : {"100", "abc", "0", "-5", "12.5", "7"}) {
    MyData.SetPower(QString::fromLatin1(power));
  }
  EXPECT_EQ(FPeer.FTold, (QStringList{QStringLiteral("power 100"), QStringLiteral("power 7")}));
}

TEST_F(TGlobalVariableTest, ViewFolderRulesAndTheDefaultCopy)
{
  WriteFile(QStringLiteral("INI/Views/zelqo_view.ini"), "[Default]\r\nKey=1\r\n");
  struct TCase {
    QString Name;
    bool SelfView;
    bool UseSelfIniView;
    QString Folder;
    QString Location;
  };
  TFakeLogStoreServices logStore;
  logStore.FLogName = QStringLiteral("Log/2024");
  SetLogStoreServices(&logStore);
  MyData.FProfile = QStringLiteral("../Home");
  const TCase cases[] = {
      {QStringLiteral("Contest"), true, true, QStringLiteral("INI/Views/GeneralViews/Contest/"),
       QStringLiteral("Views/GeneralViews/Contest")},
      {QStringLiteral("../../escape"), false, false, QStringLiteral("INI/Views/GeneralViews/.._.._escape/"),
       QStringLiteral("Views/GeneralViews/.._.._escape")},
      {QString(), true, true, QStringLiteral("INI/Views/ProfileViews/.._Home/"),
       QStringLiteral("Views/ProfileViews/.._Home")},
      {QString(), false, true, QStringLiteral("INI/Views/LogViews/Log_2024/"),
       QStringLiteral("Views/LogViews/Log_2024")},
      {QString(), false, false, QStringLiteral("INI/"), QString()},
  };
  for (const TCase& c : cases) {
    MyData.FSelfView = c.SelfView;
    FMain.WriteBool(MainSetup, QStringLiteral("UseSelfIniView"), c.UseSelfIniView);
    EXPECT_EQ(GetViewFileFor(c.Name), Path(c.Folder + QStringLiteral("zelqo_view.ini"))) << c.Name.toStdString();
    CurrentView.SetName(c.Name);
    EXPECT_EQ(CurrentView.FName, c.Name);
    EXPECT_EQ(CurrentView.FPath, Path(c.Folder));
    EXPECT_EQ(CurrentView.Fzelqo_view_location, c.Location);
    EXPECT_EQ(IniReadStringFrom(CurrentView.Fzelqo_view, QStringLiteral("Default"), QStringLiteral("Key"), QString()),
              QStringLiteral("1"))
        << c.Folder.toStdString();
  }
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("escape"))));
  EXPECT_EQ(CurrentView.PathUseView(true, QString()), Path(QStringLiteral("INI/")));
  CurrentView.SetName(QStringLiteral("Contest"));
  EXPECT_EQ(CurrentView.PathUseView(true, QStringLiteral("Grids")),
            Path(QStringLiteral("INI/Views/GeneralViews/Contest/Grids/")));
  EXPECT_EQ(CurrentView.PathUseView(false, QStringLiteral("Grids")), Path(QStringLiteral("INI/Grids/")));

  // An existing view file is kept as it is.
  WriteFile(QStringLiteral("INI/Views/GeneralViews/Contest/zelqo_view.ini"), "[Default]\r\nKey=2\r\n");
  CurrentView.SetName(QStringLiteral("Contest"));
  EXPECT_EQ(IniReadStringFrom(CurrentView.Fzelqo_view, QStringLiteral("Default"), QStringLiteral("Key"), QString()),
            QStringLiteral("2"));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

// Without a data folder no settings path is made up relative to whatever
// folder the program runs in.
TEST_F(TGlobalVariableTest, AMissingDataFolderGivesNoRelativePath)
{
  SetDataFolder(QString());
  const QString rotors = DataPath(QStringLiteral("INI/Rotors.ini"));
  EXPECT_TRUE(QDir::isAbsolutePath(rotors)) << rotors.toStdString();
  EXPECT_TRUE(rotors.endsWith(QStringLiteral("/INI/Rotors.ini")));
  EXPECT_FALSE(rotors.startsWith(QDir::currentPath() + QLatin1Char('/')));
  EXPECT_TRUE(QDir::isAbsolutePath(CurrentView.PathUseView(false, QString())));
}

TEST_F(TGlobalVariableTest, AViewFolderThatCannotBeMadeIsShown)
{
  WriteFile(QStringLiteral("INI/Views/GeneralViews"), "a file where the folder should be");
  CurrentView.SetName(QStringLiteral("Broken"));
  EXPECT_EQ(CurrentView.FName, QStringLiteral("Broken"));
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(
      TestMessages().Messages()[0].Text.endsWith(QStringLiteral("Error create file: ") + CurrentView.Fzelqo_view));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Set view error!"));
}

TEST_F(TGlobalVariableTest, GeneralViewsAreListedAndCheckedByFolder)
{
  QDir().mkpath(Path(QStringLiteral("INI/Views/GeneralViews/Contest")));
  QDir().mkpath(Path(QStringLiteral("INI/Views/GeneralViews/Portable")));
  QStringList views{QStringLiteral("old")};
  ListGeneralViews(views);
  views.sort();
  EXPECT_EQ(views,
            (QStringList{QStringLiteral("<Default view>"), QStringLiteral("Contest"), QStringLiteral("Portable")}));
  EXPECT_EQ(CheckGeneralViewName(QStringLiteral("contest")), QStringLiteral("contest"));
  EXPECT_EQ(CheckGeneralViewName(QString()), QString());
  EXPECT_EQ(CheckGeneralViewName(QStringLiteral("../GeneralViews")), QString());
  QDir(Path(QStringLiteral("INI/Views/GeneralViews/Portable"))).removeRecursively();
  EXPECT_EQ(CheckGeneralViewName(QStringLiteral("Portable")), QString());
}

TEST_F(TGlobalVariableTest, BroadcastListenerOnlyWhenAReceiveSwitchIsOn)
{
  TRecordingDigitalServices digital;
  SetDigitalServices(&digital);
  const auto& made = digital.FMade;
  const QString section = QStringLiteral("BroadcastData");
  FMain.WriteBool(section, QStringLiteral("Contact_Send_ADIF"), true);
  FMain.WriteString(section, QStringLiteral("ContactAddress_Send_ADIF"), QStringLiteral("10.0.0.2"));
  FMain.WriteInteger(section, QStringLiteral("SpotPort_Send_N1MM"), 70000);  // not a port
  ReadBroadcastSettings();
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(BroadcastDataServer(), nullptr);
  EXPECT_TRUE(BroadcastSettings.Contact_Send_ADIF);
  EXPECT_EQ(BroadcastSettings.ContactAddress_Send_ADIF, QStringLiteral("10.0.0.2"));
  EXPECT_EQ(BroadcastSettings.RadioAddress_Send_N1MM, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(BroadcastSettings.ContactPort_Send_ADIF, 2237);
  EXPECT_EQ(BroadcastSettings.SpotPort_Send_N1MM, 12060);

  FMain.WriteBool(section, QStringLiteral("Contact_Receive_N1MM"), true);
  FMain.WriteBool(section, QStringLiteral("Contact_Receive_ADIF"), true);
  ReadBroadcastSettings();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].Accept, 2 | 8);
  EXPECT_EQ(made[0].Interface, liLocalhost);  // not all interfaces unless asked
  EXPECT_EQ(made[0].Port, 12060);
  EXPECT_NE(BroadcastDataServer(), nullptr);

  FMain.WriteInteger(section, QStringLiteral("Receive_ListenInterface"), liAny);
  FMain.WriteInteger(section, QStringLiteral("Receive_Port"), 12061);
  ReadBroadcastSettings();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1].Interface, liAny);
  EXPECT_EQ(made[1].Port, 12061);
  FreeBroadcastDataServer();
  EXPECT_EQ(BroadcastDataServer(), nullptr);
}

TEST_F(TGlobalVariableTest, IOTAListOfACountryByItsThreeDigitCodeFromTheProgramFolder)
{
  QTemporaryDir program;
  const QString list = QStringLiteral("/CountryData/DxccIota.txt");
  QDir().mkpath(program.path() + QStringLiteral("/CountryData"));
  QFile shipped(program.path() + list);
  ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
  shipped.write("001=NA-001,------,NA-002,\r\n230=EU-042,EU-047\r\n[Other]\r\n001=XX-999\r\n");
  shipped.close();
  // A list in the data folder is not the shipped one.
  WriteFile(list.mid(1), "230=XX-000\r\n");

  QStringList references{QStringLiteral("old")};
  GetIOTAListForCall(QStringLiteral("DX1A"), references, program.path());
  EXPECT_EQ(references, (QStringList{QStringLiteral("NA-001"), QStringLiteral("NA-002")}));
  GetIOTAListForCall(QStringLiteral("DL1ABC"), references, program.path());
  EXPECT_EQ(references, (QStringList{QStringLiteral("EU-042"), QStringLiteral("EU-047")}));
  GetIOTAListForCall(QStringLiteral("K1ABC"), references, program.path());
  EXPECT_TRUE(references.isEmpty());
}

TEST_F(TGlobalVariableTest, FrequencyLockShowsItsSign)
{
  TFakeRadioServices radio(0);
  SetRadioServices(&radio);
  std::vector<bool>& shown = radio.Shown;
  TFreqLock lock;
  LockFreq(lock, 14025000);
  EXPECT_TRUE(lock.Locked);
  EXPECT_EQ(lock.Freq, 14025000u);
  LockFreqTCI(lock, -1500, 7000000);
  EXPECT_EQ(lock.IF, -1500);
  EXPECT_EQ(lock.DDS, 7000000u);
  SetFreqLocked(lock, false);
  EXPECT_FALSE(lock.Locked);
  EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
}

}  // namespace
