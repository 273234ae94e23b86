/*
 * Runs the real main form through start, view switches, window clicks and close over a temporary
 * data folder, and checks what it reports, saves and shows. Program steps, hook calls, spot
 * machine events and log selections all go into the one list FSequence, so their order can be
 * compared across sources; message boxes land in TestMessages instead. A test prepares settings,
 * databases, fake windows and links first, because the form uses them while it is being built,
 * then calls Start, often clears FSequence, acts, and ends with Stop. Whatever a test lends to the
 * form through the links is declared before the form, so it outlives it.
 */
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogDataModule.h"
#include "spots/DXCCHint.h"
#include "spots/SpotMachine.h"
#include "spots/gui/SpotMachineForm.h"
#include "station/Trx.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/MainForm.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gmock/gmock.h>

#include <stdexcept>

using testing::HasSubstr;

namespace {

// A tool window as the window units write them: its place goes into the
// current view's settings when it is created and destroyed.
class TFakeToolForm : public TCaptionPanelForm {
public:
  explicit TFakeToolForm(const QString& Name, QWidget* Owner) : TCaptionPanelForm(Owner, Qt::Window)
  {
    // The name has to be set before SaveRestoreFormState runs. The view test later looks for the
    // Clock window's place in section ClockForm, which is this object name.
    setObjectName(Name + QStringLiteral("Form"));
    setCentralWidget(new QWidget(this));
    SaveRestoreFormState(this, ViewIniFile(), fsaCreate, {});
  }
  // Saving here covers a window that is deleted without being closed first. ViewIniFile() is
  // looked up at this moment, so the place goes into whichever view is current when the window is
  // freed.
  ~TFakeToolForm() override { SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, {}); }

protected:
  void showEvent(QShowEvent* Event) override
  {
    TCaptionPanelForm::showEvent(Event);
    RestoreFormStyleState(this, ViewIniFile());
  }
  // Qt calls this for close() but not from the widget's destructor, so only the menu sync sits
  // here and the saving of the place stays in the destructor.
  void closeEvent(QCloseEvent* Event) override
  {
    SyncFormMenuChecks(this, false);
    TCaptionPanelForm::closeEvent(Event);
  }
};

// Registers TClockForm, TMapForm and TCWForm as fakes. BandModeStatistic is left out, and the
// window factory test relies on that. Call it before Start, since restoring a view may already
// create windows.
void RegisterFakeWindows()
{
  for (const char* name : {"Clock", "Map", "CW"}) {
    const QString window = QString::fromLatin1(name);
    // The factory captures window by value because it runs long after this loop has ended.
    RegisterFormClass(QStringLiteral("T") + window + QStringLiteral("Form"),
                      [window](QWidget* Owner) { return new TFakeToolForm(window, Owner); });
  }
}

QString ReadSetting(const QString& File, const QString& Section, const QString& Key)
{
  // Reads through an ini object of its own, not the form's, so a test sees what has reached the
  // file. The default "<missing>" keeps an absent key apart from an empty or False value.
  return TQZIniFile(File).ReadString(Section, Key, QStringLiteral("<missing>"));
}

// Spot machine links that answer no and record in Sequence the window's
// connection ("SPOT connected"), the first word of each command the machine
// sends to the spot server ("SPOT INIPATH") and the window's end ("SPOT
// freed").
class TRecordingSpotMachineLinks final : public TSpotMachineLinks, public TSpotMachineQuestions {
public:
  explicit TRecordingSpotMachineLinks(QStringList& Sequence) : FSequence(Sequence) {}

  // The object answers the questions itself, which lets the first-run test recognise it by its
  // address.
  TSpotMachineQuestions& Questions() override { return *this; }
  void Connect(TSpotMachineForm& Form) override
  {
    FForm = &Form;
    Record(QStringLiteral("connected"));
    // Keeps the text before the first equals sign: "INIPATH=x" is recorded as "SPOT INIPATH", and
    // a command without an equals sign is recorded whole. With the form as context, the connection
    // ends together with the window.
    QObject::connect(&Form.Machine(), &TSpotMachine::SpotServerCommand, &Form,
                     [this](const QString& Command) { Record(Command.section(u'=', 0, 0)); });
    // This signal comes from the QObject destructor, when the window's own part is already gone,
    // so the handler must not touch the form. The connection has no context object, so these links
    // have to outlive the window.
    QObject::connect(&Form, &QObject::destroyed, [this] { Record(QStringLiteral("freed")); });
  }

