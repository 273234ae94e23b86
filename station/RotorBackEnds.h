#pragma once
// The back ends of the rotors: one interface for every way a controller is
// reached (a serial port, UDP, HTTP, the PstRotatorAZ program, the ARS
// program's DDE link), one class per way, and one row of data per kind
// (its name, the setup panels and keys, the bytes of a serial controller).
// A rotor asks the factory once for the back end of its stored kind and
// never looks at the kind again. Main thread only.

#include "station/Rotor.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TQZIniFile;

// The panels the setup dialog shows for a kind.
struct TRotorSetupPanels {
  bool Port = false;      // serial port settings
  bool Address = false;   // address and UDP port
  bool FileName = false;  // the PstRotatorAZ program
  bool Command = false;   // the universal kinds' template
  bool General = false;   // correction and auto rotation
};

// How a serial controller with fixed commands is spoken to.
struct TSerialRotorProtocol {
  QByteArray Opening;                   // sent once the port opened
  QByteArray (*Turn)(int A) = nullptr;  // the turn to the corrected azimuth A
  QByteArray Stop;
};

// What the program knows of a kind beyond its back end's class.
struct TRotorKind {
  const char* Name = "None";
  TRotorSetupPanels Panels;
  // The key prefix of a universal kind's template ("COMPort", "HTTP",
  // "UDP") or of PstRotatorAZ's address; empty for the others.
  QString KeyPrefix;
  int DefaultPort = 0;  // of the address panel
  int FixedPort = 0;    // nonzero: the only port the kind speaks to
  TSerialRotorProtocol Serial;
};
// The row of Type; the row of trNone for a value outside the table.
const TRotorKind& RotorKind(int Type);

// The Yaesu turn, also sent by the universal kinds on request.
QByteArray YaesuTurnText(int A);
// The PstRotatorAZ datagram; Call is escaped for XML, FreqHz sent in 10 Hz.
QByteArray PstRotatorAZDatagram(int A, const QString& Call, quint64 FreqHz, int Radio);
// The template with its first "<Degree[w]>" replaced by A (padded to w
// digits). A width that is not an integer shows the error box and gives an
// empty text (so nothing is sent).
QString ExpandDegreeTemplate(const QString& Template, int A);

// One rotor's section of Rotors.ini, read-only.
class TRotorSettings {
public:
  TRotorSettings(const QString& FileName, const QString& Section);
  ~TRotorSettings();
  TRotorSettings(const TRotorSettings&) = delete;
  TRotorSettings& operator=(const TRotorSettings&) = delete;

  QString Text(const QString& Ident, const QString& Default) const;
  int Integer(const QString& Ident, int Default) const;
  bool Bool(const QString& Ident, bool Default) const;

private:
  std::unique_ptr<TQZIniFile> FFile;
  QString FSection;
};

// What every back end does. A back end only sends; it never reads an
// answer.
class TRotorBackEnd {
public:
  explicit TRotorBackEnd(const TRotorSettings& Settings) : FSettings(Settings) {}
  virtual ~TRotorBackEnd();
  TRotorBackEnd(const TRotorBackEnd&) = delete;
  TRotorBackEnd& operator=(const TRotorBackEnd&) = delete;

  // Reaches the controller; Close must be safe after a failed Open and
  // twice.
  virtual void Open() {}
  virtual void Close() {}
  virtual bool Connected() const = 0;
  // Turns to the corrected azimuth A (0..359).
  virtual void Turn(int A) = 0;
  // Stops a turn; kinds without a stop command ignore it.
  virtual void Stop() {}

protected:
  void WriteUDP(const QString& Host, int Port, const QByteArray& Bytes);
  // A failed send is told once; the next send that works re-arms the report.
  void ReportSend(bool Ok, const QString& Target);

  const TRotorSettings& FSettings;
  // Cleared when the back end goes, so a wait that outlives it stops.
  const std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

private:
  bool FSendFailReported = false;
};

// The back end of Type; a kind outside the table gets one that is never
// connected.
std::unique_ptr<TRotorBackEnd> CreateRotorBackEnd(TRotorType Type, const TRotorSettings& Settings);
// The factory the rotors use; CreateRotorBackEnd unless a test puts its own.
using TRotorBackEndFactory = std::function<std::unique_ptr<TRotorBackEnd>(TRotorType, const TRotorSettings&)>;
TRotorBackEndFactory& RotorBackEndFactory();
