#include "spots/SendSpot.h"

#include "spots/SpotMachine.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <cmath>
#include <utility>

QString LocalSpotSpotter()
{
  return QStringLiteral("Local spot");
}

quint64 SpotFreqHz(double FreqKHz)
{
  return FreqKHz <= 0 ? 0 : quint64(std::llround(FreqKHz * 1000.0));
}

QString SpotCommandText(quint64 FreqHz, const QString& Call, const QString& Info)
{
  return QStringLiteral("DX ") + FreqHzToKHzStr(FreqHz) + u' ' + Call + u' ' + Info;
}

void SendSpot(TSpotMachine& Machine, int Way, const QString& Call, quint64 FreqHz, const QString& Info)
{
  if (Way == sswLocal) {
    // No mode: the spot machine takes it from the band plan.
    Machine.InsertToSpot(Call, QString(), LocalSpotSource, Info, LocalSpotSpotter(), FreqHz);
  } else if (Way >= sswTelnet1 && Way <= sswTelnet3) {
    Machine.SendCommandToTelnet(SpotCommandText(FreqHz, Call, Info), quint8(Way));
  }
}

QString FillSpotInfoTemplate(const QString& Template, const TSpotInfoValues& Values)
{
  const std::pair<const char*, const QString*> macros[] = {
      {"[MODE]", &Values.Mode},       {"[SUBMODE]", &Values.SubMode},   {"[WWLOC]", &Values.WWLoc},
      {"[MYLOC]", &Values.MyLocator}, {"[PROPMODE]", &Values.PropMode}, {"[RSTR]", &Values.RSTR},
      {"[RSTS]", &Values.RSTS},       {"[INFO]", &Values.Info}};
  QString text = Template;
  for (const auto& [macro, value] : macros) {
    text.replace(QLatin1String(macro), *value, Qt::CaseSensitive);
  }
  return text;
}
