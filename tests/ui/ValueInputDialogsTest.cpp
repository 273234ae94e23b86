// The value input dialog and the drop-down list window, run modally with the
// keys pressed from inside their loops.

#include "controls/gui/FloatSpinEditQZ.h"
#include "platform/MessageSink.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingMessageSink.h"
#include "ui/DropDownList.h"
#include "ui/gui/DropDownListForm.h"
#include "ui/gui/ValueInputForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Runs Act on the shown value input dialog once the modal loop runs.
void WhenValueInputShown(std::function<void(TValueInputForm&)> Act)
{
  WhenDialogShown<TValueInputForm>(ValueInputForm, std::move(Act));
}

void WhenDropDownShown(std::function<void(TDropDownListForm&)> Act)
{
  WhenDialogShown<TDropDownListForm>(DropDownListForm, std::move(Act));
}

void Press(QWidget* Widget, Qt::Key Key)
{
  QTest::keyClick(Widget, Key);
}

TEST(ValueInput, OkReturnsTheEditedValueWithinTheBounds)
{
  WhenValueInputShown([](TValueInputForm& Form) {
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Power"));
    EXPECT_EQ(Form.InfoLabel->text(), QStringLiteral("Watts"));
    EXPECT_TRUE(Form.ValueEdit->isVisible());
    EXPECT_FALSE(Form.StringEdit->isVisible());
    EXPECT_GE(Form.width(), 291);
    Form.ValueEdit->setText(QStringLiteral("150"));
    Press(Form.ValueEdit, Qt::Key_Return);
  });
  double result = 0;
  EXPECT_EQ(InputValue("Power", "Watts", 0, 100, -1, 1, 120, 1, result), idOK);
  EXPECT_DOUBLE_EQ(result, 120);
}

TEST(ValueInput, CancelReturnsTheCancelValueNotTheShownOne)
{
  WhenValueInputShown([](TValueInputForm& Form) {
    EXPECT_DOUBLE_EQ(Form.ValueEdit->Value(), 7.5);
    Form.ValueEdit->setText(QStringLiteral("9"));
    Press(Form.ValueEdit, Qt::Key_Escape);
  });
  double result = 0;
  EXPECT_EQ(InputValue("Delay", "Seconds", 2, 7.5, -1, 0, 0, 0.5, result), idCancel);
  EXPECT_DOUBLE_EQ(result, -1);
}

TEST(ValueInput, BadNumberIsRefusedAndTheDialogStays)
{
  TestMessages().Clear();
  WhenValueInputShown([](TValueInputForm& Form) {
    Form.ValueEdit->setText(QStringLiteral("abc"));
    Press(Form.ValueEdit, Qt::Key_Return);
    EXPECT_TRUE(Form.isVisible());
    Form.ValueEdit->setText(QStringLiteral("4"));
    Press(Form.ValueEdit, Qt::Key_Return);
  });
  double result = 0;
  EXPECT_EQ(InputValue("Delay", "Seconds", 1, 3, -1, 0, 0, 1, result), idOK);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().Messages().front().Text.endsWith(QStringLiteral("Not valid value! Value: abc")));
  EXPECT_DOUBLE_EQ(result, 4);
}

TEST(ValueInput, StringWithItemsAndDefault)
{
  WhenValueInputShown([](TValueInputForm& Form) {
    EXPECT_TRUE(Form.StringEdit->isVisible());
    ASSERT_EQ(Form.StringEdit->count(), 2);
    EXPECT_EQ(Form.StringEdit->itemText(0), QStringLiteral("first"));
    EXPECT_EQ(Form.StringEdit->currentText(), QStringLiteral("default"));
    Form.StringEdit->setEditText(QStringLiteral("typed"));
    Press(Form.StringEdit->lineEdit(), Qt::Key_Enter);
  });
  const QStringList items = {"first", "second"};
  QString result;
  EXPECT_EQ(InputString("Name", "Your name", "default", &items, result), idOK);
  EXPECT_EQ(result, QStringLiteral("typed"));

  WhenValueInputShown([](TValueInputForm& Form) {
    Form.StringEdit->setEditText(QStringLiteral("typed"));
    Form.CancelButton->click();
  });
  EXPECT_EQ(InputString("Name", "Your name", "default", nullptr, result), idCancel);
  EXPECT_EQ(result, QStringLiteral("default"));
}

TEST(ValueInput, LongDefaultTextWidensTheDialog)
{
  const QString text(200, QLatin1Char('W'));
  WhenValueInputShown([text](TValueInputForm& Form) {
    const int textWidth = Form.StringEdit->fontMetrics().horizontalAdvance(text);
    EXPECT_GE(Form.StringEdit->width(), textWidth);
    EXPECT_GT(Form.width(), 291);
    Press(Form.StringEdit->lineEdit(), Qt::Key_Escape);
  });
  QString result;
  InputString("Name", "Info", text, nullptr, result);
}

