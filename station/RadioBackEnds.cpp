// The radio back ends behind TRadioBackEnd, one class each, and the factory
// that chooses one by `CATType`. Each class turns the interface's commands
// into its engine's own (the serial engine's set commands, rigctld's lines,
// flrig's XML-RPC calls, TCI's text commands, OmniRig's properties) and its
// engine's state into a reading.

#include "station/RadioBackEnds.h"

#include "Utils/IniFile.h"
#include "station/Flrig.h"
#include "station/Hamlib.h"
#include "station/OmniRig.h"
#include "station/Rig.h"
#include "station/TCI.h"

#include <array>

namespace {

struct TBackEndKind {
  const char* Name;
  const char* FileBase;
  quint32 Capabilities;
};

// By CATType.
constexpr std::array<TBackEndKind, 6> Kinds = {{
    {"None", "NoRadio", 0},
    {"RovAD", "Rig",
     rcPolled | rcTxEcho | rcRigFile | rcRadioPort | rcComPort | rcUsedFreqSetting | rcOldModeAnswers |
         rcChecksSetAnswers},
    {"OmniRig", "OmniRigSetup", rcPolled | rcRadioPort | rcUsedFreqSetting | rcVersionChoice},
    {"TCI", "TCI", rcPolled},
    {"Hamlib", "Hamlib", rcPolled | rcTxEcho | rcComPort | rcNetworkRadio | rcCWByBackEnd},
    {"Flrig", "Flrig", rcPolled | rcTxEcho | rcUsedFreqSetting},
}};

const TBackEndKind* KindOf(int CATType)
{
  return CATType >= 0 && CATType < int(Kinds.size()) ? &Kinds[size_t(CATType)] : nullptr;
}

constexpr quint32 AllFreqs = ParamBit(pmFreq) | ParamBit(pmFreqA) | ParamBit(pmFreqB);

// Frees the engine of Owner, telling the start-up window what is waited for.
template <class TEngine>
void CloseEngine(TRadioBackEnd& Owner, std::unique_ptr<TEngine>& Engine, const QString& Line)
{
  if (!Engine) {
    return;
  }
  emit Owner.StartupLine(Line);
  Engine.reset();
}

quint32 OnWord(bool On, TRigParam OnParam, TRigParam OffParam)
{
  return On ? ParamBit(OnParam) : ParamBit(OffParam);
}

QString TrueFalse(bool Value)
{
  return Value ? QStringLiteral("true") : QStringLiteral("false");
}

// ---------------------------------------------------------------- no radio

// The radio without CAT: its state is what it was last told.
class TNoRadioBackEnd final : public TRadioBackEnd {
public:
  explicit TNoRadioBackEnd(TNoRadioData& Data) : FData(Data) {}
  quint8 Type() const override { return ctNoRadio; }
  bool Open(const TRadioBackEndContext& Context) override
  {
    FData = TNoRadioData();
    FData.Freq = FData.FreqA = FData.FreqB = Context.FreqRx;
    return true;
  }
  void Close() override {}
  quint32 ReadableParams() const override { return ParamBit(pmFreq); }
  quint32 WriteableParams() const override { return ParamBit(pmFreq); }
  bool ReportsTx() const override { return false; }
  bool Read(TRadioReading& R) const override
  {
    const TNoRadioData& d = FData;
    R = {d.Freq, d.FreqA, d.FreqB, d.ModeTrx, d.TxOn, d.RitOn, d.XitOn, d.SplitOn, d.Vfo, d.RitOffset, d.XitOffset};
    return true;
  }
  void SetFreq(quint64 RadioFreq, TRigParam, bool) override { FData.Freq = FData.FreqA = FData.FreqB = RadioFreq; }
  void SetMode(quint32 Mode) override { FData.ModeTrx = Mode; }
  void SetSplit(bool On) override { FData.SplitOn = OnWord(On, pmSplitOn, pmSplitOff); }
  void SetRit(bool On) override { FData.RitOn = OnWord(On, pmRitOn, pmRitOff); }
  void SetXit(bool On) override { FData.XitOn = OnWord(On, pmXitOn, pmXitOff); }
  void SetVfo(quint32 Vfo) override { FData.Vfo = Vfo; }
  void SetTx(quint32 TxWord) override { FData.TxOn = TxWord; }

private:
  TNoRadioData& FData;
};

// ---------------------------------------------------------------- own serial engine

class TRovADBackEnd final : public TRadioBackEnd {
public:
  quint8 Type() const override { return ctRovAD; }
  bool Open(const TRadioBackEndContext& Context) override
  {
    // The key's name says the opposite of what it does: set, the engine
    // shows a port that cannot be opened.
    const bool showErrors = Context.RadioSettings.ReadBool(Context.Section, QStringLiteral("HideCOMPortErrors"), false);
    FRig = std::make_unique<TRig>(Context.CATSetupFile, showErrors, Context.NumberRadio, Context.CATParamsChanged);
    if (!FRig->Active()) {
      return false;
    }
    FRig->Start();
    return true;
  }
  void Close() override { CloseEngine(*this, FRig, QStringLiteral("Waiting close Radio")); }
  quint32 ReadableParams() const override { return FRig ? FRig->ReadableParams() : 0; }
  quint32 WriteableParams() const override { return FRig ? FRig->WriteableParams() : 0; }
  bool ReportsTx() const override { return (ReadableParams() & ParamBit(pmTx)) != 0; }
  bool Read(TRadioReading& R) const override
  {
    if (!FRig) {
      return false;
    }
    const TRigData d = FRig->RigData();
    R = {d.Freq, d.FreqA, d.FreqB, d.Mode, d.Tx, d.Rit, d.Xit, d.Split, d.Vfo, d.RitOffset, d.XitOffset};
    return true;
  }
  bool Connected() const override { return FRig && FRig->Connected(); }
  TCWPTTBackEnd CWPTTBackEnd() const override { return cbeOwnEngine; }
  QString PortName() const override { return FRig ? FRig->PortName() : QString(); }
  int PortHandle() const override { return FRig ? FRig->PortHandle() : -1; }

