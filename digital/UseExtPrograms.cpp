#include "digital/UseExtPrograms.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/RunUtils.h"
#include "Utils/StartedPrograms.h"
#include "digital/DigitalLinks.h"
#include "digital/ExtProgQSO.h"
#include "logstore/LogDataModule.h"
#include "station/Trx.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QFileInfo>
#include <QProcess>

#include <array>
#include <utility>

namespace {

TExtProgData* Active = nullptr;

// The entry lines a link carries besides the call and the mode, with the
// log field each fills in the QSO entry.
const std::array<std::pair<const char*, const char*>, 10> EntryFields = {{
    {"Name", "Name"},
    {"QTH", "QTH"},
    {"Locator", "WWLoc"},
    {"RSTS", "RSTS"},
    {"RSTR", "RSTR"},
    {"Info", "Info"},
    {"State", "State"},
    {"County", "County"},
    {"IOTA", "IOTA"},
    {"Via", "Via"},
}};

QString LogFieldOfEntry(const QString& FieldName)
{
  for (const auto& [entry, logField] : EntryFields) {
    if (FieldName == QLatin1String(entry)) {
      return QLatin1String(logField);
    }
  }
  return QString();
}

TTrxData* Radio()
{
  return Trx() != nullptr ? Trx()->Active() : nullptr;
}

void SendRadioCommand(const QString& Command)
{
  if (TTrxData* radio = Radio(); radio != nullptr && !Command.isEmpty()) {
    radio->SendCustomCommand(Command.toLatin1(), QByteArrayLiteral("|"));
  }
}

void ReGetRadio()
{
  if (TTrxData* radio = Radio()) {
    radio->ReGetDataFromCAT();
  }
}

}  // namespace

QString ExtProgName(qint8 Kind)
{
  static const QStringList names = {"WSJT", "JTDX", "MSHV", "TrueTTY", "CWType", "CWGet", "Fldigi", "DM780", "MixW"};
  return Kind >= 0 && Kind < names.size() ? names[Kind] : QString();
}

quint32 RadioModeForExtProgCode(const QString& RadioMode)
{
  static const QHash<QString, quint32> codes = {
      {"CW", 0x00800000},     {"USB", 0x02000000},    {"LSB", 0x04000000},     {"DIGI_U", 0x08000000},
      {"DIGI_L", 0x10000000}, {"CUSTOM", 0x80000000}, {"BANDMAP", 0x90000000},
  };
  return codes.value(RadioMode, ModeTrxNotChange);
}

QStringList ExpandExeParams(const QString& ExeParam, const TExeParamValues& Values)
{
  QStringList arguments = QProcess::splitCommand(ExeParam);
  for (QString& argument : arguments) {
    argument.replace(QLatin1String("[MYCALL]"), Values.MyCall)
        .replace(QLatin1String("[MYQTH]"), Values.MyQTH)
        .replace(QLatin1String("[MYLOC]"), Values.MyLoc)
        .replace(QLatin1String("[LOGNAME]"), Values.LogName);
  }
  return arguments;
}

TExeParamValues CurrentExeParamValues(const TDigitalLinks& Links)
{
  TExeParamValues values;
  values.MyCall = MyData.GetCallsign();
  values.MyQTH = MyData.GetQTH();
  values.MyLoc = MyData.GetLocator();
  if (const TLogDataModule* module = Links.Peer().LogModule()) {
    values.LogName = module->LogName();
  }
  return values;
}

bool ExtProgProcessLives(quint32 Pid)
{
  TProcessInfo info;
  return Pid != 0 && ReadProcessInfo(pid_t(Pid), info) && info.State != 'Z';
}

// ---- TExtProgData

TExtProgData::TExtProgData(qint8 Kind, TDigitalLinks& Links) : FExtProgram(Kind), FLinks(Links) {}

// `Destroy`: stops the watch, closes the program when its settings ask for it
// (only a program this system started), sends the closing radio command and
// lets the radio take its own mode again.
TExtProgData::~TExtProgData()
{
  FWorkTimer.stop();
  if (TTrxData* radio = Radio()) {
    radio->SetCarrierFreq(0);
  }
  const TQZIniFile* main = MainIniFile();
  if (FExtProgram != epNone && FPID != 0 && main != nullptr &&
      main->ReadBool(ExtProgName(FExtProgram), QStringLiteral("AutoClose"), false)) {
    CloseProcessWindow(FPID);
  }
  if (Active == this) {
    Active = nullptr;
  }
  SendRadioCommand(FAfterCloseCommand);
  ReGetRadio();
}

