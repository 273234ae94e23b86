#pragma once
// The WPX (prefix) contest rule modules: the CW and SSB editions share one,
// the RTTY contest scores a same-continent QSO its own way. The multiplier is
// the worked call's prefix; the points depend on continent, country and band.

#include "plugins/frame/PluginFrame.h"

class TWPXRules : public TContestEdition {
public:
  TWPXRules(QString Name, QString Mode);
  QStringList Labels() const override;
  int MultsCount() const override { return 1; }
  int MultName(int Index, QString& Name) const override;
  QStringList StationKeys() const override;
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
  int Check(const QString&, const QString& Received1, const QString&) const override
  {
    return SerialVerdict(Received1);
  }

protected:
  TWPXRules(QString Name, QStringList Bands, QString Mode, QStringList LowBands);
  // Points of a QSO within the station's continent.
  virtual int SameContinentPoints(const TCallCountry& Country, bool LowBand) const;

private:
  QStringList FLowBands;
};

class TWPXRttyRules : public TWPXRules {
public:
  TWPXRttyRules();

protected:
  int SameContinentPoints(const TCallCountry& Country, bool LowBand) const override;
};
