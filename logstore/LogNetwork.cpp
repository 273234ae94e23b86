#include "logstore/LogNetwork.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/MessagesHook.h"
#include "Utils/ProgramLog.h"
#include "Utils/SocketThreads.h"
#include "logstore/ADIFReader.h"
#include "logstore/ImportMerge.h"
#include "logstore/IntakeSpool.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/LogWriteQueue.h"

#include <QCoreApplication>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const QString NetworkSection = QStringLiteral("Network");
const QByteArray ProductName = QByteArrayLiteral("Zelqo");

// The IPv4 addresses of Host (itself when it is one); empty when unknown.
QStringList ResolveIPv4Addresses(const QString& Host)
{
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  QStringList addresses;
  if (getaddrinfo(Host.toUtf8().constData(), nullptr, &hints, &found) != 0) {
    return addresses;
  }
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr) {
      addresses.append(QString::fromLatin1(text));
    }
  }
  freeaddrinfo(found);
  addresses.removeDuplicates();
  return addresses;
}

// A datagram received and not yet written, with its sender and the id of
// its spool entry (0: not spooled).
struct TWaitingDatagram {
  quint64 SpoolId = 0;
  QString Sender;
  QByteArray Datagram;
};

// Datagrams received and not yet written. The receiving thread only fills
// it, so the socket is read at once whatever the log does.
struct TReceivedQueue {
  std::mutex Lock;
  std::deque<TWaitingDatagram> Datagrams;
  // A write of the waiting datagrams is asked of the main thread.
  bool WriteAsked = false;
};

// The program's one log network.
struct TLogNetwork {
  TLogDataModule* Module = nullptr;
  TLogNetworkClients Clients;
  QStringList AllowedSenders;
  std::unique_ptr<TUDPServer> Server;
  // The spool of the data folder the network last ran with; kept while the
  // network is stopped, so what waits is still written later.
  std::unique_ptr<TIntakeSpool> Spool;
  // The sending threads under way; each is detached and counts itself out.
  std::mutex SendersLock;
  std::condition_variable SenderDone;
  int RunningSenders = 0;
  TReceivedQueue Received;
  TLogNetworkCounters Counters;
  // Kernel drops and queue overflows already reported.
  qint64 ReportedLost = 0;

  void WaitForSenders()
  {
    std::unique_lock<std::mutex> lock(SendersLock);
    SenderDone.wait(lock, [this] { return RunningSenders == 0; });
  }
};

TLogNetwork& Network()
{
  static TLogNetwork network;
  return network;
}

void LogNetworkError(int ErrorId, const QString& ErrorMsg)
{
  MSG(QStringLiteral("UDP Error LogNetwork (") + QString::number(ErrorId) + QStringLiteral("): ") + ErrorMsg,
      QStringLiteral("UDP Error!"), mbOK | mbIconError, false);
}

// The body of one sending thread.
void SendToClients(const TLogNetworkClients& Clients, int MessageType, const QByteArray& Text)
{
  for (const TLogNetworkClient& client : Clients) {
    if (MessageType == lnmRefresh && !client.CommonBase) {
      continue;
    }
    const QByteArray datagram = LogNetworkDatagram(client.CommonBase, MessageType, Text);
    try {
      SendUDPDatagram(client.Address, static_cast<quint16>(client.Port), datagram.constData(),
                      static_cast<int>(datagram.size()));
    } catch (const std::exception& E) {
      // One station that cannot be reached must not keep the others from
      // the QSO.
      MSG(QStringLiteral("Can not send to ") + client.Address + QStringLiteral(":") + QString::number(client.Port) +
              QStringLiteral("\r\n") + QString::fromUtf8(E.what()),
          QStringLiteral("UDP Error!"), mbOK | mbIconError, false);
    }
  }
}

// The datagrams of one write: a small transaction each, so the log is never
// held long and a refused batch loses little.
constexpr size_t DatagramsPerWrite = 100;
// Datagrams held at most while the log is busy; more are refused.
constexpr size_t MaxWaitingDatagrams = 100000;
// Lines one write puts into the messages window at most; the rest are
// counted in one line (the error file has them all).
constexpr int MaxMessagesPerWrite = 20;

const QString MessagePrefix = QStringLiteral("Log network: ");

void WriteReceivedDatagrams();

// On the main thread: the waiting datagrams go to the log through the
// serialised intake write.
void AskWrite()
{
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { RunLogWrite(WriteReceivedDatagrams); }, Qt::QueuedConnection);
}

// A new QSO of a listed station that is written into the log: the rest
// (refreshes, other programs, unlisted senders) needs no spool.
bool IsQSOToStore(const QStringList& Allowed, const QString& Sender, const QByteArray& Datagram)
{
  const TLogNetworkMessage message = ParseLogNetworkDatagram(Datagram);
  return Allowed.contains(Sender) && message.Valid && message.MessageType == lnmNewQSO && !message.Common;
}

// On the receiving thread: the QSOs of the batch are made safe in the spool
// first, then every datagram is queued.
void QueueDatagrams(std::vector<TReceivedDatagram>& Batch)
{
  TLogNetwork& network = Network();
  std::vector<TIntakeEntry> entries;
  std::vector<TWaitingDatagram> waiting;
  for (TReceivedDatagram& datagram : Batch) {
    if (IsQSOToStore(network.AllowedSenders, datagram.Sender, datagram.Data)) {
      entries.push_back({0, datagram.Sender, datagram.Data});
    } else {
      waiting.push_back({0, std::move(datagram.Sender), std::move(datagram.Data)});
    }
  }
  QString error;
  if (!entries.empty() && network.Spool && !network.Spool->Append(entries, error)) {
    WriteProgramLog(MessagePrefix + QStringLiteral("the received QSOs cannot be spooled: ") + error);
  }
  for (TIntakeEntry& entry : entries) {
    waiting.push_back({entry.Id, std::move(entry.Sender), std::move(entry.Data)});
  }
  std::lock_guard<std::mutex> lock(network.Received.Lock);
  network.Counters.Received += qint64(waiting.size());
  for (TWaitingDatagram& datagram : waiting) {
    if (network.Received.Datagrams.size() >= MaxWaitingDatagrams) {
      // Still in the spool: written at the next start.
      ++network.Counters.Overflow;
      continue;
    }
    network.Received.Datagrams.push_back(std::move(datagram));
  }
  if (!network.Received.WriteAsked && !network.Received.Datagrams.empty()) {
    network.Received.WriteAsked = true;
    AskWrite();
  }
}

// Datagrams the kernel dropped for a full buffer and those the queue had no
// room for, told in the messages window as they grow.
void ReportLost()
{
  TLogNetwork& network = Network();
  const qint64 dropped = network.Server ? network.Server->KernelDrops() : 0;
  qint64 overflow = 0;
  {
    std::lock_guard<std::mutex> lock(network.Received.Lock);
    network.Counters.KernelDrops = dropped;
    overflow = network.Counters.Overflow;
  }
  const qint64 lost = dropped + overflow;
  if (lost <= network.ReportedLost) {
    return;
  }
  AddToMessagesList(MessagePrefix + QStringLiteral("%1 datagram(s) were lost before they could be read (the system "
                                                   "dropped %2 for a full receive buffer; %3 found the queue full)")
                                        .arg(lost - network.ReportedLost)
                                        .arg(dropped)
                                        .arg(overflow));
  network.ReportedLost = lost;
}

// What was received while the network is stopped or no log is active stays
// queued (and spooled) until it runs with a log again.
void WriteReceivedDatagrams()
{
  TLogNetwork& network = Network();
  std::vector<TWaitingDatagram> batch;
  {
    std::lock_guard<std::mutex> lock(network.Received.Lock);
    std::deque<TWaitingDatagram>& waiting = network.Received.Datagrams;
    // Kept for a log to take them: the next datagram asks again.
    if (network.Module == nullptr || network.Module->LogName().isEmpty()) {
      network.Received.WriteAsked = false;
      return;
    }
    const size_t count = std::min(waiting.size(), DatagramsPerWrite);
    batch.assign(std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.begin() + count));
    waiting.erase(waiting.begin(), waiting.begin() + count);
    network.Received.WriteAsked = !waiting.empty();
  }
  if (network.Received.WriteAsked) {
    AskWrite();
  }
  std::vector<std::pair<QString, QByteArray>> datagrams;
  std::vector<quint64> spooled;
  for (TWaitingDatagram& datagram : batch) {
    datagrams.emplace_back(std::move(datagram.Sender), std::move(datagram.Datagram));
    if (datagram.SpoolId != 0) {
      spooled.push_back(datagram.SpoolId);
    }
  }
  if (!datagrams.empty()) {
    LogNetworkTakeDatagrams(*network.Module, network.AllowedSenders, datagrams);
  }
  if (network.Spool) {
    network.Spool->MarkDone(spooled);
  }
  ReportLost();
}

