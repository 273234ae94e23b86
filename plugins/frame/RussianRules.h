#pragma once
// The rule modules of the contests in which stations of one home country
// (Russia, or Ukraine) send a district or region code and everybody else a
// serial number: RDA, Russian DX, Russian WW PSK and Ukrainian DX.

#include "plugins/frame/PluginFrame.h"

// What the four share: a home station sends its State, others a number; the
// kinds are the country and the region, and the station keys the same.
class TRegionRules : public TContestEdition {
public:
  TRegionRules(QString Name, QStringList Modes, QStringList HomeSet);
  QStringList Labels() const override;
  int MultsCount() const override { return 2; }
  int MultName(int Index, QString& Name) const override;
  QStringList StationKeys() const override;
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
};

class TDistrictsRules : public TRegionRules {
public:
  TDistrictsRules();
  int MultsCount() const override;
  int MultName(int Index, QString& Name) const override;
  QStringList StationKeys() const override;
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
  int Check(const QString& Call, const QString& Received1, const QString& Received2) const override;
  QString CallDataFileName() const override { return QStringLiteral("RDA.dom"); }

private:
  int Points(const TCallCountry& Country) const;
};

class TRussianDXRules : public TRegionRules {
public:
  TRussianDXRules();
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
  QString CallDataFileName() const override { return QStringLiteral("contest_russian_dx.dom"); }

protected:
  // The Russian DX points, shared with the PSK contest's multiplier lines.
  TRussianDXRules(QString Name, QStringList Modes);
  virtual int Points(const TCallCountry& Country, const QString& Band) const;
};

class TPskWorldwideRules : public TRussianDXRules {
public:
  TPskWorldwideRules();
  QStringList Labels() const override;
  int MultName(int Index, QString& Name) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  QString CallDataFileName() const override { return {}; }

protected:
  int Points(const TCallCountry& Country, const QString& Band) const override;
};

class TUkrainianDXRules : public TRegionRules {
public:
  TUkrainianDXRules();
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;

private:
  int Points(const TCallCountry& Country) const;
};
