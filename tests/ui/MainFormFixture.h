#pragma once
// What the main form tests share: a temporary data folder, a data folder
// holding a log database with one log, one sequence that records the
// program's steps ("HOOK name", from recording fakes handed to the main form
// with RecordedLinks), the report lines ("STEP text") and, before the entry
// that follows them, the changes of the real objects the main form runs
// itself ("REAL timers on", "REAL decoder menu restored") in their order, a
// check that a list of entries occurs in that order, and the whole program
// started on such a folder.

#include "Utils/IniFile.h"
#include "Utils/TimersUnit.h"
#include "Utils/gui/FormState.h"
#include "app/StationDataWiring.h"
#include "app/WindowRegistration.h"
#include "logstore/FieldTags.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogTables.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/RecordingHooks.h"
#include "ui/StartupReport.h"
#include "ui/gui/MainForm.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

// Creates Log/<Base> in DataFolder with the empty log Log.
inline void MakeLogDatabase(const QString& DataFolder, const QString& Base, const QString& Log)
{
  QDir().mkpath(DataFolder + QStringLiteral("/Log"));
  InitFieldTags(DataFolder);
  const QString file = DataFolder + QStringLiteral("/Log/") + Base;
  QString error;
  CreateJetDatabase(file, error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  TSqlConnection connection;
  ASSERT_TRUE(OpenADOConnection(connection, file));
  CreateLogTable(connection, Log);
}

inline void WriteMainSetting(const QString& DataFolder, const QString& Section, const QString& Key,
                             const QString& Value)
{
  QDir().mkpath(DataFolder + QStringLiteral("/INI"));
  TQZIniFile ini(DataFolder + QStringLiteral("/INI/zelqo.ini"));
  ini.WriteString(Section, Key, Value);
}

// Fails unless every entry of Expected occurs in Sequence, in that order.
inline void ExpectInOrder(const QStringList& Sequence, const QStringList& Expected)
{
  int from = 0;
  for (const QString& entry : Expected) {
    const int at = Sequence.indexOf(entry, from);
    ASSERT_GE(at, 0) << "missing or out of order: " << entry.toStdString() << "\nsequence:\n"
                     << Sequence.join(u'\n').toStdString();
    from = at + 1;
  }
}

class TRecordedRun : public testing::Test {
protected:
  void SetUp() override
  {
    FData = FDataDir.path();
    // The station data reads its home position at every log opening.
    RegisterStationDataServices();
    SetStepObserver([this](const QString& Text) { Append(QStringLiteral("STEP ") + Text); });
  }
  void TearDown() override { SetStepObserver(nullptr); }
  QStringList Arguments(const QStringList& More = {}) const
  {
    return QStringList{QStringLiteral("Zelqo3"), QStringLiteral("-D=") + FData} + More;
  }
  // Links with the recording steps (unless they bring steps of their own).
  TProgramLinks RecordedLinks(TProgramLinks Links = {})
  {
    if (Links.Steps == nullptr) {
      Links.Steps = &FSteps;
    }
    return Links;
  }
  void RecordHook(const QString& Name) { Append(QStringLiteral("HOOK ") + Name); }
  // Entry goes into the sequence after the changes of the real objects seen
  // since the entry before.
  void Append(const QString& Entry)
  {
    const bool timersOn = FWatchedTimers != nullptr && FWatchedTimers->ShiftStateTimer.isActive();
    if (timersOn != FTimersOn) {
      FTimersOn = timersOn;
      FSequence.append(timersOn ? QStringLiteral("REAL timers on") : QStringLiteral("REAL timers off"));
    }
    const QWidget* form = ApplicationMainForm();
    const bool menuRestored = form != nullptr && form->findChild<QToolButton*>(QStringLiteral("UseExtProgsButton"));
    if (menuRestored && !FDecoderMenuRestored) {
      FSequence.append(QStringLiteral("REAL decoder menu restored"));
    }
    FDecoderMenuRestored = menuRestored;
    FSequence.append(Entry);
  }
  // The program's timers, which the main form starts and stops.
  void WatchTimers(TTimersZelqo& Timers)
  {
    SetTimersZelqo(&Timers);
    FWatchedTimers = &Timers;
  }

  QTemporaryDir FDataDir;
  QString FData;
  QStringList FSequence;
  TRecordingSteps FSteps{[this](const QString& Name) { RecordHook(Name); }};
  TTimersZelqo* FWatchedTimers = nullptr;
  bool FTimersOn = false;
  bool FDecoderMenuRestored = false;
};

// The real main form over a data folder holding the log LogName of LogBase,
// with the program's own windows registered; Start makes it, Stop closes it
// as the program's end does.
class TProgramRun : public TRecordedRun {
protected:
  static inline const QString LogBase = QStringLiteral("Station.qzd2");
  static inline const QString LogName = QStringLiteral("Main");

  void SetUp() override
  {
    TRecordedRun::SetUp();
    MakeLogDatabase(FData, LogBase, LogName);
    RegisterProgramWindows();
  }
  void TearDown() override
  {
    Stop();
    TRecordedRun::TearDown();
  }
  void Start(TProgramObjects* Objects = nullptr)
  {
    FForm = std::make_unique<TMainForm>(Arguments({LogName, QStringLiteral("-Base=") + LogBase}), TestProgramFolder(),
                                        Links(Objects));
    ASSERT_FALSE(FForm->StartupFailed());
  }
  void Stop()
  {
    if (FForm) {
      FForm->close();
      FForm->FormDestroy();
      FForm.reset();
    }
  }

  std::unique_ptr<TMainForm> FForm;
  TProgramLinks Links(TProgramObjects* Objects)
  {
    TProgramLinks links = RecordedLinks(FProgramLinks);
    links.Objects = Objects;
    return links;
  }

  // What the main form hands the objects it makes; none unless a test sets
  // them.
  TProgramLinks FProgramLinks;
};
