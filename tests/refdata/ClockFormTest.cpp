// The clock window: the skin's pictures one and two rows high, and plain text
// digits of the same layout when the skin folder has no pictures.

#include "refdata/ClockDigits.h"
#include "refdata/gui/ClockForm.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime Noon(QDate(2024, 5, 1), QTime(10, 0, 0), Qt::UTC);

TEST(ClockFormTest, OneRowOrTwoRowsOfSkinDigits)
{
  TClockForm clock(TestProgramFolder(), nullptr);
  ASSERT_FALSE(clock.Strip.AllDigits.isNull()) << "the default skin is shipped";
  const int width = 6 * clock.Strip.DigitWidth + 2 * clock.Strip.DotsWidth;
  const int height = clock.Strip.AllDigits.height();
  clock.DrawClock(Noon);
  EXPECT_EQ(clock.size(), QSize(width, height));
  clock.ShowLocalTimeMenu->setChecked(true);
  clock.DrawClock(Noon);
  EXPECT_EQ(clock.size(), QSize(width, 2 * height));
  // "10:00:00": the first cell is the skin's "1".
  const QImage one(ClockSkinFolder(TestProgramFolder()) + QStringLiteral("/1.bmp"));
  EXPECT_EQ(clock.ClockDigits.copy(0, 0, one.width(), one.height()), one.convertToFormat(clock.ClockDigits.format()));
}

TEST(ClockFormTest, ASkinWithoutPicturesDrawsTextDigits)
{
  QTemporaryDir emptyProgramFolder;
  TClockForm clock(emptyProgramFolder.path(), nullptr);
  EXPECT_TRUE(clock.Strip.AllDigits.isNull());
  clock.DrawClock(Noon);
  EXPECT_EQ(clock.size(), QSize(6 * 24 + 2 * 10, 40));
  const QImage black(clock.ClockDigits.size(), clock.ClockDigits.format());
  QImage blank = black;
  blank.fill(Qt::black);
  EXPECT_NE(clock.ClockDigits, blank) << "the digits are drawn";
  clock.ShowLocalTimeMenu->setChecked(true);
  EXPECT_EQ(clock.height(), 80);
}

}  // namespace
