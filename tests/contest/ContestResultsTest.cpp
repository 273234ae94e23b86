// The score window's text and font steps, the worked values per multiplier
// type, and the worked-mults window's frames and list thread.

#include "contest/ContestCfg.h"
#include "contest/ContestDataModule.h"
#include "contest/ContestScoreText.h"
#include "contest/gui/ContestMultForm.h"
#include "tests/support/RecordingMessageSink.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>

namespace {

// A contest on 20 m and 40 m CW with one kind per multiplier type: Once (0),
// PerBand (1), PerMode (2), PerBandMode (3).
class ContestResultsTest : public testing::Test {
protected:
  void SetUp() override
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    TContestCfg& cfg = ContestCfg();
    cfg.Clear();
    cfg.Band = {{"20M", 1, 0}, {"40M", 2, 1}};
    cfg.Mode = {{"CW", 0}};
    int type = 0;
    for (const char* name : {"Once", "PerBand", "PerMode", "PerBandMode"}) {
      cfg.Mults.push_back({QString::fromLatin1(name), {}, std::uint16_t(type++)});
      cfg.WkdMults.push_back(std::make_unique<TQZTable>());
      CreateWkdMultTable(*cfg.WkdMults.back(), cfg.Mults.back(), cfg.Mode);
      AddWkdMult("DL", int(cfg.Mults.size()) - 1, "20M", "CW");
    }
  }
  void TearDown() override { ContestCfg().Clear(); }
};

TEST_F(ContestResultsTest, WorkedValuesFollowTheKindsType)
{
  const struct {
    int Kind;
    const char* Band;
    bool Listed;
  } cases[] = {
      {0, "40M", true},                                         // counted once: on every band
      {1, "20M", true},  {1, "40M", false},                     // counted per band: 20 m only
      {2, "40M", true},                                         // counted per mode: any band
      {3, "40M", false}, {3, "20M", true},  {1, "80M", false},  // not a contest band
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WorkedMultValues(c.Kind, c.Band, "CW").contains("DL"), c.Listed) << c.Kind << " " << c.Band;
  }
}

TEST_F(ContestResultsTest, ScoreTextHasTheTableTotalsAndScore)
{
  TContestDataModule data;
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    ContestCfg().Mults.resize(2);  // two kinds: Once and PerBand
  }
  data.RemakeScoreTable();
  const std::vector<TScoreLine> empty = ScoreTableLines(data.StatisticTable(), "20M CW");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].Text, "0 QSO");
  data.AddToScoreTable("40M", "CW", {1, 0}, 1);
  data.AddToScoreTable("20M", "CW", {1, 1}, 3);
  data.AddToScoreTable("20M", "CW", {0, 1}, 3);
  const std::vector<TScoreLine> lines = ScoreTableLines(data.StatisticTable(), "40M CW");
  const std::vector<std::pair<const char*, TScoreLineKind>> expected = {
      {"        QSO  Pts  Once  PerBand  ", slkHeader},
      {"20M CW    2    6     1        2  ", slkRow},
      {"40M CW    1    1     1        0  ", slkActiveRow},
      {"Total     3    7     2        2  ", slkTotal},
      {"Score: 28 points", slkScore},
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].Text.toStdString(), expected[i].first);
    EXPECT_EQ(lines[i].Kind, expected[i].second) << i;
  }
}

TEST_F(ContestResultsTest, UnreadableScoreFileIsReportedWithItsCauseAndStartsAnew)
{
  TQZTable otherTable;
  otherTable.Fields().AddField(QStringLiteral("Other"), vftInteger, 0);
  otherTable.SetActive(true);
  const struct {
    QByteArray Bytes;
    const char* Cause;
  } cases[] = {
      {QByteArray("\x01\x02", 2), "Stream read error"},               // cut off inside the header
      {otherTable.SaveToBytes(), "The table has no field BandMode"},  // a table, but not a score table
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("score.qzd"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.Bytes);
    out.close();
    TestMessages().Clear();
    TContestDataModule data;
    data.CreateScoreTable(file);
    EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("Can not load score table"));
    EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr(c.Cause));
    EXPECT_EQ(data.StatisticTable().RecordCount(), 0);
    EXPECT_NE(data.StatisticTable().FieldByName(QStringLiteral("BandMode")), nullptr);
  }
}

TEST(ScoreFontTest, StepsThroughTheListAndStopsAtItsEnds)
{
  EXPECT_EQ(StepScoreFontSize(12, 1), 14);
  EXPECT_EQ(StepScoreFontSize(9, -1), 8);
  EXPECT_EQ(StepScoreFontSize(20, 1), 20);
  EXPECT_EQ(StepScoreFontSize(8, -1), 8);
  EXPECT_EQ(StepScoreFontSize(13, 1), 13);
}

// The active radio is on 40 m CW.
class TRadioOn40mCW : public TContestMultPeer {
public:
  bool ActiveBandMode(QString& Band, QString& Mode) override
  {
    Band = "40M";
    Mode = "CW";
    return true;
  }
};

TEST_F(ContestResultsTest, MultWindowHasAFrameAKindAndClosesWhileItsThreadRuns)
{
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    ContestCfg().Mults.resize(3);
  }
  TRadioOn40mCW radio;
  auto* form = new TContestMultForm(radio);
  form->resize(300, 300);
  form->show();
  ASSERT_EQ(form->ContestMultFrames.size(), 3u);
  QApplication::processEvents();
  for (TContestMultFrame* frame : form->ContestMultFrames) {
    EXPECT_NEAR(frame->height(), 100, 10);
    EXPECT_EQ(frame->BandComboBox->currentText(), "40M");
  }
  // Lists arrive from the thread: on 40 m only the kind counted once.
  QElapsedTimer waited;
  waited.start();
  while (form->ContestMultFrames[0]->MultsStr.isEmpty() && waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  EXPECT_EQ(form->ContestMultFrames[0]->MultsStr, QStringList{"DL"});
  EXPECT_TRUE(form->ContestMultFrames[1]->MultsStr.isEmpty());
  // A new list request, then the window goes before its answer arrives.
  form->GetMultsList();
  delete form;
  QApplication::processEvents();
}

}  // namespace
