// The locator map: worked and confirmed fields and squares of a small log
// with its captions, the placement of squares in a zoomed field, the arrow
// moves at the map's edges, the grid lines and fitting, and the window's
// zoom by double click on the shipped map picture, its fields read off the
// main thread.

#include "contest/WWLocMap.h"
#include "contest/gui/WWLocMapForm.h"
#include "contest/gui/WkdCfmFrame.h"

#include "Utils/ThreadHelper.h"
#include "platform/SqliteDatabase.h"
#include "tests/contest/FakeWkdCfmPeer.h"
#include "tests/contest/StatisticLogFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WWLocMapTest : public testing::Test {
protected:
  void SetUp() override
  {
    OpenStatisticLog(FDir, FLog);
    struct TRow {
      const char* Loc;
      const char* Band;
      bool QSLR;
      bool LoTWR;
    };
    for (const TRow& row :
         {TRow{"JN00AA", "20M", true, false}, TRow{"JN99", "40M", false, false}, TRow{"jn58", "20M", false, true},
          TRow{"JN", "20M", true, false}, TRow{"KN1", "20M", true, false}, TRow{"KO85", "20M", false, false},
          TRow{"JO31", "15M", true, false}, TRow{"ko85", "17M", true, false}}) {
      TSqlStatement insert =
          FLog.Prepare(QStringLiteral("INSERT INTO Log1 (Call, WWLoc, BandADIF, Mode, QSLR, LoTWR, DateQSO) VALUES "
                                      "('X1X',?,?,'CW',?,?,45000)"));
      insert.Bind(1, QString::fromLatin1(row.Loc));
      insert.Bind(2, QString::fromLatin1(row.Band));
      insert.Bind(3, row.QSLR);
      insert.Bind(4, row.LoTWR);
      insert.Execute();
    }
  }
  void TearDown() override
  {
    FLog.Close();
    FreeBandModeTables();
  }
  QString LogFile() const { return FDir.filePath(QStringLiteral("log.qzd2")); }

  QTemporaryDir FDir;
  TSqlConnection FLog;
};

TEST_F(WWLocMapTest, CaptionsOfWorldAndZoomedViews)
{
  TWWLocMapChoice choice;
  const TWWLocCounts world = ComputeWWLocMap(FLog, QStringLiteral("Log1"), choice, QString());
  EXPECT_EQ(world.Worked, (QStringList{"JN", "JO", "KO"}));  // two- and three-character locators count nowhere
  // KO is confirmed only by its lower-case QSO; the case never splits a field.
  EXPECT_EQ(world.Confirmed, (QStringList{"JN", "JO", "KO"}));
  EXPECT_EQ(WWLocMapCaption(QString(), world, QString()), QStringLiteral("WWLocators: (AA-RR) Wkd = 3 / Cfm = 3"));
  choice.QSL = false;
  choice.LoTW = true;
  const TWWLocCounts zoomed = ComputeWWLocMap(FLog, QStringLiteral("Log1"), choice, QStringLiteral("JN"));
  EXPECT_EQ(zoomed.Worked, (QStringList{"JN00", "JN58", "JN99"}));
  EXPECT_EQ(zoomed.Confirmed, QStringList{"JN58"});
  EXPECT_EQ(WWLocMapCaption(QStringLiteral("JN"), zoomed, QStringLiteral("[x]")),
            QStringLiteral("WWLocators: (JN00-JN99: Wkd = 3 / Cfm = 1) Wkd = 5 / Cfm = 1 [x]"));
  choice.Bands = {QStringLiteral("40M")};
  EXPECT_EQ(ComputeWWLocMap(FLog, QStringLiteral("Log1"), choice, QStringLiteral("JN")).Worked, QStringList{"JN99"});
}

