#pragma once
// The contest window's operating aids without its widgets: the band-change
// rule of the open contest (warns before a change that breaks the
// multi-operator rules; the radio's change itself always stands) and the
// markers of the multiplier grid, per contest band and mode, for the values
// of the QSO being typed. Main thread only; the grid reads the worked tables
// under the contest lock.

#include <QString>
#include <QStringList>

#include <vector>

// [ContestSetup] BandChange of Contest.ini.
enum TBandChangeRule { bcrNoLimits = 0, bcrTenMinutes = 1, bcrTenChangesPerHour = 2 };

// The band and mode last seen and the time (UTC day serial) of the last
// recorded change or the start of the current hour window; -1: long past.
struct TLastBand {
  QString BandName;
  QString ModeName;
  double TimeBandSet = -1;
};
TLastBand& LastBand();
int& BandChangeCount();

// The state when a contest opens: the radio's band and mode, no change yet.
void ResetBandChange(const QString& Band, const QString& Mode);
// Applies Rule to a band change at Now, asking the operator through MSG
// where the rule is about to be broken.
void ApplyBandChangeRule(int Rule, double Now);
// The radio moved to Band at Now: a contest band other than the last one
// runs the rule and becomes the last band. False when Band is not one of
// the contest's bands; the state is then left alone.
bool NoteBandChange(const QString& Band, int Rule, double Now);

// Grid markers: no multiplier information, new for one kind, new for a
// second kind; an empty cell is worked.
inline const QString MultCellUnknown = QStringLiteral("-");
inline const QString MultCellNew = QStringLiteral("+");
inline const QString MultCellDoubleNew = QStringLiteral("*");

// [band][mode] markers for the values of the current QSO (a leading "-" on
// a value is ignored; empty lines add nothing).
using TMultGridCells = std::vector<std::vector<QString>>;
TMultGridCells MultGridCells(const QStringList& Mults);
// The text of a band's cells: the leading digits, "," and "." of its name
// ("160" for "160M").
QString MultGridBandText(const QString& BandName);
// The column width for the widest mode name in pixels.
int MultGridColumnWidth(int WidestModeNamePx);
// The rows of a contest of BandCount bands have this fixed height, or 0
// when they fit themselves to the grid: a contest of up to four bands keeps
// rows of readable height.
int MultGridFixedRowHeight(int BandCount);

// ---- Function keys

// The contest macro store's section: the radio's mode group ("CW", "PHONE",
// "DIGITAL") + "Macros", + "CQ" in CQ mode.
QString ContestMacroSection(const QString& ModeGroup, bool CQMode);

// Where a function key's macro goes: the CW window sends it, the voice
// window plays it, the digital window puts it into its transmit pane. The
// voice and digital ends answer false when their window is closed.
// app/ implements it.
class TContestMacroSinks {
public:
  virtual ~TContestMacroSinks() = default;
  virtual void SendCW(const QString& Text) = 0;
  virtual bool PlayVoice(const QString& Text) = 0;
  virtual bool SendDigital(const QString& Text) = 0;
};
// Sends Text by the mode group; a closed voice or digital window is named
// in a warning and nothing is sent.
void SendContestMacro(const QString& ModeGroup, const QString& Text, TContestMacroSinks& Sinks);
