#include "digital/WSJTUnit.h"

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "digital/DigitalLinks.h"
#include "digital/ExtProgQSO.h"
#include "digital/JTActiveCalls.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogWriteQueue.h"
#include "refdata/Locator.h"

#include <cmath>

namespace {

constexpr int WatchIntervalMs = 100;

bool IsFourCharLocator(const QString& Word)
{
  return Word.size() == 4 && IsValidLocator(Word);
}

bool EndsQSO(const QString& Word)
{
  return Word == QLatin1String("73") || Word == QLatin1String("RR73") || Word == QLatin1String("RRR");
}

// The words of a decoded text; a hashed call "<K1ABC>" becomes the bare
// call, an unresolved "<...>" becomes "???".
QStringList DecodeWords(const QString& Message)
{
  QStringList words = Message.split(u' ', Qt::SkipEmptyParts);
  for (QString& word : words) {
    word.replace(QLatin1String("<...>"), QLatin1String("???"));
    word.remove(u'<').remove(u'>');
  }
  return words;
}

void AnalyseAnswer(const QStringList& Words, const QString& MyCall, TWSJTDecodeAnalysis& Result)
{
  Result.IsMyCall = !MyCall.isEmpty() && Words.contains(MyCall);
  Result.DxCall = Words[1];
  if (Words.size() == 3 && Words[2] != QLatin1String("RR73") && Words[2] != QLatin1String("73") &&
      IsFourCharLocator(Words[2])) {
    Result.DxGrid = Words[2];
  }
  // A station that is finishing a QSO counts as free, like a CQ.
  Result.IsCQ = !Result.DxCall.isEmpty() && EndsQSO(Words.last());
}

// Directed calls (CQ, a direction word, the call, a locator) give the
// calling station.
void AnalyseCQ(const QStringList& Words, TWSJTDecodeAnalysis& Result)
{
  if (Words.size() == 2) {
    Result.DxCall = Words[1];
  } else if (IsFourCharLocator(Words.last())) {
    Result.DxCall = Words[Words.size() - 2];
    Result.DxGrid = Words.last();
  } else {
    Result.DxCall = Words.last();
  }
  Result.IsCQ = true;
}

}  // namespace

TWSJTDecodeAnalysis AnalyseWSJTDecode(const QString& Message, const QString& MyCall, const QString& SelectedDXCall)
{
  TWSJTDecodeAnalysis result;
  const QStringList words = DecodeWords(Message);
  if (words.size() < 2) {
    return result;
  }
  if (words[0] == QLatin1String("CQ")) {
    AnalyseCQ(words, result);
  } else {
    AnalyseAnswer(words, MyCall, result);
  }
  result.IsSelectedDXCall = !result.DxCall.isEmpty() && result.DxCall == SelectedDXCall;
  return result;
}

QString FormatWSJTReport(const QString& Report)
{
  bool ok = false;
  const int value = Report.trimmed().toInt(&ok);
  if (!ok) {
    return QStringLiteral("???");
  }
  return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
         QStringLiteral("%1").arg(qAbs(value), 2, 10, QLatin1Char('0'));
}

// ---- TWSJT_ExtProg

TWSJT_ExtProg::TWSJT_ExtProg(qint8 Kind, TDigitalLinks& Links) : TExtProgData(Kind, Links), FSection(ExtProgName(Kind))
{
}

TWSJT_ExtProg::~TWSJT_ExtProg()
{
  WorkTimer()->stop();
  UDPServer.reset();
}

