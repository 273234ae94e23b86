// The log grid's commands on a real log database: QSL marks and deletes,
// bulk changes that fail whole, the print queue file and the label
// program's arguments, copying into another log, the delete dialog and
// group edit.

#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/QSOSave.h"
#include "tests/ui/LogGridFixture.h"
#include "ui/FlagImages.h"
#include "ui/LogGridCommands.h"
#include "ui/LogGridModel.h"
#include "ui/gui/DeleteQSOForm.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/GroupEditForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TQueueQSO {
  QString Call;
  double Date;
  QString PrintQueue;
};

// Keys follow this order; the view sorts by date.
const TQueueQSO QueueQSOs[] = {
    {"A1AA", 45003, "Q"}, {"B1BB", 45001, "P"}, {"C1CC", 45002, "N"}, {"D1DD", 45000, "Q"}, {"E1EE", 45004, ""},
};

// Writes a program that records its arguments, one a line, into Record.
QString WriteRecordingProgram(const QString& Folder, const QString& Record)
{
  const QString program = Folder + "/QSLPrintQZ";
  QFile script(program);
  script.open(QIODevice::WriteOnly);
  script.write(
      QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'\n")
          .arg(Record)
          .toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return program;
}

QString WaitForFile(const QString& FileName)
{
  for (int i = 0; i < 300 && !QFile::exists(FileName); ++i) {
    QTest::qWait(10);
  }
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class GridCommandsTest : public TLogGridFixture {
protected:
  void SetUp() override
  {
    TLogGridFixture::SetUp();
    OpenGrid(int(std::size(QueueQSOs)), [this](int I) {
      SetValue(*FModule, "Call", QueueQSOs[I].Call);
      SetValue(*FModule, "DateQSO", QueueQSOs[I].Date);
      SetValue(*FModule, "TimeQSO", 0.25);
      SetValue(*FModule, "Mode", "CW");
      SetValue(*FModule, "PrintQueue", QueueQSOs[I].PrintQueue);
    });
    ASSERT_TRUE(FForm);
    // The save's delete, with what its after-delete steps reach recorded.
    FSave = std::make_unique<TQSOSave>(*FModule, TQSOSaveSettings());
    QObject::connect(FSave.get(), &TQSOSave::LogNetworkMessage,
                     [this](int Type, const QByteArray&) { FSteps << QStringLiteral("net %1").arg(Type); });
    QObject::connect(FSave.get(), &TQSOSave::StatisticsRecalculationAsked, [this] { FSteps << "recalculate"; });
    FForm->SetQSOSaveOf([this] { return FSave.get(); });
    FForm->show();
    TestMessages().Clear();
  }
  void TearDown() override
  {
    delete FForm.data();
    FSave.reset();
    TestMessages().Clear();
    TLogGridFixture::TearDown();
  }

  std::unique_ptr<TQSOSave> FSave;
  QStringList FSteps;

  void Select(const QStringList& Calls)
  {
    FModule->LogConnection.Execute("UPDATE Grid SET SelectField = 0");
    for (const QString& call : Calls) {
      FModule->LogConnection.Execute("UPDATE Grid SET SelectField = 1 WHERE Call = '" + call + "'");
    }
  }
  void GoToCall(const QString& Call)
  {
    TSqlStatement statement = FModule->LogConnection.Prepare("SELECT KeyField FROM Grid WHERE Call = :Call");
    statement.Bind(":Call", Call);
    ASSERT_TRUE(statement.Step());
    ASSERT_TRUE(FForm->GoToKey(statement.ColumnInt64(0)));
  }
};

TEST_F(GridCommandsTest, QSLMarksOfTheCurrentAndTheSelectedQSOsReachTheDatabase)
{
  GoToCall("C1CC");
  Trigger("QSL received");
  Trigger("QSL to Print Queue");
  EXPECT_EQ(Stored("QSLR")["C1CC"].toInt(), 1);
  EXPECT_EQ(Stored("QSLS")["C1CC"].toInt(), 0);
  EXPECT_EQ(Stored("PrintQueue")["C1CC"].toString(), "Q");
  FForm->HotKeys(116);  // clear the print status of the current QSO
  EXPECT_EQ(Stored("PrintQueue")["C1CC"].toString(), "");

  // The "via Buro" item of a group sets the legend by its name.
  Select({"A1AA", "E1EE"});
  Trigger("Set as QSL send via Buro");
  Trigger("Set as QSL received and Send to Print Queue via Direct");
  for (const char* call : {"A1AA", "E1EE"}) {
    EXPECT_EQ(Stored("QSLS")[call].toInt(), 1);
    EXPECT_EQ(Stored("QSLS_Legend")[call].toString(), "Buro");
    EXPECT_EQ(Stored("QSLS_Date")[call].toDouble(), TodayDateSerial());
    EXPECT_EQ(Stored("QSLR_Legend")[call].toString(), "Direct");
    EXPECT_EQ(Stored("PrintQueue")[call].toString(), "Q");
  }
  EXPECT_EQ(Stored("QSLS")["B1BB"].toInt(), 0);
  EXPECT_EQ(LegendOfItemName("SelectedQSO_SetQSLS_Menu"), QString());

  // The text forms of the bulk change, as group edit and the colour dialog
  // hand them in.
  struct TCase {
    QString Field;
    QString Value;
    bool Add;
    bool Quote;
    QVariant Expected;
  };
  const TCase cases[] = {
      {"Info", "O'Neil; DROP TABLE Grid", false, true, "O'Neil; DROP TABLE Grid"},
      {"Info", " +more", true, true, "O'Neil; DROP TABLE Grid +more"},
      {"QSLRequest", "True", false, false, 1},
      {"QSLR_Date", "45100", false, false, 45100.0},
      {"QSLR_Date", "", false, false, QVariant()},
      {"Freq", "14.2595", false, false, 14.2595},
      {"Name", QString(254, 'Q'), false, true, QString(254, 'Q')},
      // Appended text is cut to the field's 255 units as every stored text
      // is: a character of two units at the edge is left out whole.
      {"Name", QString::fromUtf8("\xF0\x9F\x98\x80"), true, true, QString(254, 'Q')},
  };
  for (const TCase& test : cases) {
    FForm->UpdateSelectedField(test.Field, test.Value, test.Add, test.Quote);
    const QVariant stored = Stored(test.Field.toLatin1().constData())["E1EE"];
    EXPECT_EQ(stored.isNull(), test.Expected.isNull()) << test.Field.toStdString();
    if (!test.Expected.isNull()) {
      EXPECT_EQ(stored.toString(), test.Expected.toString()) << test.Field.toStdString();
    }
    EXPECT_EQ(Stored(test.Field.toLatin1().constData())["B1BB"], Stored(test.Field.toLatin1().constData())["D1DD"]);
  }
  EXPECT_TRUE(TestMessages().Messages().empty()) << TestMessages().AllText().toStdString();
}

// Marking and deleting many QSOs are one statement in one transaction each:
// when the second of three rows fails, none of them changes.
TEST_F(GridCommandsTest, ASecondRowFailingLeavesTheLogAsItWas)
{
  Select({"A1AA", "B1BB", "C1CC"});
  FModule->LogConnection.Execute(
      "CREATE TRIGGER NoB BEFORE UPDATE ON Grid WHEN OLD.Call = 'B1BB' AND NEW.SelectField = OLD.SelectField "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER NoDeleteB BEFORE DELETE ON Grid WHEN OLD.Call = 'B1BB' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  const auto before = Stored("PrintQueue");
  EXPECT_THROW(SetSelectedQSOFields(*FModule, {{"PrintQueue", "Q"}, {"QSLS", true}}), TSqlError);
  EXPECT_THROW(UpdateSelectedField(*FModule, "Info", "x", true, true), TSqlError);
  EXPECT_THROW(SetPrintedQSLAsSent(*FModule, TodayDateSerial()), TSqlError);
  EXPECT_EQ(Stored("PrintQueue"), before);
  EXPECT_EQ(Stored("QSLS")["A1AA"].toInt(), 0);
  EXPECT_EQ(Stored("Info")["A1AA"].toString(), "");
  EXPECT_THROW(FSave->DeleteSelectedQSOs(), TSqlError);
  EXPECT_EQ(Stored("Call").size(), 5);
  EXPECT_FALSE(FModule->LogConnection.InTransaction());

  // Through the window the failure is shown and the grid still holds all.
  Trigger("Send to Print Queue");
  EXPECT_TRUE(TestMessages().AllText().contains("refused"));
  EXPECT_EQ(Stored("PrintQueue"), before);
  EXPECT_EQ(FForm->Model()->rowCount(), 5);
}

// Every delete of the grid is the save's delete: the statistics question
// comes once the delete is committed, and the stations of the log network
// are asked to refresh.
TEST_F(GridCommandsTest, DeleteDialogDeletesTheSelectedOrTheCurrentQSO)
{
  Select({"B1BB", "D1DD"});
  TestMessages().QueueAnswers({idYes});
  FForm->DeleteSelected();
  auto* dialog = FForm->findChild<TDeleteQSOForm*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isModal());
  EXPECT_EQ(dialog->windowTitle(), "Delete selected QSO (2 QSO)");
  EXPECT_EQ(dialog->Model()->rowCount(), 2);
  dialog->DeleteButton()->click();
  QTest::qWait(1);
  EXPECT_EQ(Stored("Call").keys(), QStringList({"A1AA", "C1CC", "E1EE"}));
  EXPECT_EQ(FForm->Model()->rowCount(), 3);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith("Recalculate all statistics?"));
  EXPECT_EQ(FSteps, QStringList({"recalculate", "net 2"}));
  FSteps.clear();
  TestMessages().Clear();

  // Nothing selected: the current QSO, after its confirmation.
  GoToCall("C1CC");
  for (int answer : {idCancel, idOK}) {
    FForm->DeleteSelected();
    dialog = nullptr;
    for (TDeleteQSOForm* open : FForm->findChildren<TDeleteQSOForm*>()) {
      dialog = open->isVisible() ? open : dialog;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Delete current QSO");
    EXPECT_EQ(dialog->Model()->rowCount(), 1);
    // After the delete, the statistics question.
    TestMessages().QueueAnswers(answer == idOK ? std::vector<int>{answer, idNo} : std::vector<int>{answer});
    dialog->DeleteButton()->click();
    QTest::qWait(1);
  }
  EXPECT_EQ(Stored("Call").keys(), QStringList({"A1AA", "E1EE"}));
  EXPECT_EQ(TestMessages().Count(), 3u) << TestMessages().AllText().toStdString();
  EXPECT_EQ(TestMessages().Messages().back().Caption, "DXCC Statistic");
  EXPECT_EQ(FSteps, QStringList({"net 2"}));

  // Ctrl+Del on the grid, the same way.
  FSteps.clear();
  TestMessages().Clear();
  GoToCall("E1EE");
  TestMessages().QueueAnswers({idOK, idYes});
  QTest::keyClick(FForm.data(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Stored("Call").keys(), QStringList({"A1AA"}));
  EXPECT_EQ(TestMessages().Count(), 2u) << TestMessages().AllText().toStdString();
  EXPECT_EQ(FSteps, QStringList({"recalculate", "net 2"}));
}

TEST_F(GridCommandsTest, PrintQueueExportWritesTheQueueAndMarksItPrinted)
{
  const QString file = FDir.path() + "/queue.adi";
  ASSERT_TRUE(FForm->ExportPrintQueue(file));
  QFile adif(file);
  ASSERT_TRUE(adif.open(QIODevice::ReadOnly));
  const QByteArray text = adif.readAll();
  EXPECT_TRUE(text.startsWith("ADIF Export from Zelqo\r\n"));
  const qsizetype body = text.indexOf("<EOH>\r\n\r\n");
  ASSERT_GT(body, 0);
  const QList<QByteArray> records = text.mid(body + 9).split('\n');
  ASSERT_EQ(records.size(), 3);  // two records and the empty end
  // In the log's sort order (date), each record on its own CR LF line.
  EXPECT_TRUE(records[0].startsWith("<CALL:4>D1DD ")) << records[0].constData();
  EXPECT_TRUE(records[0].endsWith("<EOR>\r"));
  EXPECT_TRUE(records[1].startsWith("<CALL:4>A1AA "));
  EXPECT_TRUE(records[1].contains("<QSO_DATE:8>20230318 "));
  EXPECT_TRUE(records[1].contains("<TIME_ON:6>060000 "));
  EXPECT_EQ(records[2], "");
  const auto queue = Stored("PrintQueue");
  EXPECT_EQ(queue["A1AA"].toString(), "P");
  EXPECT_EQ(queue["D1DD"].toString(), "P");
  EXPECT_EQ(queue["C1CC"].toString(), "N");
  EXPECT_EQ(queue["E1EE"].toString(), "");

  // A file that cannot be written leaves the queue as it was.
  FModule->LogConnection.Execute("UPDATE Grid SET PrintQueue = 'Q' WHERE Call = 'E1EE'");
  EXPECT_FALSE(FForm->ExportPrintQueue(FDir.path()));
  EXPECT_TRUE(TestMessages().AllText().contains("Can not create file:"));
  EXPECT_EQ(Stored("PrintQueue")["E1EE"].toString(), "Q");
  // So does a break of the operator.
  EXPECT_FALSE(ExportPrintQueueToADIF(*FModule, file, [](int, int) { return false; }));
  EXPECT_EQ(Stored("PrintQueue")["E1EE"].toString(), "Q");
}

// The label program gets the form and the print file as two arguments,
// blanks and ";" included, with no shell in between.
TEST_F(GridCommandsTest, LabelProgramGetsTheFormAndThePrintFileAsArguments)
{
  const QString record = FDir.path() + "/args.txt";
  const QString program = WriteRecordingProgram(FDir.path(), record);
  const QString form = FDir.path() + "/My labels; $(touch hacked) \"big\".lxq";
  FSettings->WriteString("LabelSetup", "QSLPrintQZPath", program);
  FSettings->WriteString("LabelSetup", "QSLForm", form);

  // The form file is checked first: nothing is printed without it.
  FForm->SendPrintQueue();
  EXPECT_TRUE(TestMessages().AllText().contains("File not found:\r\n" + form + "\r\nGoto setup and check file name!"));
  EXPECT_EQ(Stored("PrintQueue")["A1AA"].toString(), "Q");

  QFile(form).open(QIODevice::WriteOnly);
  TestMessages().Clear();
  FForm->SendPrintQueue();
  const QString printFile = FDir.path() + "/Temp/TmpPrint.adi";
  EXPECT_EQ(WaitForFile(record), form + "\n" + printFile + "\n");
  EXPECT_FALSE(QFile::exists(FDir.path() + "/hacked"));
  EXPECT_TRUE(TestMessages().Messages().empty()) << TestMessages().AllText().toStdString();
  QFile adif(printFile);
  ASSERT_TRUE(adif.open(QIODevice::ReadOnly));
  EXPECT_EQ(adif.readAll().count("<EOR>"), 2);
  EXPECT_EQ(Stored("PrintQueue")["A1AA"].toString(), "P");

  // A missing program is reported before anything is marked printed.
  FSettings->WriteString("LabelSetup", "QSLPrintQZPath", FDir.path() + "/none");
  FModule->LogConnection.Execute("UPDATE Grid SET PrintQueue = 'Q' WHERE Call = 'E1EE'");
  FForm->SendPrintQueue();
  EXPECT_TRUE(TestMessages().AllText().contains("Can not find file to run:\r\n" + FDir.path() + "/none"));
  EXPECT_EQ(Stored("PrintQueue")["E1EE"].toString(), "Q");
}

TEST_F(GridCommandsTest, CopyingQSOsInsertsThemIntoTheOtherLog)
{
  FModule->LogConnection.Execute(
      "UPDATE Grid SET TimeQSO = 0.25 + 35.0 / 86400, QSLR_Date = 1, QSLS_Date = 45010, TimeQSO_Off = 0.3 "
      "WHERE Call = 'A1AA'");
  FModule->CreateTable("Other");
  Select({"A1AA", "C1CC"});
  const QString file = FModule->LogConnection.FileName();
  EXPECT_EQ(FForm->CopyQSOsTo(file, "Other", true), 2);
  EXPECT_EQ(FForm->CopyQSOsTo(file, "Other", true), 2);  // no dupe check
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Other").toInt(), 4);
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT COUNT(DISTINCT KeyField) FROM Other").toInt(), 4);
  const auto time = Stored("TimeQSO", "Other");
  EXPECT_DOUBLE_EQ(time["A1AA"].toDouble(), 0.25);
  EXPECT_TRUE(Stored("QSLR_Date", "Other")["A1AA"].isNull());
  EXPECT_DOUBLE_EQ(Stored("QSLS_Date", "Other")["A1AA"].toDouble(), 45010);
  EXPECT_DOUBLE_EQ(Stored("TimeQSO_Off", "Other")["A1AA"].toDouble(), 0.3);
  EXPECT_EQ(Stored("Mode", "Other")["C1CC"].toString(), "CW");

  // All QSOs; a target that is no log copies nothing and says so.
  EXPECT_EQ(FForm->CopyQSOsTo(file, "Other", false), 5);
  EXPECT_EQ(FForm->CopyQSOsTo(file, "Missing", false), -1);
  EXPECT_TRUE(TestMessages().AllText().contains("Error copying QSOs"));
  EXPECT_EQ(FForm->CopyQSOsTo(file, "bad\"name", false), -1);
}

TEST_F(GridCommandsTest, GroupEditSetsEveryFrameOnTheSelectedQSOs)
{
  Select({"B1BB", "D1DD"});
  FForm->OpenGroupEdit();
  TGroupEditForm* form = GroupEditForm();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->GroupEditFrame.size(), 1u);
  EXPECT_FALSE(GroupEditFields().contains("KeyField"));
  EXPECT_FALSE(GroupEditFields().contains("TimeQSO"));
  TGroupEditFrame* name = form->GroupEditFrame[0];
  name->SelectField("Name");
  QTest::keyClicks(name->FieldValueEdit->lineEdit(), "Bob's");
  TGroupEditFrame* freq = form->AddFrame();
  EXPECT_EQ(freq->objectName(), "GroupEditFrame_1");
  freq->SelectField("Freq");
  EXPECT_TRUE(freq->FieldValueFloat->isVisibleTo(freq));
  EXPECT_FALSE(freq->AddCheckBox->isVisibleTo(freq));
  freq->FieldValueFloat->setValue(14.0255);
  TGroupEditFrame* date = form->AddFrame();
  date->SelectField("QSLR_Date");
  date->FieldValueDateEdit->setDate(date->FieldValueDateEdit->minimumDate());  // cleared
  TGroupEditFrame* again = form->AddFrame();
  again->SelectField("Name");
  again->AddCheckBox->setChecked(true);
  QTest::keyClicks(again->FieldValueEdit->lineEdit(), " Jr");
  FModule->LogConnection.Execute("UPDATE Grid SET QSLR_Date = 45000");

  form->EditButton->click();
  for (const char* call : {"B1BB", "D1DD"}) {
    EXPECT_EQ(Stored("Name")[call].toString(), "Bob's Jr");
    EXPECT_DOUBLE_EQ(Stored("Freq")[call].toDouble(), 14.0255);
    EXPECT_EQ(Stored("BandADIF")[call].toString(), "20M");
    EXPECT_TRUE(Stored("QSLR_Date")[call].isNull());
  }
  EXPECT_EQ(Stored("Name")["A1AA"].toString(), "");
  EXPECT_DOUBLE_EQ(Stored("QSLR_Date")["A1AA"].toDouble(), 45000);
  form->close();
}

TEST(GridCommandsLogicTest, GroupEditValuesAndStatisticFollowUps)
{
  InitFieldTags(QString());
  const auto updates = GroupEditUpdates("Freq", 999.5, false);
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].FieldValue, "999.5");
  EXPECT_FALSE(updates[0].QuoteStr);
  EXPECT_EQ(updates[1].FieldName, "BandADIF");
  EXPECT_EQ(updates[1].FieldValue, "");  // no band holds it
  EXPECT_TRUE(updates[1].QuoteStr);
  EXPECT_EQ(GroupEditUpdates("QSLR", true, true)[0].FieldValue, "True");
  EXPECT_FALSE(GroupEditUpdates("QSLR", true, true)[0].AddValue);
  EXPECT_EQ(GroupEditUpdates("QSLR_Date", QDate(1899, 12, 31), false)[0].FieldValue, "1");
  EXPECT_EQ(GroupEditUpdates("QSLR_Date", QDate(), false)[0].FieldValue, "");
  EXPECT_TRUE(GroupEditUpdates("Info", "x", true)[0].AddValue);

  TQSLStatusSettings status = LoadQSLStatusSettings(nullptr);
  EXPECT_EQ(SelectedFieldFollowUp("Call", status), sffCallData);
  EXPECT_EQ(SelectedFieldFollowUp("Mode", status), sffCountryStatistic);
  EXPECT_EQ(SelectedFieldFollowUp("QSLR", status), sffCountryStatistic);
  EXPECT_EQ(SelectedFieldFollowUp("LoTWR", status), sffNone);
  status.Received[1] = true;
  EXPECT_EQ(SelectedFieldFollowUp("LoTWR", status), sffCountryStatistic);
  EXPECT_EQ(SelectedFieldFollowUp("Info", status), sffNone);
}
