#pragma once
// What the whole main program shares about its own station and its set-up:
// the station data (`MyData`) from the main settings or a station profile,
// overridden by a per-frequency profile while the radio is in its range; the
// current view (`CurrentView`) and its settings folder; the map colours; the
// N1MM-format broadcast settings and listener; the IOTA list of a country and
// the frequency lock. Main thread only: worker threads read settings through
// TGlobalThreadSaveVariable. User-typed names (views, profiles, logs) are
// made file-safe before they become folder names, so no view leaves INI/.

#include "Utils/ColorFontText.h"
#include "Utils/NeighbourServices.h"

#include <QString>
#include <QStringList>

#include <memory>

struct TGeoPosition {
  double Lat = 0;  // degrees, north positive
  double Lon = 0;  // degrees, east positive
};

struct TMyData {
  QString FProfile, FCallsign, FCountry, FOperator, FName, FQTH, FLocator, FState, FCounty, FCountySeparator, FIOTA,
      FWFF, FTrcvr, FAntenna, FPower, FUser1, FUser2, FUser3;
  bool FSelfView = false;
  bool FUseGPS = false;
  TGeoPosition HomeCoordinate;
  qint32 BandProfileIndex = -1;

  // False while the station has no position: neither a locator nor home
  // degrees were given (or they were wrong), which reads as 0 N 0 E. Beams
  // and distances are not computed from that point.
  bool HomeCoordinateKnown() const { return HomeCoordinate.Lat != 0 || HomeCoordinate.Lon != 0; }

  // The per-frequency profile's field while BandProfileIndex >= 0, else the
  // record's own.
  QString GetCallsign() const;
  QString GetOperator() const;
  QString GetName() const;
  QString GetQTH() const;
  QString GetState() const;
  QString GetCounty() const;
  QString GetIOTA() const;
  QString GetWFF() const;
  QString GetTrcvr() const;
  QString GetAntenna() const;
  QString GetPower() const;
  QString GetUser1() const;
  QString GetUser2() const;
  QString GetUser3() const;
  // A valid locator typed in the open QSO entry window wins.
  QString GetLocator() const;

  // Also sends "MYCALL=" + Value to the spot server.
  void SetCallsign(const QString& Value);
  void SetOperator(const QString& Value);
  void SetName(const QString& Value);
  void SetQTH(const QString& Value);
  // Sets the home position from the locator, or with an empty text from the
  // main settings' degrees, minutes and seconds, whose locator it then takes.
  void SetLocator(const QString& Value);
  void SetState(const QString& Value);
  void SetCounty(const QString& Value);
  void SetIOTA(const QString& Value);
  void SetWFF(const QString& Value);
  void SetTrcvr(const QString& Value);
  void SetAntenna(const QString& Value);
  // An integer text also hands the effective power above 0 to HamCAP.
  void SetPower(const QString& Value);
  void SetUser1(const QString& Value);
  void SetUser2(const QString& Value);
  void SetUser3(const QString& Value);
  void SetUseGPS(bool Value);

private:
  QString ProfileOr(const QString& Own, QString TProfileStation::*Field) const;
};

extern TMyData MyData;

// Loads the station data from the profile of that name in INI/profile.ini,
// or from the main settings for an empty name.
void LoadMyData(TMyData& Data, const QString& Profile);

struct TView {
  QString FName;                 // empty for the default view
  QString FPath;                 // folder of the view's settings, trailing "/"
  QString Fzelqo_view;           // FPath + "zelqo_view.ini"
  QString Fzelqo_view_location;  // folder relative to INI/, for the caption

  // Chooses the view's folder and file; a missing view file is copied from
  // INI/Views/zelqo_view.ini into its new folder.
  void SetName(const QString& Value);
  // The folder of a window's settings files: with UseView inside the view's
  // folder, else inside INI/; AddonPath is a sub-folder.
  QString PathUseView(bool UseView, const QString& AddonPath) const;
};

extern TView CurrentView;

// "<Default view>" and the folders in INI/Views/GeneralViews.
void ListGeneralViews(QStringList& Strings);
// Name when INI/Views/GeneralViews holds a folder of that name (letter case
// ignored), else empty.
QString CheckGeneralViewName(const QString& Name);
// The view file that TView::SetName(ViewName) would choose.
QString GetViewFileFor(const QString& ViewName);

// ---- Map colours (MapColor of the main settings)

struct TMapColors {
  TColor Water = 0xFFFF00;
  TColor Land = 0x00FF00;
  TColor Border = 0xC0C0C0;
  TColor Graticules = 0xC0C0C0;
  TColor OutmapColor = 0;
  TColor SelfSpotColor = clBlack;
};
extern TMapColors MapColors;
void ReadMapColors();

// ---- N1MM-format broadcasts (BroadcastData of the main settings)

struct TBroadcastSettings {
  bool Radio_Send_N1MM = false;
  bool Contact_Send_N1MM = false;
  bool Spot_Send_N1MM = false;
  bool Contact_Send_ADIF = false;
  QString RadioAddress_Send_N1MM = QStringLiteral("127.0.0.1");
  QString ContactAddress_Send_N1MM = QStringLiteral("127.0.0.1");
  QString SpotAddress_Send_N1MM = QStringLiteral("127.0.0.1");
  QString ContactAddress_Send_ADIF = QStringLiteral("127.0.0.1");
  quint16 RadioPort_Send_N1MM = 12060;
  quint16 ContactPort_Send_N1MM = 12060;
  quint16 SpotPort_Send_N1MM = 12060;
  quint16 ContactPort_Send_ADIF = 2237;
};
extern TBroadcastSettings BroadcastSettings;

// Frees the listener, reads the settings and makes a new listener when any
// receive switch is on. The listener binds Receive_ListenInterface, which
// defaults to the local host: a peer may change the log and the radio.
void ReadBroadcastSettings();
void FreeBroadcastDataServer();
// The listener, or null.
TBroadcastDataServerBase* BroadcastDataServer();

// ---- IOTA references and the frequency lock

// The IOTA references of Call's country, one per line, from the shipped
// list CountryData/DxccIota.txt of the program folder (read only): the
// running program's (ProgramFolderPath), or ProgramFolder.
void GetIOTAListForCall(const QString& Call, QStringList& Strings);
void GetIOTAListForCall(const QString& Call, QStringList& Strings, const QString& ProgramFolder);

struct TFreqLock {
  quint64 Freq = 0;  // Hz, receive frequency of a CAT radio
  quint64 DDS = 0;   // Hz, of a TCI radio
  qint32 IF = 0;     // Hz, the TCI radio's IF offset
  bool Locked = false;
};
void SetFreqLocked(TFreqLock& Lock, bool Locked);
void LockFreq(TFreqLock& Lock, quint64 Freq);
void LockFreqTCI(TFreqLock& Lock, qint32 IF, quint64 DDS);

// Program end: frees the country-status tables and the broadcast listener,
// and clears the station data, the view and the broadcast settings.
void FreeGlobalVariables();
