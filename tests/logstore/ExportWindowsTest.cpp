// The windows of the contest and list exports and of the QSL managers,
// under the offscreen platform: the Cabrillo and EDI set-up dialogs, the
// column list dialog, the "Managers" window and the mask dialog.

#include "Utils/IniFile.h"
#include "logstore/FieldTags.h"
#include "logstore/TextExcelExport.h"
#include "logstore/gui/ExportCabrilloSetupForm.h"
#include "logstore/gui/ExportEDISetupForm.h"
#include "logstore/gui/ExportFormatSetupForm.h"
#include "logstore/gui/ManagerForm.h"
#include "logstore/gui/SetupImportForms.h"
#include "platform/DateTime.h"
#include "tests/support/RecordingMessageSink.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

class ExportWindowsTest : public testing::Test {
protected:
  void SetUp() override { InitFieldTags(FDir.path()); }
  QString File(const QString& Name) const { return FDir.path() + "/" + Name; }
  // Renders the window once, for a look at its layout.
  static void Render(QWidget& Window, const char* Name)
  {
    Window.adjustSize();
    Window.grab().save(QStringLiteral("/tmp/zelqo-") + QLatin1String(Name) + QStringLiteral(".png"));
  }
  QTemporaryDir FDir;
};

// A missing contest list is a clear message and an empty list, not an end;
// header values are trimmed and VHF-3-BAND is an entry of its own.
TEST_F(ExportWindowsTest, CabrilloSetupDialog)
{
  TestMessages().Clear();
  TExportCabrilloSetupForm missing(File("DATA/ContestCabrillo.dat"), "N0CALL", "Pat");
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("ContestCabrillo.dat"));
  EXPECT_EQ(missing.ContestEdit->count(), 0);

  TExportCabrilloSetupForm form(QStringLiteral(ZELQO_SOURCE_DIR "/data/DATA/ContestCabrillo.dat"), "N0CALL", "Pat");
  Render(form, "cabrillo-setup");
  EXPECT_GT(form.ContestEdit->count(), 50);
  EXPECT_EQ(form.ContestEdit->currentText(), "");
  EXPECT_EQ(form.LocationComboBox->count(), 51);
  form.LocationComboBox->setCurrentText("VT");
  form.BandComboBox->setCurrentIndex(form.BandComboBox->findText("VHF-3-BAND"));
  form.AddressMemo->setPlainText("1 Main St\nSpringfield");
  const TCabrilloHeader header = form.Header();
  EXPECT_EQ(header.Callsign, "N0CALL");
  EXPECT_EQ(header.Name, "Pat");
  EXPECT_EQ(header.Band, "VHF-3-BAND");
  EXPECT_EQ(header.Address, QStringList({"1 Main St", "Springfield"}));
  EXPECT_TRUE(header.Soapbox.isEmpty());
  EXPECT_THAT(CabrilloHeaderLines(header), testing::Contains(QString("LOCATION: VT")));
}

// Values typed in the header are offered again, also after "Cancel".
TEST_F(ExportWindowsTest, EDISetupKeepsValuesAfterCancel)
{
  const QString ini = File("EDI.ini");
  {
    TExportEDISetupForm form(ini);
    Render(form, "edi-setup");
    ASSERT_EQ(form.Edits.size(), 36);
    EXPECT_EQ(form.Labels[35]->text(), "CODXC");
    form.Edits[2]->setText("N0CALL");
    form.reject();
  }
  TExportEDISetupForm again(ini);
  EXPECT_EQ(again.Edits[2]->text(), "N0CALL");
  EXPECT_EQ(again.Values().value(2), "N0CALL");
}

