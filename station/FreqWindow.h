#pragma once
// What the frequency window computes, without its widgets: the digit pattern
// and the digit under the pointer of a seven-segment display, the texts of
// its mode, VFO and RIT/XIT labels, the layout of its button groups, and the
// actions of its displays and buttons on the active radio (tuning by a
// digit's step, the frequency lock, band, mode and macro buttons). The
// window (station/gui/FreqForm.h) calls these. Main thread only.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TTrxData;
struct TFreqLock;

inline constexpr int FreqMinDigits = 8;
inline constexpr int FreqMaxDigits = 10;
inline constexpr int FreqDefaultDigits = 9;
// The trailing digits drawn small (Hz, tens and hundreds of Hz).
inline constexpr int FreqSmallDigits = 3;
inline constexpr double FreqSmallDigitScale = 0.7;

// Digits clamped to 8..10.
int FreqDigitsInRange(int Digits);
// The last Digits + 2 characters of "0000 000.000".
QString FreqDisplayFormat(int Digits);
// The step in Hz of the digit under the pointer's X on a display Width
// pixels wide with Digits digits; 0 right of all digits.
quint64 FreqDigitStep(int Width, int Digits, int X);
// Freq moved by Step; false (Result untouched) for a downward step that is
// not below Freq.
bool SteppedFreq(quint64 Freq, quint64 Step, bool Up, quint64& Result);

// "A=A", "A=B", "B=A", "B=B", "A", "B"; empty (label hidden) for any other
// VFO word.
QString VfoText(quint32 Vfo);
// The radio mode word's name without "pm" ("CW_U"); "UNKNOWN" for a word
// without a name.
QString RadioModeText(quint32 ModeTrx);
// The two lines of the mode label: the log mode ("CW R" while CW reverse is
// on) and the radio mode.
QString ModeLabelText(const TTrxData& Radio);
// The RIT offset in kHz, then "/" and the XIT offset when both are on; only
// the XIT offset when only XIT is on.
QString RitXitText(bool RitOn, qint32 RitOffsetHz, bool XitOn, qint32 XitOffsetHz);

// ---- Button groups
enum TFreqButtonGroup { fbgModes, fbgBands, fbgMacros, FreqButtonGroupCount };
inline constexpr int FreqGroupCaptionHeight = 13;
inline constexpr int FreqButtonColumns = 6;
// Rows of a group: one, two and three.
int FreqGroupRows(TFreqButtonGroup Group);
// The client heights of the visible groups (in the order given) that share
// PanelHeight: each but the last gets its rows × the row height + 13, the
// last the rest.
std::vector<int> FreqGroupHeights(int PanelHeight, const std::vector<TFreqButtonGroup>& Visible);
// The six column widths of PanelWidth; the sixth takes what is left less 2.
std::vector<int> FreqColumnWidths(int PanelWidth);
// The window's least height for the visible groups.
int FreqFormMinHeight(bool Modes, bool Bands, bool Macros);
inline constexpr int FreqFormMinWidth = 200;

// The default captions of the 36 buttons, by object name ("ModeButton_1"
// "CW"); the macro buttons have none.
struct TFreqButtonDefault {
  QString Name;
  QString Caption;
  TFreqButtonGroup Group;
};
const std::vector<TFreqButtonDefault>& FreqButtonDefaults();

// ---- Actions on the active radio
// A digit step on the receive display (TxDisplay false) or the transmit
// display. With the lock on, the receive step moves the locked frequency
// (for a TCI radio its DDS) instead of the radio's own.
void TuneByStep(TTrxData& Radio, bool TxDisplay, quint64 Step, bool Up, TFreqLock* Lock);
// The lock off when on; else locked to the receive frequency (a TCI radio:
// its IF_A and DDS).
void ToggleFreqLock(TTrxData& Radio, TFreqLock& Lock);
// A band button: the band's last frequency (its lower edge when never used).
void TuneToBand(TTrxData& Radio, const QString& BandADIF);
// The "BM" button: the band plan's mode at the transmit frequency, narrowed
// to the running contest's modes.
void SetBandMapMode(TTrxData& Radio);
// Any mode button: "BM" or a mode name.
void ModeButtonClick(TTrxData& Radio, const QString& Caption);
// In their order, lines beginning with "[" go to KeyCommand (the main
// form's key commands), the others to the radio as custom commands with "|"
// as separator.
void RunFreqMacro(TTrxData& Radio, const QStringList& Lines, const std::function<void(const QString&)>& KeyCommand);
