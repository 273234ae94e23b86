#include "station/Trx.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "station/GetCharThread.h"
#include "station/RigCommands.h"
#include "station/Rotor.h"
#include "station/TrxCommands.h"
#include "station/TrxFreq.h"
#include "station/WinKey2.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int StateTimerMs = 10;
constexpr quint64 DefaultSavedFreq = 14000000;

std::unique_ptr<TTrx>& TrxInstance()
{
  static std::unique_ptr<TTrx> instance;
  return instance;
}

bool ProgramRunning()
{
  return AppState.load() == asRunning;
}

double MHz(quint64 Hz)
{
  return double(Hz) / 1000000.0;
}

// Stores a reported state word that differs and gives Bit for it.
template <class T>
quint32 StoreIfChanged(T& Stored, T Reported, quint32 Bit)
{
  if (Stored == Reported) {
    return 0;
  }
  Stored = Reported;
  return Bit;
}

}  // namespace

// ------------------------------------------------------------------- TTrxData

TTrxData::TTrxData(int ANumberRadio, const TRadioQuestions* Questions, TFreqLock* Lock)
    : FNumberRadio(ANumberRadio),
      FQuestions(Questions),
      FFreqLock(Lock),
      FHandle(std::make_unique<QObject>()),
      FCATParamTimer(std::make_unique<QTimer>()),
      FBackEnd(CreateRadioBackEnd(ctNoRadio, NoRadioData))
{
  FCWData.NumberRadio = FPTTData.NumberRadio = FNumberRadio;
  InitCWPTTData(FCWData);
  InitCWPTTData(FPTTData);
  FCATParamTimer->setInterval(StateTimerMs);
  FCATParamTimer->setTimerType(Qt::CoarseTimer);
  QObject::connect(FCATParamTimer.get(), &QTimer::timeout, FHandle.get(), [this] { StateTimerTick(); });
  ConnectBackEnd();
}

TTrxData::~TTrxData()
{
  StopTXThread();
  CloseRadio();
  FCATParamTimer.reset();
  FreeSettingsFiles();
}

QString RadioCATSection(int NumberRadio)
{
  return NumberRadio == 1 ? QStringLiteral("CATSetup") : QStringLiteral("CATSetup") + QString::number(NumberRadio);
}

QString TTrxData::CATSection() const
{
  return RadioCATSection(FNumberRadio);
}

QString TTrxData::TrxModeName() const
{
  return CWReverse() ? QStringLiteral("CW") : FModeName;
}

QString TTrxData::TrxDXCCMode() const
{
  return IsDigWinActive() ? QStringLiteral("DIGITAL") : GetModeDXCC(FModeName);
}

bool TTrxData::LSB() const
{
  return FModeTrx == ParamBit(pmCW_L) || FModeTrx == ParamBit(pmSSB_L) || FModeTrx == ParamBit(pmDIG_L);
}

bool TTrxData::IsDigWinActive() const
{
  return FQuestions && FQuestions->DigitalWindowActive();
}

bool TTrxData::DigitalInUse() const
{
  return IsDigWinActive() || (FQuestions && FQuestions->ExtProgIsDigital());
}

QStringList TTrxData::ContestModes() const
{
  return FQuestions ? FQuestions->ContestModeList() : QStringList();
}

void TTrxData::BackEndNamesChanged()
{
  emit BackEndChanged();
}

void TTrxData::CheckWorkWithExtProg()
{
  const TQZIniFile* main = MainIniFile();
  const int useRadio = main ? main->ReadInteger(QStringLiteral("ExternalPrograms"), QStringLiteral("UseRadio"), 0) : 0;
  FWorkWithExtProg = useRadio == 0 || useRadio == FNumberRadio;
}

// ---- Opening and closing

void TTrxData::OpenRadio(std::unique_ptr<TRadioBackEnd> BackEnd)
{
  Stop();
  ResetShownState();
  for (int pass = 0; pass < 2; ++pass) {
    OpenSettingsFiles();
    if (pass == 0 && BackEnd) {
      CATType = BackEnd->Type();
    } else if (pass == 0) {
      const int stored = FTrxViewSetupFile->ReadInteger(CATSection(), QStringLiteral("CATType"), ctNoRadio);
      CATType = stored < 0 || stored >= ctUnopened ? quint8(ctNoRadio) : quint8(stored);
      BackEnd = CreateRadioBackEnd(CATType, NoRadioData);
    } else {
      CATType = ctNoRadio;
      BackEnd = CreateRadioBackEnd(CATType, NoRadioData);
    }
    bool opened = false;
    try {
      opened = OpenBackEnd(std::move(BackEnd));
    } catch (const std::exception& E) {
      MSG(QString::fromLocal8Bit(E.what()),
          QStringLiteral("Exception while open Radio") + QString::number(FNumberRadio), mbOK | mbIconError);
    }
    if (opened) {
      break;
    }
    MSG(QStringLiteral("Radio") + QString::number(FNumberRadio) + QStringLiteral(": Can not open ") +
            GetCATTypeName(CATType) + QStringLiteral("!"),
        QStringLiteral("Error"));
    CloseRadio();
  }
  if (ProgramRunning()) {
    RefreshWindows();
    emit BackEndChanged();
  }
  Start();
}

