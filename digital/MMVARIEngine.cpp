/*
 * Drives the MMVARI modem control for the digital terminal: it wires the control's events to the
 * host, loads and stores the settings, and switches between transmit and receive. Channel 0 is the
 * main receiver and feeds the host, while higher channels go to the optional channels object.
 * Either the control or the host keys the radio, as decided by ApplyMMVariPort in Open, and PTT
 * follows that choice. A transmission may shift the carrier by an offset, which is taken back once
 * when it ends. Close stores the settings and returns the radio's ports.
 */
#include "digital/MMVARIEngine.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"

#include <cmath>

namespace {

const QString Section = QStringLiteral("MMVARI");
const QString PortSection = QStringLiteral("MMVariSetup");
// How long RX waits before it switches the modem off in modes other than MFSK.
constexpr int RXWaitMs = 500;
// Half widths of the band-pass buttons BPF0 .. BPF3; 0 is no filter.
constexpr int BPFHalfWidths[] = {0, 500, 300, 100};
constexpr int FilterType = 2;
constexpr int FilterTaps = 256;
constexpr int FilterAttenuationDb = 80;

// Round half to even, as the modem's speeds are named.
int RoundEven(double Value)
{
  // nearbyint follows the current rounding mode, which is half to even by default: 62.5 gives 62,
  // not 63.
  return int(std::nearbyint(Value));
}

QString SpeedText(double Speed)
{
  // "." whatever the locale.
  return QString::number(Speed, 'g', 6);
}

QString OnOff(bool On, const char* Name)
{
  return (On ? QStringLiteral("*") : QString()) + QLatin1String(Name);
}

}  // namespace

// The position in these lists matters: ModeEvent picks entry 2 for PSK modes, which is 31.25 in
// the last list, and entry 0 for the others, such as 45.45 for RTTY. Inserting a speed ahead of
// these entries changes the default.
std::vector<double> MMVARISpeeds(const QString& ModeText)
{
  const QString mode = ModeText.toUpper();
  if (mode.startsWith(QLatin1String("RTTY"))) {
    return {45.45, 75, 110};
  }
  if (mode.startsWith(QLatin1String("MFSK"))) {
    return {3.9063, 7.8125, 10.767, 15.625, 21.533, 31.25, 32, 62.5};
  }
  return {15.625, 20, 31.25, 62.5, 93.75, 125, 250};
}

// The names are compared with case, and a mode that is not listed goes to the log under its own
// name with no submode.
void MMVARIModeToLogMode(const QString& ModeText, double Speed, QString& Mode, QString& SubMode)
{
  const auto is = [&](std::initializer_list<const char*> Names) {
    for (const char* name : Names) {
      if (ModeText == QLatin1String(name)) {
        return true;
      }
    }
    return false;
  };
  // The added 0.1 lifts 62.5 to 62.6, so it becomes 63 as in PSK63; plain half-to-even rounding
  // would give 62. The other speeds come out as usual: 31.25 gives 31 and 93.75 gives 94.
  const QString psk = QString::number(RoundEven(Speed + 0.1));
  Mode = ModeText;
  SubMode.clear();
  if (is({"FSK", "FSK-W"})) {
    Mode = QStringLiteral("PSK");
    SubMode = QStringLiteral("FSK") + psk;
  } else if (is({"BPSK", "bpsk"})) {
    Mode = QStringLiteral("PSK");
    SubMode = QStringLiteral("PSK") + psk;
  } else if (is({"qpsk-L", "qpsk-U"})) {
    Mode = QStringLiteral("PSK");
    SubMode = QStringLiteral("QPSK") + psk;
  } else if (is({"rtty-L", "rtty-U"})) {
    Mode = QStringLiteral("RTTY");
  } else if (is({"mfsk-L", "mfsk-U"})) {
    Mode = QStringLiteral("MFSK");
    // 62.5 would round to 62, so speeds from 60 up are named MFSK64 outright. Below that 15.625
    // gives MFSK16 and 31.25 gives MFSK31.
    SubMode = Speed < 60 ? QStringLiteral("MFSK") + QString::number(RoundEven(Speed)) : QStringLiteral("MFSK64");
  }
}

