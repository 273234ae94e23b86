/*
 * Drives the contact entry form against a real log and checks both what the form shows and what
 * reaches the Log1 table. The fixture supplies the module, the saver and the settings. A test
 * fills the form by key events or direct setters, calls SaveQSO or presses a key, then reads the
 * row back by the key returned or through SQL. Answers to messages and handlers for modal dialogs
 * have to be queued before the call that opens them, because that call does not return until they
 * are answered. Two tests run a second process that holds the log's write lock, to see how a save
 * waits or gives up.
 */
#include "ui/gui/QSOEntryForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/FormRegistry.h"
#include "controls/gui/EditQZ.h"
#include "logstore/DataBaseModule.h"
#include "logstore/QSOSave.h"
#include "tests/logstore/ShippedDatabases.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ModalDialogs.h"
#include "tests/ui/QSOEntryFixture.h"
#include "ui/gui/SetQSOEntryDateTimeForm.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <gmock/gmock.h>

#include <functional>

using testing::HasSubstr;

namespace {

// The tag index of a field is also its position in the record, so a test can name a column instead
// of remembering its number.
QVariant At(const TLogRecord& Values, const char* Name)
{
  return Values[size_t(GetFieldTagIndex(QLatin1String(Name)))];
}

class QSOEntryTest : public TQSOEntryFixture {
protected:
  // The base fixture is set up first, then the radio state every test here starts from: 7025000
  // and CW. That is where the 40M band, the 7.025 frequency and the 599 reports expected further
  // down come from.
  void SetUp() override
  {
    TQSOEntryFixture::SetUp();
    UseSavedRadio(7025000, "CW");
  }
  // A failed read is recorded as a failure but does not stop the test; the caller then gets the
  // record as ReadLogRow left it.
  TLogRecord Row(qint64 Key)
  {
    TLogRecord values;
    EXPECT_TRUE(ReadLogRow(*FModule, Key, values));
    return values;
  }
  int LogCount() { return FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log1").toInt(); }
  // The calls of the log in the order they were saved.
  QStringList Calls()
  {
    QStringList calls;
    TSqlStatement query = FModule->LogConnection.Prepare("SELECT Call FROM Log1 ORDER BY KeyField");
    while (query.Step()) {
      calls << query.ColumnText(0);
    }
    return calls;
  }
  // The text of every shown line field, by log field.
  QStringList LineTexts(TQSOEntryForm& Form)
  {
    QStringList fields;
    Form.GetVisibleLogFields(fields);
    QStringList texts{Form.CallEdit->Text()};
    for (const QString& field : fields) {
      texts << field + "=" + Form.GetTextFromEditForLogField(GetFieldTagIndex(field));
    }
    return texts;
  }
};

// Another copy of the program in the middle of an import into the same log:
// the sqlite3 shell holds the log's write lock (one imported row in an open
// BEGIN IMMEDIATE) for HoldSeconds, then commits.
class TImportingCopy {
public:
  // Returns true only while the lock is really held. A missing sqlite3 shell, a failed start or a
  // shell that ended before the wait was over all give false. The caller should save right after
  // it, since the HoldSeconds are already running.
  bool Start(const QString& LogFile, int HoldSeconds)
  {
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    // With -bail the shell ends at the first SQL error, so a BEGIN or INSERT that fails ends the
    // process and the wait below with it, instead of running on without the lock.
    if (shell.isEmpty() ||
        !FProcess.Start(shell,
                        {"-bail", LogFile, "BEGIN IMMEDIATE;", "INSERT INTO Log1(Call) VALUES('IMPORT');",
                         QString(".shell sleep %1").arg(HoldSeconds), "COMMIT;"},
                        false)) {
      return false;
    }
    // The journal beside the file exists from the first written row until
    // the commit.
    return WaitFor([&] { return QFileInfo::exists(LogFile + "-journal") || !FProcess.Running(); }) &&
           FProcess.Running();
  }
  // True once the copy committed and ended.
  bool WaitForEnd()
  {
    return WaitFor([&] { return !FProcess.Running(); }) && FProcess.ExitCode() == 0;
  }

private:
  // Polls every 10 ms and gives up after 10 seconds, well above the 2 and 3 seconds the tests hold
  // the lock. The condition is tested before the clock, so one that already holds returns at once.
  // No events are processed while it sleeps.
  static bool WaitFor(const std::function<bool()>& Done)
  {
    QElapsedTimer timer;
    timer.start();
    while (!Done()) {
      if (timer.elapsed() > 10000) {
        return false;
      }
      QThread::msleep(10);
    }
    return true;
  }

