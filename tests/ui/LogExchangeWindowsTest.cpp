// The log's exchange windows in the running program: the File menu's
// import of a real ADIF log with the new-items report, the export dialog
// writing a chosen part of the log, the "Net setup" window, and every new
// File item opening its window.

#include "logstore/LogDataModule.h"
#include "logstore/LogNetwork.h"
#include "logstore/gui/ExportForm.h"
#include "logstore/gui/ImportForm.h"
#include "logstore/gui/NetSetupForm.h"
#include "logstore/gui/NewImportForm.h"
#include "platform/DateTime.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestData.h"
#include "tests/ui/MainFormFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

class LogExchangeWindows : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    Start();
  }
  void TearDown() override
  {
    delete NewImportForm();
    TProgramRun::TearDown();
  }
  TLogDataModule& Module() const { return *FForm->LogDataModule(); }
  QAction& Item(const char* Name) const
  {
    auto* item = FForm->findChild<QAction*>(QLatin1String(Name));
    EXPECT_NE(item, nullptr) << Name;
    return *item;
  }
  qint64 Count(const QString& Where) const
  {
    TSqlStatement query =
        Module().LogConnection.Prepare("SELECT COUNT(*) FROM " + Module().LogName() + " WHERE " + Where);
    return query.Step() ? query.ColumnInt64(0) : -1;
  }
  // Imports the real log from the File menu with the new-country check on.
  void ImportRealLog()
  {
    WhenModalShown<TImportForm>([](TImportForm& Form) {
      EXPECT_EQ(Form.ImportType(), importADIF);
      EXPECT_FALSE(Form.ImportTypeGroup->isEnabled());
      Form.FileNameEdit->setText(TestDataFile(QStringLiteral("adif/farmergreg_Log4OM.adi")));
      Form.CheckNewBoxes[size_t(NewItemsBox(nakCountry, nkNew))]->setChecked(true);
      Form.ImportButton->click();
    });
    Item("ImportADIFMenu").trigger();
  }
};

TEST_F(LogExchangeWindows, ImportFromFileMenuShowsSummaryAndNewItemsReport)
{
  ImportRealLog();
  EXPECT_EQ(Count("Call <> ''"), 122);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Total records : 122\r\nImport records: 122"));
  // One row per country the empty log lacked.
  const TNewImportForm* report = NewImportForm();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->isVisible());
  const int rows = report->Grid()->rowCount();
  EXPECT_EQ(rows, Count("Country <> '' AND KeyField IN (SELECT MIN(KeyField) FROM " + Module().LogName() +
                        " GROUP BY Country)"));
  EXPECT_EQ(report->windowTitle(), QStringLiteral("Fount records = ") + QString::number(rows));
  QStringList countries;
  for (int row = 0; row < rows; ++row) {
    EXPECT_EQ(report->Grid()->item(row, 6)->text(), QStringLiteral("Country"));
    countries << report->Grid()->item(row, 7)->text();
  }
  countries.removeDuplicates();
  EXPECT_EQ(countries.size(), rows);

  // The same file again finds nothing new: the report goes away.
  ImportRealLog();
  EXPECT_EQ(NewImportForm(), nullptr);
}

TEST_F(LogExchangeWindows, ExportDialogWritesTheChosenQSOs)
{
  ImportRealLog();
  const QString log = Module().LogName();
  Module().LogConnection.Execute("UPDATE " + log +
                                 " SET Operator = CASE WHEN KeyField % 3 = 0 THEN 'K1O''X' WHEN KeyField % 3 = 1 "
                                 "THEN 'W2OP' ELSE '' END, SelectField = (KeyField % 2)");
  double from = 0, to = 0;
  {
    TSqlStatement dates = Module().LogConnection.Prepare("SELECT MIN(DateQSO), MAX(DateQSO) FROM " + log);
    ASSERT_TRUE(dates.Step());
    // The first QSO's day is left out.
    from = dates.ColumnDouble(0) + 1;
    to = dates.ColumnDouble(1);
  }
  const qint64 expected =
      Count(QStringLiteral("SelectField = 1 AND DateQSO BETWEEN %1 AND %2 AND Operator IN ('K1O''X', 'W2OP')")
                .arg(from)
                .arg(to));
  ASSERT_GT(expected, 10);

  const QString file = FData + QStringLiteral("/export.adi");
  WhenModalShown<TExportForm>([from, to](TExportForm& Form) {
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Select QSO for export to ADIF"));
    Form.SelectedQSOCheckBox->setChecked(true);
    Form.TimeStampCheckBox->setChecked(true);
    Form.FromTimeStamp->setDate(SerialToDate(from));
    Form.ToTimeStamp->setDate(SerialToDate(to));
    Form.AllOperatorsCheckBox->setChecked(false);
    // Typed calls go to the list on Enter; Delete removes a selected one.
    for (const char* call : {"k1o'x", "W2OP", "N0NE"}) {
      QTest::keyClicks(Form.OperatorsEdit, QLatin1String(call));
      QTest::keyClick(Form.OperatorsEdit, Qt::Key_Return);
    }
    Form.OperarorsListBox->setCurrentRow(2);
    QTest::keyClick(Form.OperarorsListBox, Qt::Key_Delete);
    EXPECT_EQ(Form.Choice().Operators, QStringList({"K1O'X", "W2OP"}));
    Form.OKButton->click();
  });
  EXPECT_TRUE(ExportLogToADIFWithDialog(Module(), file, true, adifExportFile, FForm.get()));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Export records: " + std::to_string(expected)));

  // The file goes back in whole into an empty log.
  Module().CreateTable(QStringLiteral("Back"));
  ASSERT_TRUE(Module().SetLogName(QStringLiteral("Back")));
  const TImportRunResult back = ImportFileWithImportType(Module(), file, importADIF, false);
  EXPECT_EQ(back.Counters.AddRecords, expected);
  EXPECT_EQ(Count("Operator IN ('K1O''X', 'W2OP')"), expected);

  // Cancel writes nothing.
  WhenModalShown<TExportForm>([](TExportForm& Form) { Form.CancelButton->click(); });
  EXPECT_FALSE(ExportLogToADIFWithDialog(Module(), FData + QStringLiteral("/none.adi"), true, adifExportFile));
  EXPECT_FALSE(QFile::exists(FData + QStringLiteral("/none.adi")));
}

