#pragma once
// The CQ World Wide rule modules: the zone contest (SSB and CW editions), the
// RTTY contest, and the 160 m contest (SSB and CW editions). An edition
// differs only in its name and mode.

#include "plugins/frame/PluginFrame.h"

class TWWZoneRules : public TContestEdition {
public:
  TWWZoneRules(QString Name, QString Mode);
  QStringList Labels() const override;
  int MultsCount() const override { return 2; }
  int MultName(int Index, QString& Name) const override;
  QStringList MultsList(int Index) const override { return ZoneList(); }
  QStringList StationKeys() const override;
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
  // The zone must be a CQ zone.
  int Check(const QString&, const QString& Received1, const QString&) const override
  {
    return ZoneVerdict(Received1, 40);
  }
};

class TWWRttyRules : public TContestEdition {
public:
  TWWRttyRules();
  QStringList Labels() const override;
  int MultsCount() const override { return 3; }
  int MultName(int Index, QString& Name) const override;
  QStringList MultsList(int Index) const override { return ZoneList(); }
  QStringList StationKeys() const override;
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
  int Check(const QString&, const QString& Received1, const QString&) const override
  {
    return ZoneVerdict(Received1, 40);
  }
  QString CallDataFileName() const override { return QStringLiteral("contest_ww_rtty.dom"); }
};

class TWW160Rules : public TContestEdition {
public:
  TWW160Rules(QString Name, QString Mode);
  QStringList Labels() const override;
  int MultsCount() const override { return 2; }
  int MultName(int Index, QString& Name) const override;
  QStringList StationKeys() const override;
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
};
