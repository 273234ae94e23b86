/*
 * Loads the station data, the current view, the map colours and the broadcast settings from the
 * settings stores into program-wide objects. Getters of the station may answer from a band profile
 * instead of the stored field, so field and getter can differ. The choice of a view reads MyData,
 * which means LoadMyData has to run before TView::SetName for a profile's own view to be found.
 * Radio, reference data and the station's listeners are reached through service pointers that may
 * be null, and each use tests for that. FreeGlobalVariables puts the station, view and broadcast
 * objects back to their defaults.
 */
#include "Utils/GlobalVariable.h"

#include "Utils/CountryStatus.h"
#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "platform/StoredPath.h"

#include <QFile>

TMyData MyData;
TView CurrentView;
TMapColors MapColors;
TBroadcastSettings BroadcastSettings;

namespace {

const QString MainSetup = QStringLiteral("MainSetup");
const QString ViewFileName = QStringLiteral("zelqo_view.ini");

// The sole owner of the server. BroadcastDataServer() only lends the pointer, which dangles after
// the next ReadBroadcastSettings or FreeBroadcastDataServer.
std::unique_ptr<TBroadcastDataServerBase> BroadcastServer;

// With no main store the default is returned, so the loaders below need no test of their own.
QString ReadMain(const QString& Section, const QString& Key, const QString& Default = QString())
{
  const TQZIniFile* main = MainIniFile();
  return main ? main->ReadString(Section, Key, Default) : Default;
}

bool ReadMainBool(const QString& Section, const QString& Key, bool Default)
{
  const TQZIniFile* main = MainIniFile();
  return main ? main->ReadBool(Section, Key, Default) : Default;
}

// One coordinate of the home position from its three settings texts.
void ReadHomeDegrees(const QString& Prefix, bool IsLongitude, double& Degrees)
{
  const QString zero = QStringLiteral("0");
  const QString deg = ReadMain(MainSetup, Prefix + QStringLiteral("Gr"), zero);
  const QString min = ReadMain(MainSetup, Prefix + QStringLiteral("Min"), zero);
  const QString sec = ReadMain(MainSetup, Prefix + QStringLiteral("Sec"), zero);
  double value = 0;
  const TRefDataQuestions* refData = RefDataQuestions();
  // Missing reference data is reported like a bad text, and the || keeps the null pointer from
  // being used. Degrees is written only on success and otherwise keeps the value SetLocator reset
  // it to.
  if (refData == nullptr || !refData->DegMinSecTextToDegrees(deg, min, sec, value, IsLongitude)) {
    MSG(IsLongitude ? QStringLiteral("Error in home Longitude!") : QStringLiteral("Error in home Latitude!"),
        QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  Degrees = value;
}

// Most fields are written directly, without the setters. Locator and power do go through theirs,
// since SetLocator also works out the home coordinate and SetPower reports the watts.
void ReadProfileStation(TMyData& Data, const TQZIniFile& Profiles, const QString& Profile)
{
  auto read = [&](const char* Key) { return Profiles.ReadString(Profile, QString::fromLatin1(Key), QString()); };
  Data.FCallsign = read("Callsign");
  // Tests the call sign in effect, not the field just read: a band profile with a call sign keeps
  // the main settings' one from being fetched, even if this profile has none.
  if (Data.GetCallsign().isEmpty()) {
    Data.FCallsign = ReadMain(MainSetup, QStringLiteral("Call"));
  }
  Data.FOperator = read("Operator");
  Data.FName = read("Name");
  Data.FQTH = read("QTH");
  Data.SetLocator(read("Locator"));
  Data.FState = read("State");
  Data.FCounty = read("County");
  Data.FIOTA = read("IOTA");
  Data.FWFF = read("WFF");
  Data.FTrcvr = read("Trcvr");
  Data.FAntenna = read("Antenna");
  Data.SetPower(read("Power"));
  Data.FUser1 = read("User1");
  Data.FUser2 = read("User2");
  Data.FUser3 = read("User3");
  Data.FUseGPS = Profiles.ReadBool(Profile, QStringLiteral("UseGPS"), false);
  Data.FSelfView = Profiles.ReadBool(Profile, QStringLiteral("SelfView"), false);
}

// Used when no profile is chosen. Unlike the profile reader it announces the call sign through
// SetCallsign and stores the power without telling anyone.
void ReadMainStation(TMyData& Data)
{
  Data.SetCallsign(ReadMain(MainSetup, QStringLiteral("Call")));
  Data.FOperator = Data.GetCallsign();
  Data.FName = ReadMain(MainSetup, QStringLiteral("Name"));
  Data.FQTH = ReadMain(MainSetup, QStringLiteral("QTH"));
  // An empty locator makes SetLocator read the home position from the degree texts and derive the
  // locator from it.
  Data.SetLocator(QString());
  Data.FState = ReadMain(MainSetup, QStringLiteral("State"));
  Data.FCounty = ReadMain(MainSetup, QStringLiteral("County"));
  Data.FIOTA = ReadMain(MainSetup, QStringLiteral("IOTA"));
  Data.FWFF = ReadMain(MainSetup, QStringLiteral("WFF"));
  Data.FTrcvr = ReadMain(MainSetup, QStringLiteral("Trcvr"));
  Data.FAntenna = ReadMain(MainSetup, QStringLiteral("Antenna"));
  Data.FPower = ReadMain(MainSetup, QStringLiteral("Power"));
  // The main settings are not asked for these, so they are cleared; otherwise values of the
  // profile loaded before would remain.
  Data.FUser1.clear();
  Data.FUser2.clear();
  Data.FUser3.clear();
  Data.FUseGPS = false;
  Data.FSelfView = false;
}

// The folder (absolute, trailing "/") and caption location of the view a
// name chooses. Profile and log names become file-safe folder names; an
// empty one can't name a folder and passes to the next rule.
void ChooseViewFolder(const QString& Name, QString& Folder, QString& Location)
{
  // A name "Field" that is already file-safe gives the location "Views/GeneralViews/Field" and the
  // folder for "INI/Views/GeneralViews/Field/".
  auto viewIn = [&](const QString& Kind, const QString& Item) {
    Location = QStringLiteral("Views/") + Kind + QLatin1Char('/') + MakeFileSafeName(Item);
    Folder = DataPath(QStringLiteral("INI/") + Location + QLatin1Char('/'));
  };
  const QString logName = OpenLogTableName();
  // The first rule that fits wins: a named general view, then the profile's own view, then the
  // open log's view, and last the plain INI folder with an empty location.
  if (!Name.isEmpty()) {
    viewIn(QStringLiteral("GeneralViews"), Name);
  } else if (MyData.FSelfView && !MyData.FProfile.isEmpty()) {
    viewIn(QStringLiteral("ProfileViews"), MyData.FProfile);
  } else if (ReadMainBool(MainSetup, QStringLiteral("UseSelfIniView"), false) && !logName.isEmpty()) {
    viewIn(QStringLiteral("LogViews"), logName);
  } else {
    Folder = DataPath(QStringLiteral("INI/"));
    Location.clear();
  }
}

QString GeneralViewsFolder()
{
  return DataPath(QStringLiteral("INI/Views/GeneralViews"));
}

// The range is checked on the 32-bit value before narrowing: 70000 would otherwise wrap to 4464.
// Zero, negative and too large numbers give Default.
quint16 ReadPort(const TQZIniFile& Ini, const QString& Section, const QString& Key, quint16 Default)
{
  const qint32 value = Ini.ReadInteger(Section, Key, Default);
  return value >= 1 && value <= 65535 ? static_cast<quint16>(value) : Default;
}

// With no keys stored, nothing is sent and the addresses point to this machine.
void ReadSendSettings(const TQZIniFile& Ini, const QString& Section, TBroadcastSettings& S)
{
  auto flag = [&](const char* Key) { return Ini.ReadBool(Section, QString::fromLatin1(Key), false); };
  auto address = [&](const char* Key) {
    return Ini.ReadString(Section, QString::fromLatin1(Key), QStringLiteral("127.0.0.1"));
  };
  auto port = [&](const char* Key, quint16 Default) {
    return ReadPort(Ini, Section, QString::fromLatin1(Key), Default);
  };
  S.Radio_Send_N1MM = flag("Radio_Send_N1MM");
  S.Contact_Send_N1MM = flag("Contact_Send_N1MM");
  S.Spot_Send_N1MM = flag("Spot_Send_N1MM");
  S.Contact_Send_ADIF = flag("Contact_Send_ADIF");
  S.RadioAddress_Send_N1MM = address("RadioAddress_Send_N1MM");
  S.ContactAddress_Send_N1MM = address("ContactAddress_Send_N1MM");
  S.SpotAddress_Send_N1MM = address("SpotAddress_Send_N1MM");
  S.ContactAddress_Send_ADIF = address("ContactAddress_Send_ADIF");
  S.RadioPort_Send_N1MM = port("RadioPort_Send_N1MM", 12060);
  S.ContactPort_Send_N1MM = port("ContactPort_Send_N1MM", 12060);
  S.SpotPort_Send_N1MM = port("SpotPort_Send_N1MM", 12060);
  S.ContactPort_Send_ADIF = port("ContactPort_Send_ADIF", 2237);
}

// Each enabled kind adds its own bit: N1MM contacts (2) and ADIF contacts (8) together give 10.
// The result 0 means nothing is to be received, and ReadBroadcastSettings then creates no server.
int ReadAcceptedKinds(const TQZIniFile& Ini, const QString& Section)
{
  int accept = 0;
  const std::pair<const char*, int> kinds[] = {
      {"Radio_Receive_N1MM", 1}, {"Contact_Receive_N1MM", 2}, {"Spot_Receive_N1MM", 4}, {"Contact_Receive_ADIF", 8}};
  for (const auto& [key, bit] : kinds) {
    if (Ini.ReadBool(Section, QString::fromLatin1(key), false)) {
      accept |= bit;
    }
  }
  return accept;
}

}  // namespace

// ---- TMyData ------------------------------------------------------------------

QString TMyData::ProfileOr(const QString& Own, QString TProfileStation::*Field) const
{
  // Asks the radio services again at each call. A band profile that is found answers for good: an
  // empty field in it is returned empty and does not fall back to Own. A negative index means no
  // band profile.
  TProfileStation profile;
  const TRadioServices* radio = RadioServices();
  if (BandProfileIndex >= 0 && radio != nullptr && radio->GetProfileForFreq(BandProfileIndex, profile)) {
    return profile.*Field;
  }
  return Own;
}

QString TMyData::GetCallsign() const
{
  return ProfileOr(FCallsign, &TProfileStation::Callsign);
}

QString TMyData::GetOperator() const
{
  return ProfileOr(FOperator, &TProfileStation::Operator);
}

QString TMyData::GetName() const
{
  return ProfileOr(FName, &TProfileStation::Name);
}

QString TMyData::GetQTH() const
{
  return ProfileOr(FQTH, &TProfileStation::QTH);
}

QString TMyData::GetState() const
{
  return ProfileOr(FState, &TProfileStation::State);
}

QString TMyData::GetCounty() const
{
  return ProfileOr(FCounty, &TProfileStation::County);
}

QString TMyData::GetIOTA() const
{
  return ProfileOr(FIOTA, &TProfileStation::IOTA);
}

QString TMyData::GetWFF() const
{
  return ProfileOr(FWFF, &TProfileStation::WFF);
}

QString TMyData::GetTrcvr() const
{
  return ProfileOr(FTrcvr, &TProfileStation::Trcvr);
}

QString TMyData::GetAntenna() const
{
  return ProfileOr(FAntenna, &TProfileStation::Antenna);
}

QString TMyData::GetPower() const
{
  return ProfileOr(FPower, &TProfileStation::Power);
}

QString TMyData::GetUser1() const
{
  return ProfileOr(FUser1, &TProfileStation::User1);
}

QString TMyData::GetUser2() const
{
  return ProfileOr(FUser2, &TProfileStation::User2);
}

QString TMyData::GetUser3() const
{
  return ProfileOr(FUser3, &TProfileStation::User3);
}

// A valid locator typed in the entry goes before the band profile and the station's own; an
// unfinished or invalid one is passed over. HomeCoordinate does not follow the typed text, as only
// SetLocator changes it.
QString TMyData::GetLocator() const
{
  QString typed;
  const TRefDataQuestions* refData = RefDataQuestions();
  const TStationDataPeer* peer = StationDataPeer();
  if (peer != nullptr && peer->EntryOwnLocator(typed) && refData != nullptr && refData->IsValidLocator(typed)) {
    return typed;
  }
  return ProfileOr(FLocator, &TProfileStation::Locator);
}

// The peer is told the value set here, which can differ from GetCallsign() while a band profile
// applies.
void TMyData::SetCallsign(const QString& Value)
{
  FCallsign = Value;
  if (const TStationDataPeer* peer = StationDataPeer()) {
    peer->CallsignChanged(Value);
  }
}

void TMyData::SetOperator(const QString& Value)
{
  FOperator = Value;
}

void TMyData::SetName(const QString& Value)
{
  FName = Value;
}

void TMyData::SetQTH(const QString& Value)
{
  FQTH = Value;
}

void TMyData::SetLocator(const QString& Value)
{
  FLocator = Value;
  // Reset first, so a locator that can't be converted leaves no position of the previous one
  // behind. FLocator keeps the rejected text.
  HomeCoordinate = {};
  const TRefDataQuestions* refData = RefDataQuestions();
  if (!Value.isEmpty()) {
    double lat = 0;
    double lon = 0;
    if (refData == nullptr || !refData->LocatorToLatLon(Value, lat, lon)) {
      MSG(QStringLiteral("Error MyLocator in Profile!"), QStringLiteral("Error!"), mbOK | mbIconError);
      return;
    }
    HomeCoordinate = {lat, lon};
    return;
  }
  // For an empty locator the derivation runs the other way: position from the settings first, then
  // a locator from the position. The two must stay in this order.
  ReadHomeDegrees(QStringLiteral("Latitude"), false, HomeCoordinate.Lat);
  ReadHomeDegrees(QStringLiteral("Longitude"), true, HomeCoordinate.Lon);
  FLocator = refData != nullptr ? refData->LatLonToLocator6(HomeCoordinate.Lat, HomeCoordinate.Lon) : QString();
}

void TMyData::SetState(const QString& Value)
{
  FState = Value;
}

void TMyData::SetCounty(const QString& Value)
{
  FCounty = Value;
}

void TMyData::SetIOTA(const QString& Value)
{
  FIOTA = Value;
}

void TMyData::SetWFF(const QString& Value)
{
  FWFF = Value;
}

void TMyData::SetTrcvr(const QString& Value)
{
  FTrcvr = Value;
}

void TMyData::SetAntenna(const QString& Value)
{
  FAntenna = Value;
}

// Any text is stored, but only a whole number is reported: "100" is, "100W" and an empty text are
// not. The reported watts come from GetPower, so a band profile's power replaces Value, and a
// result of 0 or less is held back.
void TMyData::SetPower(const QString& Value)
{
  FPower = Value;
  bool isInteger = false;
  Value.toInt(&isInteger);
  if (!isInteger) {
    return;
  }
  const int watts = GetPower().toInt();
  const TStationDataPeer* peer = StationDataPeer();
  if (watts > 0 && peer != nullptr) {
    peer->PowerChanged(watts);
  }
}

void TMyData::SetUser1(const QString& Value)
{
  FUser1 = Value;
}

void TMyData::SetUser2(const QString& Value)
{
  FUser2 = Value;
}

void TMyData::SetUser3(const QString& Value)
{
  FUser3 = Value;
}

void TMyData::SetUseGPS(bool Value)
{
  FUseGPS = Value;
}

void LoadMyData(TMyData& Data, const QString& Profile)
{
  const TRadioServices* radio = RadioServices();
  // Set before the station is read, because GetCallsign and GetPower already depend on it during
  // loading. The frequency is divided by 1e6, so 14025000 is looked up as 14.025; without radio
  // services -1 turns band profiles off.
  Data.BandProfileIndex = radio != nullptr ? radio->GetProfileIndexForFreq(double(radio->ActiveFreqRx()) / 1e6) : -1;
  const TQZIniFile* profiles = ProfileIniFile();
  if (!Profile.isEmpty()) {
    Data.FProfile = Profile;
    // Gives ReadProfileStation something to refer to when there is no profile store. Both operands
    // are const objects of one type, so the choice copies neither.
    const TQZIniFile empty{QString()};
    ReadProfileStation(Data, profiles ? *profiles : empty, Profile);
  } else {
    Data.FProfile.clear();
    ReadMainStation(Data);
  }
  Data.FCountry = ReadMain(MainSetup, QStringLiteral("Country"));
  TCallCountry country;
  // A country in the settings wins. Otherwise it is taken from the call sign in effect, which is
  // why this follows the station reading; the separator below in turn needs the final country.
  if (Data.FCountry.isEmpty() && CountryOfCall(Data.GetCallsign(), country)) {
    Data.FCountry = country.MainPref;
  }
  const TRefDataQuestions* refData = RefDataQuestions();
  Data.FCountySeparator = refData != nullptr ? refData->StateCountySeparator(Data.FCountry) : QString();
  // Sent last, when the fields of Data are filled in.
  if (const TStationDataPeer* peer = StationDataPeer()) {
    peer->StationLoaded(Data.FProfile, Data.FUseGPS);
  }
}

// ---- TView ----------------------------------------------------------------------

void TView::SetName(const QString& Value)
{
  FName = Value;
  ChooseViewFolder(Value, FPath, Fzelqo_view_location);
  Fzelqo_view = FPath + ViewFileName;
  // A view file that exists is left alone; going on would copy the default view over the saved
  // one.
  if (QFile::exists(Fzelqo_view)) {
    return;
  }
  // A result of 2 is treated as failure. The path and location chosen above are kept even so.
  if (ForceFolder(FPath) == 2) {
    MSG(QStringLiteral("Error create file: ") + Fzelqo_view, QStringLiteral("Set view error!"), mbOK | mbIconError);
    return;
  }
  const QString defaultView = DataPath(QStringLiteral("INI/Views/") + ViewFileName);
  // Without a default view file the new folder simply stays without a view file.
  if (QFile::exists(defaultView)) {
    CopyFileTo(defaultView, Fzelqo_view);
  }
}

// Both bases end in "/", so AddonPath is given without slashes around it: "Sub" yields the base
// followed by "Sub/".
QString TView::PathUseView(bool UseView, const QString& AddonPath) const
{
  const QString base = UseView ? FPath : DataPath(QStringLiteral("INI/"));
  return AddonPath.isEmpty() ? base : base + AddonPath + QLatin1Char('/');
}

void ListGeneralViews(QStringList& Strings)
{
  Strings.clear();
  // A label for the list, not a folder name: passed to SetName it would choose a general view of
  // that name, while the plain INI folder can be reached only with an empty name.
  Strings.append(QStringLiteral("<Default view>"));
  GetSubFolderList(Strings, GeneralViewsFolder(), true);
}

// Returns the name as it was given, not in the folder's spelling, when a general view matches it
// regardless of case. A name that isn't file-safe or has no folder gives an empty string.
QString CheckGeneralViewName(const QString& Name)
{
  if (!IsFileSafeName(Name)) {
    return QString();
  }
  QStringList folders;
  GetSubFolderList(folders, GeneralViewsFolder(), true);
  return folders.contains(Name, Qt::CaseInsensitive) ? Name : QString();
}

// Works out the path by SetName's rules, but creates no folder or file and leaves CurrentView as
// it is.
QString GetViewFileFor(const QString& ViewName)
{
  QString folder;
  QString location;
  ChooseViewFolder(ViewName, folder, location);
  return folder + ViewFileName;
}

// ---- Map colours, broadcasts, IOTA, frequency lock ---------------------------

void ReadMapColors()
{
  const TQZIniFile* main = MainIniFile();
  if (!main) {
    return;
  }
  const QString section = QStringLiteral("MapColor");
  MapColors.Water = main->ReadColor(section, QStringLiteral("Water"), 0xFFFF00);
  MapColors.Land = main->ReadColor(section, QStringLiteral("Land"), 0x00FF00);
  MapColors.Border = main->ReadColor(section, QStringLiteral("Border"), 0xC0C0C0);
  MapColors.Graticules = main->ReadColor(section, QStringLiteral("Graticules"), 0xC0C0C0);
  MapColors.OutmapColor = main->ReadColor(section, QStringLiteral("OutmapColor"), 0);
  // Here the current colour is the default, so a missing key changes nothing, whereas the others
  // go back to a fixed colour.
  MapColors.SelfSpotColor = main->ReadColor(section, QStringLiteral("SelfSpotColor"), MapColors.SelfSpotColor);
}

void ReadBroadcastSettings()
{
  // Comes before the early returns, so no old server outlives a reload that finds receiving
  // switched off, and two servers never exist side by side.
  FreeBroadcastDataServer();
  const TQZIniFile* main = MainIniFile();
  if (!main) {
    return;
  }
  const QString section = QStringLiteral("BroadcastData");
  ReadSendSettings(*main, section, BroadcastSettings);
  const int accept = ReadAcceptedKinds(*main, section);
  if (accept == 0) {
    return;
  }
  // Checked as a number before the cast. The test takes liAny to liEthernet as one unbroken range,
  // so an interface added to the enum has to lie between them to be accepted.
  const qint32 stored = main->ReadInteger(section, QStringLiteral("Receive_ListenInterface"), liLocalhost);
  const TListenInterface listen =
      stored >= liAny && stored <= liEthernet ? static_cast<TListenInterface>(stored) : liLocalhost;
  const quint16 port = ReadPort(*main, section, QStringLiteral("Receive_Port"), 12060);
  if (const TDigitalServices* digital = DigitalServices()) {
    BroadcastServer = digital->CreateBroadcastDataServer(accept, listen, port);
  }
}

void FreeBroadcastDataServer()
{
  BroadcastServer.reset();
}

TBroadcastDataServerBase* BroadcastDataServer()
{
  return BroadcastServer.get();
}

void GetIOTAListForCall(const QString& Call, QStringList& Strings)
{
  GetIOTAListForCall(Call, Strings, ProgramFolderPath());
}

void GetIOTAListForCall(const QString& Call, QStringList& Strings, const QString& ProgramFolder)
{
  TCallCountry country;
  CountryOfCall(Call, country);
  // The code is padded to three digits to match the keys of the list: 5 becomes "005", 291 stays
  // "291".
  const QString key = QStringLiteral("%1").arg(country.ADIFCode, 3, 10, QLatin1Char('0'));
  TQZIniFile list(IncludeTrailingSlash(ProgramFolder) + QStringLiteral("CountryData/DxccIota.txt"));
  // The list is only looked up here, so this short-lived object is told not to save.
  list.SaveWhenExit = false;
  QString value = list.ReadString(QString(), key, QString());
  // "EU-005,------,EU-008," loses its filler and splits into EU-005, EU-008 and an empty item from
  // the last comma, which is dropped below. A missing key splits into one empty item, so Strings
  // ends up empty.
  value.remove(QStringLiteral("------,"));
  Strings = value.split(QLatin1Char(','));
  if (!Strings.isEmpty() && Strings.last().isEmpty()) {
    Strings.removeLast();
  }
}

void SetFreqLocked(TFreqLock& Lock, bool Locked)
{
  Lock.Locked = Locked;
  if (const TRadioServices* radio = RadioServices()) {
    radio->ShowFreqLockSign(Locked);
  }
}

// The frequency is stored before the flag, so Locked is not set while the old frequency still
// stands.
void LockFreq(TFreqLock& Lock, quint64 Freq)
{
  Lock.Freq = Freq;
  SetFreqLocked(Lock, true);
}

// Stores its own pair of values and leaves Lock.Freq untouched; the flag again comes last.
void LockFreqTCI(TFreqLock& Lock, qint32 IF, quint64 DDS)
{
  Lock.DDS = DDS;
  Lock.IF = IF;
  SetFreqLocked(Lock, true);
}

// Plain assignment is used instead of the setters, so the peer gets no notice of the emptied
// station. The server is destroyed before the settings it was started from are reset; MapColors
// keeps its values.
void FreeGlobalVariables()
{
  FreeCountryStatusFonts();
  SetAlarmSoundPlayer(nullptr);
  FreeBroadcastDataServer();
  MyData = TMyData();
  CurrentView = TView();
  BroadcastSettings = TBroadcastSettings();
}
