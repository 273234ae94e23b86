// The import window under the offscreen platform: it says when duplicates
// are not looked for, and after an import that went wrong it stays open
// behind the summary, so the operator can mend and import again.

#include "Utils/ThreadHelper.h"
#include "logstore/gui/ImportForm.h"
#include "tests/logstore/ImportFixture.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestData.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

// Drives a TImportForm on the fixture's log module and checks its labels, visibility and dialog
// result. SetUp creates and selects the Main table, then saves the global AppState and switches it
// to asRunning; TearDown puts it back. The test runs two imports through the same form, so the
// second starts from what the first left.
class ImportWindowTest : public TImportTest {
protected:
  void SetUp() override
  {
    TImportTest::SetUp();
    FModule->CreateTable("Main");
    ASSERT_TRUE(FModule->SetLogName("Main"));
    FAppState = AppState.load();
    AppState = asRunning;
  }
  void TearDown() override
  {
    AppState = FAppState;
    TImportTest::TearDown();
  }
  // TearDown runs even when an assertion ends SetUp before the save, and then stores this initial
  // value.
  TAppState FAppState = asCreated;
};

TEST_F(ImportWindowTest, SaysDupeCheckOffAndStaysOpenAfterAnError)
{
  TImportForm form(*FModule, importADIF);
  EXPECT_FALSE(form.CheckDupesCheckBox->isChecked()) << "off by default";
  EXPECT_EQ(form.DupeLabel->text(), "Dupe records: 0  Dupe check off");
  form.CheckDupesCheckBox->setChecked(true);
  EXPECT_EQ(form.DupeLabel->text(), "Dupe records: 0");
  // Off again, so the import below reports the check as off.
  form.CheckDupesCheckBox->setChecked(false);

  form.show();
  TestMessages().Clear();
  form.FileNameEdit->setText(TestDataFile("adif/log4om_cut_damaged.adi"));
  // click() calls its slots directly and no events are processed afterwards, so the import must
  // have finished when it returns.
  form.ImportButton->click();
  EXPECT_TRUE(form.isVisible()) << "an error's summary leaves the window open";
  EXPECT_EQ(form.ErrorLabel->text(), "Error records: 1");
  EXPECT_EQ(form.DupeLabel->text(), "Dupe records: 0  Dupe check off");
  // Fatal on a mismatch, because the next line indexes the first message.
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Import result:");
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Dupe records  : 0 (Dupe check off)"));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("ConvertFromADIF_BadRecords.adi"));
  EXPECT_TRUE(form.ImportButton->isEnabled());

  form.FileNameEdit->setText(TestDataFile("adif/log4om_cut_values_kept.adi"));
  form.ImportButton->click();
  EXPECT_FALSE(form.isVisible()) << "an import without errors closes the window";
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace
