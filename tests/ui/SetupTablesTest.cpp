// The band, mode, IOTA and RDA grids of the settings dialog on real SQLite
// files under the offscreen platform: rows written as they are posted, kept
// after Cancel and loaded into the band plan at once; the mode conversions
// reaching the ADIF mapping; the tables reset from the shipped files; the
// RDA list merge; deleting rows; the profile picker.

#include "Utils/IniFile.h"
#include "logstore/LogBandModeDatabase.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"
#include "ui/SetupTables.h"
#include "ui/gui/SelectProfileForm.h"
#include "ui/gui/SetupForm.h"
#include "ui/gui/SetupTablesPage.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SetupTablesTest : public testing::Test {
protected:
  void SetUp() override
  {
    FData = FDir.path() + u'/';
    QDir().mkpath(FData + QStringLiteral("INI"));
    QDir().mkpath(FData + QStringLiteral("DATA"));
    FMain = std::make_unique<TQZIniFile>(FData + QStringLiteral("INI/zelqo.ini"));
    SetBandModeFolders(TestProgramFolder() + u'/', FData);
    ASSERT_TRUE(FLog.Open(FData + QStringLiteral("log.qzd2"), somCreate));
    // The user and reference databases start as copies of the shipped one,
    // which holds every table they need.
    for (const char* name : {"UserDataBase.mdb", "DataBase.mdb"}) {
      ASSERT_TRUE(QFile::copy(TestProgramFolder() + QStringLiteral("/DATA/DataBase.mdb"),
                              FData + QStringLiteral("DATA/") + QLatin1String(name)));
    }
    ASSERT_TRUE(FUser.Open(FData + QStringLiteral("DATA/UserDataBase.mdb"), somExisting));
    ASSERT_TRUE(FReference.Open(FData + QStringLiteral("DATA/DataBase.mdb"), somExisting));
    TLogBandModeDatabase database(FLog, &FUser);
    PrepareBandModeTables(database);
  }
  void TearDown() override { FreeBandModeTables(); }

  std::unique_ptr<TSetupForm> NewForm()
  {
    TSetupContext context;
    context.MainIni = FMain.get();
    context.DataFolder = FData;
    context.ProgramFolder = TestProgramFolder() + u'/';
    context.Databases = {&FLog, &FUser, &FReference};
    auto form = std::make_unique<TSetupForm>(context);
    form->show();
    return form;
  }
  static TSqlTableEditModel* ModelOf(TSetupForm& Form, const char* Grid)
  {
    auto* view = Form.findChild<QTableView*>(QLatin1String(Grid));
    EXPECT_NE(view, nullptr) << Grid;
    return view == nullptr ? nullptr : dynamic_cast<TSqlTableEditModel*>(view->model());
  }
  static int RowWhere(TSqlTableEditModel& Model, const QString& Column, const QVariant& Value)
  {
    for (int row = 0; row < Model.rowCount(); ++row) {
      if (Model.Value(row, Column) == Value) {
        return row;
      }
    }
    return -1;
  }

  QTemporaryDir FDir;
  QString FData;
  std::unique_ptr<TQZIniFile> FMain;
  TSqlConnection FLog;
  TSqlConnection FUser;
  TSqlConnection FReference;
};

