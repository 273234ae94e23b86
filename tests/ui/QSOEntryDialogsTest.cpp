// "Set Date/Time/Band/Mode": the values it opens with, the band that follows
// the frequency, the band frequency list (over the shipped band plan) and
// the refusal of impossible dates and times.

#include "Utils/IniFile.h"
#include "Utils/UTCTime.h"
#include "controls/gui/FloatSpinEditQZ.h"
#include "logstore/LogBandModeDatabase.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/support/RecordingMessageSink.h"
#include "ui/QSOEntryDialogs.h"
#include "ui/gui/BandModeSelectForm.h"
#include "ui/gui/SetQSOEntryDateTimeForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>

#include <tuple>
#include <vector>

namespace {

// Checks the window that sets date, time, band and mode, the functions that compute its values,
// and the window that picks band and mode for two radios. The fixture gives each test its own
// temporary folder, a newly created log and band and mode tables prepared from that log. Source()
// supplies one known set of starting values, passed either to the plain functions or to a real
// form, so both can be held to the same expected results. Refusals are read from the shared
// TestMessages() sink, which has to be cleared before messages are counted.
class QSOEntryDialogsTest : public testing::Test {
protected:
  // A failed ASSERT here makes gtest skip the test body but still run TearDown, so TearDown can
  // meet a log that was never opened.
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    SetBandModeFolders(QStringLiteral(ZELQO_SOURCE_DIR "/data/"), FDir.path());
    ASSERT_TRUE(FLog.Open(FDir.filePath(QStringLiteral("log.qzd2")), somCreate));
    // This object ends with SetUp, while FLog stays open and the prepared tables stay in place
    // until TearDown.
    TLogBandModeDatabase database(FLog, nullptr);
    PrepareBandModeTables(database);
  }
  // The tables are set up through free functions and do not belong to the fixture, so they have to
  // be released by hand before the next test prepares its own.
  void TearDown() override
  {
    FLog.Close();
    FreeBandModeTables();
  }

  // 14025300 Hz lies in 20M and appears as 14.0253 MHz in the checks. The decoder and digital
  // window fields keep their defaults, which lets the radio's CW come through as the mode.
  static TQSOEntryDateTimeSource Source()
  {
    TQSOEntryDateTimeSource source;
    source.LastQSODate = QDate(2024, 3, 5);
    source.LastQSOTime = QTime(17, 42);
    source.BandDisplay = QStringLiteral("20M");
    source.FreqTxHz = 14025300;
    source.RadioMode = QStringLiteral("CW");
    return source;
  }

  // Declared before FLog and so destroyed after it: the folder is removed only once the connection
  // object to the log inside it is gone.
  QTemporaryDir FDir;
  TSqlConnection FLog;
};

TEST_F(QSOEntryDialogsTest, OpensAtTheCurrentMinuteOrAtTheLastQSO)
{
  // The seconds are close to the next minute on purpose. The time must be cut to 23:59; rounding
  // 23:59:58.900 would give 00:00 and move the date to 3 January.
  const QDateTime now(QDate(2025, 1, 2), QTime(23, 59, 58, 900), Qt::UTC);
  TQSOEntryDateTimeValues values = InitialQSOEntryDateTime(Source(), false, now, 10);
  EXPECT_EQ(values.BeginDate, QDate(2025, 1, 2));
  EXPECT_EQ(values.BeginTime, QTime(23, 59));
  EXPECT_EQ(values.EndDate, values.BeginDate);
  EXPECT_EQ(values.EndTime, values.BeginTime);
  EXPECT_DOUBLE_EQ(values.Freq, 14.0253);
  EXPECT_EQ(values.Band, QStringLiteral("20M"));
  EXPECT_EQ(values.Mode, QStringLiteral("CW"));
  EXPECT_TRUE(values.SubMode.isEmpty());

  values = InitialQSOEntryDateTime(Source(), true, now, 10);
  EXPECT_EQ(values.BeginDate, QDate(2024, 3, 5));
  EXPECT_EQ(values.BeginTime, QTime(17, 42));
  EXPECT_EQ(values.EndDate, QDate(2024, 3, 5));
  EXPECT_EQ(values.EndTime, QTime(17, 42));
}

