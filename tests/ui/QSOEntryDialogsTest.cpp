// "Set Date/Time/Band/Mode": the values it opens with, the band that follows
// the frequency and the band frequency list, over the shipped band plan.

#include "Utils/IniFile.h"
#include "Utils/UTCTime.h"
#include "controls/gui/FloatSpinEditQZ.h"
#include "logstore/LogBandModeDatabase.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/QSOEntryDialogs.h"
#include "ui/gui/BandModeSelectForm.h"
#include "ui/gui/SetQSOEntryDateTimeForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class QSOEntryDialogsTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    SetBandModeFolders(QStringLiteral(ZELQO_SOURCE_DIR "/data/"), FDir.path());
    ASSERT_TRUE(FLog.Open(FDir.filePath(QStringLiteral("log.qzd2")), somCreate));
    TLogBandModeDatabase database(FLog, nullptr);
    PrepareBandModeTables(database);
  }
  void TearDown() override
  {
    FLog.Close();
    FreeBandModeTables();
  }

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

  QTemporaryDir FDir;
  TSqlConnection FLog;
};

TEST_F(QSOEntryDialogsTest, OpensAtTheCurrentMinuteOrAtTheLastQSO)
{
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
  EXPECT_EQ(InitialQSOEntryDateTime(source, false, now, 5).Band, QStringLiteral("2190M"));
}

TEST_F(QSOEntryDialogsTest, BandFollowsTheFrequencyUnlessEmpty)
{
  EXPECT_EQ(BandAfterFreqChange(QStringLiteral("7.020"), QStringLiteral("20M")), QStringLiteral("40M"));
  EXPECT_EQ(BandAfterFreqChange(QStringLiteral("7,020"), QStringLiteral("20M")), QStringLiteral("40M"));
  EXPECT_EQ(BandAfterFreqChange(QString(), QStringLiteral("20M")), QStringLiteral("20M"));
  EXPECT_EQ(BandAfterFreqChange(QStringLiteral("  "), QStringLiteral("20M")), QStringLiteral("20M"));
  const QStringList list = {"1.8", "3.5", "7", "14"};
  EXPECT_EQ(BandFreqListIndex(list, 7.074), 2);
  EXPECT_EQ(BandFreqListIndex(list, 14.2), 3);
  EXPECT_EQ(BandFreqListIndex(list, 50.1), -1);
}

TEST_F(QSOEntryDialogsTest, WindowShowsTheValuesAndTheBandFollowsTheFrequency)
{
  TSetQSOEntryDateTimeForm form(Source(), nullptr);
  form.LastQSOCheckBox->setChecked(true);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Set Date/Time/Band/Mode"));
  EXPECT_EQ(form.DateBeginEdit->date(), QDate(2024, 3, 5));
  EXPECT_EQ(form.TimeEndEdit->time(), QTime(17, 42));
  EXPECT_DOUBLE_EQ(form.FreqEdit->Value(), 14.0253);
  EXPECT_EQ(form.BandEdit->currentText(), QStringLiteral("20M"));
  EXPECT_EQ(form.ModeEdit->currentText(), QStringLiteral("CW"));
  EXPECT_GT(form.BandEdit->count(), 10);
  EXPECT_GT(form.ModeEdit->count(), 3);

  form.FreqEdit->setText(QStringLiteral("7.025"));
  EXPECT_EQ(form.BandEdit->currentText(), QStringLiteral("40M"));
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
  EXPECT_EQ(form.FreqListBox->currentItem()->text(), QStringLiteral("14"));
  // Enter acts on the list, not on the window.
  QTest::keyClick(form.FreqListBox, Qt::Key_Down);
  QTest::keyClick(form.FreqListBox, Qt::Key_Return);
  EXPECT_FALSE(form.FreqListBox->isVisible());
  EXPECT_TRUE(form.isVisible());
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

}  // namespace

namespace {

TEST(BandModeSelect, TransverterOffsetAndModeLists)
{
  EXPECT_EQ(TransverterFreqToStore(true, 116000), 116000);
  EXPECT_EQ(TransverterFreqToStore(false, 116000), 0);
  EXPECT_EQ(TransverterFreqToStore(true, 0), 0);
  EXPECT_EQ(TransverterFreqToStore(true, -1000), 0);
  const QStringList all = {"CW", "SSB", "FT8"};
  EXPECT_EQ(ModesForModeFrom(mfManual, all), all);
  EXPECT_EQ(ModesForModeFrom(mfRadio, all), QStringList({"CW", "CWR", "USB", "LSB", "RTTY", "RTTYL", "AM", "FM"}));
  EXPECT_TRUE(ModesForModeFrom(mfBandMap, all).isEmpty());
  EXPECT_EQ(FreqMHzToHz(14.0253), 14025300u);
  EXPECT_EQ(FreqMHzToHz(0.1357), 135700u);
}

TEST_F(QSOEntryDialogsTest, SelectBandAndModeAppliesBothRadios)
{
  QTemporaryDir dir;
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
  auto* form = new TBandModeSelectForm(
      {first, second}, &view,
      [&](int Radio, const TBandModeRadio& Values, bool SetMode) { applied.emplace_back(Radio, Values, SetMode); });
  EXPECT_EQ(form->Radio[0].ModeEdit->currentText(), QStringLiteral("USB"));
  EXPECT_EQ(form->Radio[0].ModeEdit->count(), 8);
  EXPECT_EQ(form->Radio[0].BandsFreqListBox->currentItem()->text(), QStringLiteral("7"));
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
  EXPECT_EQ(std::get<1>(applied[0]).Mode, QStringLiteral("USB"));
  EXPECT_FALSE(std::get<2>(applied[0]));
  EXPECT_EQ(std::get<1>(applied[1]).FreqRxHz, 21025500u);
  EXPECT_EQ(std::get<1>(applied[1]).TransverterFreq, 0);
  EXPECT_EQ(std::get<1>(applied[1]).OnSpotClick, scFreqPauseMode);
  EXPECT_TRUE(std::get<2>(applied[1]));
  EXPECT_EQ(view.ReadInteger(QStringLiteral("CAT1"), QStringLiteral("TransverterFreq1"), -1), 0);
  EXPECT_EQ(view.ReadInteger(QStringLiteral("CAT2"), QStringLiteral("TransverterFreq2"), -1), 0);
  delete form;
}

}  // namespace
