/*
 * Turns a mask of status bits into something to show or hear: a font and colour, the single
 * winning status, or an alarm sound. A fixed table gives each status its bit, while a style
 * snapshot holds the operator's switches, fonts and priority order. Readers take the current
 * snapshot once per call and walk it without its lock; ReadCountryStatusPriorities copies it,
 * fills the copy from the settings and publishes that copy in one swap. Two mutexes guard the
 * shared state, one for the snapshot pointer and one for the sound player.
 */
#include "Utils/CountryStatus.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"

#include <QStringList>

#include <mutex>
#include <vector>

namespace {

// This section holds the alarm switches, sound files and sound device; the one below holds the
// look of the statuses and their order.
const QString SpotMachineSection = QStringLiteral("SpotMachine");
const QString StyleSection = QStringLiteral("ColorOfCountryStatus");

// Indexed directly by TAlarmStatusIdent, so the rows must stay in the order of the enum. The first
// text of a row becomes part of its settings keys, and changing it would cut the status off from
// stored settings. Each row has a single bit of its own, so one mask can carry several statuses.
const std::array<TAlarmStatusInfo, cCountryStatusCount>& StatusTable()
{
  static const std::array<TAlarmStatusInfo, cCountryStatusCount> table = {{
      {QStringLiteral("ErrorCountry"), QStringLiteral("Error country"), 0x10000000, 0xC0C0C0},
      {QStringLiteral("ErrorBandMode"), QStringLiteral("Error band/mode"), 0x20000000, 0xC0C0C0},
      {QStringLiteral("DupeQSO"), QStringLiteral("Dupe QSO (On this Band+Mode)"), 0x4000, 0xC0C0C0},
      {QStringLiteral("DupeQSO2"), QStringLiteral("Dupe QSO (On this Band)"), 0x8000, 0xC0C0C0},
      {QStringLiteral("DupeQSO3"), QStringLiteral("Dupe QSO (Any Band, any Mode)"), 0x10000, 0xC0C0C0},
      {QStringLiteral("NotNeed"), QStringLiteral("Country not need"), 0x1, 0xFFFFFF},
      {QStringLiteral("NewCall"), QStringLiteral("New Call (Any Band, any Mode)"), 0x8, 0x00FFFF},
      {QStringLiteral("NewCall2"), QStringLiteral("New Call (On this Band)"), 0x4, 0x00FFFF},
      {QStringLiteral("NewCall3"), QStringLiteral("New Call (On this Band+Mode)"), 0x2, 0x00FFFF},
      {QStringLiteral("SelectedCall"), QStringLiteral("Selected Call"), 0x20000, 0x0000FF},
      {QStringLiteral("NewCountry"), QStringLiteral("New country"), 0x2000, 0x0000FF},
      {QStringLiteral("NewBandMode"), QStringLiteral("New country for Band and Mode"), 0x1000, 0x008000},
      {QStringLiteral("NewBand"), QStringLiteral("New country for Band"), 0x800, 0xFF0000},
      {QStringLiteral("NewMode"), QStringLiteral("New country for Mode"), 0x400, 0x008080},
      {QStringLiteral("NewModeOnThisBand"), QStringLiteral("New country for Mode on this Band"), 0x200, 0x008080},
      {QStringLiteral("NotCfm"), QStringLiteral("Contry not Cfm"), 0x100, 0xFF00FF},
      {QStringLiteral("NotCfmBandMode"), QStringLiteral("Contry not Cfm for Band and Mode"), 0x80, 0xFF00FF},
      {QStringLiteral("NotCfmBand"), QStringLiteral("Contry not Cfm for Band"), 0x40, 0xC0DCC0},
      {QStringLiteral("NotCfmMode"), QStringLiteral("Contry not Cfm for Mode"), 0x20, 0x800080},
      {QStringLiteral("NotCfmModeOnThisBand"), QStringLiteral("Contry not Cfm for Mode on this Band"), 0x10, 0x000080},
  }};
  return table;
}

// The five groups of the stored order, each with its statuses.
struct TPriorityGroup {
  // Compared with the stored text exactly, case included, and must not contain "#", which
  // separates the names there.
  QString Name;
  std::vector<TAlarmStatusIdent> Statuses;
};

// The groups hold 16 statuses (3 + 1 + 1 + 8 + 3). With the three that BuildPriority puts first
// and cfsiNotNeed at the end they fill the 20 places, so a change here must keep that sum and name
// no status twice.
const std::array<TPriorityGroup, 5>& PriorityGroups()
{
  static const std::array<TPriorityGroup, 5> groups = {{
      {QStringLiteral("Dupes"), {cfsiDupeQSO, cfsiDupeQSO2, cfsiDupeQSO3}},
      {QStringLiteral("Selected call"), {cfsiSelectedCall}},
      {QStringLiteral("Country not cfm"), {cfsiNotCfm}},
      {QStringLiteral("Country new/not cfm Band/Mode"),
       {cfsiNewBandMode, cfsiNewBand, cfsiNewMode, cfsiNewModeOnThisBand, cfsiNotCfmBandMode, cfsiNotCfmBand,
        cfsiNotCfmMode, cfsiNotCfmModeOnThisBand}},
      {QStringLiteral("New call"), {cfsiNewCall, cfsiNewCall2, cfsiNewCall3}},
  }};
  return groups;
}

// The group indices in stored order; false unless each group is named once.
bool ParseGroupOrder(const QString& Text, std::vector<int>& Order)
{
  // A failed parse leaves a partial list behind, and ParseStatusPriority passes that same list in
  // again for the default text.
  Order.clear();
  // Empty parts are dropped, so a leading, doubled or trailing "#" does not make the text invalid.
  const QStringList names = Text.split(QLatin1Char('#'), Qt::SkipEmptyParts);
  const auto& groups = PriorityGroups();
  for (const QString& name : names) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
      if (groups[i].Name == name) {
        found = i;
      }
    }
    if (found < 0 || std::find(Order.begin(), Order.end(), found) != Order.end()) {
      return false;
    }
    Order.push_back(found);
  }
  // The names are known and distinct by now, so the count alone shows whether a group is missing.
  return Order.size() == groups.size();
}