// A record not logged goes to the error file whole, after its sender and the
// reason, so nothing received is lost.
void WriteErrorFileEntry(const QString& FileName, const QString& Sender, const QString& Reason, const QByteArray& Text)
{
  QDir().mkpath(QFileInfo(FileName).path());
  QFile file(FileName);
  const QByteArray rule(40, '-');
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
      file.write(rule + "\r\nFrom " + Sender.toUtf8() + ": " + Reason.toUtf8() + "\r\n \r\n" + Text + "\r\n" + rule +
                 "\r\n") < 0) {
    WriteProgramLog(MessagePrefix + QStringLiteral("%1 cannot be written: %2").arg(FileName, file.errorString()));
  }
}

QString NoteQSOText(const QString& Sender, const TIntakeNote& Note)
{
  QString text = QStringLiteral("the QSO from %1").arg(Sender);
  if (!Note.Call.isEmpty()) {
    text += QStringLiteral(" with %1").arg(Note.Call);
  }
  if (!Note.Date.isEmpty() || !Note.Time.isEmpty()) {
    text += QStringLiteral(" on %1 at %2").arg(Note.Date, Note.Time);
  }
  return text;
}

// Every duplicate and refusal of one write: a line in the messages window
// each (up to a limit, then one line for the rest) and, for a refusal, an
// entry in the error file.
void ReportNotes(TLogDataModule& Module, const std::vector<QString>& Senders, const QList<QByteArray>& Texts,
                 const std::vector<TIntakeNote>& Notes)
{
  const QString errorFile = LogNetworkErrorFileName(Module.DataFolder());
  int shown = 0;
  for (const TIntakeNote& note : Notes) {
    const bool known = note.Text >= 0 && note.Text < Texts.size();
    const QString sender = known ? Senders[size_t(note.Text)] : QStringLiteral("a listed station");
    const QString line =
        note.Dupe ? NoteQSOText(sender, note) + QStringLiteral(" is already in the log and was not logged again")
                  : NoteQSOText(sender, note) +
                        QStringLiteral(" was not logged: %1 (kept in %2)").arg(note.Reason, errorFile);
    WriteProgramLog(MessagePrefix + line);
    if (!note.Dupe) {
      WriteErrorFileEntry(errorFile, sender, note.Reason, known ? Texts[note.Text] : QByteArray());
    }
    if (shown++ < MaxMessagesPerWrite) {
      AddToMessagesList(MessagePrefix + line);
    }
  }
  if (shown > MaxMessagesPerWrite) {
    AddToMessagesList(MessagePrefix + QStringLiteral("%1 more QSO(s) were duplicates or not logged; see %2 and the "
                                                     "program log")
                                          .arg(shown - MaxMessagesPerWrite)
                                          .arg(errorFile));
  }
}

// The spool of DataFolder; what an earlier run left in it is queued before
// anything received now.
void TakeSpool(const QString& DataFolder)
{
  TLogNetwork& network = Network();
  if (network.Spool && network.Spool->FileName() == LogNetworkSpoolFileName(DataFolder)) {
    return;
  }
  network.Spool = std::make_unique<TIntakeSpool>(DataFolder, QStringLiteral("LogNetwork"));
  std::vector<TIntakeEntry> undone = network.Spool->TakeUndone();
  if (undone.empty()) {
    return;
  }
  AddToMessagesList(MessagePrefix +
                    QStringLiteral("%1 QSO(s) received before the program ended are written now").arg(undone.size()));
  std::lock_guard<std::mutex> lock(network.Received.Lock);
  for (auto entry = undone.rbegin(); entry != undone.rend(); ++entry) {
    network.Received.Datagrams.push_front({entry->Id, std::move(entry->Sender), std::move(entry->Data)});
  }
}

}  // namespace

QString LogNetworkSpoolFileName(const QString& DataFolder)
{
  return DataFolder + QStringLiteral("/DATA/LogNetwork.spool");
}

QString LogNetworkErrorFileName(const QString& DataFolder)
{
  return DataFolder + QStringLiteral("/Errors/LogNetwork_NotLogged.adi");
}