  void SetFreq(quint64 RadioFreq, TRigParam Param, bool) override
  {
    if (!FRig) {
      return;
    }
    if (Param == pmFreqA) {
      FRig->SetFreqA(RadioFreq);
    } else if (Param == pmFreqB) {
      FRig->SetFreqB(RadioFreq);
    } else {
      FRig->SetFreq(RadioFreq);
    }
  }
  void SetMode(quint32 Mode) override { Command(&TRig::SetMode, Mode); }
  void SetSplit(bool On) override { Command(&TRig::SetSplit, OnWord(On, pmSplitOn, pmSplitOff)); }
  void SetRit(bool On) override { Command(&TRig::SetRit, OnWord(On, pmRitOn, pmRitOff)); }
  void SetXit(bool On) override { Command(&TRig::SetXit, OnWord(On, pmXitOn, pmXitOff)); }
  void SetTx(quint32 TxWord) override { Command(&TRig::SetTx, TxWord); }
  // A radio without a command to copy or swap its VFOs gets both
  // frequencies set instead.
  void SetVfo(quint32 Vfo) override
  {
    if (!FRig) {
      return;
    }
    const bool writeable = (FRig->WriteableParams() & Vfo) != 0;
    const TRigData data = FRig->RigData();
    if (Vfo == ParamBit(pmVfoEqual) && !writeable) {
      FRig->SetFreqB(data.FreqA);
    } else if (Vfo == ParamBit(pmVfoSwap) && !writeable) {
      FRig->SetFreqA(data.FreqB);
      FRig->SetFreqB(data.FreqA);
    } else {
      FRig->SetVfo(Vfo);
    }
  }
  void SetSplitFreq(qint32 FreqSplit) override
  {
    if (!FRig) {
      return;
    }
    const qint64 freqB = qint64(FRig->RigData().FreqA) + FreqSplit;
    if (freqB >= 0) {
      FRig->SetFreqB(quint64(freqB));
    }
  }
  // The serial engine sends nothing for an empty piece.
  void SendCustom(const QByteArray& Piece) override
  {
    if (FRig) {
      FRig->CustomCommandToCOMPort(Piece, 0, QByteArray());
    }
  }

private:
  void Command(void (TRig::*Set)(quint32), quint32 Word)
  {
    if (FRig) {
      (FRig.get()->*Set)(Word);
    }
  }