  TChildProcess FProcess;
};

TEST_F(QSOEntryTest, DefaultLinesAreBoundAsTheDefaultTable)
{
  TQSOEntryForm& form = Form();
  QStringList fields;
  form.GetVisibleLogFields(fields);
  // Only the first six fields are compared; further visible lines do not disturb the test.
  EXPECT_EQ(fields.mid(0, 6), QStringList({"RSTR", "RSTS", "Name", "QTH", "Via", "WWLoc"}));
  // Tag 67 is the State field, and tag 1 leads to the call edit itself rather than to one of the
  // lines.
  EXPECT_NE(form.FindEditForLogField(67), nullptr);
  EXPECT_EQ(form.FindEditForLogField(1), form.CallEdit);
}

TEST_F(QSOEntryTest, LegacyTagIsConvertedAndDeleted)
{
  // An old tag of 113 has to come back as 67. Reading the key again with 11111 as the default, and
  // getting just that, proves that the key is gone and not merely rewritten.
  FView->WriteInteger(QSOEntrySection, "Dop1Edit_3_Tag", 113);
  const TEntryFieldBinding binding = ReadEntryFieldBinding(FView.get(), 3, 0);
  EXPECT_EQ(binding.Tag, 67);
  EXPECT_EQ(FView->ReadInteger(QSOEntrySection, "Dop1Edit_3_Tag", 11111), 11111);
}

TEST_F(QSOEntryTest, TypingACallFillsTheCountryLabels)
{
  TQSOEntryForm& form = Form();
  form.CallEdit->setFocus();
  // Typed in lower case on purpose: the edit has to turn it into upper case while the country
  // lookup follows the typing.
  QTest::keyClicks(form.CallEdit, "dl1abc");
  EXPECT_EQ(form.CallEdit->Text(), "DL1ABC");
  EXPECT_THAT(form.CountryLabel->text().toStdString(), HasSubstr("[EU] DL: Fed. Rep. of Germany"));
  EXPECT_THAT(form.AzDistLatLonLabel->text().toStdString(), HasSubstr("SP/LP: "));
  EXPECT_THAT(form.WAZITUSunSetLabel->text().toStdString(), HasSubstr("WAZ:14/ITU:28/UTC:"));
  // The report fields were reset to the CW report.
  EXPECT_EQ(form.GetTextFromEditForLogField(10), "599");
}

TEST_F(QSOEntryTest, EnterSavesARowWithTheRadioBandAndMode)
{
  // The option is written before the form is first asked for, so that a form reading its menu
  // states on creation finds Enter set to save.
  FView->WriteBool(QSOEntrySection, "EnterSaveQSOMenu_Checked", true);
  TQSOEntryForm& form = Form();
  form.CallEdit->setFocus();
  QTest::keyClicks(form.CallEdit, "K1ABC");
  // Tag 11 is Name. Text set by code is capitalized as well, word by word: "john smith" becomes
  // "John Smith".
  form.SetTextForEditForLogField(11, "john smith", false, false);
  EXPECT_EQ(form.GetTextFromEditForLogField(11), "John Smith");
  QTest::keyClick(form.CallEdit, Qt::Key_Return);
  // Without exactly one row the key read next would mean nothing, so the test stops here.
  ASSERT_EQ(LogCount(), 1);
  const qint64 key = FModule->LogConnection.QueryValue("SELECT MAX(KeyField) FROM Log1").toLongLong();
  const TLogRecord row = Row(key);
  EXPECT_EQ(At(row, "Call").toString(), "K1ABC");
  EXPECT_EQ(At(row, "Name").toString(), "John Smith");
  EXPECT_EQ(At(row, "BandADIF").toString(), "40M");
  EXPECT_EQ(At(row, "Mode").toString(), "CW");
  EXPECT_DOUBLE_EQ(At(row, "Freq").toDouble(), 7.025);
  EXPECT_EQ(At(row, "RSTS").toString(), "599");
  // The entry is empty again for the next contact.
  EXPECT_EQ(form.CallEdit->Text(), "");
  EXPECT_EQ(form.GetTextFromEditForLogField(11), "");
}

TEST_F(QSOEntryTest, NextCallMovesIntoTheCallFieldAfterASave)
{
  TQSOEntryForm& form = Form();
  form.CallEdit->SetText("K1ABC");
  form.NextCallEdit->SetText("W2XYZ");
  // SaveQSO returns the key of the saved row, or -1 when nothing was saved.
  EXPECT_GE(form.SaveQSO(), 0);
  EXPECT_EQ(form.CallEdit->Text(), "W2XYZ");
  EXPECT_EQ(form.NextCallEdit->Text(), "");
}

TEST_F(QSOEntryTest, CheckWarningsAskSaveAnywayAndNoKeepsTheEntry)
{
  // The shipped reference database: "MA" is a state of K, "XX" none.
  ASSERT_TRUE(CopyShippedDatabases(FDir.path() + "/DATA/"));
  TDataBaseModule reference(FDir.path());
  ASSERT_EQ(reference.Tag, 0);
  SetDataBaseModule(&reference);
  // Declared after the module, so it is destroyed before it: the global pointer is back to null by
  // the time the module goes, also when an ASSERT leaves the test early.
  const std::unique_ptr<void, void (*)(void*)> closeReference(&reference, [](void*) { SetDataBaseModule(nullptr); });
  EXPECT_TRUE(CheckEntryFields("K1ABC", "MA", "", "", true));
  EXPECT_EQ(TestMessages().Count(), 0u);
  TQSOEntryForm& form = Form();
  form.CallEdit->SetText("K1ABC");
  form.SetTextForEditForLogField(67, "XX", false, false);

  // The question is asked inside SaveQSO, so its answer has to be waiting beforehand. No gives -1,
  // no row, and the call still in the entry.
  TestMessages().QueueAnswers({idNo});
  EXPECT_EQ(form.SaveQSO(), -1);
  EXPECT_EQ(LogCount(), 0);
  EXPECT_EQ(form.CallEdit->Text(), "K1ABC");
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Field \"State\" is not finding for this country!"));

