#include "spots/SpotXML.h"

#include "Utils/ProgramLog.h"
#include "Utils/SocketThreads.h"
#include "Utils/SystemInfo.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "platform/DateTime.h"
#include "spots/SpotStatus.h"

#include <QStringList>

namespace {

QString Element(const char* Name, const QString& Value)
{
  const QString name = QString::fromLatin1(Name);
  return QStringLiteral("     <") + name + u'>' + Value.toHtmlEscaped() + QStringLiteral("</") + name + u'>';
}

QString KHzText(quint64 FreqHz, int Decimals)
{
  return QString::number(double(FreqHz) / 1000.0, 'f', Decimals);
}

}  // namespace

QString SpotXMLStatus(quint32 CountryStatus)
{
  if ((CountryStatus & csDupeQSO) != 0) {
    return QStringLiteral("dupe");
  }
  if ((CountryStatus & (quint32(stNewCountry) | csContestTwoMults)) != 0) {
    return QStringLiteral("double mult");
  }
  if ((CountryStatus & (quint32(stNewBand) | csContestOneMult)) != 0) {
    return QStringLiteral("single mult");
  }
  return QString();
}

QString SpotXMLText(const TSpot& Spot, const QString& StationName)
{
  QStringList lines = {
      QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
      QStringLiteral("<spot>"),
      Element("app", QStringLiteral("Zelqo")),
      Element("StationName", StationName),
      Element("dxcall", Spot.GetDXCall()),
      Element("frequency", KHzText(Spot.Freq, 2)),
      Element("spottercall", Spot.GetSpotterCall()),
      Element("timestamp", SerialToDateTime(Spot.DateTimeSpot).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
      Element("action", QStringLiteral("add")),
      Element("mode", Spot.GetMode()),
  };
  const QString status = SpotXMLStatus(Spot.CountryStatus);
  if (!status.isEmpty()) {
    lines << Element("status", status) << Element("statuslist", status);
  }
  lines << Element("comment", Spot.GetInfo()) << QStringLiteral("</spot>");
  return lines.join(QStringLiteral("\r\n"));
}

void SendSpotXML(const TSpot& Spot, const TSpotXMLTarget& Target)
{
  if (!Target.Send) {
    return;
  }
  try {
    SendUDPString(Target.Host, Target.Port, SpotXMLText(Spot, GetLocalHostName()));
  } catch (const ESocketError& E) {
    WriteProgramLog(TextWithCause(QStringLiteral("Spot XML not sent to ") + Target.Host, E));
  }
}

QString SkimmerStatusCommand(const TSpot& Spot, bool ContestOpen)
{
  const quint32 status = Spot.CountryStatus;
  QString word = QStringLiteral("NOTCFM");
  if ((status & csDupeQSO) != 0) {
    word = QStringLiteral("DUPE");
  } else if (ContestOpen) {
    if ((status & (csContestOneMult | csContestTwoMults)) != 0) {
      word = QStringLiteral("NEWCTY");
    }
  } else if ((status & stNewCountry) != 0) {
    word = QStringLiteral("NEWCTY");
  } else if ((status & stNewBand) != 0) {
    word = QStringLiteral("BNDCTY");
  }
  return QStringLiteral("SKIMMER/STATUS ") + Spot.GetDXCall() + u' ' + KHzText(Spot.Freq, 1) + u' ' + word;
}