TMMVariPort MMVariPortOf(const QString& Port, int PTTLine)
{
  TMMVariPort port;
  // A name containing "PTT", like the default "PTT via log", or an empty one means that the host
  // keys the radio. The control then gets "NONE" as its port.
  port.UseMMVariPort = !Port.isEmpty() && !Port.contains(QLatin1String("PTT"));
  if (!port.UseMMVariPort) {
    port.PTTPort = QStringLiteral("NONE");
    return port;
  }
  port.PTTPort = Port;
  port.Rts = PTTLine != 1;
  port.Dtr = PTTLine == 1 || PTTLine == 2;
  return port;
}

QString MMVARIIniFileName()
{
  return DataPath(QStringLiteral("INI/MMVARI_Zelqo.ini"));
}

// Takes the values from the running control, not from the settings file, so changes not yet saved
// are included.
TMMVARISetupValues ReadMMVARISetup(const TMMVARI& Control)
{
  TMMVARISetupValues values;
  values.SampleBase = Control.dblSampleFreq();
  values.TxOffest = Control.dblTxOffset();
  values.SQLevel = Control.wSQLevel(0);
  values.ATCMaxRange = Control.dwATC();
  values.AFCLevel = Control.wAFCLevel();
  values.AFCWidth = Control.wAFCWidth();
  values.SoundRxFIFO = Control.wSoundRxFIFO();
  values.SoundTxFIFO = Control.wSoundTxFIFO();
  values.SoundCH = Control.wSoundCH();
  values.HPF = Control.bHPF();
  values.TreatCenterMFSK = Control.bTreatCenterMFSK();
  values.MetricSqMFSK = Control.bMetricSqMFSK();
  values.ModGain = Control.wModGain();
  values.LoopExternal = Control.bLoopExternal();
  return values;
}

// The key names must match those in ApplyStoredKeys, including "TxOffest", the control's own
// offset. "TxOffset" is a different key, for the engine's shift during transmission.
bool StoreMMVARISetup(TQZIniFile& File, const TMMVARISetupValues& Values)
{
  File.WriteFloat(Section, QStringLiteral("SampleBase"), Values.SampleBase);
  File.WriteFloat(Section, QStringLiteral("TxOffest"), Values.TxOffest);
  File.WriteInteger(Section, QStringLiteral("SQLevel"), Values.SQLevel);
  File.WriteInteger(Section, QStringLiteral("ATCMaxRange"), Values.ATCMaxRange);
  File.WriteInteger(Section, QStringLiteral("AFCLevel"), Values.AFCLevel);
  File.WriteInteger(Section, QStringLiteral("AFCWidth"), Values.AFCWidth);
  File.WriteInteger(Section, QStringLiteral("SoundRxFIFO"), Values.SoundRxFIFO);
  File.WriteInteger(Section, QStringLiteral("SoundTxFIFO"), Values.SoundTxFIFO);
  File.WriteInteger(Section, QStringLiteral("SoundCH"), Values.SoundCH);
  File.WriteBool(Section, QStringLiteral("HPF"), Values.HPF);
  File.WriteBool(Section, QStringLiteral("TreatCenterMFSK"), Values.TreatCenterMFSK);
  File.WriteBool(Section, QStringLiteral("MetricSqMFSK"), Values.MetricSqMFSK);
  File.WriteInteger(Section, QStringLiteral("ModGain"), Values.ModGain);
  File.WriteBool(Section, QStringLiteral("LoopExternal"), Values.LoopExternal);
  // ApplyStoredKeys reads "SQLevel" and later "wSQLevel", so the second one wins. Both get the
  // same value here; otherwise an older "wSQLevel" would override the new level at the next Open.
  File.WriteInteger(Section, QStringLiteral("wSQLevel"), Values.SQLevel);
  return File.SaveAnyWay();
}

// ---- The engine

TMMVARIEngine::TMMVARIEngine(TDigitalEngineHost& Host, std::unique_ptr<TMMVARI> Control,
                             std::unique_ptr<TEngineRadio> Radio, TMMVARIChannels* Channels)
    : FHost(Host), FControl(std::move(Control)), FRadio(std::move(Radio)), FChannels(Channels), FPorts(*FRadio)
{
  ConnectEvents();
}

