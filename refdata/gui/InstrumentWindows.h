#pragma once
// Registers the station instrument and reference-list windows (GPS setup,
// compass, beacon monitor, the two partial-call windows, the internal
// callbook, RIC callbook, locators base and non-standard calls; their
// hooks are set by the caller) with the window factory,
// makes the serial port the GPS receiver's line and lets the QSO entry's
// typed call feed the partial-call windows. Zelqo3 calls it once at start-up,
// on the main thread.

#include <QString>

#include <functional>

class QWidget;
class TQZIniFile;
struct TMasterDatSources;

struct TInstrumentWindowsContext {
  std::function<TQZIniFile*()> MainSettings;
  std::function<TQZIniFile*()> ViewSettings;
  // The partial-call list and the current log.
  std::function<TMasterDatSources()> MasterDatSources;
  // A clicked partial call goes into the QSO entry (or contest) call field.
  std::function<void(const QString& Call)> PutCall;
};

void RegisterInstrumentWindows(const TInstrumentWindowsContext& Context);
