#pragma once
// What the QSO entry asks of the subsystems above and beside it: the active
// radio's controls, the program-wide look-up timers and the active-call
// object, the keyers, the spot machine, the outside decoder program and the
// pick windows of other subsystems. Each subsystem registers its part at
// start-up; an empty hook is skipped. Until a radio is connected the entry's
// radio is the radio state the main program saved in the view settings
// (UseSavedRadioState). Main thread only.

#include "ui/QSOEntryDialogs.h"

#include <QString>
#include <QStringList>
#include <Qt>

#include <array>
#include <functional>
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

struct TQSOEntryHooks {
  // ---- The active radio (receive frequency in Hz). False when the radio
  // refused the frequency.
  std::function<bool(quint64 FreqHz)> SetRxFreq;
  std::function<void(const QString& ModeName, quint64 FreqHz)> SetModeName;

  // ---- The program-wide look-up timers (previous QSOs, service users and
  // clubs; internet callbooks) and the active-call object that starts them.
  std::function<void(int Milliseconds)> SetLocalLookUpInterval;
  std::function<void(int Milliseconds)> SetInternetLookUpInterval;
  // The internet timer's interval; unset: the entry keeps its own value.
  std::function<int()> InternetLookUpInterval;
  // The entry's call was changed by the operator or a program (action 1),
  // at the active radio's receive frequency.
  std::function<void(const QString& Call, quint64 FreqHz)> ActiveCallChanged;
  // The entry's call text changed in any way (the partial-call windows
  // search it).
  std::function<void(const QString& Call)> CallTextChanged;
  // The entry became the window of the active call (action 0).
  std::function<void()> EntryActivated;

  // The main window's hot keys, run first on every key of the entry; true
  // when one consumed the key.
  std::function<bool(int Key, Qt::KeyboardModifiers Shift)> MainHotKey;
  // The one frequency text of all windows (MHz); unset: MHz with 6 decimals.
  std::function<QString(double FreqMHz)> FreqToVisibleStr;

  // ---- Keyers, spots, windows of other subsystems
  std::function<void()> StopAutoCQ;
  std::function<void()> ResetCWMode;
  std::function<void(const QString& Call, const QString& Mode, quint64 FreqHz)> AddLocalSpot;
  std::function<void()> ShowStateCountyStatistic;
  // A field's text for the running outside decoder program ("Call",
  // "Name", "QTH", "RSTR", "RSTS", "Locator").
  std::function<void(const QString& Field, const QString& Text)> SendToDecoder;
  // The contest-ID window; true with an ADIF contest ID on OK.
  std::function<bool(QString& ContestID)> SelectContestID;
  // The "Send E-mail" window with the address as recipient.
  std::function<void(const QString& Address)> SendEMail;
  // The description of an IOTA reference; empty when unknown.
  std::function<QString(const QString& Reference)> IOTADescription;
  // The main window's hot-key commands by number (40/41 rotor short and
  // long path, 80 local spot, 81..83 send a spot via Telnet 1..3).
  std::function<void(int Command)> RunHotKeyCommand;
  // The main window's look-up of a call on a service ("QRZ.com", "QRZ.ru",
  // "425 DX News", "DX Summit", "QslDir", "HamQTH", "Club Log", "eQSL").
  std::function<void(const QString& Service, const QString& Call)> FindCallIn;
  // Opens the cluster window and adds the call to the favourite spots.
  std::function<void(const QString& Call, quint64 FreqHz, const QString& Mode, const QString& Band)> AddFavoriteSpot;
  // The internal callbook changed (its window reloads when open).
  std::function<void()> CallBookChanged;

  // ---- The rotor of the active radio
  std::function<bool()> RotorConnected;
  // A new call: the rotor turns to the heading when it is connected and set
  // to follow calls.
  std::function<void(int Heading)> TurnRotorToCall;

  // ---- The radio menu of the frequency panel and "Select band and mode"
  std::function<void(int Radio)> SetActiveRadio;  // 1 or 2
  // "RovAD", "OmniRig", "TCI", "Hamlib", "Flrig", "No Radio".
  std::function<void(const QString& BackEnd)> SelectRadioBackEnd;
  // Both radios for "Select band and mode"; unset: radio 1 is the entry's
  // radio and radio 2 a copy of it.
  std::function<std::array<TBandModeRadio, 2>()> BandModeRadios;
  // Applies one radio from the window; unset: radio 1 is tuned and set
  // through SetRxFreq and SetModeName, radio 2 is ignored.
  std::function<void(int Radio, const TBandModeRadio& Values, bool SetMode)> ApplyBandModeRadio;
  // The main window's grab-focus flag and the interval of its timer (ms).
  std::function<void(bool On, int IntervalMs)> SetGrabFocus;
  // The radio menu's state; unset: the items as built, all enabled.
  std::function<TEntryRadioMenu()> RadioMenu;

  // Services of a call for the look-up thread; must be safe on any thread.
  std::function<void(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog)> IsUserOf;
};

TQSOEntryHooks& QSOEntryHooks();

// Makes the radio state saved in the current view settings (section
// CATSetup: SavedFreq, SavedModeName) the entry's active radio, unless a
// radio source is already registered. Frequency and mode changes of the
// entry are then written there. No view: 14 MHz CW, and nothing changes.
void UseSavedRadioState(std::function<TQZIniFile*()> ViewOf);