TEST(ValueInput, FileName)
{
  WhenValueInputShown([](TValueInputForm& Form) {
    EXPECT_TRUE(Form.FilenameEdit->isVisible());
    EXPECT_FALSE(Form.ValueEdit->isVisible());
    EXPECT_EQ(Form.FilenameEdit->text(), QStringLiteral("/tmp/a.adi"));
    Form.FilenameEdit->setText(QStringLiteral("/tmp/b.adi"));
    Form.OKButton->click();
  });
  QString result;
  EXPECT_EQ(InputFileName("File", "ADIF file", "/tmp/a.adi", result), idOK);
  EXPECT_EQ(result, QStringLiteral("/tmp/b.adi"));
}

struct TPlaceCase {
  const char* Name;
  QRect Field;
  int Height;
  TTaskBarPlace TaskBar;
  int Top;
};

class DropDownListTopTest : public testing::TestWithParam<TPlaceCase> {};

TEST_P(DropDownListTopTest, OpensBelowOrAbove)
{
  const TPlaceCase& c = GetParam();
  EXPECT_EQ(DropDownListTop(c.Field, c.Height, 1000, c.TaskBar), c.Top);
}

INSTANTIATE_TEST_SUITE_P(Places, DropDownListTopTest,
                         testing::Values(
                             // Field 100..120.
                             TPlaceCase{"RoomBelow", QRect(10, 100, 50, 20), 200, {true, 960, 40}, 120},
                             // Near the bottom with a bottom task bar of 40: 1000 - 40 < 200 + 820.
                             TPlaceCase{"BottomTaskBarCovers", QRect(10, 800, 50, 20), 200, {true, 960, 40}, 600},
                             TPlaceCase{"TouchesTheTaskBar", QRect(10, 740, 50, 20), 200, {true, 960, 40}, 760},
                             // No task bar: below while it fits on the screen, else above.
                             TPlaceCase{"NoTaskBarFits", QRect(10, 780, 50, 20), 200, {}, 800},
                             TPlaceCase{"NoTaskBarOffScreen", QRect(10, 800, 50, 20), 200, {}, 600},
                             // A task bar at the top does not count as at the bottom.
                             TPlaceCase{"TopTaskBar", QRect(10, 900, 50, 20), 200, {true, 0, 40}, 700}),
                         [](const testing::TestParamInfo<TPlaceCase>& Info) { return std::string(Info.param.Name); });

TEST(DropDownList, EnterChoosesTheSelectedEntry)
{
  WhenDropDownShown([](TDropDownListForm& Form) {
    EXPECT_EQ(Form.DropDownListBox->currentRow(), 1);
    EXPECT_EQ(Form.geometry(), QRect(20, 60, 80, 100));
    Press(Form.DropDownListBox, Qt::Key_Down);
    Press(Form.DropDownListBox, Qt::Key_Return);
  });
  const QStringList items = {"CW", "SSB", "FT8"};
  QString result;
  ShowDropDownList(QRect(20, 40, 80, 20), 100, "ssb", &items, result);
  EXPECT_EQ(result, QStringLiteral("FT8"));
  EXPECT_EQ(DropDownListForm(), nullptr);
}

TEST(DropDownList, UnknownTextPreselectsTheFirstAndEscKeepsTheText)
{
  WhenDropDownShown([](TDropDownListForm& Form) {
    EXPECT_EQ(Form.DropDownListBox->currentRow(), 0);
    Press(Form.DropDownListBox, Qt::Key_Escape);
  });
  const QStringList items = {"CW", "SSB"};
  QString result;
  ShowDropDownList(QRect(20, 40, 80, 20), 100, "RTTY", &items, result);
  EXPECT_EQ(result, QStringLiteral("RTTY"));
}

TEST(DropDownList, WithoutItemsOkAndCancelKeepTheText)
{
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    WhenDropDownShown([key](TDropDownListForm& Form) { Press(Form.DropDownListBox, key); });
    QString result;
    ShowDropDownList(QRect(20, 40, 80, 20), 100, "RTTY", nullptr, result);
    EXPECT_EQ(result, QStringLiteral("RTTY"));
  }
}

TEST(DropDownList, SwitchingToAnotherApplicationCancels)
{
  WhenDropDownShown([](TDropDownListForm& Form) {
    Press(Form.DropDownListBox, Qt::Key_Down);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  });
  const QStringList items = {"CW", "SSB"};
  QString result;
  ShowDropDownList(QRect(20, 40, 80, 20), 100, "CW", &items, result);
  EXPECT_EQ(result, QStringLiteral("CW"));
}

}  // namespace