// "OK" of the text format writes the format file and the date pattern.
TEST_F(ExportWindowsTest, FormatDialogWritesTheFormatFile)
{
  TQZIniFile settings(File("zelqo.ini"));
  TExportFormatSetupForm form(FDir.path(), TextExportSection, &settings);
  EXPECT_EQ(form.windowTitle(), "Convert to text");
  form.FieldComboBox->setCurrentIndex(form.FieldComboBox->findText("Call"));
  form.HeaderEdit->setText("Call sign");
  form.PositionEdit->setText("1");
  form.AddButton->click();
  form.DateFormatEdit->setText("yyyy-MM-dd");
  Render(form, "format-setup");
  form.OKButton->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  TExportFieldList fields;
  QString error;
  ASSERT_TRUE(ReadExportFormatFile(ExportFormatFileName(FDir.path(), false), false, fields, error));
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].HeaderName, "Call sign");
  EXPECT_EQ(settings.ReadString(TextExportSection, "DateFormat", ""), "yyyy-MM-dd");

  TExportFormatSetupForm excel(FDir.path(), ExcelExportSection, &settings);
  EXPECT_EQ(excel.windowTitle(), "Convert to Exel");
  EXPECT_TRUE(excel.Grid->isColumnHidden(2));
}

// Typing a call finds its manager; the caption tells the last date.
TEST_F(ExportWindowsTest, ManagersWindowFindsTheManagerOfACall)
{
  TSqlConnection user;
  ASSERT_TRUE(user.Open(File("UserDataBase.mdb"), somCreate));
  user.Execute(
      "CREATE TABLE QSLManagers (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, DXCall TEXT COLLATE NOCASE, "
      "Manager TEXT COLLATE NOCASE, FromDate REAL, ToDate REAL, Info TEXT)");
  TQSLManagerMerge merge(user);
  TManagerImportCounts counts;
  merge.AddOrMergeManager("5R8YY", "W2NEW", counts, DateToSerial(QDate(2021, 12, 31)), DateToSerial(QDate(2021, 1, 1)),
                          "");
  merge.AddOrMergeManager("3B9XX", "G3AAA", counts, DateToSerial(QDate(2020, 12, 31)), DateToSerial(QDate(2020, 1, 1)),
                          "");
  TNoLogStoreAnswers answers;
  TManagerForm form(user, nullptr, answers);
  QSignalSpy inserted(&form, &TManagerForm::ManagerInsertRequested);
  EXPECT_THAT(form.windowTitle().toStdString(), HasSubstr("Managers (Last Date: "));
  EXPECT_EQ(form.Grid->model()->rowCount(), 2);
  form.DXCallEdit->setText("5R8YY");
  form.DXCallEditChange();
  Render(form, "managers");
  EXPECT_EQ(form.ManagerEdit->text(), "W2NEW");
  EXPECT_EQ(form.Grid->model()->rowCount(), 1);
  form.InsertManagerClick();
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.first().first().toString(), "W2NEW");
  form.DXCallEdit->setText("NOCALL");
  form.DXCallEditChange();
  EXPECT_EQ(form.ManagerEdit->text(), "");
  EXPECT_EQ(form.Grid->model()->rowCount(), 2);
}

// The mask dialog shows the values of the file's first line.
TEST_F(ExportWindowsTest, MaskDialogReadsTheSampleLine)
{
  QFile file(File("managers.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("P29VR;DJ9ZB;01-02-2021;\r\nT88XX;JA1MGR;\r\n");
  file.close();
  TestMessages().Clear();
  // The default mask does not cover the line's date: the box says so.
  TSetupImportTXTForm form(File("managers.txt"), nullptr);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Not valid mask: %s;%s;"));
  TestMessages().Clear();
  form.FormatTXTFileEdit->setText("<DXCall>;<Manager>;<FromDate>;");
  Render(form, "mask-setup");
  EXPECT_EQ(form.StringFromFileEdit->text(), "P29VR;DJ9ZB;01-02-2021;");
  EXPECT_EQ(form.DXCallLabel->text(), "P29VR");
  EXPECT_EQ(form.ManagerLabel->text(), "DJ9ZB");
  EXPECT_NE(form.FromDateLabel->text(), "<No data>");
  EXPECT_EQ(form.ToDateLabel->text(), "<No data>");
  EXPECT_EQ(TestMessages().Count(), 0u);
}

}  // namespace
