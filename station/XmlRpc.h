#pragma once
// The small XML-RPC routines the flrig back end and the fldigi bridge use:
// the request text, one reply read from a socket, the value, integer and
// double of a reply, and a one-shot call over a fresh connection to the
// local host. 8-bit texts throughout; any thread, each on its own socket.

#include <QByteArray>
#include <QString>

// The POST request for MethodName with Params (the caller's whole params
// element, from "<params>" to "</params>", or empty) to 127.0.0.1:Port.
QByteArray BuildXmlRpcRequest(quint16 Port, const QString& MethodName, const QString& Params = QString());

// One reply from Socket: packets of up to 1000 ms each, at most five, until
// the text holds "</methodResponse>". Empty when it did not complete, when
// the HTTP status is not 200, or when the socket failed; Failed tells the
// last apart (the connection is then of no further use).
QByteArray ReadXmlRpcReply(int Socket, bool* Failed = nullptr);

// The text of the first value element, entities replaced, Base64 decoded.
QByteArray GetXmlRpcValue(const QByteArray& Reply);
// The number between "<i4>" and "</i4>"; 0 when absent or not a number.
int GetXmlRpcInt(const QByteArray& Reply);
// The number between "<double>" and "</double>", "." as the decimal point
// whatever the locale; 0 when absent or not a number.
double GetXmlRpcDouble(const QByteArray& Reply);

// A connected TCP socket to 127.0.0.1:Port within TimeoutMs, or -1.
int ConnectXmlRpc(quint16 Port, int TimeoutMs);
// Sends Request whole on Socket; false when the socket failed.
bool SendXmlRpcRequest(int Socket, const QByteArray& Request);

// A call over a new connection to 127.0.0.1:Port: the reply's value read as
// UTF-8; empty when the connection or the call failed.
QString XmlRpcCall(quint16 Port, const QString& MethodName, const QString& Params = QString());