  // The recorded messages are dropped before the second attempt. The entry was not touched in
  // between, so Yes alone makes the difference between refusing and saving.
  TestMessages().Clear();
  TestMessages().QueueAnswers({idYes});
  EXPECT_GE(form.SaveQSO(), 0);
  EXPECT_EQ(LogCount(), 1);
}

TEST_F(QSOEntryTest, IOTACheckRefusesABadReferenceAndAcceptsAnEmptyOne)
{
  EXPECT_TRUE(CheckEntryFields("K1ABC", "", "", "", true));
  EXPECT_EQ(TestMessages().Count(), 0u);
  TestMessages().QueueAnswers({idNo});
  // The result is the operator's answer: the same "EU-12", with two digits where an IOTA reference
  // has three, gives false after No and true after Yes. An empty reference passes without any
  // question.
  EXPECT_FALSE(CheckEntryFields("K1ABC", "", "", "EU-12", true));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Field \"IOTA\" not valid!\r\nSave anyway?"));
  TestMessages().QueueAnswers({idYes});
  EXPECT_TRUE(CheckEntryFields("K1ABC", "", "", "EU-12", true));
}

TEST_F(QSOEntryTest, EditModeLoadsTheLastQSOAndUpdatesIt)
{
  TQSOEntryForm& form = Form();
  form.CallEdit->SetText("K1ABC");
  const qint64 key = form.SaveQSO();
  ASSERT_GE(key, 0);
  // The row was written past the open data set; it is reopened so that edit mode can find the new
  // row as the last one.
  FModule->LogDataSetOpenAndSort(false);
  form.SetEditMode(true);
  EXPECT_EQ(form.CallEdit->Text(), "K1ABC");
  EXPECT_EQ(form.EditKey(), key);
  EXPECT_EQ(form.Caption(), "Edit mode!");
  form.SetTextForEditForLogField(12, "boston", false, false);
  // Saving in edit mode returns the key that was loaded and leaves the count at one, which shows
  // an update and not a second insert.
  EXPECT_EQ(form.SaveQSO(), key);
  EXPECT_EQ(LogCount(), 1);
  EXPECT_EQ(At(Row(key), "QTH").toString(), "Boston");
  EXPECT_EQ(form.CallEdit->Text(), "K1ABC");  // still shown in edit mode
  int escape = Qt::Key_Escape;
  form.FormKeyDown(form.CallEdit, escape, Qt::NoModifier);
  EXPECT_FALSE(form.EditMode());
  EXPECT_EQ(form.CallEdit->Text(), "");
}