// Order must hold each group index once, as a successful ParseGroupOrder leaves it, because the
// places are filled without a bounds check. In the default order the dupes take places 3 to 5, the
// selected call 6, cfsiNotCfm 7, the band and mode group 8 to 15 and the new calls 16 to 18.
void BuildPriority(const std::vector<int>& Order, TStatusPriority& Priority)
{
  int next = 0;
  for (TAlarmStatusIdent first : {cfsiErrorCountry, cfsiErrorBandMode, cfsiNewCountry}) {
    Priority[next++] = first;
  }
  for (int group : Order) {
    for (TAlarmStatusIdent ident : PriorityGroups()[group].Statuses) {
      Priority[next++] = ident;
    }
  }
  Priority[next] = cfsiNotNeed;
}

TFontQZ ContestFont(TColor Color, TFontQZ::TFontStyles Style)
{
  TFontQZ font = DefaultCountryStatusFont();
  font.Color = Color;
  font.Style = Style;
  return font;
}

// The switches keep their initial false, so with these tables no status is highlighted, wins as an
// alarm or plays a sound.
std::shared_ptr<TCountryStatusStyles> MakeDefaultStyles()
{
  auto styles = std::make_shared<TCountryStatusStyles>();
  for (int i = 0; i < cCountryStatusCount; ++i) {
    styles->AlarmStatuses[i].Font = DefaultCountryStatusFont();
    styles->AlarmStatuses[i].Color = StatusTable()[i].DefaultColor;
  }
  ParseStatusPriority(DefaultStatusPriorityText(), styles->StatusPriority);
  styles->BandMapFont = DefaultCountryStatusFont();
  const TFontQZ::TFontStyles bold = TFontQZ::fsBold;
  // The places follow ContestFontIndex: 0 for a duplicate, 1 to 6 for the values 1 to 32, 7 for
  // the rest. Value 8, for example, takes place 4, which is bold red.
  styles->ContestFonts = {ContestFont(clSilver, bold), ContestFont(clBlue, {}),
                          ContestFont(clBlue, bold),   ContestFont(clBlue, bold),
                          ContestFont(clRed, bold),    ContestFont(clRed, bold),
                          ContestFont(clBlue, bold),   ContestFont(clSilver, TFontQZ::fsItalic)};
  return styles;
}

