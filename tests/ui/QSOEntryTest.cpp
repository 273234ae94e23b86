#include "ui/gui/QSOEntryForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/FormRegistry.h"
#include "controls/gui/EditQZ.h"
#include "logstore/QSOSave.h"
#include "tests/ui/QSOEntryFixture.h"

#include <QLabel>
#include <QTest>

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

QVariant At(const TLogRecord& Values, const char* Name)
{
  return Values[size_t(GetFieldTagIndex(QLatin1String(Name)))];
}

class QSOEntryTest : public TQSOEntryFixture {
protected:
  void SetUp() override
  {
    TQSOEntryFixture::SetUp();
    EntryRadioSource() = [] {
      TEntryRadioState radio;
      radio.TxFreqHz = radio.RxFreqHz = 7025000;
      radio.Mode = "CW";
      return radio;
    };
  }
  TLogRecord Row(qint64 Key)
  {
    TLogRecord values;
    EXPECT_TRUE(ReadLogRow(*FModule, Key, values));
    return values;
  }
  int LogCount() { return FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log1").toInt(); }
};

TEST_F(QSOEntryTest, DefaultLinesAreBoundAsTheDefaultTable)
{
  TQSOEntryForm& form = Form();
  QStringList fields;
  form.GetVisibleLogFields(fields);
  EXPECT_EQ(fields.mid(0, 6), QStringList({"RSTR", "RSTS", "Name", "QTH", "Via", "WWLoc"}));
  EXPECT_NE(form.FindEditForLogField(67), nullptr);
  EXPECT_EQ(form.FindEditForLogField(1), form.CallEdit);
}

TEST_F(QSOEntryTest, LegacyTagIsConvertedAndDeleted)
{
  FView->WriteInteger(QSOEntrySection, "Dop1Edit_3_Tag", 113);
  const TEntryFieldBinding binding = ReadEntryFieldBinding(FView.get(), 3, 0);
  EXPECT_EQ(binding.Tag, 67);
  EXPECT_EQ(FView->ReadInteger(QSOEntrySection, "Dop1Edit_3_Tag", 11111), 11111);
}

TEST_F(QSOEntryTest, TypingACallFillsTheCountryLabels)
{
  TQSOEntryForm& form = Form();
  form.CallEdit->setFocus();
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
  FView->WriteBool(QSOEntrySection, "EnterSaveQSOMenu_Checked", true);
  TQSOEntryForm& form = Form();
  form.CallEdit->setFocus();
  QTest::keyClicks(form.CallEdit, "K1ABC");
  form.SetTextForEditForLogField(11, "john smith", false, false);
  EXPECT_EQ(form.GetTextFromEditForLogField(11), "John Smith");
  QTest::keyClick(form.CallEdit, Qt::Key_Return);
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
  EXPECT_GE(form.SaveQSO(), 0);
  EXPECT_EQ(form.CallEdit->Text(), "W2XYZ");
  EXPECT_EQ(form.NextCallEdit->Text(), "");
}

TEST_F(QSOEntryTest, CheckWarningsAskSaveAnywayAndNoKeepsTheEntry)
{
  EntryCheckServices().IsValidStateCode = [](const QString& MainPref, const QString& State) {
    return MainPref == "K" && State == "MA";
  };
  TQSOEntryForm& form = Form();
  form.CallEdit->SetText("K1ABC");
  form.SetTextForEditForLogField(67, "XX", false, false);

  TestMessages().QueueAnswers({idNo});
  EXPECT_EQ(form.SaveQSO(), -1);
  EXPECT_EQ(LogCount(), 0);
  EXPECT_EQ(form.CallEdit->Text(), "K1ABC");
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Field \"State\" is not finding for this country!"));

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
  FModule->LogDataSetOpenAndSort(false);
  form.SetEditMode(true);
  EXPECT_EQ(form.CallEdit->Text(), "K1ABC");
  EXPECT_EQ(form.EditKey(), key);
  EXPECT_EQ(form.Caption(), "Edit mode!");
  form.SetTextForEditForLogField(12, "boston", false, false);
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
  EXPECT_EQ(StepReport("579", true), "589");
  EXPECT_EQ(StepReport("599", true), "599+10");
  EXPECT_EQ(StepReport("599+50", true), "599+50");
  EXPECT_EQ(StepReport("599+10", false), "599");
  EXPECT_EQ(StepReport("519", false), "519");
  EXPECT_EQ(StepReport("5N9", true), "5N9");
  EXPECT_EQ(CapitalizeNameText("j.r. smith"), "J.R. Smith");
}

TEST_F(QSOEntryTest, RegisteredByName)
{
  RegisterQSOEntryForm([this] { return FModule.get(); }, [this] { return FSave.get(); },
                       [this] { return FView.get(); });
  std::unique_ptr<QWidget> window(CreateFormByClassName("TQSOEntryForm", nullptr));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(QSOEntryForm(), window.get());
  // Later tests must not reach this fixture's module through the registry.
  RegisterQSOEntryForm(nullptr, nullptr, nullptr);
}

}  // namespace
