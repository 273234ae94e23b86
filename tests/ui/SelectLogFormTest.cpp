// The "Select log" and "Select Base and Log" windows on real log databases,
// driven with keys and clicks under the offscreen platform, and the log
// selection that start-up runs on a fresh data folder.

#include "Utils/MessageBox.h"
#include "Utils/gui/WaitForm.h"
#include "app/WindowRegistration.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogSelection.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/SelectBaseAndLogForm.h"
#include "ui/gui/SelectLogForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

#include <functional>

namespace {

using testing::ElementsAre;

QStringList Items(const QListWidget& List)
{
  QStringList items;
  for (int row = 0; row < List.count(); ++row) {
    items << List.item(row)->text();
  }
  return items;
}

// The texts of the recorded boxes without the program path MSG puts above.
std::vector<QString> Texts()
{
  const int prefix = int(MessageBoxText(QString()).size());
  std::vector<QString> texts;
  for (const TRecordedMessage& message : TestMessages().Messages()) {
    texts.push_back(message.Text.mid(prefix));
  }
  return texts;
}

// Runs Act on the modal "Select log" window once it shows (polled, as
// start-up opens it deep inside the main form's creation).
void WhenSelectLogShown(std::function<void(TSelectLogForm&)> Act)
{
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, Act] {
    auto* form = dynamic_cast<TSelectLogForm*>(QApplication::activeModalWidget());
    if (form != nullptr && form->isVisible()) {
      timer->stop();
      timer->deleteLater();
      Act(*form);
      // A window that stays open would block the test for good.
      if (form->isVisible()) {
        ADD_FAILURE() << "the window is still open";
        form->done(QDialog::Rejected);
      }
    }
  });
  timer->start();
}

// A log database with the logs A and B, a statistics table of A, and A
// active unless a test leaves the module without a log.
class SelectLogFormTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("A");
    FModule->CreateTable("B");
    FModule->LogConnection.Execute("CREATE TABLE \"A_DXCCStat\" (KeyField INTEGER PRIMARY KEY)");
    TestMessages().Clear();
  }
  void AddRows(const QString& Log, const QStringList& Calls)
  {
    TSqlStatement insert = FModule->LogConnection.Prepare("INSERT INTO " + QuoteSqlName(Log) +
                                                          "(Call, DateQSO, TimeQSO) VALUES(?1, 45000, 0)");
    for (const QString& call : Calls) {
      insert.Bind(1, call);
      insert.Execute();
      insert.Reset();
    }
  }
  void Select(TSelectLogForm& Form, const QString& Log)
  {
    Form.TablesListBox->setCurrentItem(Form.TablesListBox->findItems(Log, Qt::MatchExactly).value(0));
  }
};

TEST_F(SelectLogFormTest, ListsTheLogsSelectsTheActiveOneAndCopiesASelectionIntoTheEdit)
{
  ASSERT_TRUE(FModule->SetLogName("B"));
  TSelectLogForm form(*FModule);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Select log");
  EXPECT_EQ(form.NewLogNameEdit->toolTip(), "Enter log name for create or select log");
  EXPECT_THAT(Items(*form.TablesListBox), ElementsAre("A", "B"));
  EXPECT_EQ(form.TablesListBox->currentItem()->text(), "B");
  Select(form, "A");
  EXPECT_EQ(form.NewLogNameEdit->text(), "A");
}