TEST_F(SetupTablesTest, APostedBandRowStaysAfterCancelAndMovesTheBandEdgeAtOnce)
{
  EXPECT_EQ(GetBandFromFreq(13.95), 0);
  {
    auto form = NewForm();
    TSqlTableEditModel* bands = ModelOf(*form, "BandsGrid");
    ASSERT_NE(bands, nullptr);
    const int row = RowWhere(*bands, QStringLiteral("LowFreq"), 14.0);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(bands->setData(bands->index(row, bands->ColumnIndex(QStringLiteral("LowFreq"))), 13.9, Qt::EditRole));
    EXPECT_EQ(GetBandFromFreq(13.95), 14);
    form->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
  }
  EXPECT_EQ(FLog.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Bands WHERE LowFreq = 13.9")).toInt(), 1);
}

TEST_F(SetupTablesTest, AnAddedModeConversionReachesTheADIFMapping)
{
  auto form = NewForm();
  TSqlTableEditModel* conversions = ModelOf(*form, "LogModesToADIFModesGrid");
  ASSERT_NE(conversions, nullptr);
  ASSERT_GE(conversions->AppendRow({{QStringLiteral("LogMode"), QStringLiteral("ZZTEST")},
                                    {QStringLiteral("ADIFMode"), QStringLiteral("MFSK")},
                                    {QStringLiteral("ADIFSubMode"), QStringLiteral("FT4")}}),
            0);
  QByteArray mode;
  QByteArray subMode;
  LogModeToADIFMode(QStringLiteral("ZZTEST"), QString(), mode, subMode);
  EXPECT_EQ(mode, "MFSK");
  EXPECT_EQ(subMode, "FT4");
}

TEST_F(SetupTablesTest, ResetModesReplacesHandMadeRowsWithoutAskingAndCtrlDeleteAsksFirst)
{
  auto form = NewForm();
  auto* grid = form->findChild<QTableView*>(QStringLiteral("ModesGrid"));
  TSqlTableEditModel* modes = ModelOf(*form, "ModesGrid");
  ASSERT_NE(modes, nullptr);
  const int shipped = modes->rowCount();
  ASSERT_GT(shipped, 2);
  ASSERT_TRUE(modes->SetValue(0, QStringLiteral("Mode"), QStringLiteral("HANDMADE")));

  // Cancel keeps the row, OK deletes it.
  form->PageControl()->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("ModeSetupTabSheet")));
  grid->setFocus();
  grid->setCurrentIndex(modes->index(1, 0));
  TestMessages().QueueAnswers({idCancel, idOK});
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(modes->rowCount(), shipped);
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(modes->rowCount(), shipped - 1);
  ASSERT_EQ(TestMessages().Count(), 2u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith(QStringLiteral("Are you sure?")));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Delete"));

  TestMessages().Clear();
  QAction* reset = grid->findChild<QAction*>(QStringLiteral("ResetMenu"));
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->text(), QStringLiteral("Reset Modes"));
  reset->trigger();
  EXPECT_EQ(TestMessages().Count(), 0u);
  EXPECT_EQ(modes->rowCount(), shipped);
  EXPECT_EQ(RowWhere(*modes, QStringLiteral("Mode"), QStringLiteral("HANDMADE")), -1);
  EXPECT_EQ(FLog.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Modes WHERE Mode = 'HANDMADE'")).toInt(), 0);
}

TEST_F(SetupTablesTest, TheRDAListMergesByExactCallInOneGo)
{
  FUser.Execute(QStringLiteral("DELETE FROM RDA; INSERT INTO RDA (Call, RDA) VALUES ('R1AA', 'SP-01')"));
  TSqlTableEditModel rda(FUser, QStringLiteral("RDA"), {QStringLiteral("Call"), QStringLiteral("RDA")},
                         QStringLiteral("Call"));
  ASSERT_TRUE(rda.Load());
  ASSERT_TRUE(MergeRDAList(rda, QStringLiteral(" R1AA = SP-02 \r\nr1aa=SP-03\nLINE ONE\n\nLINE TWO\nUA9X=OM-1=2\n")));
  const struct {
    const char* Call;
    const char* RDA;
  } expected[] = {{"", "LINE TWO"}, {"R1AA", "SP-02"}, {"UA9X", "OM-1=2"}, {"r1aa", "SP-03"}};
  ASSERT_TRUE(rda.Load());
  ASSERT_EQ(rda.rowCount(), 4);
  for (const auto& row : expected) {
    const int at = RowWhere(rda, QStringLiteral("Call"), QString::fromUtf8(row.Call));
    ASSERT_GE(at, 0) << row.Call;
    EXPECT_EQ(rda.Value(at, QStringLiteral("RDA")).toString(), QString::fromUtf8(row.RDA)) << row.Call;
  }
}

TEST(SelectProfileFormTest, PicksAProfileOrNoneAndSelectsNothingForAVanishedOne)
{
  const QStringList profiles{QStringLiteral("Home"), QStringLiteral("Portable")};
  {
    TSelectProfileForm form(profiles, QStringLiteral("Gone"), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Active Profile Gone"));
    EXPECT_EQ(form.ProfilesList->selectedItems().size(), 0);
    form.TakeSelection();
    EXPECT_EQ(form.result(), QDialog::Rejected);
  }
  {
    TSelectProfileForm form(profiles, QString(), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select active profile"));
    EXPECT_EQ(form.ProfilesList->currentItem()->text(), QStringLiteral("<none>"));
    form.TakeSelection();
    EXPECT_FALSE(form.UseProfile);
    EXPECT_TRUE(form.ProfileName.isEmpty());
  }
  TSelectProfileForm form(profiles, QStringLiteral("Portable"), nullptr);
  form.ProfilesList->setCurrentRow(0);
  form.TakeSelection();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(form.UseProfile);
  EXPECT_EQ(form.ProfileName, QStringLiteral("Home"));
}

}  // namespace
