#pragma once
// Antenna rotators: one `TRotor` per numbered section of Rotors.ini, each
// reaching its controller over a serial port, UDP, HTTP or the PstRotatorAZ
// program, and phrasing a turn in the bytes its kind expects. A rotor only
// sends; it never reads an answer. Each radio holds the rotor of its
// transmit band (`RadioRotor`), never owning it. Main thread only; the
// ProSisTel C and HTTP sends wait with message processing, so a second turn
// may arrive meanwhile and then waits for the first to finish.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TComPort;
class TQZIniFile;
class TChildProgram;
class TDDEClientConv;

enum TRotorType : quint8 {
  trNone,
  trYaesu,
  trOrion,
  trRC2800x,
  trHyGain_DCU_1,
  trProSisTel_C,
  trProSisTel_D,
  trAlpha_Spid,
  trKolpa_ARS,
  trPstRotatorAZ,
  trCOMPort,
  trHTTP,
  trUDP
};
inline constexpr int RotorTypeCount = 13;
extern const char* const RotorTypeNames[RotorTypeCount];

// "None" for a value outside the table.
QString RotorTypeName(int Value);
// The first kind with exactly that name; trNone when none has it.
TRotorType RotorTypeFromName(const QString& Name);

// The kinds that talk over a serial port.
bool IsSerialRotorType(TRotorType Kind);

// Bytes sent once the serial port opened; empty for kinds that send none.
QByteArray RotorOpenBytes(TRotorType Kind);
// The turn to the corrected azimuth A for the kinds whose bytes are fixed
// (serial kinds 1 to 7); empty for the others.
QByteArray RotorTurnBytes(TRotorType Kind, int A);
// The Yaesu turn, also sent by the universal kinds on request.
QByteArray YaesuTurnText(int A);
QByteArray RotorStopBytes(TRotorType Kind);
// The PstRotatorAZ datagram; Call is escaped for XML, FreqHz sent in 10 Hz.
QByteArray PstRotatorAZDatagram(int A, const QString& Call, quint64 FreqHz, int Radio);

// The template with its first "<Degree[w]>" replaced by A (padded to w
// digits). A width that is not an integer shows the error box and gives an
// empty text (so nothing is sent).
QString ExpandDegreeTemplate(const QString& Template, int A);

// The panels the setup dialog shows for a kind.
struct TRotorSetupPanels {
  bool Port = false;      // serial port settings
  bool Address = false;   // address and UDP port
  bool FileName = false;  // the PstRotatorAZ program
  bool Command = false;   // the universal kinds' template
  bool General = false;   // correction and auto rotation
};
TRotorSetupPanels RotorSetupPanels(TRotorType Kind);
// The key prefix of a universal kind's template ("COMPort", "HTTP", "UDP")
// or of PstRotatorAZ's address; empty for the others.
QString RotorKeyPrefix(TRotorType Kind);

// What the rotors need from higher layers, registered at start-up.
struct TRotorHooks {
  // A GET of Address with message processing; shows its own errors.
  std::function<void(const QString& Address)> HTTPGet;
  // The QSO entry redraws the panel that shows the rotor state.
  std::function<void()> RotorStateChanged;
};
TRotorHooks& RotorHooks();

class TRotor {
public:
  explicit TRotor(const QString& SectionName);
  ~TRotor();
  TRotor(const TRotor&) = delete;
  TRotor& operator=(const TRotor&) = delete;

  bool Connected() const;
  QString RotorName() const { return RotorTypeName(RotorType); }
  QString SectionName() const { return FSectionName; }
  // Turns to Degree (0..359) for Call, under the rotor's rules.
  void Rotate(const QString& Call, int Degree);
  void Stop();

  TRotorType RotorType = trNone;
  bool AutoRotationSpot = true;
  bool AutoRotationCall = false;
  int AutoRotationCallAfter = 2;
  int RotationAfterDegree = 0;
  QStringList BandsList;
  unsigned RadioNumber = 0;

private:
  void OpenRotor();
  void CloseRotor();
  void OpenComPort();
  void OpenPstRotatorAZ();
  void OpenKolpaARS();
  void SendKolpaARS(int A);
  QString ReadText(const QString& Ident, const QString& Default) const;
  void Send(int A);
  void SendUniversal(const QString& Prefix, int A);
  void SendProSisTelC(int A);
  void WriteSerial(const QByteArray& Bytes);
  void WriteUDP(const QString& Host, int Port, const QByteArray& Bytes);
  void ReportSend(bool Ok, const QString& Target);

  std::unique_ptr<TQZIniFile> FSetupFile;
  QString FSectionName;
  std::unique_ptr<TComPort> FComPort;
  std::unique_ptr<TChildProgram> FPstRotatorAZ;
  // The ARS program's conversation while its link is up.
  std::unique_ptr<TDDEClientConv> FDDEClientConv;
  bool FIsPstRoratorAZRun = false;
  int FCorrection = 0;
  int FPrevDegree = -1;
  // A ProSisTel C turn is being written; later ones wait in FPendingTurns.
  bool FSending = false;
  std::vector<int> FPendingTurns;
  // A failed send was reported; cleared by the next send that works.
  bool FSendFailReported = false;
  // Cleared when the rotor goes, so a wait that outlives it stops.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// All rotors in section order.
const std::vector<std::unique_ptr<TRotor>>& Rotors();
// PstRotatorAZ counts as started once its datagram port is bound; how long
// OpenRotor waits for that.
inline constexpr int PstRotatorAZStartMs = 5000;
// A UDP port on this machine is bound (by any program).
bool UdpPortBound(int Port);

// Rotors.ini: in the view's folder with LinkToViews of section Rotors of the
// main settings, else in INI/.
QString RotorsFileName();
void LoadRotors();
void FreeRotors();
// The first connected rotor for the radio (or both) and the band (or all).
TRotor* FindRotorForRadio(unsigned NumberRadio, const QString& BandADIF);
// The rotor a radio (1 or 2) holds; null when none.
TRotor* RadioRotor(int NumberRadio);
// The radio picks its rotor anew for its transmit band.
void AssignRadioRotor(int NumberRadio, const QString& BandADIF);
// The active radio's rotor kind name when it is connected, else empty.
QString GetActiveRotorName();
// The active radio's rotor when it is connected; null otherwise.
TRotor* ActiveConnectedRotor();
// A call entered (FromSpot false) or picked from a spot: the active radio's
// rotor turns to Degree when it is connected and follows such calls.
void AutoRotate(const QString& Call, int Degree, bool FromSpot);
// The rotor hot keys: short path (Degree) or long path (Degree + 180, kept
// at most 360) for the call "XXX"; nothing without a connected rotor.
void RotateByHotKey(int Degree, bool LongPath);
