// The QSL-information window on a real SQLite log: its marks, date and
// legend saved into the current QSO, and "Cancel" giving back the stored
// values.

#include "ui/gui/EditQSLInfoForm.h"

#include "Utils/GlobalVariable.h"
#include "logstore/QSOSave.h"
#include "platform/DateTime.h"
#include "tests/logstore/LogStoreFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class EditQSLInfoFormTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    // The state is shared by the whole program, so the old value is kept here and put back in
    // TearDown.
    FAppState = AppState.load();
    AppState = asRunning;
    ASSERT_TRUE(OpenLog1());
    AddQSO(*FModule, {QStringLiteral("UA1ABC"), 45000, 0.5, QStringLiteral("CW")});
    FModule->LogDataSetOpenAndSort(false);
    // The form edits the record under the cursor, so the cursor has to stand on the QSO before the
    // form is built.
    ASSERT_TRUE(FModule->MoveTo(0));
    FSave = std::make_unique<TQSOSave>(*FModule, FSaveSettings);
    FForm = std::make_unique<TEditQSLInfoForm>(*FModule, *FSave);
    FForm->show();
  }
  void TearDown() override
  {
    // The form was built on FSave, and both on the module, so they go in the reverse order of
    // their making.
    FForm.reset();
    FSave.reset();
    AppState = FAppState;
    TLogStoreTest::TearDown();
  }
  QVariant Stored(const char* Field)
  {
    // Reading by SQL goes past the editor and the data set, so only posted values are seen. The
    // query selects no particular QSO, so it suits a log holding one.
    return FModule->LogConnection.QueryValue(QStringLiteral("SELECT %1 FROM Log1").arg(QLatin1String(Field)));
  }
  template <typename TEdit>
  TEdit* Edit(const char* Field)
  {
    // The result is null when the field has no editor or one of another type.
    return qobject_cast<TEdit*>(FForm->FieldEditor(QLatin1String(Field)));
  }

  TQSOSaveSettings FSaveSettings;
  std::unique_ptr<TQSOSave> FSave;
  std::unique_ptr<TEditQSLInfoForm> FForm;
  TAppState FAppState = asCreated;
};

TEST_F(EditQSLInfoFormTest, SavePostsTheMarksDateAndLegendOfTheCurrentQSO)
{
  EXPECT_EQ(FForm->Caption(), QStringLiteral("Edit QSL info"));
  for (const char* field : {"QSLR", "LoTWR", "eQSLR", "ClublogR", "QSLS", "LoTWS", "eQSLS", "ClublogS", "QSLRequest"}) {
    ASSERT_NE(Edit<QCheckBox>(field), nullptr) << field;
    EXPECT_TRUE(FForm->FieldEditor(QLatin1String(field))->isEnabled()) << field;
  }
  Edit<QCheckBox>("QSLR")->click();
  Edit<QCheckBox>("QSLRequest")->click();
  QTest::keyClicks(Edit<QLineEdit>("QSLR_Legend"), QStringLiteral("Buro"));
  // The clicks and typing alone put the editor into the edit state; saving posts the record and
  // returns it to browse.
  EXPECT_EQ(FForm->Editor.State(), dssEdit);
  FForm->SaveButton->click();
  EXPECT_EQ(FForm->Editor.State(), dssBrowse);
  EXPECT_EQ(Stored("QSLR").toInt(), 1);
  EXPECT_EQ(Stored("QSLRequest").toInt(), 1);
  EXPECT_EQ(Stored("LoTWR").toInt(), 0);
  EXPECT_EQ(Stored("QSLR_Legend").toString(), QStringLiteral("Buro"));
  // A missing date stays missing; a date set is stored.
  EXPECT_TRUE(Stored("QSLR_Date").isNull());
  Edit<QDateEdit>("QSLS_Date")->setDate(QDate(2026, 12, 18));
  // setDate in code does not emit editingFinished, which Qt sends when the user leaves the field
  // or presses Enter, so the test emits it.
  emit Edit<QDateEdit>("QSLS_Date")->editingFinished();
  FForm->SaveButton->click();
  EXPECT_TRUE(Stored("QSLR_Date").isNull());
  EXPECT_DOUBLE_EQ(Stored("QSLS_Date").toDouble(), DateToSerial(QDate(2026, 12, 18)));
}

// The window shows the QSO the log cursor moves to.
TEST_F(EditQSLInfoFormTest, FollowsTheLogCursor)
{
  AddQSO(*FModule, {QStringLiteral("DL1ABC"), 45001, 0.5, QStringLiteral("CW")});
  // Each QSO gets its own call as legend, so the legend shown tells which record the form is on.
  // The update bypasses the data set, which is therefore opened again.
  FModule->LogConnection.Execute(QStringLiteral("UPDATE Log1 SET QSLS_Legend = Call"));
  FModule->LogDataSetOpenAndSort(false);
  QStringList shown;
  for (int row : {0, 1}) {
    ASSERT_TRUE(FModule->MoveTo(row));
    FForm->FollowCursor();
    shown << Edit<QLineEdit>("QSLS_Legend")->text();
  }
  // Which QSO is in which row depends on the log's sorting; the test only needs both to have been
  // shown.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, QStringList({QStringLiteral("DL1ABC"), QStringLiteral("UA1ABC")}));
}

TEST_F(EditQSLInfoFormTest, CancelGivesBackTheStoredValues)
{
  Edit<QCheckBox>("eQSLS")->click();
  QTest::keyClicks(Edit<QLineEdit>("QSLS_Legend"), QStringLiteral("Direct"));
  FForm->CancelButton->click();
  EXPECT_EQ(FForm->Editor.State(), dssBrowse);
  EXPECT_FALSE(Edit<QCheckBox>("eQSLS")->isChecked());
  EXPECT_TRUE(Edit<QLineEdit>("QSLS_Legend")->text().isEmpty());
  EXPECT_EQ(Stored("eQSLS").toInt(), 0);
  EXPECT_TRUE(Stored("QSLS_Legend").toString().isEmpty());
  // Closing drops a pending edit as well.
  Edit<QCheckBox>("LoTWS")->click();
  // The window deletes itself after closing, so the unique_ptr gives it up first, or it would be
  // deleted twice. TearDown then resets an empty pointer.
  FForm.release()->close();
  // Deferred deletions wait for the event loop, which does not run here, so they are carried out
  // now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Stored("LoTWS").toInt(), 0);
  // The data set holds its own copy of the record, which must have dropped the edit too, not just
  // the table.
  EXPECT_FALSE(FModule->LogDataSet.FindField(QStringLiteral("LoTWS"))->Value().toBool());
}

}  // namespace