void TWSJT_ExtProg::BeforeRunExtProg()
{
  const TQZIniFile* main = MainIniFile();
  if (main == nullptr) {
    return;
  }
  FRebroadcastUDP = main->ReadBool(FSection, QStringLiteral("RebroadcastUDP"), false);
  FRebroadcastUDPIP = main->ReadString(FSection, QStringLiteral("RebroadcastUDPIP"), QStringLiteral("127.0.0.1"));
  FRebroadcastUDPPort = quint16(main->ReadInteger(FSection, QStringLiteral("RebroadcastUDPPort"), 2238));
  const qint32 listen = main->ReadInteger(FSection, QStringLiteral("Interface"), liLocalhost);
  UDPServer = std::make_unique<TUDPServer>(
      QString::number(main->ReadInteger(FSection, QStringLiteral("Port"), 2237)),
      listen >= liAny && listen <= liEthernet ? TListenInterface(listen) : liLocalhost,
      main->ReadBool(FSection, QStringLiteral("MulticastUDP"), false),
      main->ReadString(FSection, QStringLiteral("MulticastUDPIP"), QStringLiteral("224.0.0.1")));
  OpenSpool();
  UDPServer->OnRecvBatch = [this](TThread* Sender, std::vector<TReceivedDatagram>& Batch) {
    std::vector<QByteArray> logged;
    for (const TReceivedDatagram& datagram : Batch) {
      DataFromWSJT(Sender, datagram, logged);
    }
    PostQSOsLogged(Sender, logged);
  };
  UDPServer->OnError = [](TThread*, int ErrorId, const QString& ErrorMsg) {
    MSG(QStringLiteral("UDP Error connect to WSJT-X/JTDX/MSHV (%1): %2").arg(ErrorId).arg(ErrorMsg),
        QStringLiteral("UDP Error!"), mbOK | mbIconError, false);
  };
  UDPServer->Start();
}

void TWSJT_ExtProg::Start()
{
  const TQZIniFile* main = MainIniFile();
  auto text = [&](const char* Key, const QString& Default) {
    return main == nullptr ? Default : main->ReadString(FSection, QLatin1String(Key), Default);
  };
  auto flag = [&](const char* Key, bool Default) {
    return main == nullptr ? Default : main->ReadBool(FSection, QLatin1String(Key), Default);
  };
  TExtProgData::Start(flag("UseMode", true), text("RadioMode", QStringLiteral("Not change")),
                      text("CustomCATCommand", QString()), text("BeforeOpenCATCommand", QString()),
                      text("AfterCloseCATCommand", QString()), flag("UseFreq", false), text("ViewName", QString()));
  FRx_DeltaFreq = 0;
  FTx_DeltaFreq = 0;
  WorkTimer()->setInterval(WatchIntervalMs);
  QObject::connect(WorkTimer(), &QTimer::timeout, this, [this] {
    WorkTimer()->stop();
    if (CheckPID()) {
      WorkTimer()->start();
    }
  });
  WorkTimer()->start();
}

void TWSJT_ExtProg::SetActivated(bool Value)
{
  FActivated = Value;
  emit Links().DecodesCaptionChanged(QStringLiteral("Activated!"));
}

QString TWSJT_ExtProg::Id() const
{
  std::lock_guard<std::mutex> guard(FLock);
  return FId;
}

QString TWSJT_ExtProg::MyCall() const
{
  std::lock_guard<std::mutex> guard(FLock);
  return FMyCall;
}

QString TWSJT_ExtProg::SelectedDXCall() const
{
  std::lock_guard<std::mutex> guard(FLock);
  return FSelectedDXCall;
}

void TWSJT_ExtProg::HaltTx()
{
  SendCommand(WSJTHaltTx(Id()));
}

void TWSJT_ExtProg::SendReply(const TWSJTData_Decode& Decode)
{
  SendCommand(WSJTReply(Id(), Decode));
}

void TWSJT_ExtProg::SendCommand(const QByteArray& Message)
{
  try {
    SendToProgram(Message);
  } catch (const ESocketError& error) {
    Links().ReportProblem(QStringLiteral("WSJT send"),
                          QStringLiteral("Cannot send to %1: %2").arg(FSection, QString::fromStdString(error.what())));
  }
}

// Only to the sender of the last datagram taken from the program; nothing
// before one arrived. ESocketError when the send fails.
void TWSJT_ExtProg::SendToProgram(const QByteArray& Message)
{
  QString address;
  quint16 port = 0;
  {
    std::lock_guard<std::mutex> guard(FLock);
    address = FPeerAddress;
    port = FPeerPort;
  }
  if (UDPServer && !address.isEmpty() && port != 0) {
    UDPServer->SendBufferTo(address, port, Message);
  }
}

void TWSJT_ExtProg::PostToMainThread(TThread* Sender, std::function<void()> Step)
{
  // Dropped with the link when it ends first.
  TThreadHelper::QueueSafe(this, Sender, std::move(Step));
}