  bool ContestRunning() const override { return false; }
  bool ContestWindowOpen() const override { return false; }
  quint32 ContestStatus(const QString&, const QString&, const QString&) const override { return 0; }
  quint32 CountryStatus(const QString&, const QString&, const QString&) const override { return 0; }
  bool Transmitting() const override { return false; }
  // All three results are written, so the caller never reads an unset flag.
  void IsUserOf(const QString&, bool& LoTW, bool& eQSL, bool& Hamlog) const override { LoTW = eQSL = Hamlog = false; }

  // Becomes null by itself once the window is destroyed, so it cannot dangle after the form has
  // closed.
  QPointer<TSpotMachineForm> FForm;

private:
  void Record(const QString& Entry) { FSequence.append(QStringLiteral("SPOT ") + Entry); }

  // Refers to the fixture's own list. Clearing that list between start and stop keeps the same
  // object, so recording simply goes on.
  QStringList& FSequence;
};

// Unlike TProgramRun, this fixture makes no log database, so a test either lets the program create
// its own or calls MakeLogDatabase before Start.
class MainForm : public TRecordedRun {
protected:
  // A start without a log answers the log selection with the log "Log".
  std::unique_ptr<TMainForm> Start(const QStringList& More = {}, const TProgramLinks& Links = {})
  {
    // Has to exist before the form, because the log is asked for while the form is being
    // constructed. The answer shows up in the list as "LOG LogSelection".
    const TLogSelectionAnswer answer([this](const QString& Name) { FSequence.append(QStringLiteral("LOG ") + Name); });
    auto form = std::make_unique<TMainForm>(Arguments(More), TestProgramFolder(), RecordedLinks(Links));
    // A fatal GoogleTest assertion needs a function returning void, so this one only marks the
    // test as failed and the form is still returned.
    EXPECT_FALSE(form->StartupFailed());
    return form;
  }
  // Takes the caller's pointer by reference and leaves it null. The order matters: close() first,
  // then FormDestroy() while the object is still whole, and the destructor last.
  void Stop(std::unique_ptr<TMainForm>& Form)
  {
    Form->close();
    Form->FormDestroy();
    Form.reset();
  }
};

}  // namespace

