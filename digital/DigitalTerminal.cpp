#include "digital/DigitalTerminal.h"

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "platform/CodePage.h"
#include "station/Macros.h"
#include "station/Trx.h"

#include <QTimer>

#include <cmath>

namespace {

const QString SetupSection = QStringLiteral("DigitalSetup");
// The section in which the radio's CAT type is looked up (`CATSection`).
const QString CATSection = QStringLiteral("CATSetup");
constexpr int RXTimerIntervalMs = 100;
constexpr int AutoCQTimerIntervalMs = 1000;
constexpr quint64 DigitalBandSplitHz = 10000000;

// The program's radio pair.
class TTrxDigitalRadios : public TDigitalRadios {
public:
  bool HasActive() const override { return Active() != nullptr; }
  quint64 FreqRx() const override { return Active() ? Active()->TrxFreqRx() : 0; }
  quint64 FreqTx() const override { return Active() ? Active()->TrxFreqTx() : 0; }
  void SetFreqRx(quint64 Hz) override
  {
    if (Active()) {
      Active()->SetTrxFreqRx(Hz);
    }
  }
  bool TxOn() const override { return Active() && Active()->TxOn(); }
  void SetTxOn(bool On) override
  {
    if (Active()) {
      Active()->SetTxOn(On);
    }
  }
  void SetCarrierFreq(quint32 Hz) override
  {
    if (Active()) {
      Active()->SetCarrierFreq(Hz);
    }
  }
  void SendCustomCommand(const QByteArray& Command, const QByteArray& Deliver) override
  {
    if (Active()) {
      Active()->SendCustomCommand(Command, Deliver);
    }
  }
  void Publish(int Radio, const QString& Mode, const QString& SubMode, quint32 Code) override
  {
    TTrxData* radio = Trx() != nullptr ? Trx()->GetData(Radio) : nullptr;
    if (radio == nullptr) {
      return;
    }
    radio->ModeNameDigitalWindow = Mode;
    radio->SubModeNameDigitalWindow = SubMode;
    radio->ModeTrxDigitalWindow = Code;
    radio->ReGetDataFromCAT();
  }
  QString ModeName() const override { return Active() ? Active()->TrxModeName() : QString(); }
  QString BandTx() const override { return Active() ? Active()->TrxBandTx() : QString(); }

private:
  static TTrxData* Active() { return Trx() != nullptr ? Trx()->Active() : nullptr; }
};

}  // namespace

TDigitalSetup ReadDigitalSetup(const TQZIniFile* View)
{
  TDigitalSetup setup;
  if (View == nullptr) {
    return setup;
  }
  const auto flag = [&](const char* Key, bool Default) {
    return View->ReadBool(SetupSection, QLatin1String(Key), Default);
  };
  setup.DigitalEngine = View->ReadInteger(SetupSection, QStringLiteral("DigitalEngine"), 0);
  setup.BeforeOpen = View->ReadString(SetupSection, QStringLiteral("BeforeOpen"), QString());
  setup.AfterClose = View->ReadString(SetupSection, QStringLiteral("AfterClose"), QString());
  setup.CommandDeliver = View->ReadString(SetupSection, QStringLiteral("CommandDeliver"), QString());
  setup.NotChangeTrxMode = flag("NotChangeTrxMode", false);
  setup.DigitalModesAsSSB = flag("DigitalModesAsSSB", true);
  setup.SSBChangeFromBMinDig = flag("SSBChangeFromBMinDig", false);
  setup.SSBinDigAsUSB = flag("SSBinDigAsUSB", true);
  setup.DigChangeFromBM = flag("DigChangeFromBM", false);
  setup.DigAlwaysDIG_U = flag("DigAlwaysDIG_U", true);
  return setup;
}

quint32 GetDigitModeTrx(const TDigitalSetup& Setup, quint64 FreqTxHz)
{
  const bool below10MHz = FreqTxHz < DigitalBandSplitHz;
  if (Setup.NotChangeTrxMode) {
    return dmtLeaveMode;
  }
  if (Setup.DigitalModesAsSSB) {
    if (Setup.SSBChangeFromBMinDig) {
      return below10MHz ? dmtLSB : dmtUSB;
    }
    return Setup.SSBinDigAsUSB ? dmtUSB : dmtLSB;
  }
  if (Setup.DigChangeFromBM) {
    return below10MHz ? dmtDigL : dmtDigU;
  }
  return Setup.DigAlwaysDIG_U ? dmtDigU : dmtDigL;
}