void TTrxData::ResetShownState()
{
  const TQZIniFile* view = ViewIniFile();
  const QString section = CATSection();
  FModeName =
      view ? view->ReadString(section, QStringLiteral("SavedModeName"), QStringLiteral("CW")) : QStringLiteral("CW");
  FFreqRx = FFreqTx =
      view ? view->ReadUInt64(section, QStringLiteral("SavedFreq"), DefaultSavedFreq) : DefaultSavedFreq;
  FBandRx = FBandTx = GetBandADIFFromFreq(MHz(FFreqRx));
  SetFreqFlags(0, 0);
  FModeTrx = StateUnknown;
  FVfo = StateUnknown;
  FRitOffset = FXitOffset = 0;
  FRitOn = ParamBit(pmRitOff);
  FXitOn = ParamBit(pmXitOff);
  FSplitOn = ParamBit(pmSplitOff);
  FTxOn = ParamBit(pmRx);
  FTune = false;
  UsedFREQ = ParamBit(pmFreq);
  const QString transverterKey = QStringLiteral("TransverterFreq") + QString::number(FNumberRadio);
  TransverterFreq = view ? quint32(view->ReadInteger(section, transverterKey, 0)) : 0;
  FDigitalFreqOffset = view ? view->ReadInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalOffset"), 0) : 0;
  FCarrierFreq = 0;
  CheckWorkWithExtProg();
}

QString RadioSettingsFileName(int NumberRadio)
{
  const TQZIniFile* main = MainIniFile();
  const QString radioSection = QStringLiteral("Radio") + QString::number(NumberRadio) + QStringLiteral(" Setup");
  const bool linkToViews = main && main->ReadBool(radioSection, QStringLiteral("LinkToViews"), false);
  return CurrentView.PathUseView(linkToViews, QString()) + QStringLiteral("zelqo_view.ini");
}

// The radio's settings file, the view's own store when it is that file.
void TTrxData::OpenSettingsFiles()
{
  FreeSettingsFiles();
  const QString fileName = RadioSettingsFileName(FNumberRadio);
  TQZIniFile* view = ViewIniFile();
  if (view && view->FileName() == fileName) {
    FTrxViewSetupFile = view;
  } else {
    FOwnViewSetupFile = std::make_unique<TQZIniFile>(fileName);
    FOwnViewSetupFile->SaveWhenExit = false;
    FTrxViewSetupFile = FOwnViewSetupFile.get();
  }
  FNotCheckRxTX = FTrxViewSetupFile->ReadBool(CATSection(), QStringLiteral("NotCheckRxTX"), false);
}

void TTrxData::OpenCATSetupFile(const QString& BackEndName)
{
  const QString folder = QFileInfo(FTrxViewSetupFile->FileName()).path() + QStringLiteral("/CAT/");
  FCATSetupFile = std::make_unique<TQZIniFile>(folder + BackEndName + QString::number(FNumberRadio) + ".ini");
  FCATSetupFile->SaveWhenExit = false;
}

void TTrxData::FreeSettingsFiles()
{
  FCATSetupFile.reset();
  FOwnViewSetupFile.reset();
  FTrxViewSetupFile = nullptr;
}