TEST_F(MainForm, AFirstRunStartsAndStopsInTheDocumentedOrder)
{
  TRecordingSpotMachineLinks spotLinks(FSequence);
  TProgramLinks links;
  links.SpotMachine = &spotLinks;
  TTimersZelqo timers;
  // The timers are only sampled when another entry is appended, so "REAL timers on" stands just
  // before the first entry after the change, not at the exact moment of it.
  WatchTimers(timers);
  auto form = Start({QStringLiteral("-Debug=1")}, links);
  EXPECT_EQ(AppState.load(), asRunning);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->isEnabled());
  EXPECT_TRUE(form->FirstRun());
  EXPECT_EQ(form->DataFolder(), FData + QStringLiteral("/"));
  // The main form makes the program's statistics and frees them at its end.
  EXPECT_NE(CountryStatistic(), nullptr);
  EXPECT_NE(DupeQSOStatistic(), nullptr);
  // The main form owns the radio pair from its start-up to its end.
  ASSERT_NE(form->MainRadio(), nullptr);
  ASSERT_NE(Trx(), nullptr);
  EXPECT_EQ(Trx()->Active()->NumberRadio(), 1);
  // Other entries may lie between the listed ones; only their relative order counts. A mismatch
  // returns from the helper alone, so the checks below still run.
  ExpectInOrder(FSequence, {
                               "STEP Begin loading",
                               "HOOK LoadCWServer",
                               "HOOK LoadSpotServer",
                               "STEP Loading cty.dat file",
                               "STEP Loading DataBaseModule",
                               "HOOK CreateDataBaseModule",
                               "STEP Loading LogDataModule",
                               "STEP Creating statistics",
                               "STEP Create Trx1/Trx2",
                               "STEP Create SpotMachine",
                               "SPOT connected",
                               "STEP Loading Log Database",
                               "STEP Loading Log",
                               "LOG LogSelection",
                               "STEP LoadLanguage",
                               "STEP Init Log CAT/PTT",
                               "SPOT INIPATH",
                               "SPOT SETUP_TELNET",
                               "SPOT SETUP_WWWCLUSTER",
                               "STEP End restore view.",
                               "REAL timers on",
                               "STEP Start external program",
                               "REAL decoder menu restored",
                               "HOOK LoadSolarIndexes",
                               "HOOK StartNewVersionCheck",
                               "HOOK OpenSettingsDialog:Please enter you callsign",
                           });
  // The spot machine asks the program's questions; its window stays hidden
  // and its sources connect once the program runs.
  ASSERT_NE(spotLinks.FForm, nullptr);
  // The links object has two base classes, so its pointer is converted to the
  // TSpotMachineQuestions base before the two addresses are compared.
  EXPECT_EQ(&spotLinks.FForm->Machine().Questions(), &spotLinks);
  EXPECT_FALSE(spotLinks.FForm->isVisible());
  EXPECT_TRUE(spotLinks.FForm->Machine().ConnectRequested());
  // Drops the start entries so that none of them can stand in for a closing step.
  FSequence.clear();
  Stop(form);
  // Each search begins after the previous match, so "SPOT DISCONNECT_WWW", listed twice, must
  // really occur twice: once before the broadcast data is cleared and again after "STEP Stop
  // spots".
  ExpectInOrder(FSequence, {
                               "STEP Begin close program",
                               "SPOT DISCONNECT_WWW",
                               "STEP Clear Broadcast Data",
                               "STEP Stop Threads",
                               "HOOK StopThreads",
                               "REAL timers off",
                               "STEP Close network",
                               "STEP Close Rotor",
                               "STEP Close windows",
                               "STEP Stop Trx",
                               "HOOK MapPrograms:false",
                               "STEP Begin close External programms",
                               "STEP Stop spots",
                               "SPOT DISCONNECT_WWW",
                               "STEP LogDataModule.SaveToViewFile",
                               "STEP Close winwows...",
                               "STEP Windows is closed",
                               "HOOK DeinitSpotServer",
                               "STEP Close TrxData",
                               "STEP TrxData is closed",
                               "STEP Close SpotMachine",
                               "SPOT freed",
                               "STEP SpotMachine is closed",
                               "HOOK DeinitCwServer",
                               "STEP Save INI files",
                               "STEP Save statistic",
                               "STEP Compact DataMod.LogConnection",
                               "STEP Databases compacted",
                               "HOOK FreeDataBaseModule",
                           });
  EXPECT_EQ(CountryStatistic(), nullptr);
  EXPECT_EQ(DupeQSOStatistic(), nullptr);
  EXPECT_EQ(Trx(), nullptr);
  const QString ini = FData + QStringLiteral("/INI/zelqo.ini");
  // No log database was prepared and no -Base argument given, so this name and the file checked
  // below come from the program itself.
  EXPECT_EQ(ReadSetting(ini, QStringLiteral("MainSetup"), QStringLiteral("DataBaseName")),
            QStringLiteral("Zelqo.qzd2"));
  for (const char* file : {"Log/Zelqo.qzd2", "Log/Zelqo.qzd2_bkp", "INI/Messages.ini"}) {
    EXPECT_TRUE(QFileInfo::exists(FData + QStringLiteral("/") + QString::fromLatin1(file))) << file;
  }
  QFile debugLog(FData + QStringLiteral("/Debug/DebugLog.log"));
  ASSERT_TRUE(debugLog.open(QIODevice::ReadOnly));
  const QString debugText = QString::fromUtf8(debugLog.readAll());
  EXPECT_THAT(debugText.toStdString(), HasSubstr(": DebugLog open\n"));
  EXPECT_THAT(debugText.toStdString(), HasSubstr(": DebugLog close\n"));
  // Neither the start nor the close may have raised a message box; if one did, its text is printed
  // with the failure.
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(MainForm, TheSettingsAreOnDiskBeforeTheBackupsAndTheBackupsAreWritten)
{
  MakeLogDatabase(FData, QStringLiteral("Station.qzd2"), QStringLiteral("Main"));
  QDir().mkpath(FData + QStringLiteral("/DATA"));
  QString error;
  CreateJetDatabase(FData + QStringLiteral("/DATA/UserDataBase.mdb"), error);  // archived through SQLite
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  const QString backup = QStringLiteral("BackupSetup");
  for (const char* key : {"BackupToADIF", "ExitBackup", "BackupToArchive", "DeletePrevBackup"}) {
    // Written before Start, so the program finds the backup options already set.
    WriteMainSetting(FData, backup, QString::fromLatin1(key), QStringLiteral("True"));
  }
  const QString ini = FData + QStringLiteral("/INI/zelqo.ini");
  QString settingsDuringExport;
  // Replaces the fixture's observer, so it has to add the "STEP" entries itself. It refers to
  // locals of this test, which works because the form is declared after them and is destroyed
  // first.
  SetStepObserver([&](const QString& Text) {
    FSequence.append(QStringLiteral("STEP ") + Text);
    if (Text == QLatin1String("Create ADIF file")) {
      // Reads the file in the middle of closing, at the moment the export begins. Settings not yet
      // on disk would give "<missing>/<missing>", and if the step never came the string would stay
      // empty; both fail the comparison below.
      settingsDuringExport = ReadSetting(ini, QStringLiteral("MainSetup"), QStringLiteral("ActiveTableName")) + u'/' +
                             ReadSetting(ini, QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"));
    }
  });
  auto form = Start({QStringLiteral("Main"), QStringLiteral("-Base=Station.qzd2")});
  ASSERT_EQ(form->LogDataModule()->LogName(), QStringLiteral("Main"));
  FSequence.clear();
  Stop(form);

  EXPECT_EQ(settingsDuringExport, QStringLiteral("Main/Station.qzd2"));
  ExpectInOrder(FSequence,
                {"STEP Save INI files", "STEP Create ADIF file", "STEP Save statistic", "STEP Databases compacted",
                 "STEP Begin copy Database to: " + FData + "/Station_Backup.qzd2",
                 "STEP Begin create ZIP-file: " + FData + "/Main_Backup.zip"});
  // The ADIF file and the archive are named after the log, Main, while the database copy is named
  // after the database, Station.
  EXPECT_TRUE(QFileInfo::exists(FData + QStringLiteral("/Main.adi")));
  EXPECT_TRUE(QFileInfo::exists(FData + QStringLiteral("/Station_Backup.qzd2")));
  QProcess unzip;
  // With -Z1 the tool prints only the entry names, one per line. The test needs unzip on the
  // search path; without it the wait below fails.
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), FData + QStringLiteral("/Main_Backup.zip")});
  ASSERT_TRUE(unzip.waitForFinished(30000));
  const QStringList entries = QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  // More entries are allowed. The names are relative to the data folder, so the archive keeps its
  // subfolders.
  EXPECT_THAT(entries,
              testing::IsSupersetOf({QStringLiteral("PathInfo.ini"), QStringLiteral("Log/Station.qzd2"),
                                     QStringLiteral("DATA/UserDataBase.mdb"), QStringLiteral("INI/zelqo.ini")}));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(MainForm, SwitchingViewsSavesTheOldViewAndRestoresTheNewOnesWindows)
{
  RegisterFakeWindows();
  WriteMainSetting(FData, QStringLiteral("MainSetup"), QStringLiteral("AutoSaveViewTemplate"), QStringLiteral("True"));
  // The setting value "B" written further down selects this file: the value is the name of the
  // folder under GeneralViews.
  const QString viewB = FData + QStringLiteral("/INI/Views/GeneralViews/B/zelqo_view.ini");
  QDir().mkpath(QFileInfo(viewB).path());
  // This flag is what makes the Map window open when view B is restored, though nobody clicks its
  // menu item.
  TQZIniFile(viewB).WriteBool(QStringLiteral("MainForm"), QStringLiteral("MapMenu_Checked"), true);

  auto form = Start();
  // Must be remembered now, because ViewIni() names another file after the switch.
  const QString defaultView = form->ViewIni()->FileName();
  // The CW window exists after every restore, shown or not.
  ASSERT_NE(form->FormVariable(QStringLiteral("CW")), nullptr);
  EXPECT_TRUE(form->FormVariable(QStringLiteral("CW"))->isHidden());
  form->WindowMenuClick(QStringLiteral("ClockMenu"));
  ASSERT_NE(form->FormVariable(QStringLiteral("Clock")), nullptr);
  form->FormVariable(QStringLiteral("Clock"))->move(123, 45);

  form->MainIni()->WriteString(QStringLiteral("MainSetup"), QStringLiteral("ViewSetupFile"), QStringLiteral("B"));
  ASSERT_TRUE(form->ChangeView(false, false));
  EXPECT_EQ(form->ViewIni()->FileName(), viewB);
  EXPECT_EQ(AppState.load(), asRunning);
  EXPECT_TRUE(form->isVisible());
  // View B holds no flag for the clock, so that window is closed and not opened again.
  EXPECT_EQ(form->FormVariable(QStringLiteral("Clock")), nullptr);
  ASSERT_NE(form->FormVariable(QStringLiteral("Map")), nullptr);
  EXPECT_TRUE(form->FormVariable(QStringLiteral("Map"))->isVisible());
  // The old view kept which windows were open and where.
  EXPECT_EQ(ReadSetting(defaultView, QStringLiteral("MainForm"), QStringLiteral("ClockMenu_Checked")),
            QStringLiteral("True"));
  // The fake window saves its place when it is destroyed, into the view current at that time.
  // Finding 123 here shows that the old windows were freed before the new view's file took over;
  // otherwise the value would have gone to view B.
  EXPECT_EQ(ReadSetting(defaultView, QStringLiteral("ClockForm"), QStringLiteral("Left")), QStringLiteral("123"));
  // The same view again changes nothing.
  EXPECT_FALSE(form->ChangeView(false, false));
  EXPECT_NE(form->FormVariable(QStringLiteral("Map")), nullptr);

  form->MainIni()->WriteString(QStringLiteral("MainSetup"), QStringLiteral("ViewSetupFile"), QString());
  ASSERT_TRUE(form->ChangeView(false, false));
  EXPECT_EQ(form->FormVariable(QStringLiteral("Map")), nullptr);
  ASSERT_NE(form->FormVariable(QStringLiteral("Clock")), nullptr);
  // The place went the whole way round: saved by the old window's destructor, read back by the
  // constructor of a new one.
  EXPECT_EQ(form->FormVariable(QStringLiteral("Clock"))->pos(), QPoint(123, 45));
  // Leaving view B closed the map, but that must not clear its flag, or the map would be missing
  // the next time B is chosen.
  EXPECT_EQ(ReadSetting(viewB, QStringLiteral("MainForm"), QStringLiteral("MapMenu_Checked")), QStringLiteral("True"));
  Stop(form);
}

