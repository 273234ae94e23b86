#pragma once
// A data folder with a log database for the tests of the active log: the
// module, its main settings, the shipped band plan, and a helper that adds
// QSOs through the module's prepared insert.

#include "Utils/IniFile.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogNetwork.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/platform/RuntimeFixture.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/UdpReceiver.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// One QSO of a fixture log; the other fields keep their defaults.
struct TFixtureQSO {
  QString Call;
  double Date = 0;  // day serial
  double Time = 0;  // fraction of a day
  QString Mode;
  QString Country;
  QString Photo;
};

// The wait window and the running download as the log store asks them:
// what it was told in order ("start 4", a step's text once while it repeats,
// "hide"), and a break asked from step BreakFromStep on (0: never).
class TWaitWindowAnswers : public TNoLogStoreAnswers {
public:
  void StartProgress(int Total) override { Calls << QStringLiteral("start %1").arg(Total); }
  bool StepProgress(const QString& Text) override
  {
    if (Calls.isEmpty() || Calls.last() != Text) {
      Calls << Text;
    }
    return BreakFromStep > 0 && ++FSteps >= BreakFromStep;
  }
  void HideProgress() override { Calls << QStringLiteral("hide"); }
  bool CombinedDownloadRunning() override { return DownloadRunning; }

  QStringList Calls;
  int BreakFromStep = 0;
  bool DownloadRunning = false;

private:
  int FSteps = 0;
};

// A station of the log network on loopback, listed in the module's station
// list as a common base so that refreshes reach it too; the network runs
// (without listening) while it exists.
class TListedStation {
public:
  explicit TListedStation(TLogDataModule& Module)
  {
    QDir().mkpath(Module.DataFolder() + QStringLiteral("/DATA"));
    EXPECT_TRUE(WriteNetClients(NetClientsFileName(Module.DataFolder()),
                                {{QStringLiteral("127.0.0.1"), FSocket.Port(), true}}));
    StartLogNetwork(Module);
  }
  ~TListedStation() { StopLogNetwork(); }
  TListedStation(const TListedStation&) = delete;
  TListedStation& operator=(const TListedStation&) = delete;

  // The type of the next message the station gets, 0 when none came within
  // TimeoutMs.
  int NextMessageType(int TimeoutMs)
  {
    const QByteArray datagram = FSocket.Receive(TimeoutMs);
    return datagram.isEmpty() ? 0 : ParseLogNetworkDatagram(datagram).MessageType;
  }

private:
  TUdpReceiver FSocket;
};

class TLogStoreTest : public TRuntimeFolderTest {
protected:
  void SetUp() override
  {
    TRuntimeFolderTest::SetUp();
    SetBandModeFolders(QStringLiteral(ZELQO_SOURCE_DIR "/data/"), FDir.path());
    QDir().mkpath(FDir.path() + "/INI");
    FSettings = std::make_unique<TQZIniFile>(FDir.path() + "/INI/zelqo.ini");
    FView = std::make_unique<TQZIniFile>(FDir.path() + "/INI/view.ini");
    FModule = NewModule();
  }
  void TearDown() override
  {
    FModule.reset();
    FreeBandModeTables();
    TRuntimeFolderTest::TearDown();
  }
  std::unique_ptr<TLogDataModule> NewModule()
  {
    return std::make_unique<TLogDataModule>(FDir.path(), FSettings.get(), FView.get());
  }
  QString LogPath(const QString& Name) const { return FDir.path() + "/Log/" + Name; }
  // The default log file opened with an empty log "Log1" as the active log.
  bool OpenLog1()
  {
    if (!OpenDefaultLog(*FModule, QString(), QString())) {
      return false;
    }
    FModule->CreateTable("Log1");
    return FModule->SetLogName("Log1");
  }

  static void SetValue(TLogDataModule& Module, const char* Field, const QVariant& Value)
  {
    Module.InsertValues[size_t(GetFieldTagIndex(QLatin1String(Field)))] = Value;
  }
  static qint64 AddQSO(TLogDataModule& Module, const TFixtureQSO& QSO)
  {
    ResetInsertParameters();
    SetValue(Module, "Call", QSO.Call);
    SetValue(Module, "DateQSO", QSO.Date);
    SetValue(Module, "TimeQSO", QSO.Time);
    SetValue(Module, "Mode", QSO.Mode);
    SetValue(Module, "Country", QSO.Country);
    SetValue(Module, "Photo", QSO.Photo);
    return Module.ExecuteInsertLogCommand();
  }
  // The calls of the view in view order.
  static QStringList ViewCalls(TLogDataModule& Module)
  {
    QStringList calls;
    const int call = GetFieldTagIndex(QStringLiteral("Call"));
    for (const TLogRecord& record : Module.Rows.FetchRows(0, Module.RecordCount())) {
      calls << record[size_t(call)].toString();
    }
    return calls;
  }

  QTemporaryDir FDir;
  std::unique_ptr<TQZIniFile> FSettings;
  std::unique_ptr<TQZIniFile> FView;
  std::unique_ptr<TLogDataModule> FModule;
};
