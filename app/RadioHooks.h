#pragma once
// The radio pair wired into Zelqo3's windows. The main form owns the
// TMainFormRadio (station/MainFormRadio.h) and runs its steps; the windows
// its reports reach (WindowHooks) are handed to the main form when it is
// made. Here the radios' changes reach the QSO entry, the entry's radio menu
// switches the active radio and its back end, that menu and the entry's
// radio label stay current, and the focus comes back to the entry after
// tuning when the entry asks for it. The entry's own view of the radio is
// ui/EntryRadio.h. Zelqo3 calls RegisterRadioHooks once, after the log
// store's hooks and before the main form is made; tests that start the main
// form call it the same way. Main thread only, but for ActiveRadioTransmits.

#include "station/MainFormRadio.h"
#include "ui/EntryRadio.h"

void RegisterRadioHooks();

// The windows the radio reports reach: the QSO entry or the contest window,
// the spot store, the windows that follow the radio and the wait window.
TRadioFormHooks WindowHooks();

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

// Hot-key commands 500-555: switches a radio's back end; false for other
// numbers or while the radios do not exist.
bool SwitchRadioCATType(int Command);

// After a radio's setup dialog: re-opens that radio, then sets the active
// radio from the view (in every case, so pass Reopen false after Cancel).
void RadioSetupClosed(int NumberRadio, bool Reopen);
// Whether the active radio transmits, as its last report said; any thread
// (the spot intake pauses while the station transmits).
bool ActiveRadioTransmits();
