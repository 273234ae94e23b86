#pragma once
// `TTCI`, the CAT back end of a software-defined radio that speaks TCI
// (CAT type 3): text commands in WebSocket text frames. The WebSocket lives
// on the client's own thread, which connects, reconnects every 500 ms after
// the link ends, parses the server's notifications into the state record and
// sends the queued commands, holding a command back so that commands after a
// frequency change are spaced 250 ms apart. Readings are stored under a lock
// and announced through the radio's atomic `CATParamsChanged` flag; what
// windows follow (the link going up or down, a click on a panorama spot, the
// CW speed the server reports) is emitted on the main thread.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QThread;
class TQZIniFile;
class TTCISocket;

struct TTCIData {
  qint32 MajorVersion = 1, MinorVersion = 0;
  quint64 Vfo1 = 0, Vfo2 = 0, DDS = 0;
  qint32 IF_A = 0, IF_B = 0, IFLimit_Low = 0, IFLimit_Up = 0;
  QString Mode;
  quint32 ModeInt = 0x1, Tx = 0x1, Split = 0x1, Vfo = 0x1, Rit = 0x1, Xit = 0x1;
  qint32 RitOffset = 0, XitOffset = 0;
  qint32 CWMacrosSpeed = 0, CWMacrosDelay = 0;

  // The server's version is above Major.Minor.
  bool IsNewer(qint32 CheckMajorVersion, qint32 CheckMinorVersion) const;
};

// The delay (ms) a command is queued with, by the 250 ms spacing after a
// frequency-type command; updates LastFreqChange (0: none pending) for an
// upper-cased Command sent at Now (ms, never 0).
quint32 TCIPacingDelay(const QString& UpperCommand, qint64 Now, qint64& LastFreqChange);
// Args without ";" and control characters, so outside text never ends a
// command or starts another.
QString TCIArgument(const QString& Args);
// The text of one command for receiver RadioNumber (Algorithms of sending).
QString TCICommandText(const QString& Command, const QString& Args, const QString& RadioNumber);

class TTCI : public QObject {
  Q_OBJECT

public:
  // Reads the settings (TCI<n>.ini) and connects at once. Main thread.
  TTCI(TQZIniFile& CATSetupFile, int TrxNumber, std::atomic<bool>& CATParamsChanged);
  ~TTCI();

  bool Active() const { return FActive.load(); }
  int TrxNumber() const { return FTrxNumber; }
  TTCIData TCIData() const;

  // Sends one command; dropped unless the link is up.
  void AddCommandToTCI(const QString& Command, const QString& Args = QString());
  void CWMacros(const QString& Macros);
  void CWSpeed(int CWspeed);
  void CWStop();
  // One spot on the panorama: call, mode, frequency, colour 0xRRGGBB, text.
  void SendSpot(const QString& Call, const QString& Mode, quint64 FreqHz, quint32 Colour, const QString& Text);
  void Align(quint64 Freq);

  static QString IntToMode(quint32 ModeInt);
  static quint32 ModeToInt(const QString& Mode);

  static constexpr int ReconnectMs = 500;
  static constexpr int PacingMs = 250;

  bool DebugMode = false;
  bool ShowSpots = true;
  bool SetCenterPanorama = false;
  quint32 NewCountry_Color = 0x0000FF, NewBand_Color = 0xFF0000, NotCfmBand_Color = 0x008000, NotNeed_Color = 0xFFFFFF;

signals:
  // Emitted on the main thread while the program runs.
  void LinkChanged(bool Up);
  // A click on a panorama spot.
  void SpotClicked(const QString& Call, quint64 FreqHz);
  // The server's CW macro speed (the CW window's value, × 5).
  void CWSpeedReported(int CWSpeed);

private:
  // Proc runs on the main thread while this client exists and the program
  // runs.
  void OnMainThread(std::function<void()> Proc);
  friend class TTCISocket;

  // Socket thread.
  void SetActive(bool Active);
  bool HandleNotification(const QString& Text);
  bool HandleOwn(const QString& Name, const QStringList& Args);
  void DebugLine(const QString& Text) const;

  const int FTrxNumber;
  std::atomic<bool>& FCATParamsChanged;
  std::atomic<bool> FActive{false};
  QString FTCIRadioNumber;
  QString FAddress;
  quint16 FPort = 40001;
  bool FAutoStart = false, FAutoStop = false;
  mutable std::mutex FLock;  // guards FData
  TTCIData FData;
  std::atomic<qint64> FLastFreqChange{0};
  std::unique_ptr<QThread> FThread;
  TTCISocket* FSocket = nullptr;  // lives on FThread
};
