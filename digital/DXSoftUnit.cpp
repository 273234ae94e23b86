#include "digital/DXSoftUnit.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"
#include "Utils/ThreadHelper.h"
#include "digital/DigitalLinks.h"
#include "digital/ExtProgLinks.h"
#include "platform/DXSoftAutomation.h"
#include "platform/MessageBus.h"
#include "platform/WindowsFolder.h"

#include <QDir>

#include <array>

namespace {

const QString QSOSection = QStringLiteral("QSO");
constexpr int ServerStartWaitMs = 1000;
constexpr int WatchIntervalMs = 1000;

// Where a key of "loginput.ini" goes.
enum TDXSoftTarget { dtCall, dtEntryLine, dtContestLine, dtMode };

struct TDXSoftKey {
  const char* Key;
  qint64 Bit;
  const char* Default;
  TDXSoftTarget Target;
  // The link's entry line or the log field of a contest line.
  const char* Field;
};

// In the order the keys are taken.
const std::array<TDXSoftKey, 13> LogInputKeys = {{
    {"Call", 0x4, "???", dtCall, ""},
    {"Name", 0x80, "", dtEntryLine, "Name"},
    {"QTH", 0x100, "", dtEntryLine, "QTH"},
    {"RprtRcvd", 0x40, "599", dtEntryLine, "RSTR"},
    {"RprtSent", 0x20, "599", dtEntryLine, "RSTS"},
    {"QSLvia", 0x200, "", dtEntryLine, "Via"},
    {"Grid", 0x800, "", dtEntryLine, "Locator"},
    {"State", 0x1000, "", dtEntryLine, "State"},
    {"IOTA", 0x2000, "", dtEntryLine, "IOTA"},
    {"Note", 0x400, "", dtEntryLine, "Info"},
    {"NumberRcvd", 0x100000, "", dtContestLine, "ContestNrReceive"},
    {"NumberSent", 0x80000, "", dtContestLine, "ContestNrSend"},
    {"Mode", 0x8, "", dtMode, ""},
}};

// The exchange file's path in the Windows folder; empty (after saying why
// once in a while) when there is no such folder.
QString ExchangeFile(TDigitalLinks& Links, const char* Name)
{
  QString error;
  const QString folder = WindowsFolder(error);
  if (folder.isEmpty()) {
    Links.ReportProblem(QStringLiteral("DXSoft folder"), error);
    return QString();
  }
  return QDir(folder).filePath(QLatin1String(Name));
}

TDXSoftLink* ActiveDXSoftLink()
{
  return dynamic_cast<TDXSoftLink*>(ActiveExtProg());
}

// The code of a "CwType_Message": the low byte of its first parameter.
int MessageCode(qint64 WParam)
{
  return int(WParam & 0xFF);
}

void AnswerZlqCw(qint64 WParam)
{
  MessageBus::BroadcastMessage(MessageBus::RegisterWindowMessage(QStringLiteral("ZLQ_CW")), WParam, 1);
}

const TDXSoftProgram TrueTTYProgram{QStringLiteral("TrueTTY"), QStringLiteral("{0AF23393-861A-4DE5-AF67-8B927FB427A4}"),
                                    QStringLiteral("TRxForm"), QStringLiteral("TrueTTY"), 3};
const TDXSoftProgram CWTypeProgram{QStringLiteral("CWType"), QStringLiteral("{70EC5EAF-1988-4694-8925-E4CA782B50EF}"),
                                   QStringLiteral("TForm1"), QStringLiteral("CwType"), 1};
const TDXSoftProgram CWGetProgram{QStringLiteral("CWGet"), QStringLiteral("{C92389F2-917A-4A3F-97FD-455DBC64FEC2}"),
                                  QStringLiteral("TRxForm"), QStringLiteral("CwGet"), 0};

const TDXSoftProgram* ProgramOfKind(qint8 Kind)
{
  switch (Kind) {
    case epTrueTTY:
      return &TrueTTYProgram;
    case epCWType:
      return &CWTypeProgram;
    case epCWGet:
      return &CWGetProgram;
    default:
      return nullptr;
  }
}

}  // namespace

// ---- TExchangeDXSoftData

void TExchangeDXSoftData::Start(bool UseModeFromExtProg, const QString& RadioModeForExtProg,
                                const QString& ModeCustomCommand, const QString& BeforeOpenCommand,
                                const QString& AfterCloseCommand, const QString& ViewName)
{
  TExtProgData::Start(UseModeFromExtProg, RadioModeForExtProg, ModeCustomCommand, BeforeOpenCommand, AfterCloseCommand,
                      false, ViewName);
}

