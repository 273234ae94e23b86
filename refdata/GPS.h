#pragma once
// `TGPS`, the GPS receiver: reads NMEA 0183 sentences from a serial line,
// checks their checksums, keeps the current fix (position, time, speed,
// course, quality, satellites, dilutions) and reports changes through its
// events. RMC, GGA and GSA sentences are taken from any talker (GP, GN, GL,
// GA, BD ...), so multi-system receivers give a fix too. The serial line is
// the station layer's serial port, reached through GPSPortFactory() (set at
// start-up). The program's one receiver is started and stopped by
// StartGPS/StopGPS. Main thread only: the port hands its bytes to the main
// thread and every event runs there; nothing here locks.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TQZIniFile;

enum TUnits { Nautical, Statute, Metric };
enum TStrFormat { DDMMSS, DDMMmm, DDddd };
enum TFloatUnits { Deg, Min, Sec, Rad };
using TDataArray = std::array<QString, 21>;

class TGPS;
using TRecEvent = std::function<void(TGPS& Sender, const QString& SenID, const TDataArray& A)>;
using TFixEvent = std::function<void(TGPS& Sender, double Lat, double Lon, double SOG, double COG)>;
using TProgEvent = std::function<void(TGPS& Sender, const QString& Progress, int FixD)>;
using TQalEvent = std::function<void(TGPS& Sender, const QString& Quality, int FixQ)>;
using TErrEvent = std::function<void(TGPS& Sender, const QString& ErrMsg)>;
using TGPSNotifyEvent = std::function<void(TGPS& Sender)>;

// The line settings of the "GPS setup" window, as list indices (the serial
// port's enumeration ordinals). The port is a device of /dev: a USB GPS
// mouse is ttyUSB0.
struct TGPSPortSettings {
  QString PortName = QStringLiteral("ttyUSB0");
  int BaudRate = 5;  // 4800
  int DataBits = 3;  // 8
  int Parity = 0;
  int StopBits = 0;
  int DTRControl = 1;
  int RTSControl = 1;
};

// INI/GPS.ini, section GPSSettingForm, with the starter's defaults.
TGPSPortSettings ReadGPSPortSettings(const TQZIniFile& Ini);
// The baud rates of the settings list, in list order.
const QStringList& GPSBaudRateItems();

// The serial line a receiver reads; bytes arrive on the main thread.
class TGPSPort {
public:
  virtual ~TGPSPort() = default;
  // Opens the line with a reader; false when it cannot.
  virtual bool Open(const TGPSPortSettings& Settings) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  std::function<void(const QByteArray& Bytes)> OnBytes;
};

// A tone: frequency in Hz and length in ms.
struct TGPSTone {
  int FrequencyHz = 0;
  int Milliseconds = 0;
};
// The sounds of the receiver, played without holding up the caller.
class TGPSSounds {
public:
  virtual ~TGPSSounds() = default;
  // The tones in order, GapMs apart.
  virtual void PlayTones(const std::vector<TGPSTone>& Tones, int GapMs) const = 0;
  virtual void Beep() const = 0;
};

class TGPS {
public:
  TGPS();
  ~TGPS();
  TGPS(const TGPS&) = delete;
  TGPS& operator=(const TGPS&) = delete;

  // Opens the port (ordinals of the serial port's enumerations) and starts
  // the 5000 ms watchdog; on failure shows "GPS: Error open COM port!" and the device.
  bool ConnectComPort(const TGPSPortSettings& Settings);
  void DisconnectComPort();
  bool Connected() const;

  // Bytes from the port: "$" starts a sentence, CR ends it, LF is ignored.
  void ReceiveBytes(const QByteArray& Bytes);
  // Handles one received sentence; false for a bad checksum or field.
  bool Accepted(const QString& Sentence);
  // Sets the system clock (UTC) from a valid fix; false otherwise.
  bool SetSysClock();

  QString GetLatAsStr() const;
  QString GetLonAsStr() const;
  void LatInDegMinSec(int& Deg, int& Min, int& Sec) const;
  void LonInDegMinSec(int& Deg, int& Min, int& Sec) const;
  double Latitude() const { return InFloatUnits(fLatInDeg); }
  double Longitude() const { return InFloatUnits(fLonInDeg); }
  double Speed() const;
  double GetAltitude() const;
  std::bitset<32> FixSatSet() const { return fFixPrnSet; }
  void GDOP(double& HDOP, double& VDOP, double& PDOP) const;

