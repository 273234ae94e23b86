#pragma once
// The rule modules of the LZ DX, PACC, HA DX and EA RTTY contests, in which
// stations of one host country send a region code and everybody else a number
// or a zone, and of the IARU HF Championship, in which everybody sends the
// ITU zone and society headquarters their society's name.

#include "plugins/frame/PluginFrame.h"

// A home station sends its region as typed by the operator, others a number.
class TNationalRules : public TContestEdition {
public:
  TNationalRules(QString Name, QStringList Bands, QStringList Modes, QStringList HomeSet, QString HomeCaption,
                 QString OtherCaption = QStringLiteral("№ QSO"));
  QStringList Labels() const override;
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;

private:
  QString FHomeCaption;
  QString FOtherCaption;
};

class TBulgarianDXRules : public TContestEdition {
public:
  TBulgarianDXRules();
  QStringList Labels() const override;
  int MultsCount() const override { return 2; }
  int MultName(int Index, QString& Name) const override;
  QStringList MultsList(int Index) const override;
  QStringList StationKeys() const override;
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
};

// PACC and HA DX: only the host country's calls send a region, which is the
// one multiplier kind, named after the country's prefix.
class TOneCountryRules : public TNationalRules {
public:
  TOneCountryRules(QString Name, const char* HomePrefix, int MultType, int HomeCallPoints);
  int MultsCount() const override { return 1; }
  int MultName(int Index, QString& Name) const override;
  QStringList StationKeys() const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;

protected:
  // Points of a QSO with a call of another country.
  virtual int OtherCallPoints(const TCallCountry& Country) const = 0;

private:
  // Points of the call, with the kind's line for a host-country call.
  int Score(const QString& Call, const QString& MultLine, QString& MultInfo) const;

  QString FHomePrefix;
  int FMultType;
  int FHomeCallPoints;
};

class TNetherlandsRules : public TOneCountryRules {
public:
  TNetherlandsRules();
  QStringList MultsList(int Index) const override;
  int Check(const QString& Call, const QString& Received1, const QString& Received2) const override;

protected:
  int OtherCallPoints(const TCallCountry&) const override { return 0; }
};

class THungarianDXRules : public TOneCountryRules {
public:
  THungarianDXRules();

protected:
  int OtherCallPoints(const TCallCountry& Country) const override;
};

class TSpanishRttyRules : public TNationalRules {
public:
  TSpanishRttyRules();
  int MultsCount() const override { return 3; }
  int MultName(int Index, QString& Name) const override;
  QStringList MultsList(int Index) const override;
  QStringList StationKeys() const override { return {QStringLiteral("Country")}; }
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
  QString CallDataFileName() const override { return QStringLiteral("EA.dom"); }

private:
  // MultInfo and points of a call that is not Spanish.
  int ForeignCall(const TCallCountry& Country, QString& MultInfo) const;
  int HomeCallPoints() const { return HomeStation() ? 2 : 3; }
};

class THFChampionshipRules : public TContestEdition {
public:
  THFChampionshipRules();
  QStringList Labels() const override;
  int MultsCount() const override { return 1; }
  int MultName(int Index, QString& Name) const override;
  QStringList MultsList(int Index) const override;
  QStringList StationKeys() const override;
  QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const override;
  int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
               QString& MultInfo) const override;
  int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                 QString& MultInfo) const override;
  // The zone must be an ITU zone, or the exchange of a headquarters station
  // or an official.
  int Check(const QString& Call, const QString& Received1, const QString& Received2) const override;
  QString CallDataFileName() const override { return QStringLiteral("HQ.dom"); }

private:
  int Points(int Zone, const QString& Continent) const;
};

// What a society headquarters sends (its abbreviation, capital letters
// only) or an IARU official: "AC" or "R1" ... "R3".
bool IsHeadquartersExchange(const QString& Text);
