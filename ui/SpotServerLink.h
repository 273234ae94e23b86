#pragma once
// The main program's end of its spot server, ClusterRelay: the server end of
// the channel, the spot-file mutex, starting the program (with an argument
// list, after ending a copy that an earlier run of this program left) and
// stopping it, the commands sent to it and the answers it sends back (web
// cluster progress, skimmer clicks), told by signals. A ClusterRelay of
// another user or one the operator started by hand is never ended. Main
// thread only.

#include "Utils/IPCServerQZ.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class TNamedMutex;

// Creates the channel of the program FileName in ProgramFolder (its name in
// ID), then, unless DebugMode, ends a copy this program started earlier and
// starts it with Params. A failed start shows "Unable to run " + the path;
// the channel stays, so later commands go nowhere.
void ConnectToExternalProgram(const QString& ProgramFolder, const QString& FileName, const QStringList& Params,
                              std::unique_ptr<TIPCServerQZ>& IPCServerQZ, QString& ID, bool DebugMode);

class TSpotServerLink : public QObject {
  Q_OBJECT

public:
  explicit TSpotServerLink(const QString& ProgramFolder);
  ~TSpotServerLink() override;
  TSpotServerLink(const TSpotServerLink&) = delete;
  TSpotServerLink& operator=(const TSpotServerLink&) = delete;

  // Starts ClusterRelay with the data folder (ending in "/", in double
  // quotes) and opens the spot-file mutex.
  void LoadSpotServer(const QString& DataFolder);
  // Asks ClusterRelay to close, frees the channel and the mutex.
  void DeinitSpotServer();
  // Queues a command; nothing without a channel.
  void SendCommandToSpotServer(const QString& Command);
  // One answer of the spot server.
  void ClusterRelayReadEvent(const QString& ReadStr);

  TIPCServerQZ* Channel() const { return FChannel.get(); }
  QString ChannelName() const { return FChannelName; }
  QString SpotServerPath() const;

signals:
  // "WWWSpotCount:" progress text of the web cluster.
  void WWWSpotCountReceived(const QString& Text);
  // A skimmer click: the call and frequency to remember, then the spot to
  // insert now (kind 1, or kind 2 while the QSO entry holds no call), or the
  // skimmer menu at a screen point.
  void SkimmerSpotReceived(const QString& Call, quint64 FreqHz);
  void SkimmerSpotInsertAsked(const QString& Call, quint64 FreqHz);
  void SkimmerMenuAsked(const QString& Call, quint64 FreqHz, const QPoint& At);

private:
  void SkimmerAnswer(const QString& ReadStr);

  const QString FProgramFolder;
  std::unique_ptr<TIPCServerQZ> FChannel;
  QString FChannelName;
  std::unique_ptr<TNamedMutex> FSpotFileMutex;
};