TMMVARIEngine::~TMMVARIEngine()
{
  Close();
}

// The handlers capture this, so they are valid only while the engine lives; the engine owns the
// control.
void TMMVARIEngine::ConnectEvents()
{
  TMMVARI& c = *FControl;
  c.OnDrawFFT = [this] { DrawFFTEvent(); };
  c.OnGetTxChar = [this] {
    // The control asks for one character at a time. A null character means nothing is waiting, and
    // then nothing is sent.
    const QChar next = FHost.GetNextTxChar();
    if (!next.isNull()) {
      FControl->SendText(QString(next));
    }
  };
  c.OnTxState = [this](int State) { TxStateEvent(State); };
  c.OnSpeed = [this](int Channel, double Speed) { SpeedEvent(Channel, Speed); };
  c.OnTxCarrier = [](int) {};
  c.OnRxCarrier = [this](int Channel, int Freq) { RxCarrierEvent(Channel, Freq); };
  // The reported flag is ignored, because the indicators read every state from the control again.
  c.OnNET = [this](bool) { RefreshMMVARIIndicators(); };
  c.OnMode = [this](int Channel, int Mode, const QString& Text) { ModeEvent(Channel, Mode, Text); };
  c.OnRxChar = [this](int Channel, const QString& Text, int Code) { RxCharEvent(Channel, Text, Code); };
}

void TMMVARIEngine::Open()
{
  // The user is only warned here and opening goes on. TX and TX_Tone check Available again and do
  // nothing without a modem.
  if (!Available()) {
    MSG(FControl->Unavailable(), QStringLiteral("Warning!"), mbOK | mbIconWarning, false);
  }
  CreateMMVARIFilter();
  TQZIniFile file(MMVARIIniFileName());
  file.SaveWhenExit = false;
  FOpen = true;
  ApplyMMVariPort();
  const TQZIniFile* main = MainIniFile();
  FControl->SetstrSoundID(main != nullptr ? main->ReadString(QStringLiteral("RTTYSetup"), QStringLiteral("SoundCards"),
                                                             QStringLiteral("0,0"))
                                          : QStringLiteral("0,0"));
  // Fonts here have no 8-bit character set: the control's default one.
  FControl->SetwCharset(0, 0);
  FControl->SetbActive(true);
  // Comes after activation, and reads the control's present values as defaults for missing keys.
  ApplyStoredKeys(file);
  FControl->DrawLevel(0);
  // The list has to match the mode just restored, since SelectSpeed takes an index into it.
  FCurrentSpeeds = MMVARISpeeds(FControl->strMode(0));
  RefreshMMVARIIndicators();
}

// Does its work once per Open, so the destructor can call it again. The keys are stored after the
// control is switched off but still exists, as StoreKeys reads them from it.
void TMMVARIEngine::Close()
{
  if (!FOpen) {
    return;
  }
  FOpen = false;
  FControl->SetbActive(false);
  if (FChannels != nullptr) {
    FChannels->FreeAll();
  }
  TQZIniFile file(MMVARIIniFileName());
  file.SaveWhenExit = false;
  StoreKeys(file);
  if (!file.SaveAnyWay()) {
    FHost.EngineMessage(QStringLiteral("MMVARI: the settings could not be written to ") + file.FileName());
  }
  // No outside modem keys the radio any more.
  FPorts.Release();
}