TEST_F(QSOEntryDialogsTest, ModeFromDigitalWindowThenDecoderThenRadio)
{
  // The sources are added from the weakest to the strongest and none is removed. The decoder's
  // MFSK has to win while the radio still says CW, and then PSK has to win while both others are
  // still set.
  TQSOEntryDateTimeSource source = Source();
  source.DecoderPresent = true;
  source.DecoderMode = QStringLiteral("MFSK");
  source.DecoderSubMode = QStringLiteral("FT4");
  const QDateTime now = QDateTime::currentDateTimeUtc();
  TQSOEntryDateTimeValues values = InitialQSOEntryDateTime(source, false, now, 10);
  EXPECT_EQ(values.Mode, QStringLiteral("MFSK"));
  EXPECT_EQ(values.SubMode, QStringLiteral("FT4"));
  source.DigitalWindowActive = true;
  source.DigitalMode = QStringLiteral("PSK");
  source.DigitalSubMode = QStringLiteral("PSK31");
  values = InitialQSOEntryDateTime(source, false, now, 10);
  EXPECT_EQ(values.Mode, QStringLiteral("PSK"));
  EXPECT_EQ(values.SubMode, QStringLiteral("PSK31"));
  // The band display is cut to the log column.
  source.BandDisplay = QStringLiteral("2190M-LONG");
  // The text has ten characters, so the limit of 5 leaves "2190M".
  EXPECT_EQ(InitialQSOEntryDateTime(source, false, now, 5).Band, QStringLiteral("2190M"));
}

TEST_F(QSOEntryDialogsTest, BandFollowsTheFrequencyUnlessEmpty)
{
  EXPECT_EQ(BandAfterFreqChange(QStringLiteral("7.020"), QStringLiteral("20M")), QStringLiteral("40M"));
  // A decimal comma is read like a point, so both spellings of 7.020 lead to 40M.
  EXPECT_EQ(BandAfterFreqChange(QStringLiteral("7,020"), QStringLiteral("20M")), QStringLiteral("40M"));
  EXPECT_EQ(BandAfterFreqChange(QString(), QStringLiteral("20M")), QStringLiteral("20M"));
  EXPECT_EQ(BandAfterFreqChange(QStringLiteral("  "), QStringLiteral("20M")), QStringLiteral("20M"));
  const QStringList list = {"1.8", "3.5", "7", "14"};
  // The match is by band and not by equal numbers: 7.074 finds "7" at index 2 and 14.2 finds "14"
  // at index 3. 50.1 gives -1 instead of falling back to the last entry below it.
  EXPECT_EQ(BandFreqListIndex(list, 7.074), 2);
  EXPECT_EQ(BandFreqListIndex(list, 14.2), 3);
  EXPECT_EQ(BandFreqListIndex(list, 50.1), -1);
}

TEST_F(QSOEntryDialogsTest, WindowShowsTheValuesAndTheBandFollowsTheFrequency)
{
  TSetQSOEntryDateTimeForm form(Source(), nullptr);
  // The last QSO's date and time are fixed in Source(), so they can be compared exactly, unlike
  // the current minute.
  form.LastQSOCheckBox->setChecked(true);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Set Date/Time/Band/Mode"));
  EXPECT_EQ(form.DateBeginEdit->date(), QDate(2024, 3, 5));
  EXPECT_EQ(form.TimeEndEdit->time(), QTime(17, 42));
  EXPECT_DOUBLE_EQ(form.FreqEdit->Value(), 14.0253);
  EXPECT_EQ(form.BandEdit->currentText(), QStringLiteral("20M"));
  EXPECT_EQ(form.ModeEdit->currentText(), QStringLiteral("CW"));
  // Only lower bounds are checked, so the band plan data can gain entries without breaking the
  // test.
  EXPECT_GT(form.BandEdit->count(), 10);
  EXPECT_GT(form.ModeEdit->count(), 3);

  form.FreqEdit->setText(QStringLiteral("7.025"));
  EXPECT_EQ(form.BandEdit->currentText(), QStringLiteral("40M"));
  // Clearing the field keeps 40M, the band last reached by following the frequency, and does not
  // go back to the 20M the window opened with.
  form.FreqEdit->clear();
  EXPECT_EQ(form.BandEdit->currentText(), QStringLiteral("40M"));
}

