#pragma once
// Antenna rotators: one `TRotor` per numbered section of Rotors.ini, each
// applying the turn rules and leaving the controller to the back end of its
// kind (station/RotorBackEnds.h). A rotor only sends; it never reads an
// answer. Each radio holds the rotor of its transmit band (`RadioRotor`),
// never owning it. Main thread only; the ProSisTel C and HTTP sends wait
// with message processing, so a second turn may arrive meanwhile and then
// waits for the first to finish. A rotor tells nobody of its state: whoever
// loads or frees the rotors shows them anew.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TRotorBackEnd;
class TRotorSettings;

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

// "None" for a value outside the table.
QString RotorTypeName(int Value);
// The first kind with exactly that name; trNone when none has it.
TRotorType RotorTypeFromName(const QString& Name);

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

  std::unique_ptr<TRotorSettings> FSettings;
  std::unique_ptr<TRotorBackEnd> FBackEnd;
  QString FSectionName;
  int FCorrection = 0;
  int FPrevDegree = -1;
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
