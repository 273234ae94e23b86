/*
 * Tests the wait window: first its plain calculations of percentages, texts and positions, then
 * the live window through the free functions that show, update, lock and hide it. Those functions
 * share one global window, which the fixture removes after each test. The fixture also replaces
 * the clock by its own counter, so time passes only when a test adds to Now and the 100 ms and 500
 * ms limits can be hit exactly.
 */
#include "Utils/gui/WaitForm.h"

#include "Utils/MessageBox.h"
#include "tests/support/RecordingMessageSink.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(WaitProgress, TextsAndWidths)
{
  EXPECT_EQ(WaitPercent(512, 2048), 25);
  // Cut off, not rounded: 99.95 stays 99, so 100 is not shown before the end. A total of 0, as in
  // the next case, gives 0 instead of a division by zero.
  EXPECT_EQ(WaitPercent(2047, 2048), 99);
  EXPECT_EQ(WaitPercent(5, 0), 0);
  EXPECT_EQ(WaitProgressLine(512, 2048, QStringLiteral("bytes")), QStringLiteral("512 of 2048 bytes"));
  EXPECT_EQ(WaitPercentText(25), QStringLiteral("25 %"));
  QLocale locale = QLocale::system();
  // Clears options that could leave out the group separators, which the count line is expected to
  // have.
  locale.setNumberOptions({});
  EXPECT_EQ(WaitCountLine(1234567, QStringLiteral("bytes")), locale.toString(1234567) + QStringLiteral(" bytes"));
  // Seven digits and two separators make 9; the space before the unit stays even when the unit is
  // empty.
  EXPECT_EQ(WaitCountLine(1234567, QString()).size(), 9 + 1);
  struct Case {
    int Text, Width;
  };
  // The width is the text plus 10, but at least 333: 323 just reaches the minimum and 324 is the
  // first to go beyond it.
  for (const Case& c : {Case{10, 333}, Case{323, 333}, Case{324, 334}, Case{400, 410}}) {
    EXPECT_EQ(WaitFormWidthForText(c.Text), c.Width) << c.Text;
  }
  EXPECT_EQ(CentredLeft(333, 75), 129);  // 166.5 - 37.5 = 129
  EXPECT_EQ(CentredLeft(410, 75), 168);  // 205 - 37.5 = 167.5, halves to even
}

// Each test runs on its own clock, starting far from 0.
class WaitFormFixture : public testing::Test {
protected:
  void SetUp() override
  {
    SetWaitClock([this] { return Now; });
    Owner.show();
  }
  void TearDown() override
  {
    // Hidden while the test clock is still in place. The clock goes last, because its lambda
    // refers to this fixture.
    HideWaitForm();
    SetWaitClock({});
  }
  bool Update(qint64 Position, qint64 Total)
  {
    return UpdateWaitProgress(QStringLiteral("-"), true, Position, Total, QStringLiteral("bytes"));
  }

  qint64 Now = 1000000;
  QWidget Owner;
};

TEST_F(WaitFormFixture, UpdatesWithin500MsAreDroppedButBreakAnswersEvery100Ms)
{
  EXPECT_FALSE(ShowWaitForm(QStringLiteral("Loading"), true));
  EXPECT_FALSE(Owner.isEnabled());
  TWaitForm* form = WaitForm();
  ASSERT_NE(form, nullptr);
  // The request is kept until an update reports it as its return value. Counted from the showing
  // of the window, the updates below come at 50, 200, 500 and 501 ms.
  form->BreakButton->click();
  Now += 50;  // nothing is dispatched within 100 ms
  EXPECT_FALSE(Update(1, 10));
  Now += 150;  // the break answers between shown updates
  EXPECT_TRUE(Update(1, 10));
  EXPECT_TRUE(form->ProgressPanel->isHidden());
  Now += 300;  // exactly 500 ms after the last update: still not shown
  EXPECT_TRUE(Update(1, 10));
  EXPECT_TRUE(form->ProgressPanel->isHidden());
  Now += 1;
  EXPECT_TRUE(Update(1, 10));
  EXPECT_FALSE(form->ProgressPanel->isHidden());
  HideWaitForm();
  EXPECT_EQ(WaitForm(), nullptr);
  EXPECT_TRUE(Owner.isEnabled());
  // A new window starts without the break request.
  Now += 1000;
  EXPECT_FALSE(ShowWaitForm(QStringLiteral("Again"), true));
}