void TExchangeDXSoftData::GetDataFromDXSoft(qint64 SetMask)
{
  const QString fileName = ExchangeFile(Links(), "loginput.ini");
  if (fileName.isEmpty()) {
    return;
  }
  TQZIniFile input(fileName);
  input.SaveWhenExit = false;
  for (const TDXSoftKey& key : LogInputKeys) {
    if ((SetMask & key.Bit) == 0) {
      continue;
    }
    const QString value = StripQuotes(input.ReadString(QSOSection, QLatin1String(key.Key), QLatin1String(key.Default)));
    switch (key.Target) {
      case dtCall:
        SetCall_QSOEntry(value);
        break;
      case dtEntryLine:
        SetField_QSOEntry(QLatin1String(key.Field), value);
        break;
      case dtContestLine:
        if (Links().Peer().QSOEntryOpen()) {
          emit Links().EntryFieldReceived(QLatin1String(key.Field), value);
        }
        break;
      case dtMode:
        SetMode(value);
        break;
    }
  }
}

void TExchangeDXSoftData::SaveQSOFromDXSoft()
{
  if (Links().Peer().QSOEntryOpen()) {
    emit Links().EntrySaveRequested();
  }
}

void TExchangeDXSoftData::SetQSODataForDXSoft()
{
  const TDigitalLinksPeer& peer = Links().Peer();
  if (!peer.QSOEntryOpen()) {
    return;
  }
  const QString fileName = ExchangeFile(Links(), "zelqolog.ini");
  if (fileName.isEmpty()) {
    return;
  }
  // Written whole into a new store: the file is replaced by a renamed
  // temporary file, so the program never reads half of it.
  TQZIniFile output(QString{});
  output.WriteString(QSOSection, QStringLiteral("Call"), peer.EntryFieldText(QStringLiteral("Call")));
  output.WriteString(QSOSection, QStringLiteral("MYCALL"), MyData.GetCallsign());
  output.WriteString(QSOSection, QStringLiteral("MYNAME"), MyData.GetName());
  output.WriteString(QSOSection, QStringLiteral("MYQTH"), MyData.GetQTH());
  for (const QString& field : peer.VisibleLogFields()) {
    output.WriteString(QSOSection, field.toUpper(), peer.EntryFieldText(field));
  }
  if (!output.CopyToFile(fileName)) {
    Links().ReportProblem(QStringLiteral("DXSoft file"), QStringLiteral("%1 could not be written.").arg(fileName));
  }
}

// ---- TDXSoftLink

TDXSoftLink::TDXSoftLink(qint8 Kind, TDXSoftProgram Program, TDigitalLinks& Links)
    : TExchangeDXSoftData(Kind, Links), FProgram(std::move(Program))
{
}

TDXSoftLink::~TDXSoftLink()
{
  WorkTimer()->stop();
  if (FServer != nullptr) {
    FServer->Disconnect();
  }
}

void TDXSoftLink::Start()
{
  StartFromSettings(FProgram.Name);
  ConnectServer();
  if (Kind() != epTrueTTY) {
    SetMode(QStringLiteral("CW"));
  }
  WorkTimer()->setInterval(WatchIntervalMs);
  connect(WorkTimer(), &QTimer::timeout, this, &TDXSoftLink::TimerProc, Qt::UniqueConnection);
  WorkTimer()->start();
}

// The program's server gets a moment to come up before the log connects.
void TDXSoftLink::ConnectServer()
{
  std::unique_ptr<TDXSoftServer> server = DXSoftAutomation().Create(FProgram.ClassId);
  if (server == nullptr) {
    return;
  }
  SleepWithMessages(ServerStartWaitMs);
  QString error;
  if (server->Connect(error)) {
    FServer = std::move(server);
  } else {
    emit Links().Message(FProgram.Name + QStringLiteral(": ") + error);
  }
}

void TDXSoftLink::SendMacro(int Number)
{
  SetQSODataForDXSoft();
  if (FServer != nullptr) {
    FServer->SendMacro(Number);
  }
}

void TDXSoftLink::BeforeSendField()
{
  if (ExchangesWhileWorking()) {
    SetQSODataForDXSoft();
  }
}

void TDXSoftLink::TimerProc()
{
  WorkTimer()->stop();
  if (FServer == nullptr) {
    MSG(FProgram.Name + QStringLiteral(" not installed!"), QStringLiteral("Error!"), mbOK | mbIconError);
    FreeLater();
    return;
  }
  const TAutomationWindow mainWindow = FindAutomationChild(0, FProgram.WindowClass, FProgram.WindowTitle, wtmContains);
  if (mainWindow == 0) {
    FreeLater();
    return;
  }
  emit Links().LinkInUse();
  ReadProgramFields(mainWindow);
  WorkTimer()->start();
}