// Most keys default to what the control already has, so a missing key leaves that setting as it
// is. Exceptions include the sample rate with 11025 and both offsets with 0.
void TMMVARIEngine::ApplyStoredKeys(const TQZIniFile& File)
{
  TMMVARI& c = *FControl;
  const auto integer = [&](const char* Key, int Default) {
    return File.ReadInteger(Section, QLatin1String(Key), Default);
  };
  const auto flag = [&](const char* Key, bool Default) { return File.ReadBool(Section, QLatin1String(Key), Default); };
  SetViewIndex(integer("ViewIndex", 0));
  c.SetdblSampleFreq(File.ReadFloat(Section, QStringLiteral("SampleBase"), 11025));
  c.SetdblTxOffset(File.ReadFloat(Section, QStringLiteral("TxOffest"), 0.0));
  c.SetwMode(0, integer("Mode", c.wMode(0)));
  // Set after the mode, because a mode report leads through ModeEvent to a default speed, which
  // would replace a speed restored earlier.
  c.SetdblSpeed(0, File.ReadFloat(Section, QStringLiteral("Speed"), c.dblSpeed(0)));
  c.SetbAFC(0, flag("AFC", c.bAFC(0)));
  c.SetwRxCarrier(0, integer("RXCarrier", c.wRxCarrier(0)));
  c.SetwTxCarrier(integer("TXCarrier", c.wTxCarrier()));
  c.SetbNET(flag("NET", c.bNET()));
  c.SetbATC(flag("ATC", c.bATC()));
  c.SetwSQLevel(0, integer("SQLevel", c.wSQLevel(0)));
  c.SetdwATC(integer("ATCMaxRange", c.dwATC()));
  c.SetwAFCLevel(integer("AFCLevel", c.wAFCLevel()));
  c.SetwAFCWidth(integer("AFCWidth", c.wAFCWidth()));
  c.SetwSoundRxFIFO(integer("SoundRxFIFO", c.wSoundRxFIFO()));
  c.SetwSoundTxFIFO(integer("SoundTxFIFO", c.wSoundTxFIFO()));
  c.SetwSoundCH(integer("SoundCH", c.wSoundCH()));
  c.SetbHPF(flag("HPF", c.bHPF()));
  c.SetbTreatCenterMFSK(flag("TreatCenterMFSK", c.bTreatCenterMFSK()));
  c.SetbMetricSqMFSK(flag("MetricSqMFSK", c.bMetricSqMFSK()));
  c.SetwModGain(integer("ModGain", c.wModGain()));
  c.SetbLoopExternal(flag("LoopExternal", c.bLoopExternal()));
  c.SetwSQLevel(0, integer("wSQLevel", c.wSQLevel(0)));
  // Clamped as an int before it is narrowed, so a stored 40000 becomes 100 instead of wrapping to
  // a negative number.
  FTxOffset = qint16(std::clamp(integer("TxOffset", 0), -100, 100));
}

// Writes what changes during operation. The setup values, such as the AFC width or the sound
// buffers, are written by StoreMMVARISetup.
void TMMVARIEngine::StoreKeys(TQZIniFile& File) const
{
  const TMMVARI& c = *FControl;
  File.WriteInteger(Section, QStringLiteral("ViewIndex"), FViewIndex);
  File.WriteInteger(Section, QStringLiteral("Mode"), c.wMode(0));
  File.WriteFloat(Section, QStringLiteral("Speed"), c.dblSpeed(0));
  File.WriteBool(Section, QStringLiteral("AFC"), c.bAFC(0));
  File.WriteBool(Section, QStringLiteral("ATC"), c.bATC());
  File.WriteBool(Section, QStringLiteral("NET"), c.bNET());
  File.WriteInteger(Section, QStringLiteral("RXCarrier"), c.wRxCarrier(0));
  File.WriteInteger(Section, QStringLiteral("TXCarrier"), c.wTxCarrier());
  File.WriteInteger(Section, QStringLiteral("wSQLevel"), c.wSQLevel(0));
  File.WriteInteger(Section, QStringLiteral("TxOffset"), FTxOffset);
}

// The index is kept for StoreKeys, while the control gets collect type 0 whatever the view.
void TMMVARIEngine::SetViewIndex(int Value)
{
  FViewIndex = Value;
  FControl->SetwCollectType(0);
}

