#include "logstore/LogNetwork.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/SocketThreads.h"
#include "logstore/ADIFReader.h"
#include "logstore/ImportMerge.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/LogWriteQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QDataStream>
#include <QFile>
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

// Datagrams received and not yet written, with their senders. The receiving
// thread only fills it, so the socket is read at once whatever the log does.
struct TReceivedQueue {
  std::mutex Lock;
  std::deque<std::pair<QString, QByteArray>> Datagrams;
  // A write of the waiting datagrams is asked of the main thread.
  bool WriteAsked = false;
};

// The program's one log network.
struct TLogNetwork {
  TLogDataModule* Module = nullptr;
  TLogNetworkClients Clients;
  QStringList AllowedSenders;
  std::unique_ptr<TUDPServer> Server;
  // The sending threads under way; each is detached and counts itself out.
  std::mutex SendersLock;
  std::condition_variable SenderDone;
  int RunningSenders = 0;
  TReceivedQueue Received;
  TLogNetworkCounters Counters;
  // Refusals not reported yet, and when the last report was made.
  qint64 UnreportedRefused = 0;
  QElapsedTimer SinceReport;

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
constexpr qint64 RefusedReportIntervalMs = 60 * 1000;

void WriteReceivedDatagrams();

// On the main thread: the waiting datagrams go to the log through the
// serialised intake write.
void AskWrite()
{
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { RunLogWrite(WriteReceivedDatagrams); }, Qt::QueuedConnection);
}

// On the receiving thread.
void QueueDatagram(const QString& Sender, const QByteArray& Datagram)
{
  TLogNetwork& network = Network();
  std::lock_guard<std::mutex> lock(network.Received.Lock);
  ++network.Counters.Received;
  if (network.Received.Datagrams.size() >= MaxWaitingDatagrams) {
    ++network.Counters.Overflow;
    return;
  }
  network.Received.Datagrams.emplace_back(Sender, Datagram);
  if (!network.Received.WriteAsked) {
    network.Received.WriteAsked = true;
    AskWrite();
  }
}

// Refused records and datagrams are told once a minute at most, with the
// count since the last time; each batch is written to the program log.
void ReportRefused(qint64 Refused)
{
  TLogNetwork& network = Network();
  WriteProgramLog(QStringLiteral("Log network: %1 QSO(s) received and not logged").arg(Refused));
  network.UnreportedRefused += Refused;
  if (network.SinceReport.isValid() && network.SinceReport.elapsed() < RefusedReportIntervalMs) {
    return;
  }
  network.SinceReport.start();
  MSG(QStringLiteral("%1 QSO(s) received from the log network were not logged (no valid call, date or time, "
                     "or the log refused them).")
          .arg(network.UnreportedRefused),
      QStringLiteral("Log network"), mbOK | mbIconWarning, false);
  network.UnreportedRefused = 0;
}

// What was received while the network is stopped stays queued until it
// runs with a log again.
void WriteReceivedDatagrams()
{
  TLogNetwork& network = Network();
  std::vector<std::pair<QString, QByteArray>> batch;
  qint64 overflow = 0;
  {
    std::lock_guard<std::mutex> lock(network.Received.Lock);
    std::deque<std::pair<QString, QByteArray>>& waiting = network.Received.Datagrams;
    if (network.Module == nullptr) {
      network.Received.WriteAsked = false;
      return;
    }
    const size_t count = std::min(waiting.size(), DatagramsPerWrite);
    batch.assign(std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.begin() + count));
    waiting.erase(waiting.begin(), waiting.begin() + count);
    network.Received.WriteAsked = !waiting.empty();
    overflow = std::exchange(network.Counters.Overflow, 0);
    network.Counters.Refused += overflow;
  }
  if (network.Received.WriteAsked) {
    AskWrite();
  }
  qint64 refused = overflow;
  if (!batch.empty()) {
    refused += LogNetworkTakeDatagrams(*network.Module, network.AllowedSenders, batch).Refused;
  }
  if (refused > 0) {
    ReportRefused(refused);
  }
}

}  // namespace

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
    }
  }
  if (!texts.isEmpty()) {
    const TIntakeResult written = MergeIntakeADIF(Module, texts);
    result.Stored = written.Stored;
    result.Dupes = written.Dupes;
    // A write the log refused whole loses every record of the batch.
    result.Refused = written.Error.isEmpty() ? written.Refused : qint64(texts.size());
    if (!written.Error.isEmpty()) {
      WriteProgramLog(QStringLiteral("Log network: the log refused the QSOs: %1").arg(written.Error));
    }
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
  {
    std::lock_guard<std::mutex> lock(network.Received.Lock);
    network.Counters = TLogNetworkCounters();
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
  network.Server->OnRecvBuffer = [](TThread* Sender, const QByteArray& Buff, int) {
    QueueDatagram(static_cast<TUDPServer*>(Sender)->SenderAddress(), Buff);
  };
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
