#pragma once
// `TWinKey2`, the driver of one radio's WinKeyer 2 on a serial port at
// 1200 Bd: it checks that a keyer answers, puts it into host mode and loads
// its parameters from INI/Winkey<n>.ini, and offers speed, tune and stop.
// The CW send thread writes text and reads the keyer's status, echo and knob
// bytes on the same port; every use of the port goes through the driver's
// lock, so the bytes of a command never interleave with text.

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

class TComPort;
class TQZIniFile;

// The settings of the keyer's window, section WinKey2SetupForm, as the
// driver reads them.
struct TWinKeySettings {
  QString PortName = QStringLiteral("COM1");
  QString KeyerMode = QStringLiteral("Iambic A");
  int ToneIndex = 0;
  bool PTTEnabled = false, SidetoneEnabled = false, PaddleOnlySidetone = false, SwitchPaddles = false,
       ContestWordspace = false, AutoSpace = false, AnalogSpeedControl = false, DisablePaddleMemory = false;
  // Only the settings window uses it: its port list shows present ports.
  bool AutoCOM = false;
  int PTTLead = 0, PTTTail = 0;
  int SpeedPotMin = 15, SpeedPotMax = 30;
  int Farnsworth = 20, DitDahRatio = 50, Weight = 50, FirstExtension = 0, KeyingCompensation = 0,
      PaddleSwitchpoint = 50;
  int WordspaceIndex = 0, PaddleOperationIndex = 0;

  void Read(const TQZIniFile& File);
  // Writes the same keys; the caller saves the file.
  void Write(TQZIniFile& File) const;
};

// The settings window's section and the speed's section in INI/Winkey<n>.ini.
inline const QString WinKeySetupSection = QStringLiteral("WinKey2SetupForm");
QString WinKeySetupFileName(int NumberRadio);

quint8 WinKeyModeRegister(const TWinKeySettings& S);
quint8 WinKeyPinConfiguration(const TWinKeySettings& S);
// The 16-byte load-defaults command.
QByteArray WinKeyDefaultsBlock(const TWinKeySettings& S, int Speed);

class TWinKey2 {
public:
  static constexpr int EchoWaitMs = 3000;

  explicit TWinKey2(int NumberRadio);
  ~TWinKey2();
  TWinKey2(const TWinKey2&) = delete;
  TWinKey2& operator=(const TWinKey2&) = delete;

  bool WinkeyConnected() const;
  int Speed() const { return FSpeed; }
  void SetSpeed(int Wpm);
  void Tune(bool Value);
  void StopSending();
  // The send thread's port use, under the lock.
  void WriteText(const QByteArray& Bytes);
  bool ReadWaitingByte(quint8& Byte);

  int MinSpeed = 15, MaxSpeed = 30;
  bool UsePTT = false;
  bool AnalogSpeedControl = false;

private:
  void Open();
  void Setup();
  void Send(const QByteArray& Bytes);

  const int FNumberRadio;
  int FSpeed = 20;
  std::unique_ptr<TQZIniFile> WinkeySetupFile;
  std::unique_ptr<TComPort> WinKeyPort;
  mutable std::mutex FPortLock;
};