TEST_F(LogExchangeWindows, NetSetupKeepsStationsAndRestartsTheNetwork)
{
  const QString clients = NetClientsFileName(FData);
  WhenModalShown<TNetSetupForm>([](TNetSetupForm& Form) {
    EXPECT_EQ(Form.NetLogsTable->rowCount(), 0);
    Form.IPAddressEdit->setText(QStringLiteral("127.0.0.2"));
    Form.PortEdit->setValue(3705);
    Form.CommonBaseCheckBox->setChecked(true);
    Form.AddButton->click();
    Form.IPAddressCheckBox->setChecked(false);
    Form.WWWAddressEdit->setText(QStringLiteral("station.example"));
    Form.CommonBaseCheckBox->setChecked(false);
    Form.AddButton->click();
    Form.OKButton->click();
  });
  Item("NetSetupMenu").trigger();
  QFile file(clients);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "127.0.0.2;3705;True\r\nstation.example;3705;False\r\n");
  EXPECT_EQ(LogNetworkClients().size(), 2u) << "OK restarts the log network";

  // The rows show again; deleting them all and OK removes the file.
  WhenModalShown<TNetSetupForm>([](TNetSetupForm& Form) {
    ASSERT_EQ(Form.NetLogsTable->rowCount(), 2);
    Form.NetLogsTable->setCurrentCell(1, 0);
    EXPECT_FALSE(Form.IPAddressCheckBox->isChecked());
    EXPECT_EQ(Form.WWWAddressEdit->text(), QStringLiteral("station.example"));
    TestMessages().QueueAnswers({idYes, idYes});
    Form.DeleteButton->click();
    Form.DeleteButton->click();
    Form.OKButton->click();
  });
  Item("NetSetupMenu").trigger();
  EXPECT_FALSE(QFile::exists(clients));
  EXPECT_TRUE(LogNetworkClients().empty());
}

// Every import and synchronisation item opens the import window of its type;
// the export item asks for a file first.
TEST_F(LogExchangeWindows, FileMenuItemsOpenTheirWindows)
{
  const std::pair<const char*, TImportType> imports[] = {
      {"ImportADIFMenu", importADIF}, {"ImportCabrilloMenu", importCabrillo}, {"ImportExcelMenu", importExcel},
      {"ImportTextMenu", importText}, {"SynchLoTWMenu", synchLoTW},           {"SynchClublogMenu", synchClublog},
      {"SyncheQSLMenu", syncheQSL},   {"SynchHamlogMenu", synchHamlog},
  };
  FForm->UpdateMenuItems();
  for (const auto& [name, type] : imports) {
    SCOPED_TRACE(name);
    QAction& item = Item(name);
    EXPECT_TRUE(item.isEnabled());
    TImportType shown = importADIF;
    WhenModalShown<TImportForm>([&shown](TImportForm& Form) {
      shown = Form.ImportType();
      // A synchronisation neither checks dupes nor sets a contest.
      EXPECT_EQ(Form.CheckDupesCheckBox->isEnabled(), !IsSynchronisation(Form.ImportType()));
      EXPECT_EQ(Form.SetContestCheckBox->isEnabled(), !IsSynchronisation(Form.ImportType()));
      Form.CloseButton->click();
    });
    item.trigger();
    EXPECT_EQ(shown, type);
  }
  bool asked = false;
  WhenModalShown<QFileDialog>([&asked](QFileDialog& Dialog) {
    asked = Dialog.windowTitle() == QStringLiteral("Export to ADIF file");
    Dialog.reject();
  });
  Item("ExportADIFMenu").trigger();
  EXPECT_TRUE(asked);
}

}  // namespace
