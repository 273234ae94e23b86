#pragma once
// The two tables of a telnet connection that the main program's setup windows
// write into the data folder's DATA/ folder: the cluster servers to try
// (TelnetServers<suffix>.qz) and the login scripts (TelnetScripts<suffix>.qz),
// the suffix being empty for connection 1 and its number for 2 and 3 (their
// names: spots/ClusterSourceSetup.h). Read on the main thread at each
// connect; nothing here keeps state.

#include <QByteArray>
#include <QString>

#include <vector>

// One server to try: its address and port as the table holds them.
struct TTelnetServer {
  QString Host;
  QString Port;
};

// One login script: when Prompt is received, Answer is sent (8-bit texts).
struct TScript {
  QByteArray Prompt;
  QByteArray Answer;
};

enum TTableReadResult { trrOk, trrMissing, trrUnreadable };

// The rows whose Use is true, in table order.
TTableReadResult ReadTelnetServers(const QString& FileName, std::vector<TTelnetServer>& Servers);
// Every row, in table order, answers taken out of their protected form; a
// table without its two columns, or with an answer that does not open, is
// unreadable.
TTableReadResult ReadTelnetScripts(const QString& FileName, std::vector<TScript>& Scripts);
