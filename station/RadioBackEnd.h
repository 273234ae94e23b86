#pragma once
// The one interface between a radio (`TTrxData`) and its back end: no
// radio, the own serial CAT engine with its rig files, an OmniRig server, a
// TCI server, Hamlib's rigctld or flrig. A back end owns its link to the
// radio and nothing else; the radio opens one at a time, reads its state
// and hands it its commands. What a back end can do is asked through its
// capabilities, never through its type: the factory below is the only place
// that knows which class serves which `CATType`. What only some radios do
// (CW keyed by the radio, a panorama with its DDS and spots) is part of the
// interface too; a back end without it answers "not supported" (0, false)
// and does nothing. What a back end tells on its own (a start-up step, its
// link, a click on its panorama, the CW speed it reports) it emits; the
// radio passes it on. Main thread.

#include "station/CWPTTPort.h"
#include "station/RigParams.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class TQZIniFile;

// The CAT types (`CATType`), the stored setting that chooses the back end.
enum : quint8 {
  ctNoRadio = 0,
  ctRovAD = 1,
  ctOmniRig = 2,
  ctTCI = 3,
  ctHamlib = 4,
  ctFlrig = 5,
  ctUnopened = 255,
};

// The link of a back end that keeps one (Hamlib): shown to the operator so a
// radio that stopped answering is never mistaken for a quiet one.
enum TCATLink : quint8 { clkNone, clkConnecting, clkUp, clkDown };

// The state of a radio without CAT.
struct TNoRadioData {
  quint64 Freq = 0, FreqA = 0, FreqB = 0;
  quint32 ModeTrx = StateUnknown, TxOn = ParamBit(pmRx), RitOn = ParamBit(pmRitOff), XitOn = ParamBit(pmXitOff),
          SplitOn = ParamBit(pmSplitOff), Vfo = StateUnknown;
  qint32 RitOffset = 0, XitOffset = 0;
};

// What a back end can do (Capabilities()).
enum TRadioCapability : quint32 {
  // A thread of its own reads the radio and raises CATParamsChanged; the
  // radio's state timer takes the readings up. A back end without one is
  // read right after each command instead.
  rcPolled = 0x001,
  // Without a transmit reading of the radio, a PTT command is echoed as a
  // reading with the new transmit word.
  rcTxEcho = 0x002,
  // The radio is driven by a rig description file named in the back-end file.
  rcRigFile = 0x004,
  // A CW or PTT line may be a control line of the back end's own port.
  rcRadioPort = 0x008,
  // The back end holds a serial port of its own, which a CW or PTT COM line
  // must not share.
  rcComPort = 0x010,
  // The frequency parameters used come from the back-end file
  // ([FreqSetup] UsedFreq).
  rcUsedFreqSetting = 0x020,
  // The radio tunes by a command of its own (TUNE).
  rcTuneCommand = 0x040,
  // ---- What the back end's setup offers.
  // The radio may be reached over the network instead of a serial port
  // ([RIGSetup] NetworkRadio).
  rcNetworkRadio = 0x080,
  // The back end keys CW itself ([RIGSetup] CWviaHamlib).
  rcCWByBackEnd = 0x100,
  // Yaesu and Icom radios may answer in their old mode format
  // ([RIGSetup] YaesuIcomOldMode).
  rcOldModeAnswers = 0x200,
  // The answers to set commands may be checked ([RIGSetup] CheckSetAnswer).
  rcChecksSetAnswers = 0x400,
  // The operator chooses the version of the back end's server
  // ([CATSetup] Ver2).
  rcVersionChoice = 0x800,
};

// The colours (0xRRGGBB) of the spots on a panorama, by the spotted
// station's status.
struct TDXSpotColours {
  quint32 NewCountry = 0, NewBand = 0, NotCfmBand = 0, NotNeed = 0;
};

// One reading of the radio's state, in the radio's own terms.
struct TRadioReading {
  quint64 Freq = 0, FreqA = 0, FreqB = 0;
  quint32 Mode = StateUnknown, Tx = ParamBit(pmRx), Rit = ParamBit(pmRitOff), Xit = ParamBit(pmXitOff),
          Split = ParamBit(pmSplitOff), Vfo = StateUnknown;
  qint32 RitOffset = 0, XitOffset = 0;
};

// What a back end is opened with; each reference outlives the back end's
// Open call, CATParamsChanged the back end itself.
struct TRadioBackEndContext {
  int NumberRadio = 1;
  // The back end's own settings file (CAT/<name><n>.ini).
  TQZIniFile& CATSetupFile;
  // The radio settings file and the radio's section in it.
  const TQZIniFile& RadioSettings;
  QString Section;
  std::atomic<bool>& CATParamsChanged;
  // The radio's shown receive frequency when it opens.
  quint64 FreqRx = 0;
};

class TRadioBackEnd : public QObject {
  Q_OBJECT

public:
  ~TRadioBackEnd() override = default;
  // The CAT type this back end serves: its name and its settings file.
  virtual quint8 Type() const = 0;
  // The type's capabilities (RadioBackEndCapabilities) unless the back end
  // knows more once it is open.
  virtual quint32 Capabilities() const;
  bool Has(TRadioCapability Capability) const { return (Capabilities() & Capability) != 0; }