TEST(WWLocMapGeometryTest, LabelsArrowsLinesAndFitting)
{
  EXPECT_EQ(WWLocCellLabel(QStringLiteral("JN"), 1, 10), QStringLiteral("JN00"));  // bottom left
  EXPECT_EQ(WWLocCellLabel(QStringLiteral("JN"), 10, 1), QStringLiteral("JN99"));  // top right
  EXPECT_EQ(WWLocCellLabel(QString(), 1, 1), QStringLiteral("AR"));
  EXPECT_EQ(WWLocCellLabel(QString(), 18, 18), QStringLiteral("RA"));
  struct TMove {
    const char* From;
    int Key;
    bool Moves;
    const char* To;
  };
  for (const TMove& move : {TMove{"KR", Qt::Key_Up, false, "KR"}, TMove{"AO", Qt::Key_Left, false, "AO"},
                            TMove{"JN", Qt::Key_Right, true, "KN"}, TMove{"JN", Qt::Key_Up, true, "JO"},
                            TMove{"JA", Qt::Key_Down, false, "JA"}, TMove{"RN", Qt::Key_Right, false, "RN"}}) {
    QString field = QLatin1String(move.From);
    EXPECT_EQ(MoveWWLocField(field, move.Key), move.Moves) << move.From;
    EXPECT_EQ(field, QLatin1String(move.To)) << move.From;
  }
  const QVector<int> world = WWLocGridLines(10, 720, 18);
  ASSERT_EQ(world.size(), 19);
  EXPECT_EQ(world.first(), 10);
  EXPECT_EQ(world.last(), 729);
  EXPECT_EQ(WWLocGridLines(0, 400, 10).size(), 11);
  EXPECT_EQ(WWLocCellAt(world, 10), 1);
  EXPECT_EQ(WWLocCellAt(world, 728), 18);
  EXPECT_EQ(WWLocCellAt(world, 5), 0);
  EXPECT_EQ(FitFieldRect(QSize(300, 100)), QRect(50, 0, 200, 100));  // three times as wide: 2 : 1 centred
  EXPECT_EQ(FitFieldRect(QSize(200, 300)), QRect(0, 100, 200, 100));
  EXPECT_EQ(FitWorldRect(QSize(1000, 400), 2.0), QRect(100, 0, 800, 400));
  EXPECT_EQ(FieldSourceRect(QSize(1800, 900), 10, 5), QRect(900, 200, 100, 50));
}

TEST_F(WWLocMapTest, DoubleClickZoomsIntoTheFieldAndBack)
{
  TFakeWkdCfmPeer peer;
  peer.FLogFile = LogFile();
  peer.FLogName = QStringLiteral("Log1");
  TWWLocMapForm form(peer);
  form.resize(900, 480);
  form.show();
  ASSERT_TRUE(form.LoadMap(QStringLiteral(ZELQO_SOURCE_DIR "/data/Maps/GreenMap.gif")));
  form.ShowLocators();
  // The fields are read on the window's thread: the caption follows.
  EXPECT_TRUE(form.Computing());
  ASSERT_TRUE(WaitUntil(10000, [&] { return !form.Computing(); }));
  EXPECT_TRUE(form.Caption().startsWith(QStringLiteral("WWLocators: (AA-RR) Wkd = 3 / Cfm = 3")));
  ASSERT_EQ(form.LinesX().size(), 19);
  // Field JN: column J (10), row N counted from the top (18 - 13 = 5).
  const QPoint jn((form.LinesX()[9] + form.LinesX()[10]) / 2, (form.LinesY()[4] + form.LinesY()[5]) / 2);
  form.MapDoubleClick(jn);
  EXPECT_EQ(form.BigWWLoc(), QStringLiteral("JN"));
  ASSERT_TRUE(WaitUntil(10000, [&] { return !form.Computing(); }));
  EXPECT_TRUE(form.Caption().startsWith(QStringLiteral("WWLocators: (JN00-JN99: Wkd = 3 / Cfm = 1)")));
  EXPECT_EQ(form.LinesX().size(), 11);
  form.MapKey(Qt::Key_Escape);
  EXPECT_TRUE(form.BigWWLoc().isEmpty());
}

}  // namespace