TEST_F(SelectLogFormTest, TypingALetterALogNameMayNotHoldIsRefused)
{
  TSelectLogForm form(*FModule);
  form.show();
  QTest::keyClicks(form.NewLogNameEdit, "Log 1-a_7");
  EXPECT_EQ(form.NewLogNameEdit->text(), "Log1a_7");
  ASSERT_THAT(Texts(), ElementsAre("Wrong letter", "Wrong letter"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error!");
  // Editing keys still work.
  QTest::keyClick(form.NewLogNameEdit, Qt::Key_Backspace);
  EXPECT_EQ(form.NewLogNameEdit->text(), "Log1a_");
  EXPECT_EQ(TestMessages().Count(), 2u);
}

TEST_F(SelectLogFormTest, OpenWithoutANameOrWithAReservedOneKeepsTheWindow)
{
  TSelectLogForm form(*FModule);
  form.show();
  ASSERT_EQ(form.TablesListBox->currentItem(), nullptr);
  QTest::mouseClick(form.OpenButton, Qt::LeftButton);
  EXPECT_TRUE(form.isVisible());
  QTest::keyClicks(form.NewLogNameEdit, "Modes");
  QTest::mouseClick(form.OpenButton, Qt::LeftButton);
  EXPECT_TRUE(form.isVisible());
  ASSERT_THAT(Texts(), ElementsAre("Enter not empty Log Name!", "Enter not valid Log Name!"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error");
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_THAT(SelectableLogNames(FModule->LogConnection), ElementsAre("A", "B"));
}

TEST_F(SelectLogFormTest, OpenOfANewNameCreatesTheLogAndMakesItActive)
{
  ASSERT_TRUE(FModule->SetLogName("A"));
  WhenSelectLogShown([](TSelectLogForm& Form) {
    // From the menu every button shows.
    EXPECT_TRUE(Form.CancelButton->isVisible());
    EXPECT_TRUE(Form.CopyButton->isVisible());
    Form.NewLogNameEdit->clear();
    QTest::keyClicks(Form.NewLogNameEdit, "Field_Day");
    QTest::keyClick(Form.NewLogNameEdit, Qt::Key_Return);
  });
  EXPECT_TRUE(RunLogSelection(*FModule, true));
  EXPECT_EQ(FModule->LogName(), "Field_Day");
  EXPECT_THAT(SelectableLogNames(FModule->LogConnection), ElementsAre("A", "B", "Field_Day"));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(SelectLogFormTest, DoubleClickOpensTheLogAndCancelLeavesTheActiveOne)
{
  ASSERT_TRUE(FModule->SetLogName("A"));
  WhenSelectLogShown([](TSelectLogForm& Form) { QTest::mouseClick(Form.CancelButton, Qt::LeftButton); });
  EXPECT_FALSE(RunLogSelection(*FModule, true));
  EXPECT_EQ(FModule->LogName(), "A");

  WhenSelectLogShown([this](TSelectLogForm& Form) {
    Select(Form, "B");
    QListWidget* list = Form.TablesListBox;
    // The view lays its items out lazily.
    list->doItemsLayout();
    const QRect place = list->visualItemRect(list->currentItem());
    // A double click as the system delivers it: a click, then the double
    // click on the item the click pressed.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
  });
  EXPECT_TRUE(RunLogSelection(*FModule, true));
  EXPECT_EQ(FModule->LogName(), "B");
}

TEST_F(SelectLogFormTest, RenameDeleteAndCopyRefuseTheActiveLog)
{
  ASSERT_TRUE(FModule->SetLogName("A"));
  TSelectLogForm form(*FModule);
  form.show();
  form.NewLogNameEdit->setText("C");
  QTest::mouseClick(form.RenameButton, Qt::LeftButton);
  QTest::mouseClick(form.DeleteButton, Qt::LeftButton);
  QTest::mouseClick(form.CopyButton, Qt::LeftButton);
  EXPECT_THAT(Texts(),
              ElementsAre("Can not rename active log!", "Can not delete active log!", "Can not copy log to yourself!"));
  EXPECT_THAT(Items(*form.TablesListBox), ElementsAre("A", "B"));
}

TEST_F(SelectLogFormTest, RenameAndDeleteActOnTheSelectedLogAndRefillTheList)
{
  ASSERT_TRUE(FModule->SetLogName("A"));
  TSelectLogForm form(*FModule);
  form.show();
  Select(form, "B");
  form.NewLogNameEdit->clear();
  QTest::mouseClick(form.RenameButton, Qt::LeftButton);
  EXPECT_THAT(Texts(), ElementsAre("Log name field is empty!\r\nEnter new log name in \"Log name\" edit"));
  form.NewLogNameEdit->setText("C");
  QTest::mouseClick(form.RenameButton, Qt::LeftButton);
  EXPECT_THAT(Items(*form.TablesListBox), ElementsAre("A", "C"));

  TestMessages().Clear();
  Select(form, "C");
  TestMessages().QueueAnswers({idCancel});
  QTest::mouseClick(form.DeleteButton, Qt::LeftButton);
  EXPECT_THAT(Items(*form.TablesListBox), ElementsAre("A", "C"));
  TestMessages().QueueAnswers({idOK});
  QTest::mouseClick(form.DeleteButton, Qt::LeftButton);
  EXPECT_THAT(Items(*form.TablesListBox), ElementsAre("A"));
  ASSERT_THAT(Texts(), ElementsAre("Are yuo sure?", "Are yuo sure?"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Delete log");
  EXPECT_EQ(TestMessages().Messages()[0].Flags & mbButtonsMask, unsigned(mbOKCancel));
}

TEST_F(SelectLogFormTest, CopyAddsTheOtherLogsQSOsAndReportsTheTotal)
{
  ASSERT_TRUE(FModule->SetLogName("A"));
  AddRows("B", {"K1AA", "DXCC_Statistic", "K2BB", "K3CC"});
  QSignalSpy recalculations(FModule.get(), &TLogDataModule::StatisticsLoadNeeded);
  TSelectLogForm form(*FModule);
  form.show();
  Select(form, "B");
  QTest::mouseClick(form.CopyButton, Qt::LeftButton);
  ASSERT_THAT(Texts(), ElementsAre("Total QSO Add: 3"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Add QSO");
  // The view of the active log shows the new QSOs.
  EXPECT_EQ(FModule->RecordCount(), 3);
  EXPECT_EQ(recalculations.count(), 1);
  EXPECT_EQ(WaitForm(), nullptr);
}

TEST_F(SelectLogFormTest, SelectBaseAndLogListsTheLogsOfAnotherFile)
{
  TSelectBaseAndLogForm form;
  EXPECT_EQ(form.windowTitle(), "Select Base and Log");
  form.OpenBaseFile(FModule->LogConnection.FileName());
  EXPECT_THAT(Items(*form.TablesListBox), ElementsAre("A", "B", "A_DXCCStat"));

  // OK does nothing while no log is selected.
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  form.TablesListBox->setCurrentRow(1);
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.SelectBaseName, FModule->LogConnection.FileName());
  EXPECT_EQ(form.SelectLogName, "B");
  EXPECT_FALSE(form.LogConnection.IsOpen());

  const QString notADatabase = FDir.path() + "/notes.qzd2";
  QFile file(notADatabase);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a database");
  file.close();
  TSelectBaseAndLogForm other;
  other.OpenBaseFile(notADatabase);
  EXPECT_EQ(other.TablesListBox->count(), 0);
  EXPECT_THAT(Texts(), ElementsAre("Error open DataBase!"));
}

// Start-up on a fresh data folder: no log exists, so the log selection comes
// up without the management buttons and the log typed there is opened.
class StartupLogSelection : public TRecordedRun {
protected:
  void TearDown() override
  {
    if (FForm) {
      FForm->close();
      FForm->FormDestroy();
      FForm.reset();
    }
    TRecordedRun::TearDown();
  }
  std::unique_ptr<TMainForm> FForm;
};

TEST_F(StartupLogSelection, AFreshDataFolderAsksForALogAndOpensIt)
{
  RegisterProgramWindows();
  bool shown = false;
  WhenSelectLogShown([&shown](TSelectLogForm& Form) {
    shown = true;
    for (QPushButton* hidden : {Form.CancelButton, Form.RenameButton, Form.DeleteButton, Form.CopyButton}) {
      EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    }
    EXPECT_TRUE(Form.OpenButton->isVisible());
    // A log must be chosen: Esc does not end the window.
    QTest::keyClick(&Form, Qt::Key_Escape);
    EXPECT_TRUE(Form.isVisible());
    QTest::keyClicks(Form.NewLogNameEdit, "MyLog");
    QTest::mouseClick(Form.OpenButton, Qt::LeftButton);
  });
  FForm = std::make_unique<TMainForm>(Arguments(), TestProgramFolder(), RecordedLinks());
  ASSERT_FALSE(FForm->StartupFailed());
  EXPECT_TRUE(shown);
  EXPECT_EQ(FForm->LogDataModule()->LogName(), "MyLog");
}

TEST_F(StartupLogSelection, ClosingTheWindowWithoutALogEndsTheStartWithAMessageAndNoCopies)
{
  RegisterProgramWindows();
  // Every copy of the end is asked for: none may run without a log.
  for (const char* key : {"BackupToADIF", "ExitBackup", "BackupToArchive"}) {
    WriteMainSetting(FData, QStringLiteral("BackupSetup"), QLatin1String(key), QStringLiteral("1"));
  }
  // The title bar's close button: the window ends without a log.
  WhenSelectLogShown([](TSelectLogForm& Form) { Form.close(); });
  FForm = std::make_unique<TMainForm>(Arguments(), TestProgramFolder(), RecordedLinks());
  EXPECT_TRUE(FForm->StartupFailed());
  EXPECT_TRUE(FForm->LogDataModule()->LogName().isEmpty());
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages().front().Caption, QStringLiteral("Zelqo will be terminated with error!"));
  EXPECT_THAT(Texts(), ElementsAre(QString::fromLatin1(NoLogOpenedText)));
  // Nothing ran without the log: no view, no main window, no tool window.
  EXPECT_FALSE(FSequence.contains(QStringLiteral("STEP LoadLanguage")));
  EXPECT_TRUE(FSequence.contains(QStringLiteral("HOOK EndCompanionProcesses")));
  EXPECT_FALSE(FForm->isVisible());
  EXPECT_EQ(QSOEntryForm(), nullptr);

  FForm->FormDestroy();
  EXPECT_EQ(TestMessages().Count(), 1u) << TestMessages().AllText().toStdString();
  EXPECT_FALSE(FSequence.contains(QStringLiteral("STEP Databases compacted")));
  EXPECT_FALSE(FSequence.contains(QStringLiteral("STEP Create ADIF file")));
  QStringList written;
  for (const QString& folder : {FData, FData + QStringLiteral("/Log")}) {
    written << QDir(folder).entryList(
        {QStringLiteral("*_bkp"), QStringLiteral("*.adi"), QStringLiteral("*.zip"), QStringLiteral("*_Backup*")},
        QDir::Files);
  }
  EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
}

}  // namespace
