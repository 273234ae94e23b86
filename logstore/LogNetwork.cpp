#include "logstore/LogNetwork.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/SocketThreads.h"
#include "logstore/ADIFReader.h"
#include "logstore/ImportMerge.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <memory>
#include <condition_variable>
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

bool LogNetworkReadSynch(TLogDataModule& Module, const QStringList& Allowed, const QString& SenderAddress,
                         const QByteArray& Datagram)
{
  if (!Allowed.contains(SenderAddress)) {
    return false;
  }
  const TLogNetworkMessage message = ParseLogNetworkDatagram(Datagram);
  if (!message.Valid || (message.MessageType != lnmRefresh && message.MessageType != lnmNewQSO) ||
      Module.LogName().isEmpty()) {
    return false;
  }
  if (message.MessageType == lnmRefresh && !message.Common) {
    return false;
  }
  if (message.MessageType == lnmNewQSO && !message.Common) {
    TImportMerge merge(Module, TImportOptions());
    ParseADIFText(message.Text.constData(), message.Text.size(), [&merge](int Percent, const char* Text, int Length) {
      return merge.AddImportedQSOToLog(Percent, Text, Length);
    });
    merge.Commit();
  }
  RefreshGridForm(Module, false);
  return true;
}

void StartLogNetwork(TLogDataModule& Module)
{
  StopLogNetwork();
  TLogNetwork& network = Network();
  network.Module = &Module;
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
  network.Server->OnRecvBufferSynch = [](TThread* Sender, const QByteArray& Buff, int) {
    TLogNetwork& current = Network();
    if (current.Module != nullptr) {
      LogNetworkReadSynch(*current.Module, current.AllowedSenders,
                          static_cast<TUDPServer*>(Sender)->SenderAddress(), Buff);
    }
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