TEST_F(QSOEntryDialogsTest, CtrlInTheFrequencyOpensTheBandList)
{
  TSetQSOEntryDateTimeForm form(Source(), nullptr);
  form.show();
  form.FreqEdit->setFocus();
  QTest::keyClick(form.FreqEdit, Qt::Key_Control);
  ASSERT_TRUE(form.FreqListBox->isVisible());
  ASSERT_NE(form.FreqListBox->currentItem(), nullptr);
  // The list opens on the entry that matches 14.0253 MHz, which is the starting point for the Down
  // key below.
  EXPECT_EQ(form.FreqListBox->currentItem()->text(), QStringLiteral("14"));
  // Enter acts on the list, not on the window.
  QTest::keyClick(form.FreqListBox, Qt::Key_Down);
  QTest::keyClick(form.FreqListBox, Qt::Key_Return);
  EXPECT_FALSE(form.FreqListBox->isVisible());
  EXPECT_TRUE(form.isVisible());
  // 0 is also the value of QDialog::Rejected and of a dialog that has not finished, so the
  // visibility check is what shows that the window stayed open.
  EXPECT_EQ(form.result(), 0);
  EXPECT_EQ(form.BandEdit->currentText(), QStringLiteral("17M"));
  // Esc in the list only hides it; Esc again cancels the window.
  QTest::keyClick(form.FreqEdit, Qt::Key_Control);
  QTest::keyClick(form.FreqListBox, Qt::Key_Escape);
  EXPECT_FALSE(form.FreqListBox->isVisible());
  EXPECT_TRUE(form.isVisible());
  QTest::keyClick(form.FreqEdit, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(QSOEntryDialogsTest, EnterAccepts)
{
  TSetQSOEntryDateTimeForm form(Source(), nullptr);
  form.show();
  QTest::keyClick(form.ModeEdit, Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(QSOEntryDateTimeText, TypedDatesAndTimesAreReadAsTypedOrRefused)
{
  // A fixed day keeps the two-digit years independent of the clock. Counted in years, 1976 and
  // 2076 are both 50 away from 2026, and "76" is expected to give 1976.
  const QDate today(2026, 5, 1);
  struct TCase {
    const char* Text;
    const char* Format;
    QDate Date;  // invalid: refused
  };
  const TCase dates[] = {
      {"05.03.2024", "dd.MM.yyyy", QDate(2024, 3, 5)},
      {"2024-02-29", "yyyy-MM-dd", QDate(2024, 2, 29)},  // a leap day
      {"03-05-24", "MM-dd-yy", QDate(2024, 3, 5)},
      {"29-02-00", "dd-MM-yy", QDate(2000, 2, 29)},  // 2000, not 1900: a leap year
      {"01-01-76", "dd-MM-yy", QDate(1976, 1, 1)},   // the nearer century
      {"31.02.2026", "dd.MM.yyyy", QDate()},
      {"29.02.2025", "dd.MM.yyyy", QDate()},
      {"00.01.2026", "dd.MM.yyyy", QDate()},
      {"12.13.2026", "dd.MM.yyyy", QDate()},
      {"1_.03.2026", "dd.MM.yyyy", QDate()},  // a digit not typed
      {"05-03-2024", "dd.MM.yyyy", QDate()},  // another separator
      {"", "dd.MM.yyyy", QDate()},
  };
  for (const TCase& c : dates) {
    // Invalid QDate values compare equal, so one comparison covers both the accepted and the
    // refused rows.
    EXPECT_EQ(ReadEditDate(c.Text, c.Format, today), c.Date) << c.Text << " as " << c.Format;
  }
  EXPECT_EQ(ReadEditTime("23:59", "HH:mm"), QTime(23, 59));
  EXPECT_EQ(ReadEditTime("00:00", "HH:mm"), QTime(0, 0));
  for (const char* text : {"25:99", "24:00", "12:60", "1_:30", "12.30"}) {
    EXPECT_FALSE(ReadEditTime(text, "HH:mm").isValid()) << text;
  }
  // In a Qt input mask "9" requires a digit and ";_" makes "_" the blank character. That is where
  // texts such as "1_:30" come from when a digit was not typed.
  EXPECT_EQ(EditMaskOf("dd.MM.yyyy"), "99.99.9999;_");
  EXPECT_EQ(EditMaskOf("HH:mm"), "99:99;_");
}

TEST_F(QSOEntryDialogsTest, AnImpossibleDateOrTimeIsRefusedByName)
{
  struct TCase {
    const char* Edit;
    const char* Typed;
    const char* Message;
  };
  // Digits may be typed without separators because the mask skips over them: "29022025" shows as
  // "29.02.2025", and a lone "3" as "3_.__.____". The message quotes the text as shown, not the
  // keys pressed.
  const TCase cases[] = {
      {"DateBeginEdit", "31.02.2026", "Begin QSO date: \"31.02.2026\" is not a valid date!"},
      {"DateEndEdit", "29022025", "End QSO date: \"29.02.2025\" is not a valid date!"},
      {"DateBeginEdit", "3", "Begin QSO date: \"3_.__.____\" is not a valid date!"},
      {"TimeBeginEdit", "25:99", "Begin QSO time: \"25:99\" is not a valid time!"},
      {"TimeEndEdit", "2400", "End QSO time: \"24:00\" is not a valid time!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    TestMessages().Clear();
    TSetQSOEntryDateTimeForm form(Source(), nullptr);
    form.show();
    // Looks the edit up by its object name, so the names in the table must match those the form
    // gives its widgets.
    auto* edit = form.findChild<QLineEdit*>(c.Edit);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    // Delete removes the digits but leaves the mask, so the cursor must then go to the first
    // position for the typed text to fill it from the left.
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->home(false);
    QTest::keyClicks(edit, c.Typed);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.isVisible());
    // Must be an ASSERT, since the next lines read message 0.
    ASSERT_EQ(TestMessages().Count(), 1u);
    EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(), testing::EndsWith(c.Message));
    EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error!");
  }

  // A possible date and time are taken as typed.
  TestMessages().Clear();
  TSetQSOEntryDateTimeForm form(Source(), nullptr);
  form.show();
  form.DateBeginEdit->setText("29.02.2024");
  form.TimeBeginEdit->setText("23:59");
  form.OKButton->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(TestMessages().Count(), 0u);
  // The values are read after the window has closed; accepting hides the form but does not destroy
  // it.
  EXPECT_EQ(form.Values().BeginDate, QDate(2024, 2, 29));
  EXPECT_EQ(form.Values().BeginTime, QTime(23, 59));
}

}  // namespace

namespace {

TEST(BandModeSelect, TransverterOffsetAndModeLists)
{
  // The offset is stored only when it is in use and positive; switched off, zero or negative all
  // give 0.
  EXPECT_EQ(TransverterFreqToStore(true, 116000), 116000);
  EXPECT_EQ(TransverterFreqToStore(false, 116000), 0);
  EXPECT_EQ(TransverterFreqToStore(true, 0), 0);
  EXPECT_EQ(TransverterFreqToStore(true, -1000), 0);
  const QStringList all = {"CW", "SSB", "FT8"};
  EXPECT_EQ(ModesForModeFrom(mfManual, all), all);
  // The radio's list is fixed and ignores the one passed in: FT8 is missing, and the sideband
  // modes appear as USB and LSB instead of SSB.
  EXPECT_EQ(ModesForModeFrom(mfRadio, all), QStringList({"CW", "CWR", "USB", "LSB", "RTTY", "RTTYL", "AM", "FM"}));
  EXPECT_TRUE(ModesForModeFrom(mfBandMap, all).isEmpty());
  // Decimal MHz values are not exact in binary, so the product may fall just below a whole number
  // of Hz. Cutting it off could then lose 1 Hz.
  EXPECT_EQ(FreqMHzToHz(14.0253), 14025300u);
  EXPECT_EQ(FreqMHzToHz(0.1357), 135700u);
}

TEST_F(QSOEntryDialogsTest, SelectBandAndModeAppliesBothRadios)
{
  QTemporaryDir dir;
  // The form keeps working with this file until OK is handled, so it has to outlive the form.
  TQZIniFile view(dir.filePath(QStringLiteral("view.ini")));
  TBandModeRadio first;
  first.FreqRxHz = 7025000;
  first.ModeFrom = mfRadio;
  first.Mode = QStringLiteral("USB");
  first.TransverterFreq = 0;
  first.CATSection = QStringLiteral("CAT1");
  TBandModeRadio second;
  second.FreqRxHz = 14074000;
  second.ModeFrom = mfManual;
  second.Mode = QStringLiteral("CW");
  second.TransverterFreq = 116000;
  second.CATSection = QStringLiteral("CAT2");
  std::vector<std::tuple<int, TBandModeRadio, bool>> applied;
  // Allocated with new and deleted at the end of the test, so the form must not delete itself in
  // OkClick.
  auto* form = new TBandModeSelectForm(
      {first, second}, &view,
      [&](int Radio, const TBandModeRadio& Values, bool SetMode) { applied.emplace_back(Radio, Values, SetMode); });
  EXPECT_EQ(form->Radio[0].ModeEdit->currentText(), QStringLiteral("USB"));
  // Matches the eight modes that ModesForModeFrom gives for mfRadio.
  EXPECT_EQ(form->Radio[0].ModeEdit->count(), 8);
  EXPECT_EQ(form->Radio[0].BandsFreqListBox->currentItem()->text(), QStringLiteral("7"));
  // Checked from the start because the second radio came with a nonzero offset of 116000.
  EXPECT_TRUE(form->Radio[1].UseTransverterCheckBox->isChecked());
  // "BandMap" empties and disables the mode box of radio 1.
  form->Radio[0].ModeFromButtons->button(mfBandMap)->click();
  EXPECT_FALSE(form->Radio[0].ModeEdit->isEnabled());
  EXPECT_EQ(form->Radio[0].ModeEdit->count(), 0);
  // Radio 2: unchecked transverter writes 0 though the field holds a value.
  form->Radio[1].UseTransverterCheckBox->setChecked(false);
  form->Radio[1].FreqEdit->SetValue(21.0255);
  form->Radio[1].SpotClickButtons->button(scFreqPauseMode)->click();
  form->OkClick();
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(std::get<1>(applied[0]).ModeFrom, mfBandMap);
  // The mode box is empty by now, yet the radio keeps the USB it came with. The false flag in the
  // next check tells the callback not to set a mode.
  EXPECT_EQ(std::get<1>(applied[0]).Mode, QStringLiteral("USB"));
  EXPECT_FALSE(std::get<2>(applied[0]));
  EXPECT_EQ(std::get<1>(applied[1]).FreqRxHz, 21025500u);
  EXPECT_EQ(std::get<1>(applied[1]).TransverterFreq, 0);
  EXPECT_EQ(std::get<1>(applied[1]).OnSpotClick, scFreqPauseMode);
  EXPECT_TRUE(std::get<2>(applied[1]));
  // The default of -1 tells a stored 0 from a key that was never written. Key names count radios
  // from 1, while Radio[] counts from 0.
  EXPECT_EQ(view.ReadInteger(QStringLiteral("CAT1"), QStringLiteral("TransverterFreq1"), -1), 0);
  EXPECT_EQ(view.ReadInteger(QStringLiteral("CAT2"), QStringLiteral("TransverterFreq2"), -1), 0);
  delete form;
}

}  // namespace