TEST_F(QSOEntryTest, ReportStepsWithTheArrowKeys)
{
  // The middle digit moves by one, so 579 becomes 589. Above 599 the report goes on as 599+10 up
  // to 599+50 and comes back the same way. Both ends, 599+50 and 519, stay where they are, and a
  // report with a letter in it is returned unchanged.
  EXPECT_EQ(StepReport("579", true), "589");
  EXPECT_EQ(StepReport("599", true), "599+10");
  EXPECT_EQ(StepReport("599+50", true), "599+50");
  EXPECT_EQ(StepReport("599+10", false), "599");
  EXPECT_EQ(StepReport("519", false), "519");
  EXPECT_EQ(StepReport("5N9", true), "5N9");
  EXPECT_EQ(CapitalizeNameText("j.r. smith"), "J.R. Smith");
}

TEST_F(QSOEntryTest, WithoutAnOwnPositionNoBeamOrDistanceIsShownOrStored)
{
  TQSOEntryForm& form = Form();
  const int distance = GetFieldTagIndex("Distance");
  struct TCase {
    TGeoPosition Home;
    bool Known;
  };
  // 0 N 0 E is what a station without a locator or home degrees reads as.
  for (const TCase& c : {TCase{{52.5, 13.4}, true}, TCase{{}, false}}) {
    SCOPED_TRACE(c.Known ? "own position known" : "own position unset");
    // The home position is global and is read anew for each call typed, so one form serves both
    // cases. The save at the end of the first round empties the entry for the second.
    MyData.HomeCoordinate = c.Home;
    form.CallEdit->setFocus();
    QTest::keyClicks(form.CallEdit, "K1ABC");
    // The country and the DX position are shown either way.
    EXPECT_THAT(form.CountryLabel->text().toStdString(), HasSubstr("K: United States"));
    EXPECT_THAT(form.AzDistLatLonLabel->text().toStdString(), HasSubstr("°N"));
    EXPECT_FALSE(form.BottomPanels[1]->text().isEmpty());
    EXPECT_EQ(form.AzDistLatLonLabel->text().contains("SP/LP: "), c.Known);
    EXPECT_EQ(form.BottomPanels[0]->text().contains(" km."), c.Known);
    EXPECT_EQ(form.BottomPanels[0]->text().isEmpty(), !c.Known);
    int heading = 0;
    // The return value tells whether there is a heading at all; the heading variable itself is not
    // checked.
    EXPECT_EQ(EntryBeamHeading("K1ABC", heading), c.Known);

    const qint64 key = form.SaveQSO();
    ASSERT_GE(key, 0);
    const double stored = Row(key)[size_t(distance)].toDouble();
    if (c.Known) {
      EXPECT_GT(stored, 5000);
    } else {
      EXPECT_EQ(stored, -1);  // unknown, shown as nothing
    }
  }
  // An edit made while the position is unset keeps the distance stored
  // from a known one.
  const qint64 first = FModule->LogConnection.QueryValue("SELECT MIN(KeyField) FROM Log1").toLongLong();
  // The smallest key is the row saved in the first round, with the position known. The loop ended
  // with the position unset, so this post would store -1 if it worked the distance out again.
  TLogRecord values = Row(first);
  const double known = values[size_t(distance)].toDouble();
  FSave->PostQSO(values, false);
  EXPECT_EQ(Row(first)[size_t(distance)].toDouble(), known);
}

TEST_F(QSOEntryTest, AnImpossibleDateInTheDateDialogSavesNothing)
{
  RegisterQSOEntryForm([this] { return FModule.get(); }, [this] { return FSave.get(); },
                       [this] { return FView.get(); });
  std::unique_ptr<TQSOEntryForm> form(dynamic_cast<TQSOEntryForm*>(CreateFormByClassName("TQSOEntryForm", nullptr)));
  // The providers are needed only while the form is being created, so they are taken back at once
  // and cannot outlive the fixture.
  RegisterQSOEntryForm(nullptr, nullptr, nullptr);
  ASSERT_NE(form, nullptr);
  form->SetDateTimeQSOMenu = true;
  form->CallEdit->SetText("K1ABC");
  bool refused = false;
  // The handler has to be in place before SaveQSO, which stays inside the dialog's loop. February
  // has no 31st, so OK must leave the dialog open; that is noted in refused. The reject is then
  // needed to end the loop and let SaveQSO return -1.
  WhenModalShown<TSetQSOEntryDateTimeForm>([&refused](TSetQSOEntryDateTimeForm& Dialog) {
    Dialog.DateBeginEdit->setText("31.02.2026");
    Dialog.OKButton->click();
    refused = Dialog.isVisible();
    Dialog.reject();
  });
  EXPECT_EQ(form->SaveQSO(), -1);
  EXPECT_TRUE(refused);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Begin QSO date: \"31.02.2026\" is not a valid date!"));
  EXPECT_EQ(LogCount(), 0);
  EXPECT_EQ(form->CallEdit->Text(), "K1ABC");
}