  // ---- Lifecycle: Open after a false result is followed by Close; Close
  // frees the link (telling the start-up window what is waited for) and may
  // be called twice.
  virtual bool Open(const TRadioBackEndContext& Context) = 0;
  virtual void Close() = 0;

  // ---- What is known after Open: the frequency parameters the radio reads
  // and writes (ParamBit(pmFreq), ...) and whether it reports transmit.
  virtual quint32 ReadableParams() const = 0;
  virtual quint32 WriteableParams() const = 0;
  virtual bool ReportsTx() const { return true; }

  // ---- State: the last reading; the same with a new transmit word for a
  // radio that does not report it (rcTxEcho). False when the back end has
  // no link to read.
  virtual bool Read(TRadioReading& Reading) const = 0;
  virtual bool ReadWithTx(quint32 TxWord, TRadioReading& Reading) const;
  // True while the back end's own port is open.
  virtual bool Connected() const { return false; }
  // The link of a back end that keeps one.
  virtual TCATLink Link() const { return clkNone; }
  // Which CW and PTT lines the back end offers.
  virtual TCWPTTBackEnd CWPTTBackEnd() const { return cbeOther; }
  // The back end's own port (rcRadioPort): its name and handle, -1 when closed.
  virtual QString PortName() const { return QString(); }
  virtual int PortHandle() const { return -1; }

  // ---- Commands, in the radio's terms. Param says which VFO a frequency
  // is for where the back end has separate commands; FromSpot marks a
  // clicked spot.
  virtual void SetFreq(quint64 RadioFreq, TRigParam Param, bool FromSpot) = 0;
  virtual void SetMode(quint32 Mode) = 0;
  virtual void SetSplit(bool On) { static_cast<void>(On); }
  virtual void SetRit(bool On) { static_cast<void>(On); }
  virtual void SetXit(bool On) { static_cast<void>(On); }
  virtual void SetVfo(quint32 Vfo) { static_cast<void>(Vfo); }
  // VFO B (the transmit channel) to VFO A plus FreqSplit.
  virtual void SetSplitFreq(qint32 FreqSplit) { static_cast<void>(FreqSplit); }
  virtual void SetTx(quint32 TxWord) = 0;
  // The radio's own tune (rcTuneCommand).
  virtual void Tune(bool On) { static_cast<void>(On); }
  // One piece of a custom command, sent as it is.
  virtual void SendCustom(const QByteArray& Piece) { static_cast<void>(Piece); }

  // ---- CW keyed by the radio itself (the CW window's text and speed).
  // SendMorse sends Text as far as one transmission goes and answers how
  // many of its characters it took; the rest waits for the next one.
  virtual qsizetype SendMorse(const QString& Text)
  {
    static_cast<void>(Text);
    return 0;
  }
  virtual void SetKeySpeed(int Speed) { static_cast<void>(Speed); }
  virtual void StopMorse() {}

  // ---- A panorama around the receiver. A frequency lock keeps the
  // panorama's centre (DDS) and the receiver's offset in it (IF): ReadDDS
  // is false without a panorama.
  virtual bool ReadDDS(quint64& DDS, qint32& IF) const
  {
    static_cast<void>(DDS);
    static_cast<void>(IF);
    return false;
  }
  virtual void SetDDS(quint64 DDS) { static_cast<void>(DDS); }
  // The panorama centred on the receiver at Freq.
  virtual void AlignPanorama(quint64 Freq) { static_cast<void>(Freq); }
  // Spots on the panorama: shown only while the link is up and the
  // settings ask for them, in the back end's colours.
  virtual bool ShowsDXSpots() const { return false; }
  virtual TDXSpotColours DXSpotColours() const { return {}; }
  virtual void SendDXSpot(const QString& Call, const QString& Mode, quint64 FreqHz, quint32 Colour, const QString& Text)
  {
    static_cast<void>(Call);
    static_cast<void>(Mode);
    static_cast<void>(FreqHz);
    static_cast<void>(Colour);
    static_cast<void>(Text);
  }

signals:
  // A step of opening or closing for the start-up window.
  void StartupLine(const QString& Line);
  // A back end that keeps a link of its own (TCI) tells each change.
  void LinkUpChanged(bool Up);
  // The operator clicked a spot on the radio's panorama.
  void PanoramaSpotClicked(const QString& Call, quint64 FreqHz);
  // The radio reported the speed it keys CW at.
  void KeySpeedReported(int Speed);
};

// The back end of CATType, not yet opened; null for a type that has none.
// The back end without a radio keeps its state in NoRadio.
std::unique_ptr<TRadioBackEnd> CreateRadioBackEnd(int CATType, TNoRadioData& NoRadio);

// What a back end of CATType can do before one is opened (the setup
// window's choices); 0 for a type that has none.
quint32 RadioBackEndCapabilities(int CATType);
inline bool RadioBackEndHas(int CATType, TRadioCapability Capability)
{
  return (RadioBackEndCapabilities(CATType) & Capability) != 0;
}

// "RovAD", "OmniRig", "TCI", "Hamlib", "Flrig"; "None" for any other type.
QString GetCATTypeName(int CATType);

// The base name of the back end's settings file ("NoRadio", "Rig",
// "OmniRigSetup", "TCI", "Hamlib", "Flrig"); "NoRadio" for any other type.
QString RadioBackEndFileBase(int CATType);