// The published snapshot. The lock guards only the pointer, so a swap or a
// read holds it for a few instructions and never while a table is built.
std::mutex StylesLock;
// Null before the first publication and after FreeCountryStatusFonts.
std::shared_ptr<const TCountryStatusStyles> PublishedStyles;

// Separate from StylesLock, so starting a sound does not hold up threads that fetch the styles.
std::mutex PlayerLock;
std::shared_ptr<TAlarmSoundPlayer> AlarmPlayer;

bool IsDupeStatus(TAlarmStatusIdent Ident)
{
  return Ident == cfsiDupeQSO || Ident == cfsiDupeQSO2 || Ident == cfsiDupeQSO3;
}

// Walks the priority order and returns the first status that is switched on as an alarm and shares
// a bit with the mask. For mask 0x2100, cfsiNewCountry (0x2000, place 2) wins over cfsiNotCfm
// (0x100) if its switch is on; otherwise cfsiNotCfm gets its turn. Dupes are passed over even when
// switched on, and cfsiNotNeed stands for no winner.
TAlarmStatusIdent TopStatusOf(const TCountryStatusStyles& Styles, quint32 StatusMask)
{
  // Positions 2 to 18: the errors (0, 1) and cfsiNotNeed (19) never win.
  for (int position = 2; position <= 18; ++position) {
    const TAlarmStatusIdent ident = Styles.StatusPriority[position];
    if (Styles.AlarmStatuses[ident].AlarmedSpot && !IsDupeStatus(ident) &&
        (StatusTable()[ident].StatusBit & StatusMask) != 0) {
      return ident;
    }
  }
  return cfsiNotNeed;
}

// The duplicate bit is tested on its own and beats whatever else is set, while the other values
// must match the whole status. So 0x4001 gives 0, 4 gives 3, and 3, a mix of two bits, gives the
// last place, 7.
int ContestFontIndex(quint32 Status)
{
  if (Status & 0x4000) {
    return 0;
  }
  static const std::array<quint32, 6> values = {1, 2, 4, 8, 16, 32};
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    if (Status == values[i]) {
      return i + 1;
    }
  }
  return cContestFontCount - 1;
}

// The style decision shared by both forms of GetCountryStatusFont: the font
// inside Styles to use, or null for the caller's default font.
const TFontQZ* SelectStatusFont(const TCountryStatusStyles& Styles, quint32 StatusMask, TColor& Color,
                                TColor DefaultColor, bool& Transparent)
{
  if (IsContestRunning()) {
    Transparent = true;
    return &Styles.ContestFonts[ContestFontIndex(StatusMask)];
  }
  // Unlike TopStatusOf, this looks at UseHighlight and at all 20 places, so errors, dupes and
  // cfsiNotNeed can set the style too.
  for (TAlarmStatusIdent ident : Styles.StatusPriority) {
    const TAlarmStatus& status = Styles.AlarmStatuses[ident];
    if (status.UseHighlight && (StatusTable()[ident].StatusBit & StatusMask) != 0) {
      Transparent = status.TransparentFont;
      Color = status.Color;
      // Points into Styles, so the caller must hold the snapshot until it has copied the font or
      // shared its ownership.
      return &status.Font;
    }
  }
  Transparent = true;
  Color = DefaultColor;
  return nullptr;
}

}  // namespace

const TAlarmStatusInfo& AlarmStatusInfo(TAlarmStatusIdent Ident)
{
  return StatusTable()[Ident];
}

