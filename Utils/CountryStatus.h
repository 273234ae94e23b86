#pragma once
// The 20 country statuses of a spot or call: how each is shown (font, colour,
// transparency, highlight), whether it is an alarm and which sound it plays,
// and the operator's priority order that picks the one status that wins.
// The settings dialog rebuilds the tables on the main thread while spot
// threads read them, so the tables are published as immutable snapshots that
// are swapped whole: a reader keeps the snapshot it took and never sees a
// half-written table. The alarm sound goes through a replaceable player.

#include "Utils/ColorFontText.h"

#include <QString>

#include <array>
#include <memory>

class TQZIniFile;

enum TAlarmStatusIdent : quint8 {
  cfsiErrorCountry,
  cfsiErrorBandMode,
  cfsiDupeQSO,
  cfsiDupeQSO2,
  cfsiDupeQSO3,
  cfsiNotNeed,
  cfsiNewCall,
  cfsiNewCall2,
  cfsiNewCall3,
  cfsiSelectedCall,
  cfsiNewCountry,
  cfsiNewBandMode,
  cfsiNewBand,
  cfsiNewMode,
  cfsiNewModeOnThisBand,
  cfsiNotCfm,
  cfsiNotCfmBandMode,
  cfsiNotCfmBand,
  cfsiNotCfmMode,
  cfsiNotCfmModeOnThisBand
};
constexpr int cCountryStatusCount = 20;

// The fixed facts of a status: the name in settings keys, the caption shown
// to the operator, its bit in a status mask and its default colour.
struct TAlarmStatusInfo {
  QString SettingsName;
  QString Caption;
  quint32 StatusBit = 0;
  TColor DefaultColor = clBlack;
};
const TAlarmStatusInfo& AlarmStatusInfo(TAlarmStatusIdent Ident);

// The settings of one status.
struct TAlarmStatus {
  bool AlarmedSpot = false;
  bool UseHighlight = false;
  TFontQZ Font;
  bool TransparentFont = false;
  TColor Color = clBlack;
  bool AlarmSoundForSpot = false;
  bool AlarmSoundForJT = false;
  QString SoundFile;

  // Reads the status's settings from the main settings; a missing font key
  // keeps Font as it is.
  void Init(TAlarmStatusIdent Ident, const TQZIniFile& MainIni);
};

using TStatusPriority = std::array<TAlarmStatusIdent, cCountryStatusCount>;

// The number of contest fonts: the duplicate font, one per contest status
// value 1, 2, 4, 8, 16 and 32, and one for every other value.
constexpr int cContestFontCount = 8;

// One published state of all status tables. Never changed once published.
struct TCountryStatusStyles {
  std::array<TAlarmStatus, cCountryStatusCount> AlarmStatuses;
  TStatusPriority StatusPriority{};
  TFontQZ BandMapFont;
  std::array<TFontQZ, cContestFontCount> ContestFonts;
};

// The style every status font and the band-map font start with.
TFontQZ DefaultCountryStatusFont();

// The current snapshot; before CreateCountryStatusFonts, the defaults.
std::shared_ptr<const TCountryStatusStyles> CountryStatusStyles();
void PublishCountryStatusStyles(std::shared_ptr<const TCountryStatusStyles> Styles);

// Publishes the default tables: default fonts and colours, default order.
void CreateCountryStatusFonts();
// Drops the published tables (program end); readers fall back to defaults.
void FreeCountryStatusFonts();

// The default text of ColorOfCountryStatus/Priority.
QString DefaultStatusPriorityText();
// The priority order of a stored group order; false (and the default order)
// when Text does not name each of the five groups exactly once.
bool ParseStatusPriority(const QString& Text, TStatusPriority& Priority);

// Reads every status and the order from the main settings, publishes them,
// then has the cluster window redisplay its tables. Main thread.
void ReadCountryStatusPriorities(const TQZIniFile& MainIni);

// Any thread, against the current snapshot.
TAlarmStatusIdent GetTopCountryStatus(quint32 StatusMask);
bool IsCountryStatusHighlighted(quint32 StatusMask);
// Bit 0x10 or 0x20 of a spot's flag byte.
bool IsSpotFlagSelfOrAlarm(quint8 Flags);

// ---- Drawing styles of a status mask (the cluster, band maps, decoder lists)

// The font, colour and transparency for StatusMask: in contest operation the
// contest font (GetCountryStatusFontFor) with Transparent set and Color left
// as it is; otherwise the first enabled status in priority order that shares
// a bit with the mask, or DefaultFont/DefaultColor with Transparent set.
void GetCountryStatusFont(quint32 StatusMask, TFontQZ& Font, TColor& Color, const TFontQZ& DefaultFont,
                          TColor DefaultColor, bool& Transparent);
// The same, pointing Font at the published font object (kept alive by the
// pointer even when newer tables are published).
void GetCountryStatusFont(quint32 StatusMask, std::shared_ptr<const TFontQZ>& Font, TColor& Color,
                          const std::shared_ptr<const TFontQZ>& DefaultFont, TColor DefaultColor, bool& Transparent);
// The contest-operation font of a status: 0x4000 (a duplicate) the duplicate
// font, else the font of the value 1, 2, 4, 8, 16 or 32, else the last one.
void GetCountryStatusFontFor(quint32 Status, TFontQZ& Font);
void GetCountryStatusFontFor(quint32 Status, std::shared_ptr<const TFontQZ>& Font);

// ---- Alarm sounds

// Plays alarm sounds without waiting for them. Any thread.
class TAlarmSoundPlayer {
public:
  virtual ~TAlarmSoundPlayer() = default;
  // True from PlayAsync until the sound has ended or failed.
  virtual bool IsPlaying() const = 0;
  // False when there is no output device of that number.
  virtual bool SetDeviceID(int DeviceID) = 0;
  virtual void PlayAsync(const QString& FileName) = 0;
};

// The player of the alarm sounds (program start); null plays nothing.
void SetAlarmSoundPlayer(std::shared_ptr<TAlarmSoundPlayer> Player);

// Kind 0 for a spot, 1 for a decoded call. Plays the winning status's sound
// when its switch for Kind is on, unless a sound still plays: an alarm never
// interrupts another. Runs on the spot thread that evaluates the spot.
void PlayCountryStatusAlarm(quint32 StatusMask, int Kind);
