// The frequency text of all windows in each unit and its parsing back, and
// the date and time format items with what they write to the settings.

#include "Utils/IniFile.h"
#include "ui/DisplayFormats.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The null default for Thousand means that digits are not grouped. The date and time members keep
// the defaults of TDisplayFormats.
TDisplayFormats Formats(int Mult, int Digits, QChar Decimal = u'.', QChar Thousand = QChar())
{
  TDisplayFormats f;
  f.FreqFormatMult = Mult;
  f.DigitPlace = Digits;
  f.DecimalSeparator = Decimal;
  f.ThousandSeparator = Thousand;
  return f;
}

TEST(DisplayFormatsTest, FrequencyTextInEachFormat)
{
  // The dotted format counts in tens of hertz: 14.2501 MHz is 14,250,100 Hz and reads 14.250.10,
  // while 0.0005 MHz is 500 Hz and reads .50 with no leading groups. In MHz the digit count
  // rounds, so 14.0253 with two digits gives 14.03. The last row is 1e18 Hz, too large to show,
  // and gives BigDigitText.
  const struct {
    double FreqMHz;
    TDisplayFormats Format;
    const char* Text;
  } cases[] = {
      {14.025, Formats(cFreqKhz, 4, u'.', u','), "14,025.0"},  // kHz grouped, one decimal
      {14.025, Formats(cFreqKhz, 4, u',', u' '), "14 025,0"},
      {14.025, Formats(cFreqKhz, 4), "14025.0"},  // no thousand separator: not grouped
      {14.0251, Formats(cFreqHz, 4, u'.', u','), "14,025,100"},
      {14.2501, Formats(cFreqDotted, 4), "14.250.10"},
      {7.074, Formats(cFreqDotted, 4), "7.074.00"},
      {0.0005, Formats(cFreqDotted, 4), ".50"},
      {14.0253, Formats(cFreqMhz, 4), "14.0253"},
      {14.0253, Formats(cFreqMhz, 2), "14.03"},
      {14.0253, Formats(cFreqMhz, 0), "14"},
      {1.8325, Formats(cFreqMhz, 0), "1.8"},  // below 4 MHz one decimal
      {1296.2, Formats(cFreqMhz, 1, u',', u'.'), "1.296,2"},
      {1e12, Formats(cFreqHz, 4), BigDigitText},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FromFreqToVisibleStr(c.FreqMHz, c.Format), QString::fromUtf8(c.Text)) << c.Text;
  }
}

TEST(DisplayFormatsTest, FrequencyTextParsesBack)
{
  const struct {
    const char* Text;
    TDisplayFormats Format;
    double FreqMHz;
  } cases[] = {
      {"14,025.0", Formats(cFreqKhz, 4, u'.', u','), 14.025},
      {"14 025,0", Formats(cFreqKhz, 4, u',', u' '), 14.025},
      {"14,025,100", Formats(cFreqHz, 4, u'.', u','), 14.0251},
      {"14.250.10", Formats(cFreqDotted, 4), 14.2501},
      {"7.074.00", Formats(cFreqDotted, 4), 7.074},
      {"14.0253", Formats(cFreqMhz, 4), 14.0253},
      {" 3.5 MHz", Formats(cFreqMhz, 4), 3.5},  // other characters dropped
      {"1.296,2", Formats(cFreqMhz, 1, u',', u'.'), 1296.2},
  };
  for (const auto& c : cases) {
    // The tolerance is in MHz, so 1e-9 is a thousandth of a hertz: enough for floating-point
    // scaling, far too small to hide a wrong digit.
    EXPECT_NEAR(FromVisibleStrToFreq(QString::fromUtf8(c.Text), c.Format), c.FreqMHz, 1e-9) << c.Text;
  }
  // Text without a number, the empty one included, throws instead of giving zero, so a caller has
  // to be ready for the exception.
  EXPECT_THROW(FromVisibleStrToFreq(QStringLiteral("abc"), Formats(cFreqMhz, 4)), std::invalid_argument);
  EXPECT_THROW(FromVisibleStrToFreq(QString(), Formats(cFreqMhz, 4)), std::invalid_argument);
}