std::unique_ptr<TDigitalRadios> MakeTrxDigitalRadios()
{
  return std::make_unique<TTrxDigitalRadios>();
}

TDigitalTerminal*& DigitalTerminal()
{
  static TDigitalTerminal* terminal = nullptr;
  return terminal;
}

TDigitalTerminal::TDigitalTerminal(TDigitalView& View, std::unique_ptr<TDigitalRadios> Radios, TMacroContext& Macros,
                                   TDigitalTerminalLinks* Links)
    : FView(View),
      FMacros(Macros),
      FRadios(std::move(Radios)),
      FLinks(Links),
      FRXTimer(std::make_unique<QTimer>()),
      FAutoCQTimer(std::make_unique<QTimer>())
{
  FRXTimer->setInterval(RXTimerIntervalMs);
  QObject::connect(FRXTimer.get(), &QTimer::timeout, [this] { RXTimerTimer(); });
  FAutoCQTimer->setInterval(AutoCQTimerIntervalMs);
  QObject::connect(FAutoCQTimer.get(), &QTimer::timeout, [this] { AutoCQTimerTimer(); });
  if (FLinks != nullptr) {
    FLinks->Connect(*this);
  }
}

TDigitalTerminal::~TDigitalTerminal()
{
  CloseEngine();
}

// ---- Engine life

void TDigitalTerminal::OpenEngine()
{
  const int stored = ReadDigitalSetup(ViewIniFile()).DigitalEngine;
  FEngineType = static_cast<TEngineType>(stored < 0 ? int(etNill) : stored);
  FEngine = CreateDigitalEngine(FEngineType, *this);
  if (FEngine != nullptr) {
    FEngine->Open();
    FView.EngineOpened(*FEngine);
  }
  FRXTimer->start();
}

void TDigitalTerminal::CloseEngine()
{
  FRXTimer->stop();
  if (FEngine != nullptr) {
    FView.EngineClosing(*FEngine);
    FEngine->Close();
    FEngine.reset();
  }
  FEngineType = etNill;
}

void TDigitalTerminal::SendBeforeAfter(const QString& Command)
{
  const TQZIniFile* view = ViewIniFile();
  const int catType = view != nullptr ? view->ReadInteger(CATSection, QStringLiteral("CATType"), 0) : 0;
  if (Command.isEmpty() || catType <= 0) {
    return;
  }
  const QString deliver = ReadDigitalSetup(view).CommandDeliver;
  FRadios->SendCustomCommand(EncodeText8(Command), EncodeText8(deliver));
}

void TDigitalTerminal::SetActiveDigital(bool Value)
{
  const quint64 dial = FRadios->FreqRx();
  FActiveDigital = Value;
  const TDigitalSetup setup = ReadDigitalSetup(ViewIniFile());
  if (Value) {
    FView.ShowActive(true);
    SendBeforeAfter(setup.BeforeOpen);
    OpenEngine();
    FRadios->SetCarrierFreq(quint32(std::max(0, FEngine != nullptr ? FEngine->Carrier() : 0)));
    RxFreqChangeProc();
    PublishDigitalMode();
  } else {
    CloseEngine();
    FView.ShowActive(false);
    FRadios->SetCarrierFreq(0);
    SendBeforeAfter(setup.AfterClose);
    for (int radio = 1; radio <= 2; ++radio) {
      FRadios->Publish(radio, QString(), QString(), dmtLeaveMode);
    }
  }
  // Opening or closing an engine must not move the dial.
  if (dial != 0 && FRadios->FreqRx() != dial) {
    FRadios->SetFreqRx(dial);
  }
}

quint32 TDigitalTerminal::GetDigitModeTrx() const
{
  return ::GetDigitModeTrx(ReadDigitalSetup(ViewIniFile()), FRadios->FreqTx());
}

void TDigitalTerminal::PublishDigitalMode()
{
  const QString mode = FEngine != nullptr ? FEngine->ModeName() : QString();
  const QString subMode = FEngine != nullptr ? FEngine->SubModeName() : QString();
  const quint32 code = GetDigitModeTrx();
  for (int radio = 1; radio <= 2; ++radio) {
    FRadios->Publish(radio, mode, subMode, code);
  }
}

// ---- Transmit and receive

