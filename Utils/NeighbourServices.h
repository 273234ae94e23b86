#pragma once
// What the program-wide services of this folder need from the subsystems
// above it (reference data, log store, main form, radios, spots, contest,
// digital modes). Each subsystem registers its functions here once at
// start-up on the main thread, before any worker thread starts; tests
// register fakes. An unregistered function behaves as "not available": it
// answers empty, false or -1 and does nothing. Never call back into the
// registering subsystem's locks from here.

#include "Utils/SocketThreads.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// ---- Reference data (country lookup, locator arithmetic, states/counties)

// What the station data and the time services use of a call's country.
struct TCallCountry {
  QString MainPref;
  qint32 ADIFCode = 0;
  double UTC = 0;  // hours, as the country file gives them
};

// What the station data and the time services ask of the reference data:
// one object the program hands in once at start-up (SetRefDataQuestions),
// before any worker thread starts; every answer may be asked on any thread.
// Without it no call has a country and no locator converts.
class TRefDataQuestions {
public:
  virtual ~TRefDataQuestions() = default;
  // The country of Call at today's date; false when it has none.
  virtual bool CountryForCall(const QString& Call, TCallCountry& Country) const = 0;
  virtual bool IsValidLocator(const QString& Locator) const = 0;
  // The home position of a locator; false when it does not convert.
  virtual bool LocatorToLatLon(const QString& Locator, double& Lat, double& Lon) const = 0;
  // The 6-character locator of a position.
  virtual QString LatLonToLocator6(double Lat, double Lon) const = 0;
  // Degree, minute and second texts to degrees; false when out of range.
  virtual bool DegMinSecTextToDegrees(const QString& Deg, const QString& Min, const QString& Sec, double& Degrees,
                                      bool IsLongitude) const = 0;
  // The text between state and county in combined values of a country.
  virtual QString StateCountySeparator(const QString& MainPref) const = 0;
};

// ---- Log database

// What the settings ask of the open log: one object the main form hands in
// once it has its log (SetLogStoreServices); without it no log base is open.
class TLogStoreServices {
public:
  virtual ~TLogStoreServices() = default;
  // The open database file's name without folder and extension; empty when
  // no log base is open.
  virtual QString OpenBaseName() const = 0;
  // The table name of the open log.
  virtual QString OpenLogName() const = 0;
  // Drops every name that is not a table of the open log base.
  virtual void RemoveMissingLogs(QStringList& Logs) const = 0;
};

// ---- Main form and its windows

// What the station data tell the main form and its windows, and ask of the
// QSO entry: one object the program hands in once at start-up
// (SetStationDataPeer); without it nothing is told and no entry is open.
// Main thread only.
class TStationDataPeer {
public:
  virtual ~TStationDataPeer() = default;
  // The own call became Call (the spot server hears of it).
  virtual void CallsignChanged(const QString& Call) const = 0;
  // The own power became Watts, more than 0 (HamCAP predicts with it).
  virtual void PowerChanged(int Watts) const = 0;
  // The station data of Profile (empty: the main settings) were loaded:
  // the GPS receiver starts or stops as UseGPS says, the maps redraw and
  // the main window's caption shows the profile, in that order.
  virtual void StationLoaded(const QString& Profile, bool UseGPS) const = 0;
  // True when the QSO entry window is open; Locator is its own-locator field.
  virtual bool EntryOwnLocator(QString& Locator) const = 0;
};

// ---- Radios and band plan

// The own-station texts of a per-frequency profile.
struct TProfileStation {
  QString Callsign, Operator, Name, QTH, Locator, State, County, IOTA, WFF, Trcvr, Antenna, Power, User1, User2, User3;
  bool UseGPS = false;
};

// What the settings and the maps ask of the radios and the band plan: one
// object the program hands in once at start-up (SetRadioServices); without
// it the frequency is 0, no per-frequency profile covers it and no lock sign
// is shown.
class TRadioServices {
public:
  virtual ~TRadioServices() = default;
  // The active radio's receive frequency in Hz.
  virtual quint64 ActiveFreqRx() const = 0;
  // Index of the per-frequency profile covering FreqMHz, -1 when none.
  virtual int GetProfileIndexForFreq(double FreqMHz) const = 0;
  virtual bool GetProfileForFreq(int Index, TProfileStation& Profile) const = 0;
  // Shows or hides the frequency window's lock sign.
  virtual void ShowFreqLockSign(bool Locked) const = 0;
};