// The back end's settings file is opened for it; what it reads and writes
// after opening decides how frequencies are chosen, and a back end without a
// thread of its own gives its first reading at once.
bool TTrxData::OpenBackEnd(std::unique_ptr<TRadioBackEnd> BackEnd)
{
  if (!BackEnd) {
    return false;
  }
  FBackEnd = std::move(BackEnd);
  ConnectBackEnd();
  OpenCATSetupFile(RadioBackEndFileBase(FBackEnd->Type()));
  const TRadioBackEndContext context{FNumberRadio, *FCATSetupFile,   *FTrxViewSetupFile,
                                     CATSection(), CATParamsChanged, FFreqRx};
  if (!FBackEnd->Open(context)) {
    return false;
  }
  SetFreqFlags(FBackEnd->ReadableParams(), FBackEnd->WriteableParams());
  if (!FBackEnd->ReportsTx()) {
    FNotCheckRxTX = true;
  }
  if (FBackEnd->Has(rcUsedFreqSetting)) {
    UsedFREQ =
        quint32(FCATSetupFile->ReadInteger(QStringLiteral("FreqSetup"), QStringLiteral("UsedFreq"), ParamBit(pmFreq)));
  }
  FShownLink = FBackEnd->Link();
  if (!FBackEnd->Has(rcPolled)) {
    ReGetDataFromCAT();
  }
  return true;
}

// What the back end tells on its own, the radio tells on.
void TTrxData::ConnectBackEnd()
{
  TRadioBackEnd* backEnd = FBackEnd.get();
  connect(backEnd, &TRadioBackEnd::StartupLine, this, &TTrxData::StartupLine);
  connect(backEnd, &TRadioBackEnd::LinkUpChanged, this, &TTrxData::LinkUpChanged);
  connect(backEnd, &TRadioBackEnd::PanoramaSpotClicked, this, &TTrxData::PanoramaSpotClicked);
  connect(backEnd, &TRadioBackEnd::KeySpeedReported, this, &TTrxData::KeySpeedReported);
}

void TTrxData::SetFreqFlags(quint32 Readable, quint32 Writeable)
{
  FFreq_Readable = (Readable & ParamBit(pmFreq)) != 0;
  FFreqA_Readable = (Readable & ParamBit(pmFreqA)) != 0;
  FFreqB_Readable = (Readable & ParamBit(pmFreqB)) != 0;
  FFreq_Writeable = (Writeable & ParamBit(pmFreq)) != 0;
  FFreqA_Writeable = (Writeable & ParamBit(pmFreqA)) != 0;
  FFreqB_Writeable = (Writeable & ParamBit(pmFreqB)) != 0;
}

void TTrxData::CloseRadio()
{
  Stop();
  emit Closing();
  CATType = ctNoRadio;
  ++FBackEndGeneration;
  CloseBackEnd();
  FShownLink = clkNone;
}

// Without a back end of its own the radio goes on as one without CAT.
void TTrxData::CloseBackEnd()
{
  FBackEnd->Close();
  FBackEnd = CreateRadioBackEnd(ctNoRadio, NoRadioData);
  ConnectBackEnd();
}

// ---- State timer

void TTrxData::Start()
{
  CATParamsChanged = true;
  if (FBackEnd->Has(rcPolled)) {
    FCATParamTimer->start();
  }
}

void TTrxData::Stop()
{
  if (FCATParamTimer) {
    FCATParamTimer->stop();
  }
}

void TTrxData::StateTimerTick()
{
  if (!CATParamsChanged.exchange(false)) {
    return;
  }
  FCATParamTimer->stop();
  ReGetDataFromCAT();
  FCATParamTimer->start();
}

// ---- Readings

void TTrxData::ReGetDataFromCAT()
{
  TRadioReading reading;
  if (FBackEnd->Read(reading)) {
    LogReading(reading);
    ShowLinkChange();
  }
}

void TTrxData::LogReading(const TRadioReading& R)
{
  LogDataChange(R.Freq, R.FreqA, R.FreqB, R.Mode, R.Tx, R.Rit, R.Xit, R.Split, R.Vfo, R.RitOffset, R.XitOffset);
}

void TTrxData::ShowLinkChange()
{
  const TCATLink link = CATLink();
  if (link != FShownLink) {
    FShownLink = link;
    if (ProgramRunning()) {
      emit CATLinkChanged();
    }
  }
}

void TTrxData::RefreshWindows()
{
  if (ProgramRunning()) {
    emit DataChanged(this, tdcAll);
  }
}

