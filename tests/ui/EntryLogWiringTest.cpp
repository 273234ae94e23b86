// The wiring of the QSO entry's commands, the keyer hot keys, the log's save
// and cursor actions, the station data's view in the main window and the
// QSL services' check items, each reached through its real registration.

#include "Utils/GlobalTypes.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "app/EntryLogWiring.h"
#include "app/LogStoreHooks.h"
#include "app/QSLServiceHooks.h"
#include "app/RadioHooks.h"
#include "controls/gui/EditQZ.h"
#include "logstore/LogTables.h"
#include "logstore/QSOSave.h"
#include "online/gui/DownloadFromServiceForm.h"
#include "online/gui/SMTPForm.h"
#include "online/gui/SendToThread.h"
#include "station/CWModes.h"
#include "station/Trx.h"
#include "station/gui/CWForm.h"
#include "tests/spots/RecordingSpotGridPeer.h"
#include "tests/station/CWFakes.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/HotKeyFakes.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/EntryRadio.h"
#include "ui/HotKeyCommands.h"
#include "ui/LogGridCommands.h"
#include "ui/QSOEntryLogic.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>

namespace {

// Clears what the wiring registers, so other tests start without it.
void ClearEntryLogWiring()
{
  // The hot keys are a member of the fixture, so the pointer must not outlive the test.
  SetHotKeyCommands(nullptr);
  ClearNeighbourServices();
  // The caption object is shared by all tests, and a test may have connected a lambda that refers
  // to its local variables; dropping all receivers keeps a later caption change from writing to
  // them.
  MainFormCaption().disconnect();
}

class EntryCommandsWiring : public testing::Test {
protected:
  void SetUp() override
  {
    // The wiring is registered first, so that the test's own hot keys, set after it, are the ones
    // in force.
    RegisterEntryLogWiring();
    FHotKeys.RecordMenus = true;
    SetHotKeyCommands(&FHotKeys);
  }
  void TearDown() override { ClearEntryLogWiring(); }

  TRecordingHotKeyProgram FProgram;
  TWatchedMainHotKeys FHotKeys{FProgram};
};

TEST_F(EntryCommandsWiring, KeyerCommandsWithoutTheirWindowGoOnToTheWindow)
{
  for (const char* group : {"CW", "PHONE", "DIGITAL"}) {
    FHotKeys.Group = QString::fromLatin1(group);
    // False means that the key was not used up, so it goes on to the focused window.
    EXPECT_FALSE(MainHotKey(hsOther, 1002)) << group;
    // No window: the text goes nowhere, and nothing breaks.
    DoKeyCommand(QStringLiteral("TEST"));
  }
  EXPECT_FALSE(MainHotKey(hsDigital, 200));
}

TEST_F(EntryCommandsWiring, StationDataReachTheCaptionAndTheEntrysLocator)
{
  QString caption;
  QObject::connect(&MainFormCaption(), &TMainFormCaption::CaptionChanged,
                   [&caption](const QString& Text) { caption = Text; });
  const TStationDataPeer* stationData = StationDataPeer();
  ASSERT_NE(stationData, nullptr);
  stationData->StationLoaded(QStringLiteral("Portable"), false);
  EXPECT_TRUE(caption.contains(QStringLiteral("<Portable>"))) << caption.toStdString();
  // Without a main window there is no GPS item to switch.
  stationData->StationLoaded(QString(), true);
  EXPECT_FALSE(caption.contains(u'<')) << caption.toStdString();
  // The profile lives in the shared caption object, so it is emptied for the tests that follow.
  MainFormCaption().FProfile.clear();

  // Without the entry window its locator field is not asked.
  QString locator = QStringLiteral("unchanged");
  // False tells the caller that there was no answer, and the argument keeps its old value.
  EXPECT_FALSE(stationData->EntryOwnLocator(locator));
  EXPECT_EQ(locator, QStringLiteral("unchanged"));
}

TEST(StateCountyChecksWiring, TheEntryChecksAgainstTheReferenceTables)
{
  // No reference database open: nothing is known, so a state asks.
  TestMessages().Clear();
  // The answer is queued beforehand because the question is asked inside the call. Answering No
  // makes the check fail, and the single message counted below is that question.
  TestMessages().QueueAnswers({idNo});
  EXPECT_FALSE(CheckEntryFields(QStringLiteral("UA3AAA"), QStringLiteral("MO"), QString(), QString(), true));
  EXPECT_EQ(TestMessages().Count(), 1u);
  TestMessages().Clear();
}

// ---------------------------------------------------------------- the real main form

class EntryLogProgramWiring : public TProgramRun {
protected:
  // Start() is left to each test, so that a test can register further hooks or links before the
  // main form is built.
  void SetUp() override
  {
    TProgramRun::SetUp();
    RegisterEntryLogWiring();
    SetHotKeyCommands(&FHotKeys);
    FProgramLinks.LogStore = &FLinks;
  }
  void TearDown() override
  {
    // The program is stopped while its hooks and hot keys are still registered; they are cleared
    // only when nothing can call them any more.
    TProgramRun::TearDown();
    ClearEntryLogWiring();
  }
  static TLogRecord NewQSO(const QString& Call)
  {
    TLogRecord values;
    TNewQSOSource source;
    source.TxFreqHz = 14025000;
    source.RxFreqHz = 14025000;
    source.Mode = QStringLiteral("CW");
    // This fills the record from the source, so the call is written after it; the value's place in
    // the record comes from the field's tag index.
    TQSOSave::LogDataSetNewRecord(values, source);
    values[size_t(GetFieldTagIndex(QStringLiteral("Call")))] = Call;
    return values;
  }