void TWSJT_ExtProg::DataFromWSJT(TThread* Sender, const TReceivedDatagram& Datagram, std::vector<QByteArray>& Logged)
{
  quint32 type = 0;
  if (!ReadWSJTMessageType(Datagram.Data, type)) {
    return;
  }
  {
    std::lock_guard<std::mutex> guard(FLock);
    FPeerAddress = Datagram.Sender;
    FPeerPort = Datagram.SenderPort;
  }
  if (type != wmtHeartbeat && FRebroadcastUDP) {
    Forward(Datagram.Data);
  }
  // The QSOs logged so far go first, so the main thread sees every message
  // in the order it came.
  if (type != wmtQSOLogged) {
    PostQSOsLogged(Sender, Logged);
  }
  try {
    switch (type) {
      case wmtHeartbeat:
        AnswerHeartbeat();
        PostToMainThread(Sender, [this] { SetActivated(true); });
        break;
      case wmtStatus:
        ReadStatus(Sender, Datagram.Data);
        break;
      case wmtDecode:
        ReadDecode(Sender, Datagram.Data);
        break;
      case wmtClear:
        PostToMainThread(Sender, [] { JTClearDecodes(); });
        break;
      case wmtQSOLogged:
        ReadQSOLogged(Datagram.Data, Logged);
        break;
      default:
        break;
    }
  } catch (const std::exception& error) {
    const QString text = QString::fromStdString(error.what());
    PostToMainThread(Sender, [this, text] {
      Links().ReportProblem(QStringLiteral("DataFromWSJT"),
                            QStringLiteral("DataFromWSJT error! %1 datagram dropped: %2").arg(FSection, text));
    });
  }
}

void TWSJT_ExtProg::Forward(const QByteArray& Buff)
{
  try {
    SendUDPDatagram(FRebroadcastUDPIP, FRebroadcastUDPPort, Buff.constData(), int(Buff.size()));
  } catch (const ESocketError&) {
    // A listener that is not there is not the program's problem.
  }
}

void TWSJT_ExtProg::AnswerHeartbeat()
{
  const QString id = Id();
  if (!id.isEmpty()) {
    SendToProgram(WSJTHeartbeatAnswer(id));
  }
}

void TWSJT_ExtProg::TakeId(const QString& Value)
{
  std::lock_guard<std::mutex> guard(FLock);
  FId = Value;
}

void TWSJT_ExtProg::ReadStatus(TThread* Sender, const QByteArray& Buff)
{
  const TWSJTData_Status status = ReadWSJTStatus(Buff);
  if (status.FieldsRead >= wsfId) {
    TakeId(status.Id);
  }
  {
    std::lock_guard<std::mutex> guard(FLock);
    if (status.FieldsRead >= wsfDX_call) {
      FSelectedDXCall = status.DX_call;
    }
    if (status.FieldsRead >= wsfDE_call) {
      FMyCall = status.DE_call;
    }
  }
  if (status.FieldsRead >= wsfTransmitting) {
    SetTransmitting(status.Transmitting);
  }
  if (status.Complete) {
    PostToMainThread(Sender, [this, status] { StatusStep(status); });
  }
}

void TWSJT_ExtProg::ReadDecode(TThread* Sender, const QByteArray& Buff)
{
  const TWSJTData_Decode decode = ReadWSJTDecode(Buff);
  if (decode.FieldsRead >= 1) {
    TakeId(decode.Id);
  }
  if (!decode.Complete || !decode.New) {
    return;
  }
  const TWSJTDecodeAnalysis analysis = AnalyseWSJTDecode(decode.Message, MyCall(), SelectedDXCall());
  PostToMainThread(Sender, [decode, analysis] { JTDecodeIntake(decode, analysis); });
}

void TWSJT_ExtProg::ReadQSOLogged(const QByteArray& Buff, std::vector<QByteArray>& Logged)
{
  const TWSJTData_QSOLogged logged = ReadWSJTQSOLogged(Buff);
  if (logged.FieldsRead >= 1) {
    TakeId(logged.Id);
  }
  if (logged.Complete) {
    Logged.push_back(Buff);
  }
}

// One spool for the link's life: writes still queued mark their entries
// done in it.
void TWSJT_ExtProg::OpenSpool()
{
  if (!FSpool || !FSpool->IsOpen()) {
    FSpool = std::make_unique<TExtProgSpool>(Links(), FSection);
  }
  InsertSpooledQSOs(FSpool->TakeUndone());
}