TLogNetworkSettings ReadLogNetworkSettings(const TQZIniFile* Settings)
{
  TLogNetworkSettings value;
  if (Settings != nullptr) {
    value.GetMessages = Settings->ReadBool(NetworkSection, QStringLiteral("GetMessages"), value.GetMessages);
    value.GetPort = Settings->ReadInteger(NetworkSection, QStringLiteral("GetPort"), value.GetPort);
    value.Interface = Settings->ReadInteger(NetworkSection, QStringLiteral("Interface"), value.Interface);
  }
  return value;
}

void WriteLogNetworkSettings(TQZIniFile& Settings, const TLogNetworkSettings& Value)
{
  Settings.WriteBool(NetworkSection, QStringLiteral("GetMessages"), Value.GetMessages);
  Settings.WriteInteger(NetworkSection, QStringLiteral("GetPort"), Value.GetPort);
  Settings.WriteInteger(NetworkSection, QStringLiteral("Interface"), Value.Interface);
}

QString NetClientsFileName(const QString& DataFolder)
{
  return DataFolder + QStringLiteral("/DATA/NetClients.txt");
}

TLogNetworkClients ReadNetClients(const QString& FileName)
{
  TLogNetworkClients clients;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return clients;
  }
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QStringList fields = QString::fromUtf8(line.trimmed()).split(u';');
    bool portOk = false;
    const int port = fields.size() == 3 ? fields[1].trimmed().toInt(&portOk) : 0;
    if (!portOk || port < 1 || port > 65535 || fields[0].trimmed().isEmpty()) {
      continue;
    }
    clients.push_back({fields[0].trimmed(), port, fields[2].trimmed().compare(u"True", Qt::CaseInsensitive) == 0});
  }
  return clients;
}

