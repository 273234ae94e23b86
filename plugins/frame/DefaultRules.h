#pragma once
// The general contest, for events without rules of their own: generic
// captions, bands and modes; the points are left to the host (-1).

#include "plugins/frame/PluginFrame.h"

class TDefaultRules : public TContestRules {
public:
  QString ContestName() const override { return QStringLiteral("General contest"); }
  QStringList Bands() const override;
  QStringList Modes() const override;
  QStringList Labels() const override;
  int MultsCount() const override { return 1; }
  int MultName(int Index, QString& Name) const override;
  QStringList MultsList(int Index) const override;
  QStringList StationKeys() const override { return {}; }
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
};
