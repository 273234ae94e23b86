/*
 * Turns Enter and Space into the next message of a CW contact. SendCWModeKey picks the style from
 * the open windows, sees whether a call is entered and passes the key to the handler of that
 * style. The handler reads a template from the macro file, hands it to Send, moves the focus and
 * saves the QSO at once or through SaveAfterRX. DXpedition and contest run remember how far the
 * contact has got in the shared counter CWModeStep; the other two styles keep it at 0.
 */
#include "station/CWModes.h"

#include "station/Macros.h"

#include "Utils/IniFile.h"

namespace {

// Section names in the macro file. The spelling is part of the stored data and appears again in
// EditedCWModeTemplates, so both places must stay the same.
const QString DXpedtion = QStringLiteral("DXpedtionMode");
const QString DXHunter = QStringLiteral("DXHunterMode");
const QString ContestCQ = QStringLiteral("ContestCQMode");
const QString ContestSP = QStringLiteral("ContestSPMode");

// Exactly the one modifier.
bool Only(Qt::KeyboardModifiers Shift, Qt::KeyboardModifier Modifier)
{
  // Other modifier bits, such as the one Qt sets for keypad keys, are masked out first. Ctrl+Shift
  // matches neither modifier.
  return (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Modifier;
}

// Holds references to the arguments of one SendCWModeKey call, so it must not outlive that call.
struct TKeyContext {
  const TCWModeWindows& Windows;
  const TQZIniFile* File;
  const std::function<void(const QString&)>& Send;
  const std::function<void()>& SaveAfterRX;
  void SendTemplate(const QString& Section, const char* Key, const char* Default) const
  {
    // Without a macro file the built-in text is sent, so the keys still work.
    const QString text =
        File ? File->ReadString(Section, QLatin1String(Key), QLatin1String(Default)) : QString::fromLatin1(Default);
    Send(text);
  }
  bool ReadBool(const QString& Section, const char* Key, bool Default) const
  {
    return File ? File->ReadBool(Section, QLatin1String(Key), Default) : Default;
  }
  // Saves immediately, without waiting for the radio to return to receive as SaveAfterRX does.
  void SaveNow(TCWModeStyle Style) const
  {
    if (Style == cmsContestRun || Style == cmsContestSearch) {
      Windows.Macros.AppendQSOInLog();
    } else {
      Windows.Macros.SaveEntryQSO();
    }
  }
};

// With no call, the first Enter sends MYCALL and sets step 1; further ones send CQ_AND_MYCALL.
// Once a call is entered, Enter sends RSTS (step 2), and the next one sends TU, asks for the save
// and returns to step 0.
void DXpeditionKey(bool Enter, Qt::KeyboardModifiers Shift, bool HasCall, const TKeyContext& C)
{
  int& step = CWModeStep();
  if (Enter && HasCall && Only(Shift, Qt::ControlModifier)) {
    C.SaveNow(cmsDXpedition);
    step = 0;
  } else if (Enter && !HasCall) {
    if (step != 1) {
      C.SendTemplate(DXpedtion, "MYCALL", "[TX][MYCALL][RX]");
    } else {
      C.SendTemplate(DXpedtion, "CQ_AND_MYCALL", "[TX]CQ [MYCALL] <<<TEST>>>[RX]");
    }
    step = 1;
  } else if (Enter) {
    if (step != 2) {
      C.SendTemplate(DXpedtion, "RSTS", "[TX][CALL] {<<<[RSTS]>>>}[RX]");
      step = 2;
    } else {
      C.SendTemplate(DXpedtion, "TU", "[TX]TU[RX]");
      C.SaveAfterRX();
      step = 0;
    }
  } else if (!HasCall) {
    C.SendTemplate(DXpedtion, "CQ_AND_MYCALL", "[TX]CQ [MYCALL][RX]");
    step = 1;
  } else {
    C.SendTemplate(DXpedtion, "CALL", "[TX][CALL][RX]");
    // Space has already sent the call, so step 2 makes the next Enter go straight to TU and the
    // save.
    step = 2;
    C.Windows.Entry.FocusCall();
  }
}

void DXHunterKey(bool Enter, Qt::KeyboardModifiers Shift, bool HasCall, const TKeyContext& C)
{
  TCWModeEntry& entry = C.Windows.Entry;
  if (Enter && HasCall && Only(Shift, Qt::ControlModifier)) {
    C.SaveNow(cmsDXHunter);
  } else if (Enter) {
    C.SendTemplate(DXHunter, "QSL", "[TX]QSL UR <<<{[RSTS]}>>> TU[RX]");
    // The save needs a call, but the QSL text above goes out without one too.
    if (HasCall && C.ReadBool(DXHunter, "SAVEAFTERENTER", true)) {
      C.SaveAfterRX();
    }
    if (entry.Visible()) {
      entry.FocusCall();
    }
  } else {
    entry.FocusCall();
    if (Only(Shift, Qt::ControlModifier)) {
      C.SendTemplate(DXHunter, "DE_MYCALL", "[TX]DE [MYCALL] [MYCALL][RX]");
    } else {
      C.SendTemplate(DXHunter, "MYCALL", "[TX][MYCALL] [MYCALL][RX]");
    }
  }
}

// With no call, Enter and Space do the same and modifiers are ignored. With a call, Enter at step
// 0 or 1 sends the report and sets step 2; Enter at step 2 finishes the QSO once a number has been
// received.
void ContestRunKey(bool Enter, Qt::KeyboardModifiers Shift, bool HasCall, const TKeyContext& C)
{
  TCWModeContest& contest = C.Windows.Contest;
  int& step = CWModeStep();
  if (!HasCall) {
    if (step != 1) {
      C.SendTemplate(ContestCQ, "MYCALL", "[TX][MYCALL] <<<TEST>>>[RX]");
    } else {
      C.SendTemplate(ContestCQ, "CQ_AND_MYCALL", "[TX]CQ [MYCALL] <<<TEST>>>[RX]");
    }
    step = 1;
  } else if (!Enter) {
    C.SendTemplate(ContestCQ, "CALL", "[TX][CALL] {<<<[RSTS]>>> [NRSEND]}[RX]");
    step = 2;
    if (contest.Visible()) {
      contest.FocusCall();
    }
  } else if (Only(Shift, Qt::ControlModifier)) {
    C.SaveNow(cmsContestRun);
    step = 0;
  } else if (step != 2) {
    C.SendTemplate(ContestCQ, "NR", "[TX][CALL] {<<<[RSTS]>>> [NRSEND]}[RX]");
    contest.FocusNumber();
    // Step stays 2 after AGN, so the request can be repeated and a plain Enter completes the QSO
    // when the number is filled in.
    step = 2;
  } else if (Only(Shift, Qt::ShiftModifier) || contest.ReceivedNumber().isEmpty()) {
    C.SendTemplate(ContestCQ, "AGN", "[TX]AGN[RX]");
  } else {
    C.SaveNow(cmsContestRun);
    C.SendTemplate(ContestCQ, "TU", "[TX]TU [MYCALL] <<<TEST>>>[RX]");
    step = 0;
  }
}

void ContestSearchKey(bool Enter, Qt::KeyboardModifiers Shift, bool HasCall, const TKeyContext& C)
{
  TCWModeContest& contest = C.Windows.Contest;
  if (Enter && HasCall && Only(Shift, Qt::ControlModifier)) {
    C.SaveNow(cmsContestSearch);
  } else if (Enter) {
    const bool alt = Only(Shift, Qt::AltModifier);
    if (alt) {
      C.SendTemplate(ContestSP, "QSL_ALT", "[TX][MYCALL] <<<{[RSTS] [NRSEND]}>>>[RX]");
    } else {
      C.SendTemplate(ContestSP, "QSL", "[TX]TU <<<{[RSTS] [NRSEND]}>>>[RX]");
    }
    // Saving after Enter is on by default for the plain key and off for Alt+Enter; each has its
    // own setting.
    if (HasCall && C.ReadBool(ContestSP, alt ? "SAVEAFTERENTER_ALT" : "SAVEAFTERENTER", !alt)) {
      C.SaveAfterRX();
    }
    if (contest.Visible()) {
      contest.FocusCall();
    }
  } else {
    if (Only(Shift, Qt::ControlModifier)) {
      C.SendTemplate(ContestSP, "MYCALL_2", "[TX][MYCALL] [MYCALL][RX]");
    } else {
      C.SendTemplate(ContestSP, "MYCALL", "[TX][MYCALL][RX]");
    }
    if (contest.Visible()) {
      // With a call entered the received number is the next field to fill; without one it is the
      // call.
      HasCall ? contest.FocusNumber() : contest.FocusCall();
    }
  }
}

}  // namespace

int& CWModeStep()
{
  static int step = 0;
  return step;
}

TCWModeStyle CurrentCWModeStyle(const TCWModeWindows& Windows)
{
  // An existing contest window decides alone: with its ES mode off the result is cmsNone, even if
  // the entry window has a mode switched on.
  if (Windows.Macros.ContestWindowExists()) {
    if (!Windows.Contest.ESMode()) {
      return cmsNone;
    }
    return Windows.Contest.RunState() ? cmsContestRun : cmsContestSearch;
  }
  if (Windows.Entry.DXpeditionMode()) {
    return cmsDXpedition;
  }
  return Windows.Entry.DXHunterMode() ? cmsDXHunter : cmsNone;
}

void SendCWModeKey(int& Key, Qt::KeyboardModifiers Shift, const TCWModeWindows& Windows, const TQZIniFile* MacroFile,
                   const std::function<void(const QString& Text)>& Send, const std::function<void()>& SaveAfterRX)
{
  // Handled before the style is looked up, so the reset works with no style in force.
  if (Key == 0) {
    CWModeStep() = 0;
    return;
  }
  const TCWModeStyle style = CurrentCWModeStyle(Windows);
  if (style == cmsNone) {
    return;
  }
  // Done before the key is examined, so even a letter typed in these styles clears a step left by
  // contest run or DXpedition.
  if (style == cmsDXHunter || style == cmsContestSearch) {
    CWModeStep() = 0;
  }
  const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
  if (!enter && Key != Qt::Key_Space) {
    return;
  }
  // Consumed only here; keys rejected above keep their value for the caller.
  Key = 0;
  const bool contest = style == cmsContestRun || style == cmsContestSearch;
  const bool hasCall = !(contest ? Windows.Contest.Call() : Windows.Entry.Call()).isEmpty();
  const TKeyContext context{Windows, MacroFile, Send, SaveAfterRX};
  switch (style) {
    case cmsDXpedition:
      DXpeditionKey(enter, Shift, hasCall, context);
      break;
    case cmsDXHunter:
      DXHunterKey(enter, Shift, hasCall, context);
      break;
    case cmsContestRun:
      ContestRunKey(enter, Shift, hasCall, context);
      break;
    // Only cmsContestSearch gets here, as cmsNone returned earlier.
    default:
      ContestSearchKey(enter, Shift, hasCall, context);
      break;
  }
}

const TCWModeTemplate (&EditedCWModeTemplates())[8]
{
  static const TCWModeTemplate templates[8] = {
      {"DXpedtionMode", "MYCALL", "[TX][MYCALL][RX]"},
      {"DXpedtionMode", "CQ_AND_MYCALL", "[TX]CQ [MYCALL][RX]"},
      {"DXpedtionMode", "RSTS", "[TX][CALL] {[RSTS]}[RX]"},
      {"DXpedtionMode", "TU", "[TX]TU[RX]"},
      {"DXpedtionMode", "CALL", "[TX][CALL][RX]"},
      {"DXHunterMode", "QSL", "[TX]QSL UR <<<{[RSTS]}>>> TU[RX]"},
      {"DXHunterMode", "MYCALL", "[TX][MYCALL] [MYCALL][RX]"},
      {"DXHunterMode", "DE_MYCALL", "[TX]DE [MYCALL] [MYCALL][RX]"},
  };
  return templates;
}
