#pragma once
// The frame every contest rules plug-in is built from: it implements the
// exports of contest/ContestPlugin.h over one rule module (TContestRules),
// keeps the host's callback table, reads the station data of the contest
// configuration and the plug-in's optional call data file, and offers the
// helpers the rule modules share. The host serialises all calls, so the
// frame keeps no lock; station data change only in SetContestData.

#include "contest/ContestPlugin.h"

#include <QHash>
#include <QString>
#include <QStringList>

// [StationSetup] texts of the contest configuration, empty when not read.
struct TStationData {
  QString Country;  // main prefix of the operator's country
  QString Continent;
  QString State;
  QString County;
  QString WAZ;
  QString ITU;
};

// The texts the rules put into templates and multiplier lines: the host's
// placeholders and the blank of a line without a multiplier.
inline const QString LastNr = QStringLiteral("<LAST_NR>");
inline const QString NumberQSOTag = QStringLiteral("<NUMBER_QSO>");
inline const QString UserExchangeTag = QStringLiteral("<USER_EXCHANGE>");
inline const QString Blank = QStringLiteral(" ");

// One contest's data and rules; each plug-in defines PluginRules().
class TContestRules {
public:
  virtual ~TContestRules() = default;
  virtual QString ContestName() const = 0;
  virtual QStringList Bands() const = 0;
  virtual QStringList Modes() const = 0;
  // Captions of the sent exchange and the two received parts.
  virtual QStringList Labels() const = 0;
  virtual int MultsCount() const = 0;
  // The name of kind Index; returns its type (0 contest, 1 band, 2 mode, 3 both).
  virtual int MultName(int Index, QString& Name) const = 0;
  virtual QStringList MultsList(int Index) const { return {}; }
  // The [StationSetup] keys this contest reads.
  virtual QStringList StationKeys() const = 0;
  virtual void SetUserExchange(const QString& UserExchange) {}
  virtual QString SendNr(const QString& Call, const QString& Band, const QString& Mode) const = 0;
  virtual int FromCall(const QString& Call, const QString& Band, const QString& Mode, QString& ReceivedTemplate,
                       QString& MultInfo) const = 0;
  virtual int FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                         QString& MultInfo) const = 0;
  virtual int Check(const QString& Call, const QString& Received1, const QString& Received2) const { return 0; }
  // File name of the call data file in the plug-in's folder; empty: none.
  virtual QString CallDataFileName() const { return {}; }
};

TContestRules& PluginRules();

// Rules whose editions differ in name, bands and modes, with the prefix set
// of the contest's home country (empty: none).
class TContestEdition : public TContestRules {
public:
  TContestEdition(QString Name, QStringList Bands, QStringList Modes, QStringList HomeSet = {});
  QString ContestName() const override { return FName; }
  QStringList Bands() const override { return FBands; }
  QStringList Modes() const override { return FModes; }

protected:
  // The station's Country, or a call's main prefix, is in the home set.
  bool HomeStation() const;
  bool HomeCall(const QString& MainPref) const { return FHomeSet.contains(MainPref); }

private:
  QString FName;
  QStringList FBands;
  QStringList FModes;
  QStringList FHomeSet;
};

// "10M" to "160M", or without "160M".
QStringList HFBands();
QStringList HFBandsWithout160();

// ---- Helpers of the rule modules

const TStationData& Station();

// What the rules use of a call's country; MainPref empty when unknown.
struct TCallCountry {
  QString MainPref;
  QString Prefix;  // the matched prefix of the country data
  QString Continent;
  QString State;
  int WAZ = 0;
  int ITU = 0;
  QChar Area;  // the digit of the call's area (see CallAreaDigit)
};
TCallCountry CountryOfCall(const QString& Call);
// The same with the countries of the WAE list (Sicily "*IT9", European
// Turkey "*TA1", ...), for the rules that count them.
TCallCountry WAECountryOfCall(const QString& Call);

// Locators and distances through the host: false (or 0 km) without a host.
bool HostValidLocator(const QString& Locator);
// The centre of a 4-character square; false when Locator does not convert.
bool HostLocatorCentre(const QString& Locator, double& Lat, double& Lon);
double HostDistance(double Lat1, double Lon1, double Lat2, double Lon2);

// A zone number as plain digits, or with a leading zero below 10.
QString ZoneText(int Zone, bool TwoDigits);
// The zone 1 ... Last that the first line of a received exchange holds,
// written plain or with leading zeros ("05", "5"); 0 when it holds
// anything else, so that no other text becomes a zone.
int ReceivedZoneNumber(const QString& Received, int Last);
// CheckNr of a received zone: 0 when Received is empty or a zone 1 ...
// Last, else 1 (the first part is refused).
int ZoneVerdict(const QString& Received, int Last);
// CheckNr of a received serial number: 0 when Received is empty or digits
// only, else 1.
int SerialVerdict(const QString& Received);
// The call data file's value for Call (exact case); empty when none.
QString CallData(const QString& Call);
// The zone list "01" .. "40".
QStringList ZoneList();
// Texts joined with single LF characters.
QString JoinLines(const QStringList& Lines);

// ---- Frame internals, shared with its tests

// The sections of a settings-format text: section name (empty before the
// first header) to its key/value pairs; ";" lines and blank lines skipped.
// Keys compare exactly; the first of two equal keys counts.
using TIniSection = QHash<QString, QString>;
QHash<QString, TIniSection> ParsePluginIni(const QByteArray& Bytes);
