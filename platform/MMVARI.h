#pragma once
// `TMMVARI`, the MMVARI sound-card modem control as the digital-mode terminal
// drives it: its properties (some per receive channel 0..4), its methods and
// its events, and the companion level and AFC views. The control is an
// ActiveX control of another platform; this class is its interface and, as
// it stands, the system's implementation: it keeps every value it is given
// but runs no modem, raises no event and says in Unavailable() why. Tests
// derive fakes from it; a real modem would override the accessors it
// serves. Main thread only: the events are raised on it too.

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TMMVARI {
public:
  // The main channel 0 and the sub-channels 1..4.
  static constexpr int ChannelCount = 5;

  TMMVARI() = default;
  virtual ~TMMVARI() = default;
  TMMVARI(const TMMVARI&) = delete;
  TMMVARI& operator=(const TMMVARI&) = delete;

  // Empty when the control runs here; else the text that tells the operator
  // why not.
  virtual QString Unavailable() const;

  // ---- Properties
  virtual bool bActive() const { return FActive; }
  virtual void SetbActive(bool Value) { FActive = Value; }
  virtual bool bTX() const { return FTX; }
  virtual void SetbTX(bool Value) { FTX = Value; }
  virtual bool bReqRX() const { return FReqRX; }
  virtual void SetbReqRX(bool Value) { FReqRX = Value; }
  virtual bool bNET() const { return FNET; }
  virtual void SetbNET(bool Value) { FNET = Value; }
  virtual bool bATC() const { return FATC; }
  virtual void SetbATC(bool Value) { FATC = Value; }
  virtual int dwATC() const { return FdwATC; }
  virtual void SetdwATC(int Value) { FdwATC = Value; }
  virtual int wTxCarrier() const { return FTxCarrier; }
  virtual void SetwTxCarrier(int Value) { FTxCarrier = Value; }
  virtual double dblSampleFreq() const { return FSampleFreq; }
  virtual void SetdblSampleFreq(double Value) { FSampleFreq = Value; }
  virtual double dblTxOffset() const { return FTxOffset; }
  virtual void SetdblTxOffset(double Value) { FTxOffset = Value; }
  // The number of modes; strModeList(n) names mode n.
  virtual int wModeMax() const { return int(ModeList().size()); }
  virtual QString strModeList(int Mode) const;
  // Input and output device indexes, "1,0".
  virtual QString strSoundID() const { return FSoundID; }
  virtual void SetstrSoundID(const QString& Value) { FSoundID = Value; }
  // 0 mono, 1 left, 2 right.
  virtual int wSoundCH() const { return FSoundCH; }
  virtual void SetwSoundCH(int Value) { FSoundCH = Value; }
  virtual int wSoundRxFIFO() const { return FSoundRxFIFO; }
  virtual void SetwSoundRxFIFO(int Value) { FSoundRxFIFO = Value; }
  virtual int wSoundTxFIFO() const { return FSoundTxFIFO; }
  virtual void SetwSoundTxFIFO(int Value) { FSoundTxFIFO = Value; }
  virtual int wModGain() const { return FModGain; }
  virtual void SetwModGain(int Value) { FModGain = Value; }
  // The handle the level and AFC views draw with.
  virtual int dwHandle() const { return 0; }
  virtual int wAFCWidth() const { return FAFCWidth; }
  virtual void SetwAFCWidth(int Value) { FAFCWidth = Value; }
  virtual int wAFCLevel() const { return FAFCLevel; }
  virtual void SetwAFCLevel(int Value) { FAFCLevel = Value; }
  virtual bool bLoopExternal() const { return FLoopExternal; }
  virtual void SetbLoopExternal(bool Value) { FLoopExternal = Value; }
  // The serial port the control keys itself; "NONE" for none.
  virtual QString strPTTPort() const { return FPTTPort; }
  virtual void SetstrPTTPort(const QString& Value) { FPTTPort = Value; }
  virtual bool bCOMFSK() const { return FCOMFSK; }
  virtual void SetbCOMFSK(bool Value) { FCOMFSK = Value; }
  virtual bool bCOMFSKINV() const { return FCOMFSKINV; }
  virtual void SetbCOMFSKINV(bool Value) { FCOMFSKINV = Value; }
  virtual bool bTreatCenterMFSK() const { return FTreatCenterMFSK; }
  virtual void SetbTreatCenterMFSK(bool Value) { FTreatCenterMFSK = Value; }
  virtual bool bMetricSqMFSK() const { return FMetricSqMFSK; }
  virtual void SetbMetricSqMFSK(bool Value) { FMetricSqMFSK = Value; }
  virtual bool bHPF() const { return FHPF; }
  virtual void SetbHPF(bool Value) { FHPF = Value; }
  virtual bool bCustomFilter() const { return FCustomFilter; }
  // Spectrum view: 0 squared, 1 logarithmic, 2 maximum.
  virtual int wCollectType() const { return FCollectType; }
  virtual void SetwCollectType(int Value) { FCollectType = Value; }

  // ---- Per-channel properties (Channel 0..4)
  virtual int wMode(int Channel) const { return At(Channel).Mode; }
  virtual void SetwMode(int Channel, int Value) { At(Channel).Mode = Value; }
  virtual QString strMode(int Channel) const { return strModeList(wMode(Channel)); }
  virtual double dblSpeed(int Channel) const { return At(Channel).Speed; }
  virtual void SetdblSpeed(int Channel, double Value) { At(Channel).Speed = Value; }
  virtual bool bAFC(int Channel) const { return At(Channel).AFC; }
  virtual void SetbAFC(int Channel, bool Value) { At(Channel).AFC = Value; }
  virtual int wRxCarrier(int Channel) const { return At(Channel).RxCarrier; }
  virtual void SetwRxCarrier(int Channel, int Value) { At(Channel).RxCarrier = Value; }
  // The centre of the receive filter.
  virtual int wRxCenter(int Channel) const { return wRxCarrier(Channel); }
  virtual int wSQLevel(int Channel) const { return At(Channel).SQLevel; }
  virtual void SetwSQLevel(int Channel, int Value) { At(Channel).SQLevel = Value; }
  virtual int wCharset(int Channel) const { return At(Channel).Charset; }
  virtual void SetwCharset(int Channel, int Value) { At(Channel).Charset = Value; }
  // Signal to noise, dB.
  virtual int wSN(int Channel) const { return At(Channel).SN; }
  virtual bool bRxEnabled(int Channel) const { return At(Channel).RxEnabled; }
  virtual void SetbRxEnabled(int Channel, bool Value) { At(Channel).RxEnabled = Value; }
  // The keying lines of the control's port: 0 RTS, 1 DTR.
  virtual bool bPTTLines(int Line) const { return FPTTLines[Line == 1 ? 1 : 0]; }
  virtual void SetbPTTLines(int Line, bool Value) { FPTTLines[Line == 1 ? 1 : 0] = Value; }

  // ---- Spectrum
  // Fills Buffer with at most Count values; returns how many (none here).
  virtual int ReadFFT(int* Buffer, int Count);
  virtual int wFFTWidth() const { return 2048; }
  virtual double dblFFTSampleFreq() const { return dblSampleFreq(); }
  virtual int wNumNotches() const { return int(FNotches.size()); }
  virtual int wNotches(int Index) const;
  virtual void SetwNotches(int Index, int Value);

  // ---- Methods
  // 1 PTT on through the control's port, 0 off, 4 a test tone.
  virtual void SetTX(int Value) { FTXState = Value; }
  virtual void SendText(const QString& Text) { Q_UNUSED(Text); }
  virtual void AddNotchFreq(int Freq) { FNotches.push_back(Freq); }
  // -1 deletes all.
  virtual void DeleteNotch(int Index);
  virtual void DeleteCustomFilter() { FCustomFilter = false; }
  // True when the control took the filter.
  virtual bool CreateCustomFilterByKW(int Type, int Taps, int LowHz, int HighHz, int AttenuationDb);
  // The companion level meter and AFC view of a channel.
  virtual void DrawLevel(int Channel) { Q_UNUSED(Channel); }
  virtual void DrawFreqErr(int Channel) { Q_UNUSED(Channel); }

  // ---- Events, raised on the main thread
  std::function<void()> OnDrawFFT;
  std::function<void()> OnGetTxChar;
  // 0 receive, 1 TX, 2 ReqRX, 3 Wait, other values a tone.
  std::function<void(int State)> OnTxState;
  std::function<void(int Channel, double Speed)> OnSpeed;
  std::function<void(int Channel, int Timing, int Unit)> OnTiming;
  std::function<void(int Freq)> OnTxCarrier;
  std::function<void(int Channel, int Freq)> OnRxCarrier;
  std::function<void(bool On)> OnNET;
  std::function<void(int Channel, int Mode, const QString& ModeText)> OnMode;
  std::function<void(int Channel, const QString& Text, int Code)> OnRxChar;

protected:
  // The mode list the control offers.
  virtual const std::vector<QString>& ModeList() const;

private:
  struct TChannel {
    int Mode = 0;
    double Speed = 31.25;
    bool AFC = true;
    int RxCarrier = 1500;
    int SQLevel = 300;
    int Charset = 0;
    int SN = 0;
    bool RxEnabled = false;
  };
  TChannel& At(int Channel);
  const TChannel& At(int Channel) const;

  std::array<TChannel, ChannelCount> FChannels;
  bool FActive = false, FTX = false, FReqRX = false, FNET = true, FATC = false;
  int FdwATC = 0, FTxCarrier = 1500;
  double FSampleFreq = 11025, FTxOffset = 0;
  QString FSoundID = QStringLiteral("0,0");
  int FSoundCH = 0, FSoundRxFIFO = 12, FSoundTxFIFO = 6, FModGain = 16384, FAFCWidth = 50, FAFCLevel = 12;
  bool FLoopExternal = false;
  QString FPTTPort = QStringLiteral("NONE");
  bool FCOMFSK = false, FCOMFSKINV = false, FTreatCenterMFSK = true, FMetricSqMFSK = false, FHPF = true;
  bool FCustomFilter = false;
  int FCollectType = 0;
  std::array<bool, 2> FPTTLines{true, false};
  std::vector<int> FNotches;
  int FTXState = 0;
};

// Makes the control the terminal hosts; the system's TMMVARI unless a test
// or a port of the modem registers another.
using TMMVARIFactory = std::function<std::unique_ptr<TMMVARI>()>;
TMMVARIFactory& MMVARIFactory();
std::unique_ptr<TMMVARI> CreateMMVARI();