TEST_F(MainForm, AFailureWhileClosingAViewIsShownWithItsCause)
{
  const QString viewB = FData + QStringLiteral("/INI/Views/GeneralViews/B/zelqo_view.ini");
  // Only the folder is made, so view B starts without a settings file.
  QDir().mkpath(QFileInfo(viewB).path());
  struct TFailingHint final : TDXCCHint {
    void ShowDXCCHint(QWidget*, const QRect&, const QString&, bool) override {}
    void CloseDXCCHint() override
    {
      // Stays off during the start and is switched on for the one view change under test.
      if (Fail) {
        throw std::runtime_error("the hint did not close");
      }
    }
    bool Fail = false;
  } hint;
  TProgramLinks links;
  links.DXCCHint = &hint;
  auto form = Start({}, links);
  const QString oldView = form->ViewIni()->FileName();
  // Leaves only the messages of the view change, so that exactly one can be expected.
  TestMessages().Clear();
  hint.Fail = true;
  form->MainIni()->WriteString(QStringLiteral("MainSetup"), QStringLiteral("ViewSetupFile"), QStringLiteral("B"));
  form->ChangeView(false, false);
  // Switched off again before Stop, so closing the program does not run into the same exception.
  hint.Fail = false;
  const std::vector<TRecordedMessage> messages = TestMessages().Messages();
  ASSERT_EQ(messages.size(), 1u) << TestMessages().AllText().toStdString();
  EXPECT_EQ(messages[0].Caption, QStringLiteral("Error load view!"));
  const std::string text = messages[0].Text.toStdString();
  EXPECT_THAT(text, HasSubstr(("Close view: " + oldView).toStdString()));
  EXPECT_THAT(text, HasSubstr("Exception Message:\r\nthe hint did not close"));
  // The program goes on with the new view.
  EXPECT_EQ(form->ViewIni()->FileName(), viewB);
  Stop(form);
}