  std::unique_ptr<TRig> FRig;
};

// ---------------------------------------------------------------- Hamlib

// rigctld takes every frequency alike; split, RIT, XIT and VFO commands are
// not given to it.
class THamlibBackEnd final : public TRadioBackEnd {
public:
  quint8 Type() const override { return ctHamlib; }
  bool Open(const TRadioBackEndContext& Context) override
  {
    FHamlib = std::make_unique<THamlib>(Context.CATSetupFile, Context.NumberRadio, Context.CATParamsChanged);
    return FHamlib->Active();
  }
  void Close() override { CloseEngine(*this, FHamlib, QStringLiteral("Waiting close Hamlib")); }
  quint32 ReadableParams() const override { return AllFreqs; }
  quint32 WriteableParams() const override { return ParamBit(pmFreq); }
  // rigctld gives the receive frequency as VFO A's and, while split is on,
  // the transmit frequency as VFO B's.
  bool Read(TRadioReading& R) const override
  {
    if (!FHamlib) {
      return false;
    }
    const THamlibData data = FHamlib->HamlibData();
    const bool split = data.Split == ParamBit(pmSplitOn);
    const quint64 tx = split && data.FreqTx != 0 ? data.FreqTx : data.Freq;
    R = {
        data.Freq, data.Freq, tx, data.ModeInt, data.Tx, 0, 0, data.Split, split ? ParamBit(pmVfoAB) : ParamBit(pmVfoA),
        0,         0};
    return true;
  }
  bool ReadWithTx(quint32 TxWord, TRadioReading& R) const override
  {
    if (!FHamlib) {
      return false;
    }
    const THamlibData data = FHamlib->HamlibData();
    R = {data.Freq, data.Freq, data.Freq, data.ModeInt, TxWord, 0, 0, ParamBit(pmSplitOff), ParamBit(pmVfoA), 0, 0};
    return true;
  }
  TCATLink Link() const override
  {
    constexpr TCATLink Links[] = {clkConnecting, clkUp, clkDown};
    return FHamlib ? Links[FHamlib->Link()] : clkNone;
  }
  TCWPTTBackEnd CWPTTBackEnd() const override { return FHamlib && FHamlib->CWviaHamlib ? cbeHamlibCW : cbeOther; }

  void SetFreq(quint64 RadioFreq, TRigParam, bool) override { Send(QStringLiteral("F ") + QString::number(RadioFreq)); }
  void SetMode(quint32 Mode) override
  {
    const QString mode = IntToMode(Mode);
    // A word rigctld has no name for would only be refused.
    if (mode != QLatin1String("???")) {
      Send(QStringLiteral("M ") + mode + QStringLiteral(" 0"));
    }
  }
  void SetTx(quint32 TxWord) override
  {
    Send(TxWord == ParamBit(pmTx) ? QStringLiteral("T 1") : QStringLiteral("T 0"));
  }
  // rigctld has no empty command.
  void SendCustom(const QByteArray& Piece) override
  {
    if (!Piece.isEmpty()) {
      Send(QString::fromUtf8(Piece));
    }
  }
  // rigctld sends text as Morse; "[RX]" ends the transmission, and what
  // follows it waits for the next one.
  qsizetype SendMorse(const QString& Text) override
  {
    if (!FHamlib) {
      return 0;
    }
    const qsizetype rx = Text.indexOf(QLatin1String("[RX]"));
    const QString sent = rx >= 0 ? Text.left(rx + 4) : Text;
    FHamlib->CWMacros(sent);
    return sent.size();
  }

private:
  void Send(const QString& Line)
  {
    if (FHamlib) {
      FHamlib->AddCommandToHamlib(Line);
    }
  }

  std::unique_ptr<THamlib> FHamlib;
};

// ---------------------------------------------------------------- flrig

// flrig's parameter element for one value (such as "<i4>1</i4>").
QString FlrigParams(const QString& Value)
{
  return QStringLiteral("<params><param><value>") + Value + QStringLiteral("</value></param></params>");
}

class TFlrigBackEnd final : public TRadioBackEnd {
public:
  quint8 Type() const override { return ctFlrig; }
  bool Open(const TRadioBackEndContext& Context) override
  {
    FFlrig = std::make_unique<TFlrig>(Context.CATSetupFile, Context.NumberRadio, Context.CATParamsChanged);
    return FFlrig->Active();
  }
  void Close() override { CloseEngine(*this, FFlrig, QStringLiteral("Waiting close Flrig")); }
  quint32 ReadableParams() const override { return ParamBit(pmFreq); }
  quint32 WriteableParams() const override { return ParamBit(pmFreq); }
  bool Read(TRadioReading& R) const override
  {
    if (!FFlrig) {
      return false;
    }
    const TFlrigData d = FFlrig->FlrigData();
    R = {d.Freq, d.FreqA, d.FreqB, d.ModeInt, d.Tx, 0, 0, ParamBit(pmSplitOff), ParamBit(pmVfoA), 0, 0};
    return true;
  }

