// Calls that reach from the main program's windows into units below them:
// the about window of the main menu, the spot-step hot keys, the internal
// callbook's imports and column set-up, the beacon window's tuning, the
// mode conversions of the user database reaching the band and mode tables,
// and the country and dupe statistics of the open log.

#include "Utils/MessageBox.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/FormRegistry.h"
#include "app/LogStoreHooks.h"
#include "app/ProgramHotKeyCommands.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/DataBaseModule.h"
#include "platform/SqliteDatabase.h"
#include "refdata/gui/BeaconsForm.h"
#include "refdata/gui/InternalCallbookForm.h"
#include "refdata/gui/ReferenceTableForms.h"
#include "station/Trx.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/station/CWFakes.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RigctldPeer.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/HotKeyCommands.h"
#include "ui/ProgramStatistics.h"
#include "ui/QSOEntryCallBook.h"
#include "ui/gui/InternalCallbookImports.h"
#include "ui/gui/SelectBaseAndLogForm.h"
#include "ui/gui/SmallDialogs.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- about

class AboutMenuTest : public TProgramRun {};

TEST_F(AboutMenuTest, ShowsTheMainWindowHandle)
{
  Start();
  QAction* item = FForm->findChild<QAction*>(QStringLiteral("AboutMenu"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  bool shown = false;
  const QString handle = QString::number(quint64(FForm->winId()));
  WhenModalShown<TAboutForm>([&](TAboutForm& Form) {
    shown = true;
    EXPECT_TRUE(Form.HandleLabel->text().endsWith(handle)) << Form.HandleLabel->text().toStdString();
    Form.accept();
  });
  item->trigger();
  EXPECT_TRUE(shown);
}

// ---------------------------------------------------------------- spot steps

TEST(SpotStepHotKeysTest, GoOnToTheWindowWithoutEntryAndSpotMachine)
{
  TFakeMacroContext macros;
  TProgramHotKeyCommands program(macros);
  TMainHotKeyCommands commands(program);
  SetHotKeyCommands(&commands);
  EXPECT_FALSE(MainHotKey(hsOther, 90));
  EXPECT_FALSE(MainHotKey(hsOther, 91));
  SetHotKeyCommands(nullptr);
}

// ---------------------------------------------------------------- callbook

class CallbookImportTest : public testing::Test {
protected:
  void SetUp() override
  {
    FCallBookFile = FFolder.filePath(QStringLiteral("DATA/CallBook.mdb"));
    ASSERT_TRUE(CreateCallBookDatabase(FCallBookFile));
    ASSERT_TRUE(FCallBook.Open(FCallBookFile, somExisting));
    AddOrUpdateCallbookEntry(FCallBook, {QStringLiteral("K1ABC"), QStringLiteral("John"), QStringLiteral("Boston"),
                                         QString(), QString(), QString(), QString()});
    FSource.BaseFile = FFolder.filePath(QStringLiteral("Other.mdb"));
    TSqlConnection other;
    ASSERT_TRUE(other.Open(FSource.BaseFile, somCreate));
    other.Execute(QStringLiteral("CREATE TABLE \"Old calls\" (Indicative TEXT, Who TEXT, Square TEXT)"));
    other.Execute(QStringLiteral("INSERT INTO \"Old calls\" VALUES ('K1ABC', '', 'FN42'), (' DL1XYZ ', 'Hans', NULL)"));
    FSource.Table = QStringLiteral("Old calls");
    FSource.Columns = {QStringLiteral("Indicative"), QStringLiteral("Who"), {}, {}, {}, {}, QStringLiteral("Square")};
  }
  // Call, Name, QTH and WWLoc of every entry, in call order.
  QStringList Entries()
  {
    QStringList entries;
    TSqlStatement rows = FCallBook.Prepare(QStringLiteral("SELECT Call, Name, QTH, WWLoc FROM Calls ORDER BY Call"));
    while (rows.Step()) {
      entries << QStringList{rows.ColumnText(0), rows.ColumnText(1), rows.ColumnText(2), rows.ColumnText(3)}.join(u'|');
    }
    return entries;
  }

  QTemporaryDir FFolder;
  QString FCallBookFile;
  TSqlConnection FCallBook;
  TCallBookSource FSource;
};

TEST_F(CallbookImportTest, MappedColumnsAddNewCallsAndFillKnownOnes)
{
  TCallBookImportCounts counts;
  QString error;
  int steps = 0;
  ASSERT_TRUE(ImportIntoCallBook(
      FCallBook, FSource, counts,
      [&steps](const TCallBookImportCounts&) {
        ++steps;
        return false;
      },
      error));
  EXPECT_EQ(counts.New, 1);
  EXPECT_EQ(counts.Edited, 1);
  EXPECT_EQ(steps, 2);
  // The empty name of the source keeps the stored one.
  EXPECT_EQ(Entries(), QStringList({QStringLiteral("DL1XYZ|Hans||"), QStringLiteral("K1ABC|John|Boston|FN42")}));
}

TEST_F(CallbookImportTest, TheBreakButtonStopsAndABadSourceChangesNothing)
{
  TCallBookImportCounts counts;
  QString error;
  ASSERT_TRUE(ImportIntoCallBook(
      FCallBook, FSource, counts, [](const TCallBookImportCounts&) { return true; }, error));
  EXPECT_EQ(counts.New + counts.Edited, 1);

  const QStringList before = Entries();
  for (const auto& change : std::vector<std::function<void(TCallBookSource&)>>{
           [](TCallBookSource& S) { S.Columns[1] = QStringLiteral("Nobody\" FROM x; --"); },
           [](TCallBookSource& S) { S.Table = QStringLiteral("Missing"); },
           [this](TCallBookSource& S) { S.BaseFile = FFolder.filePath(QStringLiteral("None.mdb")); }}) {
    TCallBookSource source = FSource;
    change(source);
    counts = {};
    error.clear();
    EXPECT_FALSE(ImportIntoCallBook(FCallBook, source, counts, nullptr, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Entries(), before);
  }
}

// The program's callbook peer over the test's data folder.
class TCallbookOfDataFolder : public TProgramInternalCallbook {
public:
  explicit TCallbookOfDataFolder(QString Data) : FFile(Data + QStringLiteral("/DATA/CallBook.mdb")) {}
  QString File() const override { return FFile; }

private:
  QString FFile;
};

class CallbookWindowTest : public TProgramRun {
protected:
  QAction* MenuItem(TInternalCallbookForm& Form, const QString& Caption)
  {
    for (QAction* item : Form.GridMenu->actions()) {
      if (item->text() == Caption) {
        return item;
      }
    }
    return nullptr;
  }
};

TEST_F(CallbookWindowTest, AddsTheCallsOfAChosenLog)
{
  const QString logFile = FData + QStringLiteral("/Log/") + LogBase;
  {
    TSqlConnection log;
    ASSERT_TRUE(log.Open(logFile, somExisting));
    log.Execute(
        QStringLiteral("INSERT INTO Main (Call, Name, QTH, Via, State, County, WWLoc) VALUES "
                       "('W1AW', 'Hiram', 'Newington', 'W1AW', 'CT', 'Hartford', 'FN31')"));
  }
  Start();
  TCallbookOfDataFolder callbook(FData);
  TInternalCallbookForm form(&callbook);
  for (const char* caption : {"Setup columns", "Add all calls from Log to internal Callbook", "Load from *.mdb file"}) {
    ASSERT_NE(MenuItem(form, QLatin1String(caption)), nullptr) << caption;
    EXPECT_TRUE(MenuItem(form, QLatin1String(caption))->isEnabled()) << caption;
  }
  WhenModalShown<TSelectBaseAndLogForm>([&](TSelectBaseAndLogForm& Select) {
    Select.OpenBaseFile(logFile);
    const QList<QListWidgetItem*> logs = Select.TablesListBox->findItems(LogName, Qt::MatchExactly);
    ASSERT_EQ(logs.size(), 1);
    Select.TablesListBox->setCurrentItem(logs.first());
    Select.OKButtonClick();
  });
  MenuItem(form, QStringLiteral("Add all calls from Log to internal Callbook"))->trigger();
  ASSERT_EQ(form.Rows->rowCount(), 1);
  QStringList values;
  for (const char* column : {"Call", "Name", "QTH", "Via", "State", "County", "WWLoc"}) {
    values << form.Rows->Value(0, QLatin1String(column)).toString();
  }
  EXPECT_EQ(values.join(u'|'), QStringLiteral("W1AW|Hiram|Newington|W1AW|CT|Hartford|FN31"));
}

// ---------------------------------------------------------------- beacons

TEST(BeaconTuningTest, PutsTheActiveRadioOnUpperSidebandAndTheBeacon)
{
  // An earlier program run of the process leaves it closing, when the radio takes no data.
  const TAppState appState = AppState.exchange(asRunning);
  RegisterProgramWindows();
  std::unique_ptr<QWidget> window(CreateFormByClassName(QStringLiteral("TBeaconsForm"), nullptr));
  auto* form = dynamic_cast<TBeaconsForm*>(window.get());
  ASSERT_NE(form, nullptr);
  form->UseCATMenu->setChecked(true);
  form->SetActiveBand(QStringLiteral("20M"));  // no radio pair: nothing happens
  CreateTrx([](TTrxData*, quint32) {});
  TTrxData* radio = Trx()->Active();
  radio->CATType = ctNoRadio;
  form->SetActiveBand(QStringLiteral("20M"));
  EXPECT_EQ(radio->TrxFreqRx(), 14100000u);
  EXPECT_EQ(radio->TrxMode(), ParamBit(pmSSB_U));
  EXPECT_EQ(radio->ModeFrom(), mfRadio);
  window.reset();
  FreeTrx();
  AppState = appState;
}

// ---------------------------------------------------------------- mode conversions

class ModeConversionWiringTest : public TProgramRun {};

TEST_F(ModeConversionWiringTest, TheUserDatabasesConversionsAreLoadedWithTheLog)
{
  FSteps.RealReferenceDataBases = true;
  Start();  // makes the user database
  const QString userFile = DataBaseModule()->UserDataBaseFile();
  Stop();
  {
    TSqlConnection user;
    ASSERT_TRUE(user.Open(userFile, somExisting));
    user.Execute(
        QStringLiteral("INSERT INTO LogModesToADIFModes (LogMode, LogSubMode, ADIFMode, ADIFSubMode) "
                       "VALUES ('ZZTEST', '', 'MFSK', 'FT4')"));
  }
  Start();
  QByteArray mode;
  QByteArray subMode;
  LogModeToADIFMode(QStringLiteral("ZZTEST"), QString(), mode, subMode);
  EXPECT_EQ(mode, "MFSK");
  EXPECT_EQ(subMode, "FT4");
}

// ---------------------------------------------------------------- statistics

class ProgramStatisticsTest : public TProgramRun {};

TEST_F(ProgramStatisticsTest, TheLogsQSOsAreCountedAtStartAndStoredInTheLogAtTheEnd)
{
  {
    TSqlConnection log;
    ASSERT_TRUE(log.Open(FData + QStringLiteral("/Log/") + LogBase, somExisting));
    log.Execute(
        QStringLiteral("INSERT INTO Main (Call, Country, BandADIF, Mode, DateQSO) "
                       "VALUES ('DL1AA', 'DL', '20M', 'CW', 45000)"));
  }
  Start();
  ASSERT_NE(CountryStatistic(), nullptr);
  ASSERT_TRUE(WaitForCondition(30000, [] { return !ProgramStatisticPending(CountryStatisticName); }));
  EXPECT_EQ(CountryStatistic()->AreaStatistic(QStringLiteral("DL")), asWkd);
  EXPECT_EQ(CountryStatistic()->AreaStatistic(QStringLiteral("F")), asNew);
  EXPECT_EQ(DupeQSOStatistic()->AreaStatistic(QStringLiteral("DL1AA")), asWkd);
  Stop();
  EXPECT_EQ(CountryStatistic(), nullptr);
  TSqlConnection log;
  ASSERT_TRUE(log.Open(FData + QStringLiteral("/Log/") + LogBase, somExisting));
  EXPECT_EQ(
      log.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Main WHERE Call IN ('CountryStatistic', 'DupeQSO')")).toInt(),
      2);
}

}  // namespace