  bool FixValid() const { return fFixValid; }
  double LatInDeg() const { return fLatInDeg; }
  double LonInDeg() const { return fLonInDeg; }
  // UTC time of the fix; invalid when the time fields did not convert.
  QDateTime DateTime() const { return fDateTime; }
  double SOG() const { return fSOG; }
  double COG() const { return fCOG; }
  bool HasMagVar() const { return fHasMagVar; }
  double MagVar() const { return fMagVar; }
  quint32 FixQuality() const { return fFixQalIdx; }
  quint32 FixSatCount() const { return fFixSatCount; }
  int FixProgress() const { return fFixProgIdx; }
  QString FixMode() const { return fFixMode; }
  QString Error() const { return fError; }
  QString NmeaSentence() const { return fNmeaSen; }
  const TDataArray& Fields() const { return A; }
  quint32 Timeout() const { return fTimeout; }
  void SetTimeout(quint32 Milliseconds);

  bool fAlarm = false;
  bool fBeep = false;
  // Where the alarm and the beep sound; null keeps the receiver silent.
  const TGPSSounds* Sounds = nullptr;
  TStrFormat fStrFormat = DDMMSS;
  TFloatUnits fFloatUnits = Deg;
  TUnits fUnits = Nautical;

  TRecEvent OnSen;
  TFixEvent OnFix;
  TGPSNotifyEvent OnFixLoss;
  TProgEvent OnProg;
  TQalEvent OnQal;
  TErrEvent OnErr;
  TGPSNotifyEvent OnComLoss;

private:
  bool HandleFields();
  bool ReadRMC();
  bool ReadGGA();
  bool ReadGSA();
  void FireChanges(bool Result, bool WasValid, int OldProg, quint32 OldQual);
  void SoundFixLoss();
  double InFloatUnits(double Degrees) const;
  QString PositionText(double Degrees, bool IsLat) const;
  void WatchdogExpired();

  TDataArray A;
  std::unique_ptr<QTimer> fTimer;
  std::unique_ptr<TGPSPort> CPort;
  QString fMsgBuffer;
  QString fNmeaSen;
  QString fError;
  bool fFixValid = false;
  double fLatInDeg = 0;
  double fLonInDeg = 0;
  QDateTime fDateTime;
  double fSOG = 0;
  double fCOG = 0;
  bool fHasMagVar = false;
  double fMagVar = 0;
  quint32 fFixQalIdx = 0;
  quint32 fFixSatCount = 0;
  double fAltitude = 0;
  QChar fAltUnits;
  bool fHasGeoidDelta = false;
  double fGeoidDelta = 0;
  QChar fDeltaUnits;
  bool fIsDGPS = false;
  double fAgeDGPS = 0;
  QString fStnDGPS;
  QString fFixMode;
  int fFixProgIdx = 0;
  double fHDOP = 100;
  double fVDOP = 100;
  double fPDOP = 100;
  std::bitset<32> fFixPrnSet;
  quint32 fTimeout = 5000;
};

// True when Sentence's checksum (two upper-case hex digits after "*") is the
// XOR of the characters between the leading "$" or "!" and the "*".
bool NmeaChecksumValid(const QString& Sentence);
// "Fix not available", "2D Fix", "3D Fix" or "--".
QString FixProgressText(int Code);
// "Fix Not Valid", "GPS Fix (SPS)", "DGPS", ... or "--".
QString FixQualityText(int Code);

// ---- The program's receiver ("Start GPS" / "Stop GPS")

// Listeners of the program's receiver: each valid RMC fix, and the loss of
// the link (fix lost, port silent). Registered once at start-up.
void AddGPSFixListener(std::function<void(TGPS& Receiver)> Listener);
void AddGPSLinkLostListener(std::function<void()> Listener);
// Creates the receiver with the port settings of GPSIni (INI/GPS.ini), alarm
// and beep on in Sounds, and connects it; false (and no receiver) when the
// port does not open. A running receiver is stopped first. Sounds must
// outlive the receiver.
bool StartGPS(const TQZIniFile& GPSIni, const TGPSSounds* Sounds);
// The same with INI/GPS.ini of the data folder ("Start GPS").
bool StartGPS(const TGPSSounds* Sounds);
// INI/GPS.ini of the data folder.
QString GPSIniFileName();
// Disconnects and frees the receiver; nothing when none runs.
void StopGPS();
// The running receiver, or null.
TGPS* GPSReceiver();