// Decides who keys the radio. Without settings, or with the default name, the host does it and the
// radio keeps its ports. Otherwise the ports are taken from the radio and the control gets the RTS
// and DTR choices from MMVariPortOf.
void TMMVARIEngine::ApplyMMVariPort()
{
  const TQZIniFile* view = ViewIniFile();
  const QString name = view != nullptr
                           ? view->ReadString(PortSection, QStringLiteral("MMVariPort"), QStringLiteral("PTT via log"))
                           : QStringLiteral("PTT via log");
  const int line = view != nullptr ? view->ReadInteger(PortSection, QStringLiteral("MMVariPTTLine"), 0) : 0;
  const TMMVariPort port = MMVariPortOf(name, line);
  FControl->SetstrPTTPort(port.PTTPort);
  // Without a control nothing keys that port: the radio keeps its own.
  FUseMMVariPort = port.UseMMVariPort && Available();
  if (!FUseMMVariPort) {
    FPorts.Release();
    return;
  }
  FPorts.Take();
  FControl->SetbPTTLines(0, port.Rts);
  FControl->SetbPTTLines(1, port.Dtr);
  TQZIniFile file(MMVARIIniFileName());
  file.SaveWhenExit = false;
  FControl->SetbCOMFSK(file.ReadBool(Section, QStringLiteral("bCOMFSK"), false));
  FControl->SetbCOMFSKINV(file.ReadBool(Section, QStringLiteral("bCOMFSKINV"), false));
}

// Replaces the band-pass filter around the receive centre. With button 2 and a centre of 1500 it
// passes 1200 to 1800 Hz. Button 0 only removes the old filter and counts as success. The edges
// are fixed when the filter is made, so RxCarrierEvent calls this again after the carrier moves.
bool TMMVARIEngine::CreateMMVARIFilter()
{
  if (FControl->bCustomFilter()) {
    FControl->DeleteCustomFilter();
  }
  const int half = BPFHalfWidths[std::clamp(FBPFButton, 0, 3)];
  if (half == 0) {
    return true;
  }
  const int centre = FControl->wRxCenter(0);
  return FControl->CreateCustomFilterByKW(FilterType, FilterTaps, centre - half, centre + half, FilterAttenuationDb);
}

void TMMVARIEngine::SetBPFButton(int Index)
{
  FBPFButton = std::clamp(Index, 0, 3);
  CreateMMVARIFilter();
}

void TMMVARIEngine::RefreshMMVARIIndicators()
{
  const TMMVARI& c = *FControl;
  FHost.SetStatusText(5, QString::number(c.wRxCarrier(0)) + QStringLiteral("Hz"));
  FHost.SetStatusText(7, OnOff(c.bAFC(0), "AFC"));
  FHost.SetStatusText(8, OnOff(c.bNET(), "NET"));
  FHost.SetStatusText(9, OnOff(c.bATC(), "ATC"));
}

// ---- Modes and speeds

std::pair<QString, QString> TMMVARIEngine::LogModePair() const
{
  std::pair<QString, QString> pair;
  MMVARIModeToLogMode(FControl->strMode(0), FControl->dblSpeed(0), pair.first, pair.second);
  return pair;
}

// The first match without regard to case is taken, so names that differ only in case lead to the
// same entry. An unknown name leaves the mode unchanged.
void TMMVARIEngine::SetModeByName(const QString& Name)
{
  for (int mode = 0; mode < FControl->wModeMax(); ++mode) {
    if (FControl->strModeList(mode).compare(Name, Qt::CaseInsensitive) == 0) {
      SelectMode(mode);
      return;
    }
  }
}

// Calls ModeEvent directly, so the panels and the speed list are up to date on return, whether or
// not the control reports the change itself.
void TMMVARIEngine::SelectMode(int Mode)
{
  FControl->SetwMode(0, Mode);
  ModeEvent(0, Mode, FControl->strMode(0));
}

void TMMVARIEngine::SelectSpeed(int Index)
{
  // An index left over from a longer list is ignored: RTTY has three speeds, MFSK has eight.
  if (Index < 0 || Index >= int(FCurrentSpeeds.size())) {
    return;
  }
  FSpeedIndex = Index;
  FControl->SetdblSpeed(0, FCurrentSpeeds[size_t(Index)]);
  // Shows the speed read back from the control, which need not be exactly the one asked for.
  SpeedEvent(0, FControl->dblSpeed(0));
  FHost.EngineModeChanged();
}

