#pragma once
// The St Petersburg VHF cup: points are the distance in km between the own
// locator and the one received, weighted by band. No multipliers.

#include "plugins/frame/PluginFrame.h"

class TVHFCupRules : public TContestEdition {
public:
  TVHFCupRules();
  QStringList Labels() const override;
  int MultsCount() const override { return 0; }
  int MultName(int Index, QString& Name) const override;
  QStringList StationKeys() const override { return {}; }
  // The user exchange of this contest is the station's own locator.
  void SetUserExchange(const QString& UserExchange) override { FOwnLocator = UserExchange; }
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;

private:
  QString FOwnLocator;
};
