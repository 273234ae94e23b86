#pragma once
// How dates, times and frequencies read in every window: the format items of
// the main menu with the format each stands for, the program's current
// formats (read from and written to the main settings), and the one
// frequency text of all windows with its parsing back. The log grid, the QSO
// entry and the QSO save read the current formats through this unit; the
// main menu's format items change them. Main thread only (the formats are
// one program-wide value, changed only by the menu items).

#include <QChar>
#include <QString>

#include <stdexcept>
#include <vector>

class TQZIniFile;

// One format item of the main menu: its component name and caption, its Tag
// (the time and date index, the frequency unit multiplier or the decimal
// places) and the format with its separator.
struct TFormatItem {
  QString MenuName;
  QString Caption;
  int Tag = 0;
  QString Format;
  QString Separator;
};

const std::vector<TFormatItem>& TimeFormatItems();
const std::vector<TFormatItem>& DateFormatItems();
// The date edit formats: Format is the caption, as the date fields take it.
const std::vector<TFormatItem>& DateEditFormatItems();
// Tag: the unit multiplier M (1 MHz, 1000 kHz, 1000000 Hz, 100000 dotted).
const std::vector<TFormatItem>& FreqUnitItems();
// Tag: the decimal places D of the MHz format (4 to 0).
const std::vector<TFormatItem>& FreqDigitItems();

constexpr int cFreqMhz = 1;
constexpr int cFreqKhz = 1000;
constexpr int cFreqHz = 1000000;
constexpr int cFreqDotted = 100000;

struct TDisplayFormats {
  QString TimeFormat = QStringLiteral("HH:mm");
  QString TimeSeparator = QStringLiteral(":");
  QString TimeMenuName = QStringLiteral("Format12d30Menu");
  QString DateFormat = QStringLiteral("dd-MM-yyyy");
  QString DateSeparator = QStringLiteral("-");
  QString DateMenuName = QStringLiteral("ddmmyyyy2Memu");
  QString DateEditMenuName = QStringLiteral("SetTimeEditFormatMenu1");
  int FreqFormatMult = cFreqMhz;
  QString FreqFormatMenuName = QStringLiteral("FreqFormatMhzMenu");
  int DigitPlace = 4;
  QString DigitPlaceMenuName = QStringLiteral("FreqFormat4MhzMenu");
  QChar DecimalSeparator = u'.';
  // Null: numbers are not grouped.
  QChar ThousandSeparator;
};

// The program's current formats; the defaults until ReadDisplayFormats.
TDisplayFormats& DisplayFormats();

// Reads the formats of the main settings (sections "DateTimeFormat" and
// "MainSetup"), with the defaults above and the system's decimal separator.
TDisplayFormats ReadDisplayFormats(const TQZIniFile& Settings);

// The item's format becomes current and is written to Settings: the time,
// date view or date edit item, the frequency unit, or the decimal places
// (which also switch the unit to MHz). False for an unknown item name.
bool ApplyFormatItem(TQZIniFile& Settings, TDisplayFormats& Formats, const QString& MenuName);

// The item names that are checked for Formats, one per group.
std::vector<QString> CheckedFormatItems(const TDisplayFormats& Formats);
// The date edit format ("DD-MM-YYYY") of the checked edit item.
QString EditDateFormat(const TDisplayFormats& Formats);

// The text shown when a frequency does not fit its format.
inline constexpr const char* BigDigitText = "Big digit... change freq format";

// The visible text of a frequency in MHz in Formats.
QString FromFreqToVisibleStr(double FreqMHz, const TDisplayFormats& Formats = DisplayFormats());
// The frequency in MHz of a visible text; std::invalid_argument when the
// text holds no digit.
double FromVisibleStrToFreq(const QString& Text, const TDisplayFormats& Formats = DisplayFormats());
// "Khz", "Hz" or "Mhz" for the unit.
QString GetFreqMhzKhzHzStr(const TDisplayFormats& Formats = DisplayFormats());

// A day serial's date and time in the current view formats.
QString FormatDateSerial(double Serial, const TDisplayFormats& Formats = DisplayFormats());
QString FormatTimeSerial(double Serial, const TDisplayFormats& Formats = DisplayFormats());