class TFormatItemsTest : public ::testing::Test {
protected:
  QTemporaryDir FDir;
  // Its path comes from FDir, so it must be declared after it; it is also destroyed first, while
  // the directory still exists.
  TQZIniFile FSettings{FDir.path() + QStringLiteral("/zelqo.ini")};
};

// Each item writes its format, separator and name; reading the settings
// back gives the same formats, and a decimal-place item switches to MHz.
TEST_F(TFormatItemsTest, ItemsWriteAndReadBack)
{
  // The settings file is still empty here, so these three values are the defaults.
  TDisplayFormats f = ReadDisplayFormats(FSettings);
  EXPECT_EQ(f.DateFormat, "dd-MM-yyyy");
  EXPECT_EQ(f.TimeFormat, "HH:mm");
  EXPECT_EQ(f.FreqFormatMult, cFreqMhz);
  // One item each for the date, the time, the edit format and the frequency unit, so that none
  // overwrites what another wrote.
  for (const char* item : {"mmmddyyyyMemu", "Format12d30d50Menu", "SetTimeEditFormatMenu5", "FreqFormatKhzMenu"}) {
    EXPECT_TRUE(ApplyFormatItem(FSettings, f, QString::fromLatin1(item))) << item;
  }
  EXPECT_FALSE(ApplyFormatItem(FSettings, f, QStringLiteral("NoSuchMenu")));
  EXPECT_EQ(FSettings.ReadString("DateTimeFormat", "DateFormat", ""), "MMM dd yyyy");
  // The fallback "?" tells a stored single space from a key that is missing.
  EXPECT_EQ(FSettings.ReadString("DateTimeFormat", "DateSeparator", "?"), " ");
  EXPECT_EQ(FSettings.ReadString("DateTimeFormat", "TimeMenuName", ""), "Format12d30d50Menu");
  EXPECT_EQ(EditDateFormat(f), "YYYY-MM-DD");
  const TDisplayFormats read = ReadDisplayFormats(FSettings);
  EXPECT_EQ(read.DateFormat, "MMM dd yyyy");
  EXPECT_EQ(read.TimeFormat, "HH:mm:ss");
  EXPECT_EQ(read.FreqFormatMult, cFreqKhz);
  EXPECT_EQ(CheckedFormatItems(read), CheckedFormatItems(f));

  // The unit was kHz until here. An item for decimal places sets MHz as well, and the name stored
  // is that of the MHz item, not its own.
  ApplyFormatItem(FSettings, f, QStringLiteral("FreqFormat2MhzMenu"));
  EXPECT_EQ(f.FreqFormatMult, cFreqMhz);
  EXPECT_EQ(f.DigitPlace, 2);
  EXPECT_EQ(FSettings.ReadString("MainSetup", "FreqFormatMenuName", ""), "FreqFormatMhzMenu");
}

// Every date and time item shows 25 March 2009 10:15:30 as its caption.
TEST_F(TFormatItemsTest, EachItemShowsItsCaption)
{
  // Serial days count from 30 December 1899, so 39897 is 25 March 2009; the time is 36930 seconds
  // of 86400, about 0.42743 of a day.
  const double serial = 39897 + (10 * 3600 + 15 * 60 + 30) / 86400.0;
  TDisplayFormats f;
  for (const auto* items : {&DateFormatItems(), &TimeFormatItems()}) {
    for (const TFormatItem& item : *items) {
      ApplyFormatItem(FSettings, f, item.MenuName);
      // The two lists are told apart by address, which works because each function returns a
      // reference to the same list on every call.
      const QString text = items == &DateFormatItems() ? FormatDateSerial(serial, f) : FormatTimeSerial(serial, f);
      EXPECT_EQ(text, item.Caption) << item.MenuName.toStdString();
    }
  }
  // NaN stands for a missing date and gives an empty text.
  EXPECT_EQ(FormatDateSerial(std::nan(""), f), QString());
}

}  // namespace