  TProgramLogStoreLinks FLinks;
  TProgramRadioLinks FRadioLinks;
  TRecordingHotKeyProgram FProgram;
  TWatchedMainHotKeys FHotKeys{FProgram};
};

TEST_F(EntryLogProgramWiring, ASavedQSOStartsTheActivityTimerAndABulkChangeStopsTheGridsRepaints)
{
  Start();
  TLogDataModule* module = FForm->LogDataModule();
  ASSERT_NE(module, nullptr);
  FForm->WindowMenuClick(QStringLiteral("GridMenu"));
  ASSERT_NE(GridForm(), nullptr);
  // DisableLogFunction and EnableLogFunction belong together: the grid does not repaint from the
  // first until the second.
  module->DisableLogFunction(false);
  EXPECT_FALSE(GridForm()->GridLog()->updatesEnabled());
  module->EnableLogFunction();
  EXPECT_TRUE(GridForm()->GridLog()->updatesEnabled());

  ASSERT_NE(FForm->QSOSave(), nullptr);
  // Checked before posting, so that the running timer below can only come from the saved QSO.
  EXPECT_FALSE(module->LogBase.ActivityTimerActive());
  TLogRecord values = NewQSO(QStringLiteral("K1ABC"));
  FForm->QSOSave()->PostQSO(values, true);
  EXPECT_TRUE(module->LogBase.ActivityTimerActive());
}

TEST_F(EntryLogProgramWiring, TheGridsCountryNameItemShowsNamesInTheGridAndTheLog)
{
  Start();
  TLogRecord values = NewQSO(QStringLiteral("DL1ABC"));
  FForm->QSOSave()->PostQSO(values, true);
  FForm->WindowMenuClick(QStringLiteral("GridMenu"));
  TGridForm* grid = GridForm();
  ASSERT_NE(grid, nullptr);
  QAction* item = grid->findChild<QAction*>(QStringLiteral("CountryNameMenu"));
  ASSERT_NE(item, nullptr);
  // The column is looked up by field, so the test does not depend on the order of the grid's
  // columns.
  const int column = grid->Model()->ColumnOfField(QStringLiteral("Country"));
  ASSERT_GE(column, 0);
  const QString code = grid->Model()->index(0, column).data().toString();
  // The code is what the grid shows at first, and it is also the input from which the expected
  // name is looked up below.
  ASSERT_EQ(code, QStringLiteral("DL"));
  EXPECT_FALSE(FLinks.CountryNamesShown());

  item->trigger();
  EXPECT_TRUE(FLinks.CountryNamesShown());
  // The Excel export asks the module, which the links answer.
  EXPECT_TRUE(FForm->LogDataModule()->Questions().CountryNamesShown());
  const QString name = CountryNameOfCode(code, false);
  ASSERT_FALSE(name.isEmpty());
  EXPECT_EQ(grid->Model()->index(0, column).data().toString(), name);
  // The grid's model and the log's own field each make their display text, so both are checked
  // against the same name.
  TLogField* country = FForm->LogDataModule()->LogDataSet.FindField(QStringLiteral("Country"));
  ASSERT_NE(country, nullptr);
  EXPECT_EQ(country->DisplayText(), name);
}

TEST_F(EntryLogProgramWiring, ABulkChangeHoldsTheGridAndTheSpotServerHearsOfANewLog)
{
  Start();
  TLogDataModule* module = FForm->LogDataModule();
  // What the spot server is told to reload its settings on.
  QSignalSpy settingsWritten(module, &TLogDataModule::ActiveLogSettingsWritten);
  FForm->WindowMenuClick(QStringLiteral("GridMenu"));
  TGridForm* grid = GridForm();
  ASSERT_NE(grid, nullptr);
  module->DisableLogFunction(false);
  EXPECT_FALSE(grid->GridLog()->updatesEnabled());
  module->EnableLogFunction();
  EXPECT_TRUE(grid->GridLog()->updatesEnabled());

  // The table must exist in the same connection before the module is told to switch to it.
  CreateLogTable(module->LogConnection, QStringLiteral("Second"));
  module->SetLogName(QStringLiteral("Second"));
  // At least one signal is asked for, because a change of log may write its settings more than
  // once.
  EXPECT_GE(settingsWritten.count(), 1);
}

// The entry's find items open the service's window, its favourite the
// cluster window with the spot added, and an emptied call starts the one-key
// CW styles anew.
TEST_F(EntryLogProgramWiring, TheEntrysFindItemsFavouriteAndEmptiedCallReachTheirWindowsAndTheKeyer)
{
  Start();
  TQSOEntryForm* entry = QSOEntryForm();
  ASSERT_NE(entry, nullptr);
  FHotKeys.RecordMenus = true;
  // Opened menus and added favourites go into this one list, so comparing it checks their order as
  // well as their content.
  QStringList& calls = FHotKeys.Calls;
  // The favourite joins the calls, after the cluster window opened.
  class TFavourites final : public TRecordingSpotGridPeer {
  public:
    explicit TFavourites(QStringList& Calls) : FCalls(Calls) {}
    void AddFavorite(const QString& Call, quint64 FreqHz, const QString& Band, const QString& Mode) override
    {
      FCalls << QStringLiteral("favourite %1 %2 %3 %4").arg(Call).arg(FreqHz).arg(Band, Mode);
    }

  private:
    QStringList& FCalls;
  } favourites(calls);
  // The item is found by its text. If none matched, nothing would be triggered and the comparison
  // below would miss its first entry.
  for (QAction* item : entry->FindMenu()->actions()) {
    if (item->text() == QStringLiteral("425 DX News")) {
      item->trigger();
    }
  }
  // The signal carries the mode before the band, while AddFavorite takes the band before the mode.
  // The expected "20M CW" shows that the wiring swaps them.
  emit entry->FavoriteSpotRequested(QStringLiteral("K1ABC"), 14025000, QStringLiteral("CW"), QStringLiteral("20M"));
  EXPECT_EQ(calls, QStringList({QStringLiteral("open Search425Menu"), QStringLiteral("open ClusterMenu"),
                                QStringLiteral("favourite K1ABC 14025000 20M CW")}));

  entry->CallEdit->SetText(QStringLiteral("K1ABC"));
  // CWModeStep gives a reference to the keyer's step. It is set to a value other than 0 while a
  // call is entered, so the 0 below can only come from emptying the call.
  CWModeStep() = 2;
  entry->CallEdit->SetText(QString());
  EXPECT_EQ(CWModeStep(), 0);
}

TEST_F(EntryLogProgramWiring, TheEntrysAddressOpensTheEMailWindowAddressedToIt)
{
  Start();
  OpenSendEMailWindow(QStringLiteral("k1abc@example.org"));
  // The mail window is looked for among the children of the main form, so it must have been
  // created with that form above it.
  TSMTPForm* mail = FForm->findChild<TSMTPForm*>();
  ASSERT_NE(mail, nullptr);
  EXPECT_TRUE(mail->isVisible());
  EXPECT_EQ(mail->ToEdit->text(), QStringLiteral("k1abc@example.org"));
  mail->close();
}

TEST_F(EntryLogProgramWiring, TheQSLServiceMarksWorkAndNameTheCombinedItems)
{
  // The hooks are registered before Start(), so the main form finds them when it sets up its
  // items.
  RegisterQSLServiceHooks();
  Start();
  const auto item = [this](const char* Name) { return FForm->findChild<QAction*>(QLatin1String(Name)); };
  // Three services with three marks each: upload before closing, combined upload and combined
  // download.
  for (const char* name : {"UploadBeforeCloseLoTWMenu", "UploadBeforeCloseeQSLMenu", "UploadBeforeCloseClublogMenu",
                           "CombinedUploadLoTWMenu", "CombinedUploadeQSLMenu", "CombinedUploadClublogMenu",
                           "CombinedDownloadLoTWMenu", "CombinedDownloadeQSLMenu", "CombinedDownloadClublogMenu"}) {
    ASSERT_NE(item(name), nullptr) << name;
    EXPECT_TRUE(item(name)->isEnabled()) << name;
  }
  QAction* upload = item("UploadCombinedMenu");
  QAction* download = item("DownloadCombinedMenu");
  // The view restored no marks: both combined items are hidden.
  EXPECT_FALSE(upload->isVisible());
  EXPECT_FALSE(download->isVisible());

  item("CombinedUploadeQSLMenu")->trigger();
  item("CombinedUploadLoTWMenu")->trigger();
  EXPECT_TRUE(upload->isVisible());
  // eQSL was marked first, yet LoTW is named first: the text follows a fixed order of services,
  // not the order of the clicks.
  EXPECT_EQ(upload->text(), QStringLiteral("Upload QSO to LoTW, eQSL"));
  item("CombinedDownloadClublogMenu")->trigger();
  EXPECT_EQ(download->text(), QStringLiteral("Download QSO from Clublog"));
  // A second trigger takes the mark back, and with no service left the combined item is hidden
  // again.
  item("CombinedDownloadClublogMenu")->trigger();
  EXPECT_FALSE(download->isVisible());

  QAction* beforeClose = item("UploadBeforeCloseeQSLMenu");
  beforeClose->trigger();
  EXPECT_TRUE(beforeClose->isChecked());
  // Closing would upload now; the mark is taken back first.
  beforeClose->trigger();
  EXPECT_FALSE(beforeClose->isChecked());
  // These two keep a log of their own beyond the main form, so they are reset before this test's
  // log goes away.
  SetQSLDownloadLog(nullptr);
  SetSendToThreadLog(nullptr);
}

// In CW, with its menu item checked, the entry shows the CW window's speed
// while that window is open, and nothing once it is closed.
TEST_F(EntryLogProgramWiring, TheEntryShowsTheCWWindowsSpeed)
{
  Start();
  TQSOEntryForm* entry = QSOEntryForm();
  ASSERT_NE(entry, nullptr);
  // In another mode the label would be empty whatever the speed, so the mode is made sure of
  // first.
  ASSERT_EQ(ActiveEntryRadio().Mode, QStringLiteral("CW"));
  entry->SetChecked(QStringLiteral("ShowCWSpeedMenu"), true);
  // No CW window may be open yet, so that the one made next is the one the entry asks for its
  // speed.
  ASSERT_EQ(CWForm(), nullptr);
  TFakeCWFormPeer peer;
  auto cw = std::make_unique<TCWForm>(peer);
  cw->SpeedEdit->setValue(120);
  entry->SetCWSpeedLabel();
  EXPECT_EQ(entry->CWSpeedLabel->text(), QStringLiteral("[120]"));
  cw.reset();
  // The label is worked out when this is called, so it is called again after the window is gone.
  entry->SetCWSpeedLabel();
  EXPECT_EQ(entry->CWSpeedLabel->text(), QString());
}

TEST_F(EntryLogProgramWiring, CWKeyerCommandsReachTheCWWindow)
{
  RegisterRadioHooks();
  // The radio links have to be in place before Start(), like the log links set in SetUp.
  FProgramLinks.Radios = &FRadioLinks;
  Start();
  TFakeCWFormPeer peer;
  std::unique_ptr<TCWForm> own;
  // A window is made only when the program has not opened one itself; the peer is declared before
  // it and so outlives it.
  if (CWForm() == nullptr) {
    own = std::make_unique<TCWForm>(peer);
  }
  TCWForm* cw = CWForm();
  ASSERT_NE(cw, nullptr);
  FHotKeys.Group = QStringLiteral("CW");
  // The key is checked by the change it makes, not by a fixed speed: from 120, for example, it
  // would go to 115.
  const int speed = cw->SpeedEdit->value();
  EXPECT_TRUE(MainHotKey(hsOther, 1003));
  EXPECT_EQ(cw->SpeedEdit->value(), speed - 5);
  DoKeyCommand(QStringLiteral("TEST"));
  EXPECT_TRUE(cw->TxWindow->Text().contains(QStringLiteral("TEST"))) << cw->TxWindow->Text().toStdString();

  // The contact datagrams name the active radio of the pair.
  EXPECT_EQ(FLinks.ActiveRadioNumber(), 1);
  // Changing the active radio swaps the pair, so the number goes from 1 to 2 without anything
  // being registered anew.
  Trx()->ChangeActive();
  EXPECT_EQ(FLinks.ActiveRadioNumber(), 2);
  own.reset();
}

}  // namespace
