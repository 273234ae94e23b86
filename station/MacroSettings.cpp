#include "station/MacroSettings.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "platform/KeyboardState.h"

#include <map>

namespace {

const QString LineBreak = QStringLiteral("[LF]");
const QString EndMark = QStringLiteral("[RX]");

QString Key(const QString& Ident, const QString& Part, quint32 Mods)
{
  return Ident + Part + ModifierSuffix(Mods);
}

}  // namespace

QString ModifierSuffix(quint32 Mods)
{
  if (Mods & mkCtrl) {
    return QStringLiteral("CTRL");
  }
  if (Mods & mkAlt) {
    return QStringLiteral("ALT");
  }
  if (Mods & mkShift) {
    return QStringLiteral("SHIFT");
  }
  return QString();
}

QString ReadMacroString(const TQZIniFile* IniFile, const QString& Section, const QString& Ident, quint32 Mods)
{
  if (IniFile == nullptr) {
    return QString();
  }
  return IniFile->ReadString(Section, Key(Ident, QString(), Mods), QString());
}

bool ApplyRXRule(QString& Text)
{
  const qsizetype mark = Text.indexOf(EndMark);
  if (mark < 0 || mark + EndMark.size() == Text.size()) {
    return false;
  }
  Text.truncate(mark + EndMark.size());
  MSG(QStringLiteral("All text after macros [RX] was deleted!"), QStringLiteral("Warning!"), mbOK | mbIconWarning,
      false);
  return true;
}

void ReadMacroText(const TQZIniFile* IniFile, const QString& Section, const QString& Ident, QStringList& Lines,
                   quint32 Mods)
{
  QString text = ReadMacroString(IniFile, Section, Ident, Mods);
  ApplyRXRule(text);
  Lines = text.isEmpty() ? QStringList() : text.split(LineBreak);
}

void WriteMacroText(TQZIniFile* IniFile, const QString& Section, const QString& Ident, const QStringList& Lines,
                    quint32 Mods)
{
  QString text = Lines.join(LineBreak);
  ApplyRXRule(text);
  IniFile->WriteString(Section, Key(Ident, QString(), Mods), text);
}

QString ReadMacroCaption(const TQZIniFile* IniFile, const QString& Section, const QString& Ident,
                         const QString& Default, quint32 Mods)
{
  return IniFile ? IniFile->ReadString(Section, Key(Ident, QStringLiteral("Caption"), Mods), Default) : Default;
}

void WriteMacroCaption(TQZIniFile* IniFile, const QString& Section, const QString& Ident, const QString& Caption,
                       quint32 Mods)
{
  IniFile->WriteString(Section, Key(Ident, QStringLiteral("Caption"), Mods), Caption);
}

TColor ReadMacroColor(const TQZIniFile* IniFile, const QString& Section, const QString& Ident, quint32 Mods)
{
  return IniFile ? IniFile->ReadColor(Section, Key(Ident, QStringLiteral("Color"), Mods), clBtnFace) : clBtnFace;
}

void WriteMacroColor(TQZIniFile* IniFile, const QString& Section, const QString& Ident, TColor Color, quint32 Mods)
{
  IniFile->WriteColor(Section, Key(Ident, QStringLiteral("Color"), Mods), Color);
}

void ReadMacroFont(const TQZIniFile* IniFile, const QString& Section, const QString& Ident, TFontQZ& Font, quint32 Mods)
{
  Font = DefaultMacroFont();
  if (IniFile) {
    IniFile->ReadFont(Font, Section, Key(Ident, QStringLiteral("Font"), Mods), DefaultMacroFont());
  }
}

void WriteMacroFont(TQZIniFile* IniFile, const QString& Section, const QString& Ident, const TFontQZ& Font,
                    quint32 Mods)
{
  IniFile->WriteFont(Section, Key(Ident, QStringLiteral("Font"), Mods), Font);
}

const TFontQZ& DefaultMacroFont()
{
  static const TFontQZ font = [] {
    TFontQZ f;
    f.Name = QStringLiteral("MS Sans Serif");
    f.Size = 8;
    f.Color = clBlack;
    return f;
  }();
  return font;
}

quint32 GetModifierKeysState(bool WithMouse)
{
  return ProgramKeyboardState().State(WithMouse);
}

Qt::KeyboardModifiers GetShiftStateFromKeys(quint32 Mods)
{
  Qt::KeyboardModifiers shift;
  shift.setFlag(Qt::ShiftModifier, (Mods & mkShift) != 0);
  shift.setFlag(Qt::AltModifier, (Mods & mkAlt) != 0);
  shift.setFlag(Qt::ControlModifier, (Mods & mkCtrl) != 0);
  return shift;
}

namespace {

std::map<int, std::function<void(quint32)>>& MacroButtonWindows()
{
  static std::map<int, std::function<void(quint32)>> windows;
  return windows;
}

}  // namespace

int AddMacroButtonWindow(std::function<void(quint32 Mods)> SetButtonCaption)
{
  static int lastNumber = 0;
  MacroButtonWindows()[++lastNumber] = std::move(SetButtonCaption);
  return lastNumber;
}

void RemoveMacroButtonWindow(int Number)
{
  MacroButtonWindows().erase(Number);
}

void SetMacroButtonCaptions(quint32 Mods)
{
  // A copy: a window may close while it relabels.
  const auto windows = MacroButtonWindows();
  for (const auto& [number, setButtonCaption] : windows) {
    setButtonCaption(Mods);
  }
}
