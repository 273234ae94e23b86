#pragma once
// The log network between the stations of one operating group: every QSO
// saved here travels to the listed stations as a UDP datagram (a new QSO as
// its ADIF record, an edit as a refresh request), and datagrams received from
// those stations are inserted into the active log or reopen its view. The
// station list is DATA/NetClients.txt; only its stations may write into the
// log. Datagrams are read on the listener's own thread, in batches, into a
// queue, so a burst is never lost to a full socket; the new QSOs of a batch
// are made safe in the network's spool (IntakeSpool.h) before they are
// queued, and written on the main thread through the serialised intake write
// in small transactions, so a crash while they wait loses none: the next
// start writes them. A QSO the log takes as a duplicate or refuses is told in
// the messages window with its sender, and a refused one kept whole in the
// error file; nothing on this path waits on a person. Start and stop run on
// the main thread; each send runs on a thread of its own over a copy of the
// list.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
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

// DataFolder/DATA/LogNetwork.spool.
QString LogNetworkSpoolFileName(const QString& DataFolder);
// DataFolder/Errors/LogNetwork_NotLogged.adi: each received QSO that was not
// logged, after a line with its sender and the reason.
QString LogNetworkErrorFileName(const QString& DataFolder);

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

struct TLogNetworkBatchResult {
  // A datagram of a listed station touched the log (the view is reopened).
  bool Touched = false;
  qint64 Stored = 0;
  qint64 Dupes = 0;
  qint64 Refused = 0;
};

// Writes datagrams (sender, datagram) on the main thread in one
// transaction: a datagram is ignored unless its sender is one of Allowed
// (IPv4 texts) and the product name matches; a new QSO is inserted (not at
// a common-base station) under the duplicate rule of every intake, a record
// without a valid call, a date or a time refused; then the log view is
// reopened. Each duplicate and refusal is reported (messages window, error
// file).
TLogNetworkBatchResult LogNetworkTakeDatagrams(TLogDataModule& Module, const QStringList& Allowed,
                                               const std::vector<std::pair<QString, QByteArray>>& Datagrams);
// One datagram so; true when the log was touched.
bool LogNetworkReadSynch(TLogDataModule& Module, const QStringList& Allowed, const QString& SenderAddress,
                         const QByteArray& Datagram);

// (Re)starts the log network of Module: queues what the spool of its data
// folder still holds, reads the station list and, when "GetMessages" is set,
// listens on "GetPort" at "Interface".
void StartLogNetwork(TLogDataModule& Module);
// Stops listening, empties the list and waits for the sends under way.
void StopLogNetwork();
// Sends the message to every listed station (type 2 only to common-base
// stations) on a background thread. A station that cannot be reached is
// reported and the others still get the message.
void SendLogNetworkMessage(int MessageType, const QByteArray& Text);
// What the listener has taken since the network was started; any thread
// may read them.
struct TLogNetworkCounters {
  // Datagrams read off the socket.
  qint64 Received = 0;
  qint64 Stored = 0;
  qint64 Dupes = 0;
  // Records refused.
  qint64 Refused = 0;
  // Datagrams that found the queue full (they stay in the spool).
  qint64 Overflow = 0;
  // Datagrams received and not written yet.
  qint64 Waiting = 0;
  // Datagrams the system dropped for a full receive buffer.
  qint64 KernelDrops = 0;
};
TLogNetworkCounters LogNetworkCounters();

// The list and the allowed senders in use (tests, the set-up window).
TLogNetworkClients LogNetworkClients();
QStringList LogNetworkAllowedSenders();
// A listener is running and bound to its port: datagrams sent from now on
// are received.
bool LogNetworkListening();
