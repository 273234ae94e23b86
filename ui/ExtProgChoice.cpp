#include "ui/ExtProgChoice.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"

#include <QFileInfo>

namespace {

const QString UseExtProgSection = QStringLiteral("UseExtProg");

QString CheckedKey(const QString& Program)
{
  return QStringLiteral("Use") + Program + QStringLiteral("Menu_Checked");
}

}  // namespace

// fldigi's link checks its path itself: a running fldigi is attached to
// over XML-RPC without one.
const std::vector<TExtProgKind>& ExtProgKinds()
{
  static const std::vector<TExtProgKind> kinds = {
      {4, "CWType", "CWType", "CW", eprNone},      {3, "TrueTTY", "TrueTTY", "DIGITAL", eprNone},
      {5, "CWGet", "CWGet", "CW", eprNone},        {6, "Fldigi", "Fldigi", "DIGITAL", eprNone},
      {0, "WSJT", "WSJT", "DIGITAL", eprWhenSet},  {1, "JTDX", "JTDX", "DIGITAL", eprWhenSet},
      {8, "MixW", "MixW", "DIGITAL", eprRequired}, {7, "DM780", "DM780", "DIGITAL", eprWhenSet},
      {2, "MSHV", "MSHV", "DIGITAL", eprWhenSet},
  };
  return kinds;
}

const TExtProgKind* FindExtProgKind(const QString& Name)
{
  for (const TExtProgKind& kind : ExtProgKinds()) {
    if (kind.Name == Name) {
      return &kind;
    }
  }
  return nullptr;
}

TExtProgMenuState RestoreExtPogMenu(const TQZIniFile& ViewIni, const TExtProgMenuState& Current)
{
  TExtProgMenuState state;
  state.StartStopChecked =
      ViewIni.ReadBool(UseExtProgSection, QStringLiteral("StartStopUseExtProgMenu_Checked"), false);
  state.ButtonImageIndex =
      ViewIni.ReadInteger(UseExtProgSection, QStringLiteral("UseExtProgsButton_ImageIndex"), Current.ButtonImageIndex);
  state.ButtonHint =
      ViewIni.ReadString(UseExtProgSection, QStringLiteral("UseExtProgsButton_Hint"), Current.ButtonHint);
  for (const TExtProgKind& kind : ExtProgKinds()) {
    if (ViewIni.ReadBool(UseExtProgSection, CheckedKey(kind.Name), false)) {
      state.Program = kind.Name;
      break;
    }
  }
  return state;
}

void SaveExtPogMenu(TQZIniFile& ViewIni, const TExtProgMenuState& State)
{
  ViewIni.WriteBool(UseExtProgSection, QStringLiteral("StartStopUseExtProgMenu_Checked"), State.StartStopChecked);
  ViewIni.WriteInteger(UseExtProgSection, QStringLiteral("UseExtProgsButton_ImageIndex"), State.ButtonImageIndex);
  ViewIni.WriteString(UseExtProgSection, QStringLiteral("UseExtProgsButton_Hint"), State.ButtonHint);
  for (const TExtProgKind& kind : ExtProgKinds()) {
    ViewIni.WriteBool(UseExtProgSection, CheckedKey(kind.Name), State.Program == kind.Name);
  }
  ViewIni.WriteBool(UseExtProgSection, QStringLiteral("NotUseExtProgMenu_Checked"), State.Program.isEmpty());
}

QString GetExtProgMode(const TExtProgMenuState& State)
{
  const TExtProgKind* kind = FindExtProgKind(State.Program);
  return State.StartStopChecked && kind != nullptr ? kind->ModeGroup : QString();
}

QString ExtProgPathProblem(const TExtProgKind& Kind, const TQZIniFile& MainIni)
{
  const QString exePath = MainIni.ReadString(Kind.Section, QStringLiteral("ExePath"), QString());
  if (Kind.ExePath == eprRequired && exePath.isEmpty()) {
    return Kind.Name + QStringLiteral(
                           ": no program path is set.\r\nSet it in \"Options / External program / "
                           "Setup for external programs\".");
  }
  const bool checkFile = Kind.ExePath == eprRequired || (Kind.ExePath == eprWhenSet && !exePath.isEmpty());
  if (checkFile && !QFileInfo::exists(exePath)) {
    return Kind.Name + QStringLiteral(": File not found: ") + exePath +
           QStringLiteral("\r\nCheck the path in \"Options / External program / Setup for external programs\".");
  }
  return QString();
}

bool BeginUseExtProg(const TExtProgMenuState& State, const TQZIniFile& MainIni, TExtProgBridge* Bridge)
{
  const TExtProgKind* kind = FindExtProgKind(State.Program);
  if (kind == nullptr) {
    return false;
  }
  const QString problem = ExtProgPathProblem(*kind, MainIni);
  if (!problem.isEmpty()) {
    MSG(problem, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  if (Bridge == nullptr) {
    MSG(kind->Name + QStringLiteral(" link is not available on this system."), QStringLiteral("Error!"),
        mbOK | mbIconError);
    return false;
  }
  return Bridge->Start(*kind);
}
