#pragma once
// The log network between the stations of one operating group: every QSO
// saved here travels to the listed stations as a UDP datagram (a new QSO as
// its ADIF record, an edit as a refresh request), and datagrams received from
// those stations are inserted into the active log or reopen its view. The
// station list is DATA/NetClients.txt; only its stations may write into the
// log. Start, stop and receiving run on the main thread; each send runs on a
// thread of its own over a copy of the list.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TLogDataModule;
class TQZIniFile;

// One station to send to.
struct TLogNetworkClient {
  QString Address;
  qint32 Port = 0;
  bool CommonBase = false;
  bool operator==(const TLogNetworkClient&) const = default;
};
using TLogNetworkClients = std::vector<TLogNetworkClient>;

// Section "Network" of the main settings.
struct TLogNetworkSettings {
  bool GetMessages = false;
  qint32 GetPort = 3700;
  // 0 all interfaces, 1 the loopback, 2 the address of the own host name.
  qint32 Interface = 0;
};
TLogNetworkSettings ReadLogNetworkSettings(const TQZIniFile* Settings);
void WriteLogNetworkSettings(TQZIniFile& Settings, const TLogNetworkSettings& Value);

// DataFolder/DATA/NetClients.txt.
QString NetClientsFileName(const QString& DataFolder);
// One station a line: address;port;True|False. A line of another number of
// fields, or whose port is no number from 1 to 65535, is skipped. No file
// gives an empty list.
TLogNetworkClients ReadNetClients(const QString& FileName);
// Writes the list (CR LF lines); an empty list deletes the file. False when
// the file could not be written.
bool WriteNetClients(const QString& FileName, const TLogNetworkClients& Clients);

enum TLogNetworkMessageType { lnmRefresh = 2, lnmNewQSO = 3 };

// The datagram: the product name, the common-base mark, the message type and,
// when Text is not empty, the ADIF text (Qt data-stream form, big-endian).
QByteArray LogNetworkDatagram(bool CommonBase, int MessageType, const QByteArray& Text);

struct TLogNetworkMessage {
  bool Valid = false;  // the product name matched
  bool Common = false;
  qint32 MessageType = 0;
  QByteArray Text;
};
TLogNetworkMessage ParseLogNetworkDatagram(const QByteArray& Datagram);

// Handles one datagram from SenderAddress on the main thread: ignored unless
// the sender is one of Allowed (IPv4 texts) and the product name matches; a
// new QSO is inserted (not at a common-base station) without any duplicate
// check, then the log view is reopened. True when the log was touched.
bool LogNetworkReadSynch(TLogDataModule& Module, const QStringList& Allowed, const QString& SenderAddress,
                         const QByteArray& Datagram);

// (Re)starts the log network of Module: reads the station list and, when
// "GetMessages" is set, listens on "GetPort" at "Interface".
void StartLogNetwork(TLogDataModule& Module);
// Stops listening, empties the list and waits for the sends under way.
void StopLogNetwork();
// Sends the message to every listed station (type 2 only to common-base
// stations) on a background thread. A station that cannot be reached is
// reported and the others still get the message.
void SendLogNetworkMessage(int MessageType, const QByteArray& Text);
// The list and the allowed senders in use (tests, the set-up window).
TLogNetworkClients LogNetworkClients();
QStringList LogNetworkAllowedSenders();
// A listener is running and bound to its port: datagrams sent from now on
// are received.
bool LogNetworkListening();
