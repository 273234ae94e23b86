#include "station/RadioInfo.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString Element(const QString& Name, const QString& Value)
{
  return QStringLiteral("     <") + Name + QLatin1Char('>') + Value.toHtmlEscaped() + QStringLiteral("</") + Name +
         QLatin1Char('>') + CRLF;
}

}  // namespace

quint64 FreqInTensOfHz(quint64 Hz)
{
  const quint64 units = Hz / 10;
  const quint64 rest = Hz % 10;
  return rest > 5 || (rest == 5 && units % 2 == 1) ? units + 1 : units;
}

QString RadioInfoText(const TRadioInfo& Info)
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + CRLF + QStringLiteral("<RadioInfo>") + CRLF +
         Element(QStringLiteral("StationName"), Info.StationName) +
         Element(QStringLiteral("RadioNr"), QString::number(Info.RadioNr)) +
         Element(QStringLiteral("Freq"), QString::number(FreqInTensOfHz(Info.FreqHz))) +
         Element(QStringLiteral("TXFreq"), QString::number(FreqInTensOfHz(Info.TxFreqHz))) +
         Element(QStringLiteral("Mode"), Info.Mode) + Element(QStringLiteral("OpCall"), Info.OpCall) +
         Element(QStringLiteral("Antenna"), Info.Antenna) + Element(QStringLiteral("Rotors"), Info.Rotors) +
         QStringLiteral("</RadioInfo>");
}