bool TExtProgData::RunExtProg(const TQZIniFile& MainIni)
{
  const QString section = ExtProgName(FExtProgram);
  bool started = true;
  if (FExtProgram <= epMSHV) {
    started = Run(MainIni.ReadString(section, QStringLiteral("ExePath"), QString()),
                  ExpandExeParams(MainIni.ReadString(section, QStringLiteral("ExeParam"), QString()),
                                  CurrentExeParamValues(FLinks)),
                  MainIni.ReadBool(section, QStringLiteral("CheckAlreadyRun"), true));
  } else if (FExtProgram <= epCWGet) {
    started = Run(QString(), QStringList(), true);
  } else {
    started = Run(MainIni.ReadString(section, QStringLiteral("ExePath"), QString()), QStringList(), true);
  }
  if (!started) {
    MSG(QStringLiteral("Can't run ") + section, QStringLiteral("Error run external program!"));
  }
  return started;
}

void TExtProgData::AdoptProgram(quint32 Pid)
{
  FPID = Pid;
  FCheckExtProgram = Pid != 0;
}

// A running copy of the same executable of this user is adopted (its
// parameters are then not applied); else the program starts from an
// argument list in its own folder, and must still live right after.
bool TExtProgData::Run(const QString& Path, const QStringList& Params, bool CheckAlreadyRun)
{
  FPID = 0;
  FCheckExtProgram = !Path.isEmpty();
  if (!FCheckExtProgram) {
    return true;
  }
  if (!QFileInfo(Path).isFile()) {
    MSG(QStringLiteral("File not exists: \r\n") + Path, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  const QString exe = QFileInfo(Path).canonicalFilePath();
  FPID = CheckAlreadyRun ? FindProcessByExeName(exe, true) : 0;
  if (FPID == 0) {
    FPID = RunProgram(exe, Params, false, QFileInfo(exe).absolutePath());
    if (!ExtProgProcessLives(FPID)) {
      FPID = 0;
    }
  }
  return FPID != 0;
}

void TExtProgData::Start(bool UseModeFromExtProg, const QString& RadioModeForExtProg, const QString& ModeCustomCommand,
                         const QString& BeforeOpenCommand, const QString& AfterCloseCommand, bool UseFreqFromExtProg,
                         const QString& OpenViewName)
{
  emit FLinks.StartupMessage(QStringLiteral("Starting external program "));
  FViewName = CheckGeneralViewName(OpenViewName);
  if (!FViewName.isEmpty()) {
    emit FLinks.LinkViewWanted();
  }
  IsCallSet = false;
  FLastValues.clear();
  FLastCall.clear();
  FLastMode.clear();
  FUseModeFromExtProg = UseModeFromExtProg;
  TTrxData* radio = Radio();
  FMode = radio != nullptr ? radio->TrxModeName() : QString();
  FSubMode.clear();
  FModeCustomCommand = ModeCustomCommand;
  FModeTrx = RadioModeForExtProgCode(RadioModeForExtProg);
  FUseFreqFromExtProg = UseFreqFromExtProg;
  FBeforeOpenCommand = BeforeOpenCommand;
  FAfterCloseCommand = AfterCloseCommand;
  ClearHandle();
  FWorkTimer.stop();
  FWorkTimer.setInterval(1000);
  emit FLinks.LinkInUse();
  ApplyRadioCommands();
}

void TExtProgData::ApplyRadioCommands()
{
  if (FModeTrx == RadioModeForExtProgCode(QStringLiteral("CUSTOM"))) {
    SendRadioCommand(FModeCustomCommand);
  } else if (FModeTrx != ModeTrxNotChange) {
    FModeCustomCommand.clear();
    ReGetRadio();
  }
  SendRadioCommand(FBeforeOpenCommand);
}

void TExtProgData::ClearHandle()
{
  FCall.clear();
  for (const char* field : {"Name", "QTH", "Locator", "RSTS", "RSTR", "Info"}) {
    FValues.remove(QLatin1String(field));
  }
  FMode.clear();
  FFreq = 0;
  FTransmitting = false;
  FDecoding = false;
}

bool TExtProgData::CheckPID()
{
  if (!FCheckExtProgram) {
    return true;
  }
  if (!ExtProgProcessLives(FPID)) {
    FWorkTimer.stop();
    FPID = 0;
    FreeLater();
    return false;
  }
  emit FLinks.LinkInUse();
  return true;
}

void TExtProgData::FreeLater()
{
  if (FFreeing) {
    return;
  }
  FFreeing = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (Active == this) {
          Active = nullptr;
        }
        emit FLinks.LinkEnded();
        deleteLater();
      },
      Qt::QueuedConnection);
}