void TTrxData::LogDataChange(quint64 inFreq, quint64 inFreqA, quint64 inFreqB, quint32 inModeTrx, quint32 inTxOn,
                             quint32 inRitOn, quint32 inXitOn, quint32 inSplitOn, quint32 inVfo, qint32 inRitOffset,
                             qint32 inXitOffset)
{
  if (CATType == ctUnopened || AppState.load() == asClosing) {
    return;
  }
  quint32 changed = ReadingChanges(inTxOn, inRitOn, inXitOn, inSplitOn, inVfo, inRitOffset, inXitOffset);
  quint64 rx = 0;
  quint64 tx = 0;
  ChooseFrequencies(inFreq, inFreqA, inFreqB, rx, tx);
  changed |= StoreFrequency(rx, FFreqRx, FBandRx, tdcFreqRx, tdcBandRx);
  changed |= StoreFrequency(tx, FFreqTx, FBandTx, tdcFreqTx, tdcBandTx);
  if (changed & tdcFreqRx) {
    KeepLockedFrequency();
  }
  changed |= ModeChanges(inModeTrx);
  // The antenna of the new transmit band turns for this radio.
  if (changed & tdcBandTx) {
    AssignRadioRotor(FNumberRadio, FBandTx);
  }
  if (changed != 0 && ProgramRunning()) {
    emit DataChanged(this, changed);
  }
  if (changed != 0) {
    emit Reported(
        {inFreq, inFreqA, inFreqB, inModeTrx, inTxOn, inRitOn, inXitOn, inSplitOn, inVfo, inRitOffset, inXitOffset});
  }
}

quint32 TTrxData::ReadingChanges(quint32 inTxOn, quint32 inRitOn, quint32 inXitOn, quint32 inSplitOn, quint32 inVfo,
                                 qint32 inRitOffset, qint32 inXitOffset)
{
  quint32 changed = StoreIfChanged(FVfo, inVfo, tdcVfo) | StoreIfChanged(FRitOn, inRitOn, tdcRitOn) |
                    StoreIfChanged(FXitOn, inXitOn, tdcXitOn) | StoreIfChanged(FSplitOn, inSplitOn, tdcSplitOn) |
                    StoreIfChanged(FRitOffset, inRitOffset, tdcRitOffset) |
                    StoreIfChanged(FXitOffset, inXitOffset, tdcXitOffset);
  // Only a definite transmit word is kept; any other is reported each time.
  if (inTxOn != FTxOn) {
    if (inTxOn == ParamBit(pmTx) || inTxOn == ParamBit(pmRx)) {
      FTxOn = inTxOn;
    }
    changed |= tdcTxOn;
  }
  return changed;
}

void TTrxData::ChooseFrequencies(quint64 inFreq, quint64 inFreqA, quint64 inFreqB, quint64& Rx, quint64& Tx) const
{
  const TReadFreqState state{UsedFREQ,        FSplitOn, FVfo,    FFreq_Readable, FFreqA_Readable,
                             FFreqB_Readable, RitOn(),  XitOn(), FRitOffset,     FXitOffset};
  ChooseReadFrequencies(state, inFreq, inFreqA, inFreqB, Rx, Tx);
  const TFreqConversion conversion{TransverterFreq, FCarrierFreq, FDigitalFreqOffset, DigitalInUse(), LSB()};
  Rx = ShownFreqFromRadio(conversion, Rx);
  Tx = ShownFreqFromRadio(conversion, Tx);
}

quint32 TTrxData::StoreFrequency(quint64 Freq, quint64& Stored, QString& Band, quint32 FreqBit, quint32 BandBit)
{
  if (Freq == Stored) {
    return 0;
  }
  Stored = Freq;
  const QString band = GetBandADIFFromFreq(MHz(Freq));
  if (band == Band) {
    return FreqBit;
  }
  Band = band;
  return FreqBit | BandBit;
}

void TTrxData::KeepLockedFrequency()
{
  if (FFreqLock && FFreqLock->Locked && FFreqRx != FFreqLock->Freq) {
    SetTrxFreqRx(FFreqLock->Freq);
  }
}

quint32 TTrxData::ModeChanges(quint32 inModeTrx)
{
  QString name;
  quint32 wanted = StateUnknown;
  const bool named = ModeNameAndWanted(inModeTrx, name, wanted);
  quint32 changed = 0;
  if (named && name != FModeName) {
    FModeName = name;
    changed = tdcMode;
  }
  FModeTrx = inModeTrx;
  if (wanted != StateUnknown && wanted != inModeTrx) {
    // Commanded after this reading is finished, never inside it, and only
    // to the back end that gave the reading.
    const quint32 generation = FBackEndGeneration;
    QMetaObject::invokeMethod(
        FHandle.get(),
        [this, wanted, generation] {
          if (generation == FBackEndGeneration) {
            SetTrxMode(wanted);
          }
        },
        Qt::QueuedConnection);
  }
  return changed;
}