// ---- Spots

// What the country-status styles ask of the spot windows: one object the
// program hands in once at start-up (SetSpotServices); without it no window
// is redisplayed.
class TSpotServices {
public:
  virtual ~TSpotServices() = default;
  // Redisplays the cluster window's spot and alarm tables when it is open.
  virtual void RefreshClusterTables() const = 0;
};

// ---- Contest, awards and statistics

// What this folder asks of the contest and its statistic windows; app/
// hands in the implementation once with SetContestQuestions.
class TContestQuestions {
public:
  virtual ~TContestQuestions() = default;
  // The contest window is open and a contest runs. Any thread.
  virtual bool ContestRunning() const = 0;
  // The selected-log lists of the worked/confirmed window's statistic frames
  // (empty while it is closed) and of the award window (null while closed).
  // Main thread only; the lists belong to those windows.
  virtual std::vector<QStringList*> StatisticFrameLogs() const = 0;
  virtual QStringList* AwardLogs() const = 0;
};

// Questions must outlive their use; null (the start, ClearNeighbourServices)
// answers "no contest runs" and no lists.
void SetContestQuestions(const TContestQuestions* Questions);
// The answers of the questions handed in.
bool IsContestRunning();
std::vector<QStringList*> StatisticFrameLogLists();
QStringList* AwardLogList();

// ---- Digital modes: the listener of N1MM-format broadcasts

class TBroadcastDataServerBase {
public:
  virtual ~TBroadcastDataServerBase() = default;
};

// What the settings ask of the digital modes: one object the program hands
// in once at start-up (SetDigitalServices); without it no listener is made.
class TDigitalServices {
public:
  virtual ~TDigitalServices() = default;
  // A listener on Port; Accept: bits 1 radio, 2 contact, 4 spot, 8 ADIF
  // contact.
  virtual std::unique_ptr<TBroadcastDataServerBase> CreateBroadcastDataServer(int Accept, TListenInterface Interface,
                                                                              quint16 Port) const = 0;
};

// Questions must outlive their use; null takes them back.
void SetRefDataQuestions(const TRefDataQuestions* Questions);
// The questions handed in; null when there are none.
const TRefDataQuestions* RefDataQuestions();
// The country of Call through the questions handed in; false without them.
bool CountryOfCall(const QString& Call, TCallCountry& Country);
// Services must outlive its use; null takes it back.
void SetLogStoreServices(const TLogStoreServices* Services);
// The services handed in; null when there are none.
const TLogStoreServices* LogStoreServices();
// The open log's table name; empty when none is open.
QString OpenLogTableName();
// Peer must outlive its use; null takes it back.
void SetStationDataPeer(const TStationDataPeer* Peer);
// The peer handed in; null when there is none.
const TStationDataPeer* StationDataPeer();
// Services must outlive its use; null takes it back.
void SetRadioServices(const TRadioServices* Services);
// The services handed in; null when there are none.
const TRadioServices* RadioServices();
// Services must outlive its use; null takes it back.
void SetSpotServices(const TSpotServices* Services);
// The services handed in; null when there are none.
const TSpotServices* SpotServices();
// Services must outlive its use; null takes it back.
void SetDigitalServices(const TDigitalServices* Services);
// The services handed in; null when there are none.
const TDigitalServices* DigitalServices();

// Empties every registration (program end and tests).
void ClearNeighbourServices();

// Calls Function when it is registered; otherwise gives Fallback.
template <class TFunction, class TResult, class... TArgs>
TResult CallService(const TFunction& Function, TResult Fallback, TArgs&&... Args)
{
  return Function ? Function(std::forward<TArgs>(Args)...) : Fallback;
}

// Calls a registered procedure; nothing when none is registered.
template <class TFunction, class... TArgs>
void CallServiceProc(const TFunction& Function, TArgs&&... Args)
{
  if (Function) {
    Function(std::forward<TArgs>(Args)...);
  }
}