  void SetFreq(quint64 RadioFreq, TRigParam Param, bool) override
  {
    Call(Param == pmFreqB ? QStringLiteral("rig.set_vfoB") : QStringLiteral("rig.set_vfoA"),
         QStringLiteral("<double>") + QString::number(RadioFreq) + QStringLiteral("</double>"));
  }
  void SetMode(quint32 Mode) override
  {
    if (FFlrig) {
      Call(QStringLiteral("rig.set_mode"), FFlrig->IntToMode(Mode));
    }
  }
  void SetTx(quint32 TxWord) override
  {
    Call(QStringLiteral("rig.set_ptt"),
         TxWord == ParamBit(pmTx) ? QStringLiteral("<i4>1</i4>") : QStringLiteral("<i4>0</i4>"));
  }
  TFlrig* Engine() const { return FFlrig.get(); }

private:
  void Call(const QString& Method, const QString& Value)
  {
    if (FFlrig) {
      FFlrig->AddCommandToFlrig(Method, FlrigParams(Value));
    }
  }

  std::unique_ptr<TFlrig> FFlrig;
};

// ---------------------------------------------------------------- TCI

class TTCIBackEnd final : public TRadioBackEnd {
public:
  quint8 Type() const override { return ctTCI; }
  // TCI servers know the TUNE command from protocol 1.8 on.
  quint32 Capabilities() const override
  {
    const bool tunes = FTCI && FTCI->TCIData().IsNewer(1, 7);
    return TRadioBackEnd::Capabilities() | (tunes ? quint32(rcTuneCommand) : 0u);
  }
  bool Open(const TRadioBackEndContext& Context) override
  {
    FTCI = std::make_unique<TTCI>(Context.CATSetupFile, Context.NumberRadio, Context.CATParamsChanged);
    connect(FTCI.get(), &TTCI::LinkChanged, this, &TRadioBackEnd::LinkUpChanged);
    connect(FTCI.get(), &TTCI::SpotClicked, this, &TRadioBackEnd::PanoramaSpotClicked);
    connect(FTCI.get(), &TTCI::CWSpeedReported, this, &TRadioBackEnd::KeySpeedReported);
    return true;
  }
  void Close() override { CloseEngine(*this, FTCI, QStringLiteral("Waiting close TCI")); }
  quint32 ReadableParams() const override { return AllFreqs; }
  quint32 WriteableParams() const override { return AllFreqs; }
  bool Read(TRadioReading& R) const override
  {
    if (!FTCI) {
      return false;
    }
    const TTCIData d = FTCI->TCIData();
    R = {d.Vfo1, d.Vfo1, d.Vfo2, d.ModeInt, d.Tx, d.Rit, d.Xit, d.Split, d.Vfo, d.RitOffset, d.XitOffset};
    return true;
  }
  TCWPTTBackEnd CWPTTBackEnd() const override { return cbeTCI; }

