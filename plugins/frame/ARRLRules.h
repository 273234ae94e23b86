#pragma once
// The ARRL rule modules: the DX contest (SSB and CW editions), in which only
// QSOs between the United States and Canada (home) and the rest of the world
// count, and the 10 m contest, in which every QSO counts.

#include "plugins/frame/PluginFrame.h"

class TArrlDXRules : public TContestEdition {
public:
  TArrlDXRules(QString Name, QString Mode);
  QStringList Labels() const override;
  int MultsCount() const override { return 1; }
  int MultName(int Index, QString& Name) const override;
  QStringList StationKeys() const override { return {QStringLiteral("Country")}; }
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
};

class TArrlTenRules : public TContestEdition {
public:
  TArrlTenRules();
  QStringList Labels() const override;
  int MultsCount() const override { return 2; }
  int MultName(int Index, QString& Name) const override;
  QStringList StationKeys() const override { return {QStringLiteral("Country")}; }
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
};