// There are no outside edit windows to push into here: the value is kept,
// goes to a program that takes it, and the call's push flag keeps the
// program's echo out of the entry.
void TExtProgData::SetCall(const QString& Value)
{
  IsCallSet = true;
  FCall = Value;
  PushToProgram(QStringLiteral("Call"), Value);
  IsCallSet = false;
}

void TExtProgData::SetField(const QString& FieldName, const QString& Value)
{
  FValues[FieldName] = Value;
  PushToProgram(FieldName, Value);
}

QString TExtProgData::Field(const QString& FieldName) const
{
  return FValues.value(FieldName);
}

void TExtProgData::SetMode(const QString& Value)
{
  if (Value == FLastMode) {
    return;
  }
  TTrxData* radio = Radio();
  if (FUseModeFromExtProg) {
    DecoderModeToLogMode(Value, FMode, FSubMode);
    ReGetRadio();
  } else {
    FMode = radio != nullptr ? radio->TrxModeName() : QString();
    FSubMode.clear();
  }
  FLastMode = Value;
  emit FLinks.DecodesCaptionChanged(QStringLiteral("Mode: ") + Value);
}

void TExtProgData::SetFreq(qint64 Value)
{
  if (Value == FFreq) {
    return;
  }
  FFreq = Value;
  TTrxData* radio = Radio();
  if (FUseFreqFromExtProg && radio != nullptr) {
    const qint64 carrier = FCarrierFreq;
    radio->SetTrxFreqRx(quint64(radio->LSB() ? FFreq - carrier : FFreq + carrier));
  }
}

void TExtProgData::SetCarrierFreq(quint32 Value)
{
  FCarrierFreq = Value;
  if (TTrxData* radio = Radio()) {
    radio->SetCarrierFreq(Value);
  }
}

void TExtProgData::SetCall_QSOEntry(const QString& Value)
{
  if (IsCallSet) {
    return;
  }
  const QString call = Value.toUpper();
  if (call == FLastCall) {
    return;
  }
  if (call != FCall) {
    FCall = call;
    TTrxData* radio = Radio();
    ActiveCall().SetQSOEntryCallData(call, radio != nullptr ? radio->TrxFreqRx() : 0, false, true);
  }
  FLastCall = call;
}

void TExtProgData::SetField_QSOEntry(const QString& FieldName, const QString& Value)
{
  const QString logField = LogFieldOfEntry(FieldName);
  if (logField.isEmpty() || FLastValues.value(FieldName) == Value) {
    return;
  }
  if (FValues.value(FieldName) != Value) {
    FValues[FieldName] = Value;
    if (FLinks.Peer().QSOEntryOpen()) {
      emit FLinks.EntryFieldReceived(logField, Value);
    }
  }
  FLastValues[FieldName] = Value;
}

TExtProgData* ActiveExtProg()
{
  return Active;
}

void SetActiveExtProg(TExtProgData* Link)
{
  Active = Link;
}

void SendFieldToExtProg(const QString& FieldName, const QString& Value)
{
  if (Active == nullptr) {
    return;
  }
  Active->BeforeSendField();
  if (FieldName == QLatin1String("Call")) {
    Active->SetCall(Value);
  } else if (FieldName == QLatin1String("Mode")) {
    Active->SetMode(Value);
  } else if (!LogFieldOfEntry(FieldName).isEmpty()) {
    Active->SetField(FieldName, Value);
  }
}
