#pragma once
// The one-key CW operating styles: DXpedition and DX-hunter mode of the QSO
// entry, and the contest window's run and search-and-pounce states. Enter
// and Space send the next message of the QSO from a template of the CW
// macro file, move the focus to the field filled next and, where the QSO is
// complete, save it. The step counter is one for the whole program. The
// windows involved live above this layer and are reached through
// CWModeHooks(). Main thread only.

#include <QString>
#include <Qt>

#include <functional>

class TQZIniFile;

struct TCWModeHooks {
  // The QSO entry's "DXpedtion mode" and "DX hunter mode" items.
  std::function<bool()> DXpeditionMode;
  std::function<bool()> DXHunterMode;
  // The contest window's ES mode item and its run (CQ) state.
  std::function<bool()> ContestESMode;
  std::function<bool()> ContestRunState;
  std::function<QString()> ContestCall;
  std::function<QString()> EntryCall;
  std::function<QString()> ContestReceivedNumber;
  std::function<bool()> ContestVisible;
  std::function<bool()> EntryVisible;
  std::function<void()> FocusEntryCall;
  std::function<void()> FocusContestCall;
  // The received-number field with all its text selected.
  std::function<void()> FocusContestNumber;
};
TCWModeHooks& CWModeHooks();

// The styles: none, DXpedition, DX hunter, contest run, contest search.
enum TCWModeStyle { cmsNone, cmsDXpedition, cmsDXHunter, cmsContestRun, cmsContestSearch };
TCWModeStyle CurrentCWModeStyle();

// The step counter (0, 1 or 2).
int& CWModeStep();

// One key: Key 0 resets the counter; Enter and Space of a style in force
// send through Send (SaveAfterRX asks for the QSO to be saved once the
// radio is back on receive) and are consumed (Key := 0).
void SendCWModeKey(int& Key, Qt::KeyboardModifiers Shift, const TQZIniFile* MacroFile,
                   const std::function<void(const QString& Text)>& Send, const std::function<void()>& SaveAfterRX);

// The DXpedition and DX-hunter templates as the template editor shows them:
// section, key and the default shown for a missing key.
struct TCWModeTemplate {
  const char* Section;
  const char* Key;
  const char* Default;
};
const TCWModeTemplate (&EditedCWModeTemplates())[8];