TEST_F(MainForm, TheWindowFactoryOpensClosesHidesAndReportsByName)
{
  RegisterFakeWindows();
  auto form = Start();
  // A reference to the form's own pointer rather than a copy, so it shows each change the form
  // makes when it opens or frees the window.
  QPointer<QWidget>& map = form->FormVariable(QStringLiteral("Map"));
  form->WindowMenuClick(QStringLiteral("MapMenu"));
  ASSERT_NE(map, nullptr);
  // A second pointer that follows this one window. The form's pointer can be empty while the
  // window itself still waits to be deleted.
  QPointer<QWidget> first = map;
  EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("MapMenu"))->isChecked());
  // A second click closes and frees it; a third opens a new one.
  EXPECT_EQ(form->CreateAndShowForm(map, QStringLiteral("Map"), caFree, fcpTranslate | fcpCaptionPanel), -1);
  EXPECT_EQ(map, nullptr);
  // No event loop runs in the test, so a deletion requested with deleteLater() has to be delivered
  // by hand before the window is really gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(first, nullptr);
  form->WindowMenuClick(QStringLiteral("MapMenu"));
  ASSERT_NE(map, nullptr);
  // A minimised window is restored, not closed.
  map->showMinimized();
  EXPECT_EQ(form->CreateAndShowForm(map, QStringLiteral("Map"), caFree, 0), 0);
  EXPECT_NE(map, nullptr);

  // The CW window hides and stays created.
  QPointer<QWidget>& cw = form->FormVariable(QStringLiteral("CW"));
  // The window already exists, hidden, since the start, so the first click only shows it and the
  // second hides it again.
  form->WindowMenuClick(QStringLiteral("CWMenu"));
  ASSERT_TRUE(cw->isVisible());
  form->WindowMenuClick(QStringLiteral("CWMenu"));
  ASSERT_NE(cw, nullptr);
  EXPECT_TRUE(cw->isHidden());

  // A class nobody registered leaves only the report line.
  FSequence.clear();
  form->WindowMenuClick(QStringLiteral("BandModeStatisticMenu"));
  EXPECT_EQ(form->FormVariable(QStringLiteral("BandModeStatistic")), nullptr);
  // Stops the test here if the count is wrong, since both entries are read by index next.
  ASSERT_EQ(FSequence.size(), 2);
  EXPECT_EQ(FSequence.at(0), QStringLiteral("STEP Begin open BandModeStatistic"));
  EXPECT_THAT(FSequence.at(1).toStdString(), HasSubstr("STEP Error open: BandModeStatistic\r\n"));
  EXPECT_EQ(TestMessages().Count(), 0u);
  Stop(form);
}

TEST_F(MainForm, MissingCountryFilesEndTheStartWithTheFatalError)
{
  QTemporaryDir emptyProgram;
  // Built directly, because Start would count the failed start-up as a test failure. The failure
  // is reported through StartupFailed(), not by an exception from the constructor.
  auto form = std::make_unique<TMainForm>(Arguments(), emptyProgram.path(), RecordedLinks());
  EXPECT_TRUE(form->StartupFailed());
  const std::vector<TRecordedMessage> boxes = TestMessages().Messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.front().Caption, QStringLiteral("Zelqo will be terminated with error!"));
  EXPECT_TRUE(boxes.front().Text.endsWith(QStringLiteral("Can not load ") + emptyProgram.path() +
                                          QStringLiteral("/CountryData/cty.dat")))
      << boxes.front().Text.toStdString();
  EXPECT_TRUE(FSequence.contains(QStringLiteral("HOOK EndCompanionProcesses")));
  // The country file is loaded before the log data module, so this later step must never have been
  // reached.
  EXPECT_FALSE(FSequence.contains(QStringLiteral("STEP Loading LogDataModule")));
  // Even a form whose start failed gets FormDestroy() before it is deleted; close() is left out
  // here.
  form->FormDestroy();
  form.reset();
}
