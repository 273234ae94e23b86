#pragma once
// `TSpotServerMainForm`, the heart of the spot server ClusterRelay, which has
// no window of its own: at creation it takes the spot-file mutex, clears the
// spot files of an earlier run and loads the country tables, then opens the
// channel to the main program and obeys its commands (SETUP_TELNET,
// CONNECT_TELNET, CONNECT_WWW, MYCALL, INIPATH, RELOAD_GENERAL_SETUP_FILE,
// ...). It owns the three telnet connections, the web cluster poller, the
// four spot filters and the spot sink; at its end it stops the poller and the
// connections and removes the spot files. Main thread;
// the telnet receive threads reach only the sink and the filters.
//
// Errors are shown through MSG: the program installs a sink that writes them
// to Debug/ClusterRelay.log, as nobody would see a box of a hidden helper.

#include "spotserver/SpotFilters.h"
#include "spotserver/SpotSink.h"
#include "spotserver/Telnet.h"
#include "spotserver/WWWThread.h"

#include "platform/NamedMutex.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class TIPCClientQZ;
class TIPCCustomQZ;
class TQZIniFile;
struct TSpotServerCommand;

class TSpotServerMainForm : public QObject {
public:
  // ProgramPath is the spot server's own program file (it names the channel
  // and the spot-file mutex); DataFolder ends with "/". Opens the channel.
  TSpotServerMainForm(const QString& ProgramPath, const QString& DataFolder);
  ~TSpotServerMainForm() override;

  // Called when the main program asks the spot server to close.
  std::function<void()> OnCloseRequest;
  // Called by SETUP: opens the Spot Collector or brings it to the front.
  std::function<void()> OnSetup;

  // The command dispatcher of the channel's texts.
  void SpotMachineClientReadEvent(const QString& ReadStr);
  // Queues an answer for the main program.
  void SendCommandToSpotPipe(const QString& Command);

  // The filter settings folder: INI/<INIPath>/SpotServer/, or INI/SpotServer/
  // for an empty INIPath.
  QString GetINIPath() const;
  QString INIPath() const { return FINIPath; }
  // A changed value reloads the spot filters; a folder that would leave
  // INI/ is refused with a message.
  void SetINIPath(const QString& Value);
  // Reloads the band and mode tables from the log database that the main
  // settings name.
  void LoadBandsAndModesFromLog();

  bool ContestMode() const { return FContestMode; }
  const TWWWClusterSetup& WWWClusterSetup() const { return FWebPoller->Setup; }
  TTelnet& Telnet(int Connection) const { return *FTelnets[size_t(Connection - 1)]; }
  TSpotFilters& Filters() { return FFilters; }
  QString MyCall() const { return FSink->MyCall(); }

private:
  void LoadCountryData();
  void RunCommand(const TSpotServerCommand& Command);
  void SetupTelnet(const QStringList& Lines);
  void SetupWWWCluster(const QStringList& Lines);
  void ConnectTelnet(const QStringList& Lines);
  void DisconnectTelnet(const QStringList& Lines);
  void TelnetCommand(const QStringList& Lines);
  void ReloadGeneralSetupFile();
  // Runs Change holding the spot-file mutex.
  void WithSpotFileMutex(const std::function<void()>& Change);

  const QString FProgramFolder;
  const QString FDataFolder;
  std::unique_ptr<TNamedMutex> FSpotFileMutex;
  TSpotFilters FFilters;
  std::unique_ptr<TSpotSink> FSink;
  std::array<std::unique_ptr<TTelnet>, 3> FTelnets;
  std::unique_ptr<TQZIniFile> FSettings;
  std::unique_ptr<TWebClusterPoller> FWebPoller;
  std::unique_ptr<TIPCClientQZ> SpotMachineIPCClient;
  bool FContestMode = false;
  QString FINIPath = QStringLiteral(".");
};