void TMMVARIEngine::ModeEvent(int Channel, int Mode, const QString& ModeText)
{
  Q_UNUSED(Mode);
  // A sub channel shows its mode in its own status and does not touch the main speed list.
  if (Channel > 0) {
    if (FChannels != nullptr) {
      FChannels->SetStatus(Channel, 0, FControl->strMode(Channel));
    }
    return;
  }
  FHost.SetStatusText(1, QStringLiteral("Mode : ") + FControl->strMode(0));
  // Replaced before SelectSpeed, which takes its index from the new list. SelectSpeed also tells
  // the host of the change, so a new mode is announced through it.
  FCurrentSpeeds = MMVARISpeeds(ModeText);
  SelectSpeed(ModeText.toUpper().contains(QLatin1String("PSK")) ? 2 : 0);
}

void TMMVARIEngine::SpeedEvent(int Channel, double Speed)
{
  if (Channel != 0) {
    return;
  }
  FHost.SetStatusText(2, QStringLiteral("Speed : ") + SpeedText(Speed));
  for (size_t i = 0; i < FCurrentSpeeds.size(); ++i) {
    // Floating-point speeds are matched with a small tolerance. A speed outside the list leaves
    // the old index in place.
    if (std::abs(FCurrentSpeeds[i] - Speed) < 0.0001) {
      FSpeedIndex = int(i);
    }
  }
}

// ---- Carriers

void TMMVARIEngine::RxCarrierEvent(int Channel, int Freq)
{
  if (Channel > 0) {
    if (FChannels != nullptr) {
      FChannels->SetStatus(Channel, 2, QString::number(Freq) + QStringLiteral("Hz"));
    }
    return;
  }
  FHost.SetStatusText(5, QString::number(Freq) + QStringLiteral("Hz"));
  // The filter follows the new carrier; with the old one the signal could fall outside the pass
  // band.
  CreateMMVARIFilter();
  FHost.SetCarrierFreq(FControl->wRxCarrier(0));
}

void TMMVARIEngine::SetRxCarrierText(const QString& Text)
{
  bool ok = false;
  // Spaces around the number are accepted, but "1500Hz" is not a number and changes nothing.
  const int value = Text.trimmed().toInt(&ok);
  if (ok) {
    FControl->SetwRxCarrier(0, value);
    RxCarrierEvent(0, value);
  }
}

// Moves the received signal from the radio's carrier to Freq on the audio scale by retuning the
// radio. With the dial at 14070000, a carrier of 1000 and Freq 1500, LSB tunes to 14070500 and the
// other sideband to 14069500. The frequency on the air stays the same: 14071000 before and after
// in the second case. The sums are signed, so the difference may go below zero.
void TMMVARIEngine::Align(int Freq)
{
  const qint64 carrier = FRadio->CarrierFreq();
  const qint64 rx = qint64(FRadio->FreqRx());
  FRadio->SetFreqRx(quint64(FRadio->LSB() ? rx + Freq - carrier : rx + carrier - Freq));
  FControl->SetwRxCarrier(0, Freq);
}

// ---- Received characters and reports

void TMMVARIEngine::RxCharEvent(int Channel, const QString& Text, int Code)
{
  // Reports without a code, or with anything but a single character, are dropped.
  if (Code == 0 || Text.size() != 1) {
    return;
  }
  // Channel 0 goes to the receive pane, and the sub channels to their own text when there is a
  // channels object. Higher numbers are discarded.
  if (Channel == 0) {
    FHost.AddReceived(Text);
  } else if (Channel <= MMVARISubChannels && FChannels != nullptr) {
    FChannels->AddText(Channel, Text);
  }
}

void TMMVARIEngine::DrawFFTEvent()
{
  FControl->DrawLevel(0);
  FControl->DrawFreqErr(0);
  FHost.SetStatusText(3, QStringLiteral("S/N=%1dB").arg(FControl->wSN(0)));
  // Sub channels that are not open are skipped, so no level is drawn for them.
  for (int k = 1; FChannels != nullptr && k <= MMVARISubChannels; ++k) {
    if (FChannels->IsOpen(k)) {
      FControl->DrawLevel(k);
      FChannels->SetStatus(k, 1, QStringLiteral("S/N=%1dB").arg(FControl->wSN(k)));
    }
  }
}