void TDigitalTerminal::TX()
{
  // The countdown keeps its value; the next after-receive actions resume it.
  FAutoCQTimer->stop();
  if (FEngine != nullptr) {
    FEngine->TX();
  }
}

void TDigitalTerminal::RX()
{
  if (FEngine != nullptr) {
    FEngine->RX();
  }
}

void TDigitalTerminal::RX_Now()
{
  if (FEngine != nullptr) {
    FEngine->RX_Now();
  } else {
    SetPTT(false);
  }
}

void TDigitalTerminal::TX_Tone()
{
  if (FEngine != nullptr) {
    FEngine->TX_Tone();
  }
}

void TDigitalTerminal::SetPTT(bool On)
{
  FRadios->SetTxOn(On);
  FPTTByTerminal = On;
}

void TDigitalTerminal::EngineReturnedToRX()
{
  if (FPTTByTerminal) {
    SetPTT(false);
  }
  AfterRXActions();
}

int TDigitalTerminal::TXDelay() const
{
  // The CW window's TX delay, stored with its macros.
  const TQZIniFile* cw = FMacros.MacroFile(QStringLiteral("CW"));
  return cw != nullptr ? cw->ReadInteger(QStringLiteral("CWForm"), QStringLiteral("TXDelay_Value"), 200) : 200;
}

void TDigitalTerminal::WaitTXDelay()
{
  SleepWithMessages(TXDelay());
}

void TDigitalTerminal::EngineMessage(const QString& Line)
{
  emit Message(Line);
}

void TDigitalTerminal::EscapeKey()
{
  FMacrosAfterRX = 0;
  SetAutoCQ(false);
  SetTxPosition(0);
  RX_Now();
}

// ---- Caption and keys

QString TDigitalTerminal::Caption() const
{
  const double kHz = double(FRadios->FreqRx()) / 1000.0;
  return QStringLiteral("ZovirirED / Rx freq: ") + QString::number(kHz, 'f', 1) + QStringLiteral(" kHz") +
         FCaptionSuffix;
}

void TDigitalTerminal::RefreshCaption(const QString& Suffix)
{
  FCaptionSuffix = Suffix;
  FView.SetCaption(Caption());
}

void TDigitalTerminal::RxFreqChangeProc()
{
  RefreshCaption(FCaptionSuffix);
  FView.SpectrumDialChanged();
}

void TDigitalTerminal::ModeChangeProc()
{
  if (FEngine != nullptr) {
    FEngine->RadioModeChanged();
  }
  FView.SpectrumDialChanged();
}

bool TDigitalTerminal::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift,
                                   const std::function<void(int Number)>& ClickMacro)
{
  const bool functionKey = Key >= Qt::Key_F1 && Key <= Qt::Key_F12;
  if (functionKey && ContestWindowOpen()) {
    FLinks->ContestKeyDown(Key, Shift);
    return true;
  }
  if (Key == Qt::Key_Escape) {
    EscapeKey();
    return true;
  }
  if (Key == Qt::Key_W && (Shift & (Qt::ControlModifier | Qt::AltModifier))) {
    if (Shift & Qt::ControlModifier) {
      SetTxPosition(0);
    } else {
      FView.ClearRxPane();
    }
    return true;
  }
  if (functionKey) {
    ClickMacro(Key - Qt::Key_F1 + 1);
    return true;
  }
  if (FLinks != nullptr) {
    FLinks->MainKeyDown(Key, Shift);
  }
  return false;
}

void TDigitalTerminal::HotKeys(int IdKey, const std::function<void()>& AskAutoCQDelay)
{
  if (IdKey == 200 && !FLastDecodeCall.isEmpty()) {
    FView.SetField(dfCall, FLastDecodeCall);
    Panel2Control2Change();
  } else if (IdKey == 1000 && AskAutoCQDelay) {
    AskAutoCQDelay();
  } else if (IdKey == 1001) {
    StartAutoCQ();
  }
}

void TDigitalTerminal::QSOClick()
{
  if (ContestWindowOpen()) {
    int key = Qt::Key_Return;
    FLinks->ContestKeyDown(key, Qt::ShiftModifier);
    for (TTerminalField field : {dfCall, dfName, dfQTH, dfRSTS, dfRSTR}) {
      FView.SetField(field, QString());
    }
    return;
  }
  FMacros.SaveEntryQSO();
}
