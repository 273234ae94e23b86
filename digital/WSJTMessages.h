#pragma once
// WSJT-X's UDP messages (also spoken by JTDX and MSHV) in Qt's data-stream
// encoding: big-endian numbers and length-prefixed byte arrays. Readers work
// over a received datagram with a read position, writers append to a growing
// buffer; on top of them the three records the link reads (Status, Decode,
// QSO Logged) and the three messages it writes (Heartbeat answer, Reply,
// Halt Tx). Pure functions, safe on any thread.

#include <QByteArray>
#include <QString>

#include <stdexcept>

inline constexpr quint32 WSJTMagic = 0xADBCCBDA;
inline constexpr quint32 WSJTSchema = 2;
// Below this a datagram is not a message: magic, schema and type.
inline constexpr int WSJTHeaderSize = 12;

enum TWSJTMessageType : quint32 {
  wmtHeartbeat = 0,
  wmtStatus = 1,
  wmtDecode = 2,
  wmtClear = 3,
  wmtReply = 4,
  wmtQSOLogged = 5,
  wmtHaltTx = 8,
};

// A Julian day that no date value can hold.
class EWSJTDateError : public std::range_error {
public:
  using std::range_error::range_error;
};

// ---- Readers: each reads the value at Pos and returns the position after
// it, or -1 when the value would run past the end of Buff (an incomplete
// message). A negative Pos passes through, so reads can be chained.
int ReadQUInt8(const QByteArray& Buff, int Pos, quint8& Value);
int ReadBool(const QByteArray& Buff, int Pos, bool& Value);
int ReadQUInt32(const QByteArray& Buff, int Pos, quint32& Value);
int ReadQInt32(const QByteArray& Buff, int Pos, qint32& Value);
int ReadQUInt64(const QByteArray& Buff, int Pos, quint64& Value);
int ReadQInt64(const QByteArray& Buff, int Pos, qint64& Value);
int ReadDouble(const QByteArray& Buff, int Pos, double& Value);
// The utf8 type: a length (0xFFFFFFFF for a null array), then the bytes.
int ReadQByteArray(const QByteArray& Buff, int Pos, QString& Value);
// A QDateTime as a date value (days since 30 December 1899). The kind of
// time and its UTC offset do not change the value; the time-zone kind (3)
// carries a zone block of its own and counts as incomplete. Raises
// EWSJTDateError for a day no date value can hold.
int ReadQDateTime(const QByteArray& Buff, int Pos, double& Value);

// ---- Writers: append to Buff. An empty text is written as a null array.
void WriteQUInt32(QByteArray& Buff, quint32 Value);
void WriteQInt32(QByteArray& Buff, qint32 Value);
void WriteDouble(QByteArray& Buff, double Value);
void WriteBool(QByteArray& Buff, bool Value);
void WriteQByteArray(QByteArray& Buff, const QString& Value);

// ---- Records of the messages read. FieldsRead counts the fields read
// before the datagram ended, so a reader can take what arrived; Complete
// tells whether the message is whole.
struct TWSJTData_Status {
  QString Id;
  quint64 Dial_Frequency = 0;
  QString Mode, DX_call, Report, Tx_Mode;
  bool Tx_Enabled = false, Transmitting = false, Decoding = false;
  qint32 Rx_DF = 0, Tx_DF = 0;
  QString DE_call, DE_grid, DX_grid;
  bool Tx_Watchdog = false;
  QString Sub_mode;
  bool Fast_mode = false;
  bool Tx_first = false;
  int FieldsRead = 0;
  bool Complete = false;
};
// The ordinal of a Status field, for FieldsRead.
enum TWSJTStatusField { wsfId = 1, wsfDX_call = 4, wsfTransmitting = 8, wsfDE_call = 12 };

struct TWSJTData_Decode {
  QString Id;
  bool New = false;
  quint32 Time = 0;  // ms since midnight UTC
  qint32 snr = 0;
  double Delta_time = 0;
  quint32 Delta_frequency = 0;
  QString Mode, Message;
  bool Low_confidence = false, Off_air = false;
  int FieldsRead = 0;
  bool Complete = false;
};

struct TWSJTData_QSOLogged {
  QString Id;
  double Date_Time_Off = 0;
  QString DX_call, DX_grid;
  quint64 Dial_frequency = 0;
  QString Mode, Report_send, Report_received, Tx_power, Comments, Name;
  double Date_Time_On = 0;
  QString Operator_call, My_call, My_grid, Exchange_sent, Exchange_received, ADIF_Propagation_mode;
  int FieldsRead = 0;
  bool Complete = false;
};

// The message type at offset 8; false for a datagram shorter than a header.
bool ReadWSJTMessageType(const QByteArray& Buff, quint32& Type);
// The record after the header. Raises EWSJTDateError (QSO Logged).
TWSJTData_Status ReadWSJTStatus(const QByteArray& Buff);
TWSJTData_Decode ReadWSJTDecode(const QByteArray& Buff);
TWSJTData_QSOLogged ReadWSJTQSOLogged(const QByteArray& Buff);

// ---- Messages written, each with the header and Id.
QByteArray WSJTHeartbeatAnswer(const QString& Id);
QByteArray WSJTReply(const QString& Id, const TWSJTData_Decode& Decode);
QByteArray WSJTHaltTx(const QString& Id);