  // A spot click may centre the panorama on the spot instead of only moving
  // the receiver within it.
  void SetFreq(quint64 RadioFreq, TRigParam Param, bool FromSpot) override
  {
    if (!FTCI) {
      return;
    }
    if (Param != pmFreqB && FromSpot && FTCI->SetCenterPanorama) {
      FTCI->Align(RadioFreq);
    } else {
      FTCI->AddCommandToTCI(
          Param == pmFreqB ? QStringLiteral("vfo") : QStringLiteral("VFO"),
          (Param == pmFreqB ? QStringLiteral("1,") : QStringLiteral("0,")) + QString::number(RadioFreq));
    }
  }
  void SetMode(quint32 Mode) override { Send(QStringLiteral("MODULATION"), TTCI::IntToMode(Mode)); }
  void SetSplit(bool On) override { Send(QStringLiteral("SPLIT_ENABLE"), TrueFalse(On)); }
  void SetRit(bool On) override { Send(QStringLiteral("RIT_ENABLE"), TrueFalse(On)); }
  void SetXit(bool On) override { Send(QStringLiteral("XIT_ENABLE"), TrueFalse(On)); }
  // The transmit channel's IF offset that puts it FreqSplit above receiver A.
  void SetSplitFreq(qint32 FreqSplit) override
  {
    if (FTCI) {
      const TTCIData data = FTCI->TCIData();
      Send(QStringLiteral("IF"), QStringLiteral("1,") + QString::number(qint64(data.DDS) + data.IF_A + FreqSplit));
    }
  }
  void SetTx(quint32 TxWord) override { Send(QStringLiteral("trx"), TrueFalse(TxWord == ParamBit(pmTx))); }
  void Tune(bool On) override { Send(QStringLiteral("TUNE"), TrueFalse(On)); }
  void SendCustom(const QByteArray& Piece) override
  {
    if (!Piece.isEmpty()) {
      Send(QString::fromUtf8(Piece), QString());
    }
  }
  qsizetype SendMorse(const QString& Text) override
  {
    if (!FTCI) {
      return 0;
    }
    FTCI->CWMacros(Text);
    return Text.size();
  }
  void SetKeySpeed(int Speed) override
  {
    if (FTCI) {
      FTCI->CWSpeed(Speed);
    }
  }
  void StopMorse() override
  {
    if (FTCI) {
      FTCI->CWStop();
    }
  }
  bool ReadDDS(quint64& DDS, qint32& IF) const override
  {
    if (!FTCI) {
      return false;
    }
    const TTCIData data = FTCI->TCIData();
    DDS = data.DDS;
    IF = data.IF_A;
    return true;
  }
  void SetDDS(quint64 DDS) override { Send(QStringLiteral("DDS"), QString::number(DDS)); }
  void AlignPanorama(quint64 Freq) override
  {
    if (FTCI) {
      FTCI->Align(Freq);
    }
  }
  bool ShowsDXSpots() const override { return FTCI && FTCI->Active() && FTCI->ShowSpots; }
  TDXSpotColours DXSpotColours() const override
  {
    if (!FTCI) {
      return {};
    }
    return {FTCI->NewCountry_Color, FTCI->NewBand_Color, FTCI->NotCfmBand_Color, FTCI->NotNeed_Color};
  }
  void SendDXSpot(const QString& Call, const QString& Mode, quint64 FreqHz, quint32 Colour,
                  const QString& Text) override
  {
    if (FTCI) {
      FTCI->SendSpot(Call, Mode, FreqHz, Colour, Text);
    }
  }
  TTCI* Engine() const { return FTCI.get(); }

private:
  void Send(const QString& Command, const QString& Args)
  {
    if (FTCI) {
      FTCI->AddCommandToTCI(Command, Args);
    }
  }

  std::unique_ptr<TTCI> FTCI;
};

// ---------------------------------------------------------------- OmniRig

// OmniRig takes and gives 32-bit frequencies.
class TOmniRigBackEnd final : public TRadioBackEnd {
public:
  quint8 Type() const override { return ctOmniRig; }
  bool Open(const TRadioBackEndContext& Context) override
  {
    emit StartupLine(QStringLiteral("Connect to OmniRig"));
    FNumberRadio = Context.NumberRadio;
    const bool version2 = Context.CATSetupFile.ReadBool(QStringLiteral("CATSetup"), QStringLiteral("Ver2"), false);
    if (!ConnectOmniRig(FNumberRadio, version2)) {
      return false;
    }
    FOmniRig = std::make_unique<TOmniRig>(FNumberRadio, version2);
    FOmniRig->FollowChanges(Context.CATParamsChanged);
    return true;
  }
  // The radio leaves the shared server first, so its last user frees it.
  void Close() override
  {
    if (FOmniRig) {
      ReleaseOmniRig(FNumberRadio, FOmniRig->Version2());
    }
    CloseEngine(*this, FOmniRig, QStringLiteral("Waiting close OmniRig"));
  }
  quint32 ReadableParams() const override { return FOmniRig ? FOmniRig->ReadableParams() : 0; }
  quint32 WriteableParams() const override { return FOmniRig ? FOmniRig->WriteableParams() : 0; }
  bool ReportsTx() const override { return (ReadableParams() & ParamBit(pmTx)) != 0; }
  // OmniRig has no XIT offset.
  bool Read(TRadioReading& R) const override
  {
    if (!FOmniRig) {
      return false;
    }
    const auto& p = FOmniRig->RigParams[size_t(FNumberRadio - 1)];
    const auto hz = [](qint32 Value) { return quint64(quint32(Value)); };
    R = {hz(p[0]),      hz(p[1]), hz(p[2]), quint32(p[3]), quint32(p[4]), quint32(p[5]), quint32(p[6]), quint32(p[7]),
         quint32(p[8]), p[9],     0};
    return true;
  }
  TCWPTTBackEnd CWPTTBackEnd() const override { return FOmniRig && FOmniRig->Version2() ? cbeOmniRig2 : cbeOmniRig; }

