#pragma once
// The choice of the outside decoder program (WSJT-X, JTDX, MSHV, TrueTTY,
// CwType, CwGet, fldigi, DM780, MixW): the menu items' state as the view
// keeps it (section "UseExtProg"), the mode group of the program in use, and
// the checks before its link starts. The links themselves are reached
// through a TExtProgBridge; without one a start says that the program is
// not available here and the choice falls back to "not used". Main thread.

#include <QString>

#include <vector>

class TQZIniFile;

// Whether the program's "ExePath" must name an existing file: never (an
// automation server without a path), when it is set, or always.
enum TExePathRule { eprNone, eprWhenSet, eprRequired };

struct TExtProgKind {
  int Kind;           // the bridge's program kind
  QString Name;       // as in the item names: "Use" + Name + "Menu"
  QString Section;    // the program's section in the main settings
  QString ModeGroup;  // "CW" or "DIGITAL"
  TExePathRule ExePath;
};

// In the order in which the checked item is looked for.
const std::vector<TExtProgKind>& ExtProgKinds();
const TExtProgKind* FindExtProgKind(const QString& Name);

// The state of the choice: the checked program ("" for "not used"), whether
// a link runs, and the tool button's image and hint.
struct TExtProgMenuState {
  QString Program;
  bool StartStopChecked = false;
  int ButtonImageIndex = 0;
  QString ButtonHint;
};

// `RestoreExtPogMenu` / `SaveExtPogMenu` on the view settings; Current gives
// the button's defaults.
TExtProgMenuState RestoreExtPogMenu(const TQZIniFile& ViewIni, const TExtProgMenuState& Current);
void SaveExtPogMenu(TQZIniFile& ViewIni, const TExtProgMenuState& State);
// "", "CW" or "DIGITAL".
QString GetExtProgMode(const TExtProgMenuState& State);

// The links to the decoder programs (ui/gui/ExtProgMenu.h has the
// program's).
class TExtProgBridge {
public:
  virtual ~TExtProgBridge() = default;
  // Creates and starts the link of Kind; false when it did not start.
  virtual bool Start(const TExtProgKind& Kind) = 0;
  // Ends the running link; nothing when none runs.
  virtual void Stop() = 0;
};

// Why the program's "ExePath" keeps its link from starting (none set where
// one is needed, or no such file), with where to set it; empty when fine.
QString ExtProgPathProblem(const TExtProgKind& Kind, const TQZIniFile& MainIni);

// `BeginUseExtProg`: checks the program's file and starts its link through
// Bridge (none: not available). False (after telling the operator why) when
// it did not start; the caller then falls back to "not used".
bool BeginUseExtProg(const TExtProgMenuState& State, const TQZIniFile& MainIni, TExtProgBridge* Bridge);
