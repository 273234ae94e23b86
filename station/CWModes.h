#pragma once
// The one-key CW operating styles: DXpedition and DX-hunter mode of the QSO
// entry, and the contest window's run and search-and-pounce states. Enter
// and Space send the next message of the QSO from a template of the CW
// macro file, move the focus to the field filled next and, where the QSO is
// complete, save it. The step counter is one for the whole program. The
// windows involved live above this layer and are asked through the
// interfaces below, which the program's wiring implements. Main thread
// only.

#include <QString>
#include <Qt>

#include <functional>

class TMacroContext;
class TQZIniFile;

// The QSO entry window as the styles see it; a closed window answers false
// or empty and does nothing.
class TCWModeEntry {
public:
  virtual ~TCWModeEntry() = default;
  // Its "DXpedtion mode" and "DX hunter mode" items.
  virtual bool DXpeditionMode() const = 0;
  virtual bool DXHunterMode() const = 0;
  virtual QString Call() const = 0;
  virtual bool Visible() const = 0;
  virtual void FocusCall() = 0;
};

// The contest window as the styles see it; a closed window answers false
// or empty and does nothing.
class TCWModeContest {
public:
  virtual ~TCWModeContest() = default;
  // Its ES mode item and its run (CQ) state.
  virtual bool ESMode() const = 0;
  virtual bool RunState() const = 0;
  virtual QString Call() const = 0;
  virtual QString ReceivedNumber() const = 0;
  virtual bool Visible() const = 0;
  virtual void FocusCall() = 0;
  // The received-number field with all its text selected.
  virtual void FocusNumber() = 0;
};

// The windows a key acts on: the macro context tells whether the contest
// window exists and saves the QSO.
struct TCWModeWindows {
  TMacroContext& Macros;
  TCWModeEntry& Entry;
  TCWModeContest& Contest;
};

// The styles: none, DXpedition, DX hunter, contest run, contest search.
enum TCWModeStyle { cmsNone, cmsDXpedition, cmsDXHunter, cmsContestRun, cmsContestSearch };
TCWModeStyle CurrentCWModeStyle(const TCWModeWindows& Windows);

// The step counter (0, 1 or 2).
int& CWModeStep();

// One key: Key 0 resets the counter; Enter and Space of a style in force
// send through Send (SaveAfterRX asks for the QSO to be saved once the
// radio is back on receive) and are consumed (Key := 0).
void SendCWModeKey(int& Key, Qt::KeyboardModifiers Shift, const TCWModeWindows& Windows, const TQZIniFile* MacroFile,
                   const std::function<void(const QString& Text)>& Send, const std::function<void()>& SaveAfterRX);

// The DXpedition and DX-hunter templates as the template editor shows them:
// section, key and the default shown for a missing key.
struct TCWModeTemplate {
  const char* Section;
  const char* Key;
  const char* Default;
};
const TCWModeTemplate (&EditedCWModeTemplates())[8];