TEST_F(WaitFormFixture, ProgressLineAndCountLine)
{
  ShowWaitForm(QStringLiteral("Download"), false);
  TWaitForm* form = WaitForm();
  // One more than the 500 ms within which updates are dropped.
  Now += 501;
  Update(512, 2048);
  EXPECT_FALSE(form->ProgressPanel->isHidden());
  EXPECT_EQ(form->ProgressBar->value(), 25);
  EXPECT_EQ(form->ProgressLabel->text(), QStringLiteral("25 %"));
  EXPECT_EQ(form->DopProgressLabel->text(), QStringLiteral("512 of 2048 bytes"));
  // The window was shown without the button; the update asks for it and brings it in.
  EXPECT_FALSE(form->BreakButtonPanel->isHidden());
  // The same percentage leaves the labels as they were.
  Now += 501;
  // 513 of 2048 is 25.05, still 25 percent, so even the count line keeps its old number.
  Update(513, 2048);
  EXPECT_EQ(form->DopProgressLabel->text(), QStringLiteral("512 of 2048 bytes"));
  // A count without end: no bar, the number large and blue.
  Now += 501;
  Update(1234567, 0);
  EXPECT_TRUE(form->ProgressBar->isHidden());
  EXPECT_TRUE(form->ProgressLabel->isHidden());
  EXPECT_EQ(form->DopProgressLabel->text(), WaitCountLine(1234567, QStringLiteral("bytes")));
  EXPECT_EQ(form->DopProgressLabel->font().pointSize(), 16);
  EXPECT_EQ(form->DopProgressLabel->palette().color(QPalette::WindowText), QColor(Qt::blue));
  // "-" keeps the text and hides the progress line.
  ShowWaitForm(QStringLiteral("-"), false);
  EXPECT_EQ(form->Text(), QStringLiteral("Download"));
  EXPECT_TRUE(form->ProgressPanel->isHidden());
  EXPECT_TRUE(form->BreakButtonPanel->isHidden());
}

TEST_F(WaitFormFixture, WidthFollowsTheText)
{
  ShowWaitForm(QStringLiteral("Short"), true);
  TWaitForm* form = WaitForm();
  EXPECT_EQ(form->width(), 333);
  const QString longText(60, QLatin1Char('W'));
  form->SetText(longText);
  const int textWidth = QFontMetrics(form->TextFont()).horizontalAdvance(longText);
  // The next check holds only for a text beyond the minimum width, so a narrower font stops the
  // test here.
  ASSERT_GE(textWidth, 324);
  EXPECT_EQ(form->width(), textWidth + 10);
  EXPECT_EQ(form->BreakButton->x(), CentredLeft(form->width(), form->BreakButton->width()));
}

TEST_F(WaitFormFixture, LockedWindowIgnoresCalls)
{
  ShowWaitForm(QStringLiteral("First"), false);
  LockWaitForm();
  Now += 1000;
  // While locked, a call changes nothing and answers false, even though enough time has passed for
  // an update.
  EXPECT_FALSE(ShowWaitForm(QStringLiteral("Second"), true));
  EXPECT_FALSE(Update(1, 2));
  EXPECT_EQ(WaitForm()->Text(), QStringLiteral("First"));
  UnlockWaitForm();
  ShowWaitForm(QStringLiteral("Second"), true);
  EXPECT_EQ(WaitForm()->Text(), QStringLiteral("Second"));
}

TEST_F(WaitFormFixture, StepsAndTheClosingCount)
{
  StartWaitProgress(4);
  EXPECT_EQ(WaitForm()->Text(), QStringLiteral("Please wait!"));
  for (int i = 0; i < 3; ++i) {
    Now += 501;
    StepWaitProgress(QStringLiteral("Importing"), false);
  }
  // Three steps of four: 3 * 100 / 4 = 75. Each came more than 500 ms after the one before, so
  // none was dropped.
  EXPECT_EQ(WaitForm()->ProgressBar->value(), 75);
  HideWaitFormWithCount(QStringLiteral("Records: "), QStringLiteral("Imported: "), QStringLiteral("Import"));
  EXPECT_EQ(WaitForm(), nullptr);
  const auto messages = TestMessages().Messages();
  ASSERT_EQ(messages.size(), 1u);
  // The total and the number of steps come from the progress kept since StartWaitProgress; the
  // caller passes only the texts in front of them.
  EXPECT_EQ(messages[0].Text, MessageBoxText(QStringLiteral("Records: 4\r\nImported: 3")));
  EXPECT_EQ(messages[0].Caption, QStringLiteral("Import"));
  EXPECT_EQ(messages[0].Flags & mbIconMask, 0u);
}

TEST_F(WaitFormFixture, ProgressMessagesUpdateTheLine)
{
  ShowWaitForm(QStringLiteral("Upload"), false);
  Now += 501;
  // The message carries the total first and the position second, the other way round from
  // UpdateWaitProgress.
  TBusMessageEvent message(TWaitForm::cUploadProgressMessage, 4000, 1000);
  // sendEvent delivers at once, so the label can be checked without running the event loop.
  QCoreApplication::sendEvent(WaitForm(), &message);
  EXPECT_EQ(WaitForm()->DopProgressLabel->text(), QStringLiteral("1000 of 4000 bytes"));
  EXPECT_FALSE(WaitForm()->BreakButtonPanel->isHidden());
  EXPECT_NE(WaitFormHandle(), 0u);
}

}  // namespace