// In the program's field panel the second "TEdit" is the name, the third
// the report sent and the fourth the call.
void TDXSoftLink::ReadProgramFields(TAutomationWindow MainWindow)
{
  if (FProgram.FieldPanel == 0) {
    return;
  }
  const TAutomationWindow panel = NthAutomationChild(MainWindow, QStringLiteral("TPanel"), FProgram.FieldPanel);
  const std::vector<TAutomationWindow> edits = AutomationChildrenOfClass(panel, QStringLiteral("TEdit"));
  if (panel == 0 || edits.size() < 4) {
    return;
  }
  const TAutomationWindows& windows = *AutomationWindows();
  SetField_QSOEntry(QStringLiteral("Name"), windows.Text(edits[1]));
  if (TakesReportSent()) {
    SetField_QSOEntry(QStringLiteral("RSTS"), windows.Text(edits[2]));
  }
  SetCall_QSOEntry(windows.Text(edits[3]));
}

// ---- The three programs

TTrueTTY_ExtProg::TTrueTTY_ExtProg(TDigitalLinks& Links) : TDXSoftLink(epTrueTTY, TrueTTYProgram, Links) {}

void TTrueTTY_ExtProg::StartFromSettings(const QString& Section)
{
  StartExtProgData(*this, ReadExtProgSettings(Section), false);
}

TCWType_ExtProg::TCWType_ExtProg(TDigitalLinks& Links) : TDXSoftLink(epCWType, CWTypeProgram, Links) {}

void TCWType_ExtProg::StartFromSettings(const QString& Section)
{
  const TExtProgSettings settings = ReadExtProgSettings(Section);
  FUseMode = settings.UseMode;
  TExchangeDXSoftData::Start(FUseMode, QStringLiteral("CW"), QString(), QString(), QString(), settings.ViewName);
}

TCWGet_ExtProg::TCWGet_ExtProg(TDigitalLinks& Links) : TDXSoftLink(epCWGet, CWGetProgram, Links) {}

void TCWGet_ExtProg::StartFromSettings(const QString& Section)
{
  const TExtProgSettings settings = ReadExtProgSettings(Section);
  TExchangeDXSoftData::Start(settings.UseMode, settings.UseMode ? QStringLiteral("CW") : QString(), QString(),
                             QString(), QString(), settings.ViewName);
}

// ---- The main window's part

bool IsDXSoftKind(qint8 Kind)
{
  return ProgramOfKind(Kind) != nullptr;
}

bool DXSoftServerInstalled(qint8 Kind)
{
  const TDXSoftProgram* program = ProgramOfKind(Kind);
  if (program == nullptr) {
    return false;
  }
  if (!DXSoftAutomation().IsRegistered(program->ClassId)) {
    MSG(program->Name + QStringLiteral(" is not installed!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  return true;
}

std::unique_ptr<TDXSoftLink> MakeDXSoftLink(qint8 Kind, TDigitalLinks& Links)
{
  switch (Kind) {
    case epTrueTTY:
      return std::make_unique<TTrueTTY_ExtProg>(Links);
    case epCWType:
      return std::make_unique<TCWType_ExtProg>(Links);
    default:
      return std::make_unique<TCWGet_ExtProg>(Links);
  }
}

void DXSoftPostedMessage(qint64 WParam, qint64 LParam)
{
  const int code = MessageCode(WParam);
  if (TDXSoftLink* link = ActiveDXSoftLink()) {
    if (code == 128 || code == 129) {
      link->SaveQSOFromDXSoft();
    } else if (code == 131) {
      link->GetDataFromDXSoft(LParam);
    }
  }
  AnswerZlqCw(WParam);
}

bool DXSoftSentMessage(qint64 WParam, qint64 LParam)
{
  const int code = MessageCode(WParam);
  if (code < 128) {
    return false;
  }
  if (TDXSoftLink* link = ActiveDXSoftLink()) {
    if (code >= 129 && code <= 132) {
      link->GetDataFromDXSoft(LParam);
    }
    if (code <= 130) {
      link->SaveQSOFromDXSoft();
    }
  }
  AnswerZlqCw(WParam);
  return true;
}

bool SendDXSoftMacro(const QString& ModeGroup, int FunctionKey, bool Ctrl, bool Alt)
{
  TDXSoftLink* link = ActiveDXSoftLink();
  if (link == nullptr || link->Kind() == epCWGet || FunctionKey < 0 || FunctionKey > 12) {
    return false;
  }
  if (FunctionKey == 0) {
    link->SendMacro(0);
    return true;
  }
  const bool inCW = ModeGroup == QLatin1String("CW");
  const bool linked = link->Kind() == epCWType ? inCW : !inCW && !ModeGroup.isEmpty();
  if (!linked) {
    return false;
  }
  link->SendMacro(FunctionKey + (Ctrl ? 12 : Alt ? 24 : 0));
  return true;
}
