#pragma once
// What the spot-server tests share: the telnet tables the main program's
// setup windows would write into a data folder, and the cluster fake of
// tests/peers as a loopback node the test drives line by line. Main thread of
// a test.

#include "spots/ClusterSourceSetup.h"
#include "spots/Spot.h"
#include "spotserver/TelnetTables.h"
#include "tables/VolgaCursor.h"
#include "tests/support/PeerProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Writes a table of Columns (name, type, size) with one record per row.
inline void WriteTestTable(const QString& FileName,
                           const std::vector<std::tuple<QString, TVolgaFieldType, int>>& Columns,
                           const std::vector<QList<QByteArray>>& Rows)
{
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  TVolgaCursor cursor;
  for (const auto& [name, type, size] : Columns) {
    cursor.AddField(name, type, size);
  }
  for (const QList<QByteArray>& row : Rows) {
    std::uint8_t* buffer = cursor.NewRecBuf();
    for (int i = 0; i < row.size(); ++i) {
      SetFieldFromText(buffer + cursor.GetFieldInfo(i)->Offset, row[i], *cursor.GetFieldInfo(i));
    }
    QString message;
    EXPECT_TRUE(cursor.SaveRecord(buffer, nullptr, message)) << message.toStdString();
    cursor.ClearData(buffer);
  }
  ASSERT_TRUE(cursor.SaveToFile(FileName, {}, false, QString()));
}

struct TTestServer {
  QString Address;
  quint16 Port;
  bool Use;
};

// DATA/TelnetServers<suffix>.qz of the data folder.
inline void WriteTelnetServers(const QString& DataFolder, int Connection, const std::vector<TTestServer>& Servers)
{
  std::vector<QList<QByteArray>> rows;
  for (const TTestServer& server : Servers) {
    rows.push_back({"node", server.Address.toUtf8(), QByteArray::number(server.Port), server.Use ? "1" : "0"});
  }
  WriteTestTable(
      TelnetServersTableFile(DataFolder, Connection),
      {{"Name", vftString, 20}, {"Address", vftString, 255}, {"Port", vftInteger, 0}, {"Use", vftBoolean, 0}}, rows);
}

// DATA/TelnetScripts<suffix>.qz of the data folder.
inline void WriteTelnetScripts(const QString& DataFolder, int Connection, const std::vector<TScript>& Scripts)
{
  std::vector<QList<QByteArray>> rows;
  for (const TScript& script : Scripts) {
    rows.push_back({script.Prompt, script.Answer});
  }
  WriteTestTable(TelnetScriptsTableFile(DataFolder, Connection),
                 {{"LoginPrompt", vftString, 100}, {"LoginPromptAnswer", vftString, 100}}, rows);
}

// The cluster fake on a port of its choice.
class TClusterFakePeer {
public:
  TClusterFakePeer() : FPeer(QStringLiteral(ZELQO_CLUSTER_FAKE), {})
  {
    Port = quint16(FPeer.WaitForLine(QStringLiteral("PORT ")).mid(5).toUInt());
  }

  // Sends a command and waits until the fake has done it.
  void Command(const QByteArray& Line)
  {
    const QString word = QString::fromLatin1(Line.left(Line.indexOf(' ')));
    EXPECT_FALSE(FPeer.Command(Line, QStringLiteral("OK ") + word).isNull()) << Line.constData();
  }
  // The next report that starts with Prefix; null when none came.
  QString WaitFor(const QString& Prefix, int TimeoutMs = TPeerProcess::DefaultTimeoutMs)
  {
    return FPeer.WaitForLine(Prefix, TimeoutMs);
  }
  // Every report so far.
  const QStringList& Reports() const { return FPeer.Lines; }

  quint16 Port = 0;

private:
  TPeerProcess FPeer;
};
