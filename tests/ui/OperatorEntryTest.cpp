// What an operator switching logbooks meets first in the QSO entry and the
// words around it: mode words in the call field, words that are no call,
// field checks that wait for the field to be left, the radio-following
// items, and the texts of positions, corrections and program choices.

#include "Utils/IniFile.h"
#include "controls/gui/EditQZ.h"
#include "refdata/Locator.h"
#include "tests/ui/QSOEntryFixture.h"
#include "ui/BatchCorrections.h"
#include "ui/ExtProgChoice.h"
#include "ui/QSOEntryLogic.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QTest>

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

class OperatorEntryTest : public TQSOEntryFixture {
protected:
  int LogCount() { return FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log1").toInt(); }
};

TEST_F(OperatorEntryTest, EveryModeWordOfTheRadioIsACommandAndNoCall)
{
  for (const char* word : {"USB", "LSB", "CW", "CWR", "RTTY", "RTTYL", "AM", "FM"}) {
    EXPECT_EQ(ParseCallFieldCommand(QLatin1String(word), 7025000).Kind, cckMode) << word;
  }
  EXPECT_EQ(ParseCallFieldCommand(QStringLiteral("DL1ABC"), 7025000).Kind, cckNone);

  FView->WriteBool(QSOEntrySection, "EnterSaveQSOMenu_Checked", true);
  TQSOEntryForm& form = Form();
  QTest::keyClicks(form.CallEdit, "USB");
  QTest::keyClick(form.CallEdit, Qt::Key_Return);
  // Without a radio pair the view keeps the radio's mode.
  EXPECT_EQ(FView->ReadString("CATSetup", "SavedModeName", ""), "USB");
  EXPECT_EQ(form.CallEdit->Text(), "");
  EXPECT_EQ(LogCount(), 0);
}

TEST_F(OperatorEntryTest, ASaveRefusesAWordThatNoCallCanBe)
{
  struct TCase {
    const char* Call;
    bool Loggable;
  };
  for (const TCase& test : std::initializer_list<TCase>{
           {"DL1ABC", true}, {"K1ABC", true}, {"dl1abc", true}, {"USB", false}, {"XYZ", false}, {"12345", false}}) {
    EXPECT_EQ(IsLoggableCall(QLatin1String(test.Call)), test.Loggable) << test.Call;
  }

  TQSOEntryForm& form = Form();
  form.CallEdit->SetText("XYZ");
  EXPECT_EQ(form.SaveQSO(), -1);
  EXPECT_EQ(LogCount(), 0);
  EXPECT_EQ(form.CallEdit->Text(), "XYZ");
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("The QSO was not saved: \"XYZ\" is not a call sign"));
}

// The IOTA check speaks when the operator moves on inside the window, not
// when another window or a message box takes the focus.
TEST_F(OperatorEntryTest, AFieldIsCheckedWhenLeftInsideTheWindowOnly)
{
  TQSOEntryForm& form = Form();
  TEditQZ* iota = form.FindEditForLogField(efIOTA);
  ASSERT_NE(iota, nullptr);
  iota->SetText("XX-9");
  QApplication::setActiveWindow(&form);
  iota->setFocus();
  ASSERT_TRUE(iota->hasFocus());

  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  other.setFocus();
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();

  QApplication::setActiveWindow(&form);
  iota->setFocus();
  form.CallEdit->setFocus();
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("XX-9 is an invalid IOTA number"));
}

TEST_F(OperatorEntryTest, TheRadioFollowingItemsAreKeptByTheView)
{
  for (const char* name : {"AutoClearCallFieldMenu", "AutoInsertSpotMenu"}) {
    QAction* item = Form().CheckItem(QLatin1String(name));
    ASSERT_NE(item, nullptr) << name;
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    item->setChecked(true);
  }
  FForm.reset();
  EXPECT_TRUE(FView->ReadBool(QSOEntrySection, "AutoClearCallFieldMenu_Checked", false));
  EXPECT_TRUE(FView->ReadBool(QSOEntrySection, "AutoInsertSpotMenu_Checked", false));
  EXPECT_TRUE(Form().IsChecked(QStringLiteral("AutoInsertSpotMenu")));
}

TEST(OperatorWords, PositionsNameTheirHemisphereWithoutASign)
{
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(LatLonText(-23.7, 132.3), QStringLiteral("23.7°S  132.3°E"));
  EXPECT_EQ(LatLonText(52.5, -0.8), QStringLiteral("52.5°N  0.8°W"));
  EXPECT_EQ(LatLonText(-0.04, 0), QStringLiteral("0.0°N  0.0°E"));
  QLocale::setDefault(QLocale::system());
}

TEST(OperatorWords, ACorrectionTellsWhatItChanged)
{
  EXPECT_EQ(BatchResultText(QStringLiteral("Find RDA"), {10, 3, false}),
            QStringLiteral("Find RDA: 3 of 10 QSOs changed."));
  EXPECT_THAT(BatchResultText(QStringLiteral("Find RDA"), {4, 1, true}).toStdString(), HasSubstr("Broken off"));
}

TEST(OperatorWords, AProgramWithoutItsPathSaysWhereToSetIt)
{
  TQZIniFile main{QString()};
  const TExtProgKind* mixW = FindExtProgKind(QStringLiteral("MixW"));
  ASSERT_NE(mixW, nullptr);
  const QString problem = ExtProgPathProblem(*mixW, main);
  EXPECT_THAT(problem.toStdString(), HasSubstr("MixW: no program path is set."));
  EXPECT_THAT(problem.toStdString(), HasSubstr("Setup for external programs"));
  EXPECT_FALSE(problem.contains(QStringLiteral("File not found")));
  EXPECT_EQ(ExtProgPathProblem(*FindExtProgKind(QStringLiteral("WSJT")), main), QString());
}

}  // namespace
