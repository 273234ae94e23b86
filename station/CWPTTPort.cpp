/*
 * Converts between stored port names and types, and works out which type a record has in use. The
 * names are looked up by enumeration value, so list and enum must keep the same order.
 * ReadCWPTTPortType starts from the stored name and then lets the radio's back end override it.
 */
#include "station/CWPTTPort.h"

#include "Utils/IniFile.h"

const QStringList CWPTTPortTypeNames = {
    QStringLiteral("None"),        QStringLiteral("COM"),
    QStringLiteral("LPT"),         QStringLiteral("LPT (Vrel or Tamsk int.)"),
    QStringLiteral("WinKey2"),     QStringLiteral("RadioPort"),
    QStringLiteral("OmniRig"),     QStringLiteral("OmniRig2"),
    QStringLiteral("PTT via CAT"),
};

TCWPTTPortType StrToCWPTTPortType(const QString& Name)
{
  for (qsizetype i = 0; i < CWPTTPortTypeNames.size(); ++i) {
    if (CWPTTPortTypeNames[i].compare(Name, Qt::CaseInsensitive) == 0) {
      return TCWPTTPortType(i);
    }
  }
  return cwpttNone;
}

QString GetCWPTTPortTypeName(TCWPTTPortType Type)
{
  // The list ends at index 8, so cwpttTCI (9) and cwpttHamlib (10) give an empty name.
  return Type < CWPTTPortTypeNames.size() ? CWPTTPortTypeNames[Type] : QString();
}

void FillCWPTTPortTypeList(QStringList& Strings, const std::vector<TCWPTTPortType>& Types, bool DropLast)
{
  Strings.clear();
  // The check for an empty list keeps the unsigned size from wrapping below 0.
  const size_t count = DropLast && !Types.empty() ? Types.size() - 1 : Types.size();
  for (size_t i = 0; i < count; ++i) {
    Strings.append(GetCWPTTPortTypeName(Types[i]));
  }
}

// Letter case counts here: "rts" gives 2.
int StrToControlLine(const QString& Text)
{
  if (Text == QLatin1String("RTS") || Text == QLatin1String("0")) {
    return 0;
  }
  if (Text == QLatin1String("DTR") || Text == QLatin1String("1")) {
    return 1;
  }
  return 2;
}

void InitCWPTTData(TCWPTTData& Data)
{
  Data.PortType = cwpttNone;
  Data.PortName.clear();
  Data.ControlPin = -1;
  Data.PortHandle = InvalidPortHandle;
  Data.LPTBase = 0;
}

TCWPTTPortType ReadCWPTTPortType(const TQZIniFile& BackEndFile, const TCWPTTData& Data, TCWPTTBackEnd BackEnd)
{
  const TCWPTTPortType stored =
      StrToCWPTTPortType(BackEndFile.ReadString(Data.Section, QStringLiteral("PortType"), QStringLiteral("None")));
  // Comes first because it overrides every stored type, for CW and PTT alike.
  if (BackEnd == cbeHamlibCW) {
    return cwpttHamlib;
  }
  if (stored == cwpttRadioPort) {
    switch (BackEnd) {
      case cbeOmniRig:
        return cwpttOmniRig;
      case cbeOmniRig2:
        return cwpttOmniRig_v2;
      case cbeOwnEngine:
        return cwpttRadioPort;
      default:
        return cwpttNone;
    }
  }
  // A PTT record with "None" on TCI stays cwpttNone.
  if (stored == cwpttNone && !Data.IsPTT && BackEnd == cbeTCI) {
    return cwpttTCI;
  }
  return stored;
}