bool WriteNetClients(const QString& FileName, const TLogNetworkClients& Clients)
{
  if (Clients.empty()) {
    return !QFile::exists(FileName) || QFile::remove(FileName);
  }
  QByteArray text;
  for (const TLogNetworkClient& client : Clients) {
    text += client.Address.toUtf8() + ';' + QByteArray::number(client.Port) + ';' +
            (client.CommonBase ? "True" : "False") + "\r\n";
  }
  // Replaced whole or not at all: a failed write keeps the previous list.
  QSaveFile file(FileName);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

QByteArray LogNetworkDatagram(bool CommonBase, int MessageType, const QByteArray& Text)
{
  QByteArray datagram;
  QDataStream stream(&datagram, QIODevice::WriteOnly);
  stream << ProductName << qint32(CommonBase ? 1 : 0) << qint32(MessageType);
  if (!Text.isEmpty()) {
    stream << Text;
  }
  return datagram;
}

TLogNetworkMessage ParseLogNetworkDatagram(const QByteArray& Datagram)
{
  TLogNetworkMessage message;
  QDataStream stream(Datagram);
  QByteArray product;
  qint32 common = 0;
  stream >> product >> common >> message.MessageType;
  if (stream.status() != QDataStream::Ok || product != ProductName) {
    return message;
  }
  message.Common = common == 1;
  if (!stream.atEnd()) {
    stream >> message.Text;
  }
  message.Valid = stream.status() == QDataStream::Ok;
  return message;
}

TLogNetworkBatchResult LogNetworkTakeDatagrams(TLogDataModule& Module, const QStringList& Allowed,
                                               const std::vector<std::pair<QString, QByteArray>>& Datagrams)
{
  TLogNetworkBatchResult result;
  QList<QByteArray> texts;
  std::vector<QString> senders;
  for (const auto& [sender, datagram] : Datagrams) {
    const TLogNetworkMessage message = ParseLogNetworkDatagram(datagram);
    // Datagrams of other senders and programs, and refreshes meant for a
    // common base only, are no QSOs to count.
    if (!Allowed.contains(sender) || !message.Valid ||
        (message.MessageType != lnmRefresh && message.MessageType != lnmNewQSO) || Module.LogName().isEmpty() ||
        (message.MessageType == lnmRefresh && !message.Common)) {
      continue;
    }
    result.Touched = true;
    if (message.MessageType == lnmNewQSO && !message.Common) {
      texts << message.Text;
      senders.push_back(sender);
    }
  }
  if (!texts.isEmpty()) {
    TIntakeResult written = MergeIntakeADIF(Module, texts);
    result.Stored = written.Stored;
    result.Dupes = written.Dupes;
    // A write the log refused whole loses every record of the batch.
    result.Refused = written.Error.isEmpty() ? written.Refused : qint64(texts.size());
    if (!written.Error.isEmpty()) {
      for (qsizetype i = 0; i < texts.size(); ++i) {
        written.Notes.push_back({i, false, {}, {}, {}, QStringLiteral("the log refused the write: ") + written.Error});
      }
    }
    ReportNotes(Module, senders, texts, written.Notes);
    TLogNetwork& network = Network();
    std::lock_guard<std::mutex> lock(network.Received.Lock);
    network.Counters.Stored += result.Stored;
    network.Counters.Dupes += result.Dupes;
    network.Counters.Refused += result.Refused;
  }
  if (result.Touched) {
    RefreshGridForm(Module, false);
  }
  return result;
}

bool LogNetworkReadSynch(TLogDataModule& Module, const QStringList& Allowed, const QString& SenderAddress,
                         const QByteArray& Datagram)
{
  return LogNetworkTakeDatagrams(Module, Allowed, {{SenderAddress, Datagram}}).Touched;
}

void StartLogNetwork(TLogDataModule& Module)
{
  StopLogNetwork();
  TLogNetwork& network = Network();
  network.Module = &Module;
  TakeSpool(Module.DataFolder());
  {
    std::lock_guard<std::mutex> lock(network.Received.Lock);
    network.Counters = TLogNetworkCounters();
    network.ReportedLost = 0;
    if (!network.Received.Datagrams.empty() && !network.Received.WriteAsked) {
      network.Received.WriteAsked = true;
      AskWrite();
    }
  }
  network.Clients = ReadNetClients(NetClientsFileName(Module.DataFolder()));
  for (const TLogNetworkClient& client : network.Clients) {
    network.AllowedSenders += ResolveIPv4Addresses(client.Address);
  }
  network.AllowedSenders.removeDuplicates();
  const TLogNetworkSettings settings = ReadLogNetworkSettings(Module.MainSettings());
  if (!settings.GetMessages) {
    return;
  }
  // An Interface value no version wrote listens on loopback only, as the
  // other listeners do, rather than on every interface.
  TListenInterface listenInterface = liLocalhost;
  if (settings.Interface >= liAny && settings.Interface <= liEthernet) {
    listenInterface = static_cast<TListenInterface>(settings.Interface);
  } else {
    MSG(QStringLiteral("Log network: the setting Interface=%1 is not valid; listening on 127.0.0.1 only.")
            .arg(settings.Interface),
        QStringLiteral("Warning!"), mbOK | mbIconWarning, false);
  }
  network.Server = std::make_unique<TUDPServer>(QString::number(settings.GetPort), listenInterface);
  network.Server->OnRecvBatch = [](TThread*, std::vector<TReceivedDatagram>& Batch) { QueueDatagrams(Batch); };
  network.Server->OnError = [](TThread*, int ErrorId, const QString& ErrorMsg) { LogNetworkError(ErrorId, ErrorMsg); };
  network.Server->Start();
}

void StopLogNetwork()
{
  TLogNetwork& network = Network();
  network.Server.reset();
  network.WaitForSenders();
  network.Clients.clear();
  network.AllowedSenders.clear();
  network.Module = nullptr;
}

void SendLogNetworkMessage(int MessageType, const QByteArray& Text)
{
  TLogNetwork& network = Network();
  if (network.Clients.empty()) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(network.SendersLock);
    ++network.RunningSenders;
  }
  std::thread([Clients = network.Clients, MessageType, Text] {
    SendToClients(Clients, MessageType, Text);
    TLogNetwork& current = Network();
    std::lock_guard<std::mutex> lock(current.SendersLock);
    --current.RunningSenders;
    current.SenderDone.notify_all();
  }).detach();
}

TLogNetworkCounters LogNetworkCounters()
{
  TLogNetwork& network = Network();
  std::lock_guard<std::mutex> lock(network.Received.Lock);
  TLogNetworkCounters counters = network.Counters;
  counters.Waiting = qint64(network.Received.Datagrams.size());
  return counters;
}

TLogNetworkClients LogNetworkClients()
{
  return Network().Clients;
}

QStringList LogNetworkAllowedSenders()
{
  return Network().AllowedSenders;
}

bool LogNetworkListening()
{
  return Network().Server != nullptr && Network().Server->Socket() >= 0;
}
