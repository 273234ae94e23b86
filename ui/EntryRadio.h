#pragma once
// The QSO entry's radio served by the program's radio pair (station/Trx.h):
// the entry's view of the active radio, tuning and mode changes typed into
// the entry, both radios for "Select band and mode", and the back-end items
// and radio label of the entry's radio menu (named by the radio's settings;
// the back ends this build lacks are greyed). Without a radio pair the entry
// works the radio state saved in its view settings (section CATSetup:
// SavedFreq, SavedModeName) and the menu stays as built. The switches that
// only the program's main radio object works come in through TEntryRadio.
// Main thread only.

#include "ui/QSOEntryDialogs.h"
#include "ui/QSOEntryLogic.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

class TQZIniFile;

// The radio menu of the frequency panel as the radio layer shows it: one
// item per back end of the active radio, named as the entry builds them
// ("RovAD", "OmniRig", "TCI", "Hamlib", "Flrig", "No Radio"), and the text
// of the radio label ("Freq:" while it is empty).
struct TEntryRadioMenuItem {
  QString BackEnd;
  QString Caption;
  bool Checked = false;
  // False for a back end this build has not.
  bool Enabled = true;
};
struct TEntryRadioMenu {
  int ActiveRadio = 1;
  QString RadioLabel;
  std::vector<TEntryRadioMenuItem> BackEnds;
};

// What the entry's radio menu and grab-focus item switch on the program's
// main radio object; the program hands it to the entry it builds.
class TEntryRadio {
public:
  virtual ~TEntryRadio() = default;
  // 1 or 2.
  virtual void SetActiveRadio(int Radio) = 0;
  // "RovAD", "OmniRig", "TCI", "Hamlib", "Flrig", "No Radio".
  virtual void SelectRadioBackEnd(const QString& BackEnd) = 0;
  // The grab-focus flag and the interval of its timer (ms).
  virtual void SetGrabFocus(bool On, int IntervalMs) = 0;
};

// Tunes the active radio's receive frequency (Hz); false when it was refused
// (0 never tunes). Without a radio pair View keeps it (false without View).
bool SetEntryRxFreq(quint64 FreqHz, TQZIniFile* View);
// The operator's mode: the band map and the radio's readings no longer put
// their mode over it. Without a radio pair View keeps it.
void SetEntryModeName(const QString& ModeName, quint64 FreqHz, TQZIniFile* View);
// Both radios for "Select band and mode"; without a radio pair both are the
// entry's radio.
std::array<TBandModeRadio, 2> EntryBandModeRadios();
// "Select band and mode" OK for radio Index (0 or 1). Without a radio pair
// only radio 0 counts: its mode or else its frequency goes to View.
void ApplyEntryBandModeRadio(int Index, const TBandModeRadio& Values, bool SetMode, TQZIniFile* View);
// The radio menu's state; none without a radio pair.
std::optional<TEntryRadioMenu> EntryRadioMenu();

// The active radio as the entry sees it: the radio pair's active radio, its
// mode with the sub-mode of a decoder link that gives the mode. Without a
// radio pair the radio state saved in the program's view settings (14 MHz CW
// when they keep none), without those a default TEntryRadioState.
TEntryRadioState ActiveEntryRadio();