  void SetFreq(quint64 RadioFreq, TRigParam Param, bool) override
  {
    if (!FOmniRig) {
      return;
    }
    const qint32 hz = qint32(RadioFreq);
    if (Param == pmFreqA) {
      FOmniRig->SetFreqA(hz);
    } else if (Param == pmFreqB) {
      FOmniRig->SetFreqB(hz);
    } else {
      FOmniRig->SetFreq(hz);
    }
  }
  void SetMode(quint32 Mode) override
  {
    if (FOmniRig) {
      FOmniRig->SetMode(Mode);
    }
  }
  void SetSplitFreq(qint32 FreqSplit) override
  {
    if (FOmniRig) {
      FOmniRig->SetFreqB(FOmniRig->FreqA() + FreqSplit);
    }
  }
  void SetTx(quint32 TxWord) override
  {
    if (FOmniRig) {
      FOmniRig->SetTx(TxWord);
    }
  }
  void SendCustom(const QByteArray& Piece) override
  {
    if (FOmniRig) {
      FOmniRig->SendCustomCommand(Piece, 0, QByteArray());
    }
  }
  TOmniRig* Engine() const { return FOmniRig.get(); }

private:
  int FNumberRadio = 1;
  std::unique_ptr<TOmniRig> FOmniRig;
};

}  // namespace

quint32 TRadioBackEnd::Capabilities() const
{
  return RadioBackEndCapabilities(Type());
}

bool TRadioBackEnd::ReadWithTx(quint32 TxWord, TRadioReading& Reading) const
{
  if (!Read(Reading)) {
    return false;
  }
  Reading.Tx = TxWord;
  return true;
}

std::unique_ptr<TRadioBackEnd> CreateRadioBackEnd(int CATType, TNoRadioData& NoRadio)
{
  switch (CATType) {
    case ctNoRadio:
      return std::make_unique<TNoRadioBackEnd>(NoRadio);
    case ctRovAD:
      return std::make_unique<TRovADBackEnd>();
    case ctOmniRig:
      return std::make_unique<TOmniRigBackEnd>();
    case ctTCI:
      return std::make_unique<TTCIBackEnd>();
    case ctHamlib:
      return std::make_unique<THamlibBackEnd>();
    case ctFlrig:
      return std::make_unique<TFlrigBackEnd>();
    default:
      return nullptr;
  }
}

quint32 RadioBackEndCapabilities(int CATType)
{
  const TBackEndKind* kind = KindOf(CATType);
  return kind ? kind->Capabilities : 0;
}

QString GetCATTypeName(int CATType)
{
  const TBackEndKind* kind = KindOf(CATType);
  return QLatin1String(kind ? kind->Name : Kinds[0].Name);
}

QString RadioBackEndFileBase(int CATType)
{
  const TBackEndKind* kind = KindOf(CATType);
  return QLatin1String(kind ? kind->FileBase : Kinds[0].FileBase);
}

namespace {

template <class TBackEnd>
auto EngineOf(const TRadioBackEnd& BackEnd)
{
  const auto* backEnd = dynamic_cast<const TBackEnd*>(&BackEnd);
  return backEnd ? backEnd->Engine() : nullptr;
}

}  // namespace

TTCI* TCIEngine(const TRadioBackEnd& BackEnd)
{
  return EngineOf<TTCIBackEnd>(BackEnd);
}

TFlrig* FlrigEngine(const TRadioBackEnd& BackEnd)
{
  return EngineOf<TFlrigBackEnd>(BackEnd);
}

TOmniRig* OmniRigEngine(const TRadioBackEnd& BackEnd)
{
  return EngineOf<TOmniRigBackEnd>(BackEnd);
}