// The mode name a reading shows (false: keep the name) and the radio mode
// it asks for (StateUnknown: none).
bool TTrxData::ModeNameAndWanted(quint32 inModeTrx, QString& Name, quint32& Wanted) const
{
  if (FTune) {
    Name = QStringLiteral("TUNE");
    return true;
  }
  if (IsDigWinActive()) {
    Name = ModeNameDigitalWindow;
    Wanted = ModeTrxDigitalWindow;
    return true;
  }
  TExtProgMode bridge;
  if (FWorkWithExtProg && FQuestions && FQuestions->ExtProgMode(bridge)) {
    bool named = bridge.UseModeFromExtProg;
    Name = bridge.Mode;
    if (bridge.ModeTrx == ExtProgBandMapMode) {
      BandPlanMode(Name, Wanted);
      named = true;
    } else if (bridge.ModeTrx != ExtProgCustomMode) {
      Wanted = bridge.ModeTrx;
    }
    return named;
  }
  switch (FModeFrom) {
    case mfBandMap:
      BandPlanMode(Name, Wanted);
      return true;
    case mfRadio:
      Name = ModeGroupName(inModeTrx);
      return !Name.isEmpty();
    default:
      return false;
  }
}

void TTrxData::BandPlanMode(QString& Name, quint32& Wanted) const
{
  const QStringList contestModes = ContestModes();
  GetModeDataFromFreq(Name, Wanted, contestModes.isEmpty() ? nullptr : &contestModes, MHz(FFreqRx));
}

// ---- Saved state

void TTrxData::SaveData()
{
  TQZIniFile* view = ViewIniFile();
  if (!view) {
    return;
  }
  const QString section = CATSection();
  view->WriteUInt64(section, QStringLiteral("SavedFreq"), FFreqRx);
  view->WriteString(section, QStringLiteral("SavedModeName"), FModeName);
  view->WriteInteger(section, QStringLiteral("ModeFrom"), FModeFrom);
  view->WriteInteger(section, QStringLiteral("OnSpotClick"), OnSpotClick);
}

void TTrxData::RestoreData()
{
  ModeNameDigitalWindow.clear();
  SubModeNameDigitalWindow.clear();
  ModeTrxDigitalWindow = StateUnknown;
  const TQZIniFile* view = ViewIniFile();
  if (!view) {
    return;
  }
  const QString section = CATSection();
  const int modeFrom = view->ReadInteger(section, QStringLiteral("ModeFrom"), mfBandMap);
  FModeFrom = modeFrom >= mfManual && modeFrom <= mfBandMap ? TModeFrom(modeFrom) : mfBandMap;
  const int onSpotClick = view->ReadInteger(section, QStringLiteral("OnSpotClick"), scModeFreq);
  OnSpotClick = onSpotClick >= scFreq && onSpotClick <= scFreqPauseMode ? TOnSpotClick(onSpotClick) : scModeFreq;
  FDigitalFreqOffset = view->ReadInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalOffset"), 0);
}

// ------------------------------------------------------------------------ TTrx

TTrx::TTrx(TOnTrxDataChange Handler, const TRadioQuestions* Questions) : FQuestions(Questions)
{
  for (int i = 0; i < 2; ++i) {
    FData[i] = std::make_unique<TTrxData>(i + 1, Questions, &FFreqLock);
    connect(FData[i].get(), &TTrxData::DataChanged, this, Handler);
  }
  FActive = FData[0].get();
}

TTrx::~TTrx() = default;

TTrxData* TTrx::GetData(int Index) const
{
  return Index == 2 ? FData[1].get() : FData[0].get();
}

void TTrx::SetActive(TTrxData* Value)
{
  TTrxData* radio = Value ? Value : FData[0].get();
  emit DigitalModemSwitch(false);
  if (radio != FActive && FQuestions && FQuestions->UseExternalProgram()) {
    const quint32 carrier = FActive->CarrierFreq();
    radio->SetCarrierFreq(carrier);
    FActive->SetCarrierFreq(0);
  }
  FActive = radio;
  emit DigitalModemSwitch(true);
  for (const auto& data : FData) {
    data->RefreshWindows();
  }
  emit ActiveChanged();
}

void TTrx::ReactivateDigitalWindow()
{
  emit DigitalModemSwitch(false);
  emit DigitalModemSwitch(true);
}

void TTrx::ChangeActive()
{
  SetActive(FActive == FData[0].get() ? FData[1].get() : FData[0].get());
}

TTrx* Trx()
{
  return TrxInstance().get();
}

void CreateTrx(TOnTrxDataChange Handler, const TRadioQuestions* Questions)
{
  TrxInstance() = std::make_unique<TTrx>(std::move(Handler), Questions);
}

void FreeTrx()
{
  TrxInstance().reset();
}