// States 1 to 3 have their own text and any other value except 0 shows "Tone". State 0 is the end
// of a transmission: the offset is undone and PTT released before the host hears of it, so the
// host finds the radio already receiving.
void TMMVARIEngine::TxStateEvent(int State)
{
  if (State != 0) {
    const char* const texts[] = {"", "TX", "ReqRX", "Wait"};
    FHost.SetStatusText(6, QLatin1String(State >= 1 && State <= 3 ? texts[State] : "Tone"));
    return;
  }
  FHost.SetStatusText(6, QStringLiteral("RX"));
  UndoTxOffset();
  PTT(false);
  FHost.EngineReturnedToRX();
}

// ---- Transmit and receive

void TMMVARIEngine::SetTxOffset(qint16 Value)
{
  FTxOffset = qint16(std::clamp(int(Value), -100, 100));
}

void TMMVARIEngine::TxOffsetStep()
{
  // The flag stops a second TX during a transmission from shifting the carrier again. With an
  // offset of 50, a carrier of 1500 goes to 1550 and not on to 1600.
  if (FTxOffset == 0 || FOffsetApplied) {
    return;
  }
  FOffsetApplied = true;
  // The NET state is saved before it is switched off for the shift, so UndoTxOffset can bring it
  // back.
  FSavedNET = FControl->bNET();
  if (FSavedNET) {
    FControl->SetbNET(false);
  }
  FControl->SetwTxCarrier(FControl->wTxCarrier() + FTxOffset);
}

void TMMVARIEngine::UndoTxOffset()
{
  // Undone once, whichever of the end report and RX_Now comes first.
  if (!FOffsetApplied) {
    return;
  }
  FOffsetApplied = false;
  FControl->SetbNET(FSavedNET);
  // With NET off the shift is subtracted again, 1550 back to 1500. With NET on again the transmit
  // carrier is left to the control.
  if (!FControl->bNET()) {
    FControl->SetwTxCarrier(FControl->wTxCarrier() - FTxOffset);
  }
}

void TMMVARIEngine::PTT(bool On)
{
  if (FUseMMVariPort) {
    FControl->SetTX(On ? 1 : 0);
  } else {
    FHost.SetPTT(On);
  }
}

// The order matters: the carrier is shifted while the radio is still silent, then the radio is
// keyed, and the modem starts last. The delay applies only when the host keys the radio.
void TMMVARIEngine::TX()
{
  // No modem: keying the radio would send a dead carrier.
  if (!Available()) {
    return;
  }
  TxOffsetStep();
  PTT(true);
  if (!FUseMMVariPort) {
    FHost.WaitTXDelay();
  }
  FControl->SetbTX(true);
}

// MFSK asks the control to return to receive by itself; other modes are switched off after the
// wait. PTT is not released here but when the control reports state 0.
void TMMVARIEngine::RX()
{
  if (FControl->strMode(0).toUpper().contains(QLatin1String("MFSK"))) {
    FControl->SetbReqRX(true);
    return;
  }
  SleepWithMessages(RXWaitMs);
  FControl->SetbTX(false);
}

// Ends at once, without the wait in RX. The report of state 0 that may follow repeats the PTT
// release, while the offset is guarded by its flag.
void TMMVARIEngine::RX_Now()
{
  FControl->SetbTX(false);
  PTT(false);
  UndoTxOffset();
}

// Keys the radio as TX does, but leaves the carrier offset out, so a tone goes out on the set
// transmit carrier.
void TMMVARIEngine::TX_Tone()
{
  if (!Available()) {
    return;
  }
  PTT(true);
  if (!FUseMMVariPort) {
    FHost.WaitTXDelay();
  }
  FControl->SetTX(4);
}

// The engine keeps a pointer to Channels without owning it. Close, which the destructor also
// calls, may still use it, so Channels must outlive the engine.
std::unique_ptr<TDigitalEngine> MakeMMVARIEngine(TDigitalEngineHost& Host, TMMVARIChannels& Channels)
{
  return std::make_unique<TMMVARIEngine>(Host, CreateMMVARI(), MakeActiveEngineRadio(), &Channels);
}