// Builds the keys around the settings name: NewCall gives AlarmedSpotNewCallStatus,
// NewCallStatusFont and AlarmSoundNewCall, for instance. A missing colour key goes back to the
// table's default, whereas a missing font key keeps the font already held.
void TAlarmStatus::Init(TAlarmStatusIdent Ident, const TQZIniFile& MainIni)
{
  const QString& n = StatusTable()[Ident].SettingsName;
  AlarmedSpot =
      MainIni.ReadBool(SpotMachineSection, QStringLiteral("AlarmedSpot") + n + QStringLiteral("Status"), false);
  UseHighlight = MainIni.ReadBool(StyleSection, QStringLiteral("UseHighlight") + n + QStringLiteral("Status"), false);
  // A copy serves as the fallback, so that it is not the same object the read writes to.
  const TFontQZ current = Font;
  MainIni.ReadFont(Font, StyleSection, n + QStringLiteral("StatusFont"), current);
  TransparentFont =
      MainIni.ReadBool(StyleSection, QStringLiteral("Use") + n + QStringLiteral("StatusTransparent"), false);
  Color = MainIni.ReadColor(StyleSection, n + QStringLiteral("StatusColor"), StatusTable()[Ident].DefaultColor);
  AlarmSoundForSpot = MainIni.ReadBool(SpotMachineSection, QStringLiteral("Alarm") + n, false);
  AlarmSoundForJT = MainIni.ReadBool(QStringLiteral("ActiveCallsWindow"), QStringLiteral("Alarm") + n, false);
  SoundFile = MainIni.ReadString(SpotMachineSection, QStringLiteral("AlarmSound") + n, QString());
}

TFontQZ DefaultCountryStatusFont()
{
  TFontQZ font;
  font.Name = QStringLiteral("MS Sans Serif");
  font.Size = 8;
  font.Color = clBlack;
  return font;
}

// Returns a shared owner, so the tables stay valid for the caller even if another thread publishes
// new ones meanwhile.
std::shared_ptr<const TCountryStatusStyles> CountryStatusStyles()
{
  {
    std::lock_guard lock(StylesLock);
    if (PublishedStyles) {
      return PublishedStyles;
    }
  }
  // Built by the first call that finds nothing published; the language runs this initialisation
  // once even when several threads arrive together.
  static const std::shared_ptr<const TCountryStatusStyles> defaults = MakeDefaultStyles();
  return defaults;
}

void PublishCountryStatusStyles(std::shared_ptr<const TCountryStatusStyles> Styles)
{
  std::shared_ptr<const TCountryStatusStyles> old;
  {
    std::lock_guard lock(StylesLock);
    old = std::move(PublishedStyles);
    PublishedStyles = std::move(Styles);
  }
  // The old tables are freed here, outside the lock, or later by the last
  // reader still holding them.
}

void CreateCountryStatusFonts()
{
  PublishCountryStatusStyles(MakeDefaultStyles());
}

void FreeCountryStatusFonts()
{
  PublishCountryStatusStyles(nullptr);
}

QString DefaultStatusPriorityText()
{
  return QStringLiteral("Dupes#Selected call#Country not cfm#Country new/not cfm Band/Mode#New call");
}

bool ParseStatusPriority(const QString& Text, TStatusPriority& Priority)
{
  std::vector<int> order;
  const bool valid = ParseGroupOrder(Text, order);
  if (!valid) {
    ParseGroupOrder(DefaultStatusPriorityText(), order);
  }
  BuildPriority(order, Priority);
  return valid;
}

void ReadCountryStatusPriorities(const TQZIniFile& MainIni)
{
  // Starting from a copy carries over what the settings do not supply: the band-map font, the
  // contest fonts and status fonts without a key. The published object itself must not be touched,
  // as other threads may be reading it.
  auto styles = std::make_shared<TCountryStatusStyles>(*CountryStatusStyles());
  for (int i = 0; i < cCountryStatusCount; ++i) {
    styles->AlarmStatuses[i].Init(static_cast<TAlarmStatusIdent>(i), MainIni);
  }
  ParseStatusPriority(MainIni.ReadString(StyleSection, QStringLiteral("Priority"), DefaultStatusPriorityText()),
                      styles->StatusPriority);
  PublishCountryStatusStyles(std::move(styles));
  // This comes after publishing so that the redisplay picks up the new tables.
  if (const TSpotServices* spots = SpotServices()) {
    spots->RefreshClusterTables();
  }
}

TAlarmStatusIdent GetTopCountryStatus(quint32 StatusMask)
{
  return TopStatusOf(*CountryStatusStyles(), StatusMask);
}