TEST_F(QSOEntryTest, ASaveWaitsWhileAnotherCopyImportsIntoTheLog)
{
  // The import holds the lock longer than the connection's own wait: the
  // save's write waits longer.
  FModule->LogConnection.SetBusyTimeout(500);
  TQSOEntryForm& form = Form();
  form.CallEdit->SetText("K1ABC");
  TImportingCopy import;
  // The lock is held for 2 seconds against a connection timeout of 500 ms, so an ordinary wait
  // would run out before the commit.
  ASSERT_TRUE(import.Start(FModule->LogConnection.FileName(), 2));
  EXPECT_GE(form.SaveQSO(), 0);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  // The import's row came first: the save waited for its commit.
  EXPECT_EQ(Calls(), QStringList({"IMPORT", "K1ABC"}));
  EXPECT_EQ(form.CallEdit->Text(), "");
  EXPECT_TRUE(import.WaitForEnd());
  // The longer wait belongs to the save alone: afterwards the connection has its own 500 ms again.
  EXPECT_EQ(FModule->LogConnection.BusyTimeout(), 500);
}

TEST_F(QSOEntryTest, ASaveThatStillFindsTheLogLockedKeepsTheQSOInTheEntry)
{
  // The reverse of the test before: the write waits only 200 ms while the lock lasts 3 seconds, so
  // the save has to fail.
  FSave->SetWriteBusyTimeout(200);
  TQSOEntryForm& form = Form();
  form.CallEdit->SetText("K1ABC");
  form.SetTextForEditForLogField(efName, "john", false, false);
  form.SetTextForEditForLogField(efQTH, "boston", false, false);
  form.SetTextForEditForLogField(efWWLoc, "FN42", false, false);
  form.NextCallEdit->SetText("W2XYZ");
  // Taken after the setters have capitalized the texts, so it holds what the form shows and can be
  // compared as it is after the failed save.
  const QStringList typed = LineTexts(form);
  TImportingCopy import;
  ASSERT_TRUE(import.Start(FModule->LogConnection.FileName(), 3));

  EXPECT_EQ(form.SaveQSO(), -1);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("The QSO was not saved: "));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("database is locked"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error!"));
  EXPECT_EQ(LineTexts(form), typed);
  EXPECT_EQ(form.NextCallEdit->Text(), "W2XYZ");
  // Readers are still let in while the other copy holds the write lock, and its row is not
  // committed yet, so the count is zero and not one.
  EXPECT_EQ(LogCount(), 0);

  // Once the import is done the same entry saves as typed.
  ASSERT_TRUE(import.WaitForEnd());
  const qint64 key = form.SaveQSO();
  ASSERT_GE(key, 0);
  EXPECT_EQ(Calls(), QStringList({"IMPORT", "K1ABC"}));
  EXPECT_EQ(At(Row(key), "QTH").toString(), "Boston");
  EXPECT_EQ(At(Row(key), "WWLoc").toString(), "FN42");
}

TEST_F(QSOEntryTest, RegisteredByName)
{
  RegisterQSOEntryForm([this] { return FModule.get(); }, [this] { return FSave.get(); },
                       [this] { return FView.get(); });
  std::unique_ptr<QWidget> window(CreateFormByClassName("TQSOEntryForm", nullptr));
  ASSERT_NE(window, nullptr);
  // The form created by its class name also becomes the one that QSOEntryForm() returns.
  EXPECT_EQ(QSOEntryForm(), window.get());
  // Later tests must not reach this fixture's module through the registry.
  RegisterQSOEntryForm(nullptr, nullptr, nullptr);
}

}  // namespace
