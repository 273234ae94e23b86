#pragma once
// The radio pair wired into Zelqo3's windows. The main form owns the
// TMainFormRadio (station/MainFormRadio.h) and runs its steps; the answers
// to its questions and the connections of its signals (TProgramRadioLinks)
// are handed to the main form when it is made. Here the radios' changes
// reach the QSO entry, the entry's radio menu switches the active radio and
// its back end, that menu and the entry's radio label stay current, and the
// focus comes back to the entry after tuning when the entry asks for it. The
// entry's own view of the radio is ui/EntryRadio.h. Zelqo3 calls
// RegisterRadioHooks once, after the log store's hooks and before the main
// form is made (it hands the settings their radio services); tests that
// start the main form call it the same way. Main thread only, but for
// ActiveRadioTransmits.

#include "station/MainFormRadio.h"
#include "ui/EntryRadio.h"
#include "ui/gui/ProgramLinks.h"

void RegisterRadioHooks();

// The radios' answers to the settings and the maps: the active radio's
// frequency, the band plan's per-frequency profiles and the frequency
// window's lock sign.
class TProgramRadioServices final : public TRadioServices {
public:
  quint64 ActiveFreqRx() const override;
  int GetProfileIndexForFreq(double FreqMHz) const override;
  bool GetProfileForFreq(int Index, TProfileStation& Profile) const override;
  void ShowFreqLockSign(bool Locked) const override;
};

// What the radios ask of the digital window, the outside programs and the
// contest.
class TProgramRadioQuestions final : public TRadioQuestions {
public:
  bool DigitalWindowActive() const override;
  bool ExtProgIsDigital() const override;
  bool UseExternalProgram() const override;
  bool ExtProgMode(TExtProgMode& Mode) const override;
  QStringList ContestModeList() const override;
};

// What the radios' reactions ask of the QSO entry or the contest window and
// of the spot store.
class TProgramRadioFormQuestions final : public TRadioFormQuestions {
public:
  bool EntryCall(TEntryCall& Call) const override;
  bool AutoInsertCallToSpot() const override;
  bool AutoClearCallField() const override;
  bool AutoInsertSpot() const override;
  bool ActiveCallWindowExists() const override;
  bool FindSpot(quint64 FreqHz, int Tolerance, TSpotPick& Spot) const override;
};

// The radios' questions answered, and their signals connected to the QSO
// entry or the contest window, the spot store, the windows that follow the
// radios, the CW keying server and the wait window: one list per object.
class TProgramRadioLinks final : public TRadioLinks {
public:
  TRadioFormQuestions& FormQuestions() override { return FFormQuestions; }
  TRadioQuestions& RadioQuestions() override { return FRadioQuestions; }
  void Connect(TMainForm& Form, TMainFormRadio& Radio) override;

private:
  TProgramRadioFormQuestions FFormQuestions;
  TProgramRadioQuestions FRadioQuestions;
};

// The entry's radio menu and grab-focus item on the main radio object;
// nothing while the radios do not exist.
class TMainEntryRadio final : public TEntryRadio {
public:
  void SetActiveRadio(int Radio) override;
  void SelectRadioBackEnd(const QString& BackEnd) override;
  void SetGrabFocus(bool On, int IntervalMs) override;
};
// The focus returns to the entry (or the contest window) IntervalMs after
// each tuning while On.
void SetGrabFocusOnChangeFreq(bool On, int IntervalMs);

// After a radio's setup dialog: re-opens that radio, then sets the active
// radio from the view (in every case, so pass Reopen false after Cancel).
void RadioSetupClosed(int NumberRadio, bool Reopen);
// Whether the active radio transmits, as its last report said; any thread
// (the spot intake pauses while the station transmits).
bool ActiveRadioTransmits();