// Checks the statuses from cfsiNewCall to the end of the enum, regardless of priority. Errors,
// dupes and cfsiNotNeed come earlier and do not count, so mask 0x4000 alone gives false even when
// that dupe status has a highlight style.
bool IsCountryStatusHighlighted(quint32 StatusMask)
{
  const auto styles = CountryStatusStyles();
  for (int i = cfsiNewCall; i <= cfsiNotCfmModeOnThisBand; ++i) {
    if (styles->AlarmStatuses[i].UseHighlight && (StatusTable()[i].StatusBit & StatusMask) != 0) {
      return true;
    }
  }
  return false;
}

bool IsSpotFlagSelfOrAlarm(quint8 Flags)
{
  return (Flags & 0x30) != 0;
}

void GetCountryStatusFont(quint32 StatusMask, TFontQZ& Font, TColor& Color, const TFontQZ& DefaultFont,
                          TColor DefaultColor, bool& Transparent)
{
  // This local owner keeps the chosen font alive until it has been copied into Font.
  const auto styles = CountryStatusStyles();
  const TFontQZ* font = SelectStatusFont(*styles, StatusMask, Color, DefaultColor, Transparent);
  Font = font ? *font : DefaultFont;
}

void GetCountryStatusFont(quint32 StatusMask, std::shared_ptr<const TFontQZ>& Font, TColor& Color,
                          const std::shared_ptr<const TFontQZ>& DefaultFont, TColor DefaultColor, bool& Transparent)
{
  const auto styles = CountryStatusStyles();
  const TFontQZ* font = SelectStatusFont(*styles, StatusMask, Color, DefaultColor, Transparent);
  // The aliasing pointer keeps the whole snapshot alive while Font is used.
  Font = font ? std::shared_ptr<const TFontQZ>(styles, font) : DefaultFont;
}

// Goes straight to the contest fonts without asking whether a contest is running; that choice is
// left to the caller.
void GetCountryStatusFontFor(quint32 Status, TFontQZ& Font)
{
  Font = CountryStatusStyles()->ContestFonts[ContestFontIndex(Status)];
}

void GetCountryStatusFontFor(quint32 Status, std::shared_ptr<const TFontQZ>& Font)
{
  const auto styles = CountryStatusStyles();
  Font = std::shared_ptr<const TFontQZ>(styles, &styles->ContestFonts[ContestFontIndex(Status)]);
}

void SetAlarmSoundPlayer(std::shared_ptr<TAlarmSoundPlayer> Player)
{
  std::lock_guard lock(PlayerLock);
  AlarmPlayer = std::move(Player);
}

void PlayCountryStatusAlarm(quint32 StatusMask, int Kind)
{
  const auto styles = CountryStatusStyles();
  const TAlarmStatusIdent top = TopStatusOf(*styles, StatusMask);
  // cfsiNotNeed, the result when nothing wins, lies below cfsiNewCall and ends the call here.
  if (top < cfsiNewCall || (Kind != 0 && Kind != 1)) {
    return;
  }
  const TAlarmStatus& status = styles->AlarmStatuses[top];
  // Only the winner is asked: if its sound is off, a lower status in the same mask stays silent
  // even if it has a sound.
  const bool enabled = Kind == 0 ? status.AlarmSoundForSpot : status.AlarmSoundForJT;
  if (!enabled || status.SoundFile.isEmpty()) {
    return;
  }
  const TQZIniFile* mainIni = MainIniFile();
  const int deviceID = mainIni ? mainIni->ReadInteger(SpotMachineSection, QStringLiteral("DeviceID"), 0) : 0;
  // One lock over the check and the start, so two spot threads can never
  // both find the player idle and start two sounds.
  std::lock_guard lock(PlayerLock);
  if (!AlarmPlayer || AlarmPlayer->IsPlaying()) {
    return;
  }
  // The device is set before each start, so a changed DeviceID setting applies from the next alarm
  // on.
  if (!AlarmPlayer->SetDeviceID(deviceID)) {
    MSG(QStringLiteral("Can not set DeviceID!"), QStringLiteral("PlayerForCall error!"), mbOK | mbIconError, false);
    return;
  }
  AlarmPlayer->PlayAsync(status.SoundFile);
}
