#pragma once
// The files behind the cluster source setup windows: the telnet server table
// and the login-script table of each telnet connection (DATA/TelnetServers
// <suffix>.qz, DATA/TelnetScripts<suffix>.qz, suffix empty for connection 1),
// the server list exchange file (CSV), and the web cluster settings files
// (DATA/WWWClusterSetup/<name>.ini) that the spot server reads. Login answers
// are often passwords: the script tables hold them in protected form
// (Utils/ProtectedData.h), which the spot server's telnet client reads, and
// are written readable by their owner only. Main thread, like the windows
// that use it; errors go to MSG.

#include "tables/VolgaTable.h"

#include <QString>
#include <QStringList>

#include <vector>

QString TelnetServersTableFile(const QString& DataFolder, int Connection);
QString TelnetScriptsTableFile(const QString& DataFolder, int Connection);
// DATA/WWWClusterSetup/ of the data folder.
QString WebClusterSetupFolder(const QString& DataFolder);
// The cluster's settings file; empty for a name that is not file-safe.
QString WebClusterFile(const QString& DataFolder, const QString& Name);
// The names, without extension, of the non-empty *.ini files of the folder.
QStringList WebClusterNames(const QString& DataFolder);

// The port of a server whose list gives none, or none that is a number.
constexpr int DefaultTelnetPort = 23;

// One server of the exchange file.
struct TTelnetServerRow {
  QString Name;
  QString Address;
  int Port = DefaultTelnetPort;

  bool operator==(const TTelnetServerRow&) const = default;
};

// Each line cut into fields at every ";" and ","; three fields give Name,
// Address and Port, two give Name and Address; other lines are skipped.
std::vector<TTelnetServerRow> ParseServerListCsv(const QString& Text);
// One line Name;Address;Port per row, each ended by CR LF.
QString ServerListCsv(const std::vector<TTelnetServerRow>& Rows);

// Sets the table's fields and opens it empty.
void OpenEmptyServerTable(TVolgaTable& Table);
void OpenEmptyScriptTable(TVolgaTable& Table);
// The public cluster nodes shipped in <ProgramFolder>/DATA/ClusterNodes.csv
// (the exchange format above), which a connection's first server list
// starts with; none when the file is missing.
std::vector<TTelnetServerRow> PresetClusterNodes(const QString& ProgramFolder);
// The table's rows in table order.
std::vector<TTelnetServerRow> ServerTableRows(TVolgaTable& Table);
// Appends the rows, not marked Use.
void AppendServerRows(TVolgaTable& Table, const std::vector<TTelnetServerRow>& Rows);
// The Name of every row marked Use, in table order.
QStringList GetSelectedHosts(TVolgaTable& Table);

// Loads the server table; a missing file opens an empty table, one that does
// not load is reported and opens an empty table as well.
void LoadServerTable(TVolgaTable& Table, const QString& FileName);
// Loads the script table when its file exists, its answers in the clear for
// editing. One that does not load is renamed aside (the name it got is told
// to the operator) and the table opens empty; so does a missing file.
void LoadScriptTable(TVolgaTable& Table, const QString& FileName);

// Saves the server table sorted by Name; false after an error box.
bool SaveServerTable(TVolgaTable& Table, const QString& FileName);
// Saves the script table with its answers protected, readable and writable
// by its owner only; false after an error box (nothing is then written).
bool SaveScriptTable(TVolgaTable& Table, const QString& FileName);
