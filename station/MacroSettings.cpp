#include "station/MacroSettings.h"

#include "Utils/IniFile.h"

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
  return IniFile->ReadString(Section, Ident + ModifierSuffix(Mods), QString());
}