void TWSJT_ExtProg::PostQSOsLogged(TThread* Sender, std::vector<QByteArray>& Logged)
{
  if (Logged.empty()) {
    return;
  }
  std::vector<TIntakeEntry> entries;
  for (QByteArray& datagram : Logged) {
    entries.push_back({0, QString(), std::move(datagram)});
  }
  Logged.clear();
  FSpool->Append(entries);
  PostToMainThread(Sender, [this, entries = std::move(entries)] { InsertSpooledQSOs(entries); });
}

// Each QSO goes into the write queue; the spool entries are marked done by
// a write queued behind them, which runs once they have.
void TWSJT_ExtProg::InsertSpooledQSOs(const std::vector<TIntakeEntry>& Entries)
{
  for (const TIntakeEntry& entry : Entries) {
    InsertQSOLogged(ReadWSJTQSOLogged(entry.Data));
  }
  FSpool->MarkDoneAfterWrites(Entries);
  ReportKernelDrops();
}

void TWSJT_ExtProg::ReportKernelDrops()
{
  const qint64 dropped = KernelDrops();
  if (dropped > FReportedDrops) {
    emit Links().Message(QStringLiteral("%1: the system dropped %2 datagram(s) for a full receive buffer")
                             .arg(FSection)
                             .arg(dropped - FReportedDrops));
  }
  FReportedDrops = std::max(FReportedDrops, dropped);
}

void TWSJT_ExtProg::StatusStep(const TWSJTData_Status& Status)
{
  SetFreq(qint64(Status.Dial_Frequency));
  FRx_DeltaFreq = Status.Rx_DF;
  FTx_DeltaFreq = Status.Tx_DF;
  SetMode(Status.Tx_Mode);
  if (Links().Peer().QSOEntryOpen()) {
    SetCall_QSOEntry(Status.DX_call);
    SetField_QSOEntry(QStringLiteral("RSTS"), FormatWSJTReport(Status.Report));
    SetField_QSOEntry(QStringLiteral("Locator"), Status.DX_grid);
  } else {
    ActiveCall().SetQSOEntryCall(Status.DX_call);
  }
  JTStatusIntake(Status);
}

void TWSJT_ExtProg::InsertQSOLogged(const TWSJTData_QSOLogged& Logged)
{
  emit Links().ShowSpotsChanged(false);
  // The dial frequency of the last Status plus the audio offsets; before
  // any Status the record's own dial frequency.
  const qint64 dial = Freq() != 0 ? Freq() : qint64(Logged.Dial_frequency);
  const double txHz = double(dial + FTx_DeltaFreq);
  const double rxHz = double(dial + FRx_DeltaFreq);
  TLogRecord values = NewExtProgRecord(Links(), txHz, rxHz);
  SetLogField(values, "DateQSO", std::trunc(Logged.Date_Time_On));
  SetLogField(values, "TimeQSO", Logged.Date_Time_On - std::trunc(Logged.Date_Time_On));
  SetLogField(values, "DateQSO_Off", std::trunc(Logged.Date_Time_Off));
  SetLogField(values, "TimeQSO_Off", Logged.Date_Time_Off - std::trunc(Logged.Date_Time_Off));
  SetLogFrequencies(values, txHz, rxHz);
  SetLogFieldIfAny(values, "Call", Logged.DX_call);
  SetLogFieldIfAny(values, "WWLoc", Logged.DX_grid);
  // The link's mode is already the log's mode and sub-mode; before any
  // Status the record's mode is mapped as the program names it.
  if (!Mode().isEmpty()) {
    SetLogField(values, "Mode", Mode());
    SetLogField(values, "SubMode", SubMode());
  } else {
    SetLogMode(values, Logged.Mode);
  }
  SetLogFieldIfAny(values, "RSTS", Logged.Report_send);
  SetLogFieldIfAny(values, "RSTR", Logged.Report_received);
  SetLogFieldIfAny(values, "MyPower", Logged.Tx_power);
  SetLogFieldIfAny(values, "Info", Logged.Comments);
  SetLogFieldIfAny(values, "ContestNrSend", Logged.Exchange_sent);
  SetLogFieldIfAny(values, "ContestNrReceive", Logged.Exchange_received);
  SetLogFieldIfAny(values, "PropagationMode", Logged.ADIF_Propagation_mode);
  InsertExtProgQSO(Links(), values, FSection);
  ActiveCall().SetQSOEntryCallData(QString(), 0, false, false);
  emit Links().ShowSpotsChanged(true);
}
