#include "spots/SpotFiles.h"

#include "tests/support/PeerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include <unistd.h>

namespace {

class SpotFilesTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    Data = FFolder.path() + u'/';
    QDir().mkpath(Data + QStringLiteral("Temp"));
  }

  void WriteFile(const QString& FileName, const QByteArray& Bytes)
  {
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
  }

  QTemporaryDir FFolder;
  QString Data;
};

TEST_F(SpotFilesTest, ReaderTakesWholeRecordsAndDeletesTheFile)
{
  const QString file = SpotsDataListFile(Data);
  TSpot first, second;
  first.SetDXCall(QStringLiteral("K1ABC"));
  second.SetDXCall(QStringLiteral("DL1XYZ"));
  // 600 bytes: two records and 46 bytes of a third that was never finished.
  WriteFile(file, SpotToRecordBytes(first) + SpotToRecordBytes(second) + QByteArray(46, 'x'));
  const std::vector<TSpot> spots = ReadAndDeleteSpotFile(file);
  ASSERT_EQ(spots.size(), 2u);
  EXPECT_EQ(spots[0].GetDXCall(), QStringLiteral("K1ABC"));
  EXPECT_EQ(spots[1].GetDXCall(), QStringLiteral("DL1XYZ"));
  EXPECT_FALSE(QFile::exists(file));

  EXPECT_TRUE(ReadAndDeleteSpotFile(file).empty());
  WriteFile(file, QByteArray());
  EXPECT_TRUE(ReadAndDeleteSpotFile(file).empty());
  EXPECT_FALSE(QFile::exists(file));
}

// Appends Count records whose frequency counts up, each under its own hold.
void AppendCounted(TNamedMutex& Mutex, const QString& File, const QString& Tag, int Count)
{
  TSpot spot;
  spot.SetDXCall(Tag);
  for (int i = 1; i <= Count; ++i) {
    spot.Freq = quint64(i);
    const TSpotFileLock lock(Mutex, WaitInfinite);
    AppendToSpotFileLocked(File, SpotToRecordBytes(spot));
  }
}

// A writer in another process and one in this process append while this
// process reads and deletes, as the spot server and the main program do:
// every record arrives once, in its writer's order.
TEST_F(SpotFilesTest, TwoProcessesAppendWhileOneReadsNoneLostNoneTwice)
{
  constexpr int count = 3000;
  const QString server = QStringLiteral("/opt/zelqo-test/ClusterRelay-%1").arg(getpid());
  const std::unique_ptr<TNamedMutex> mutex = OpenSpotFileMutex(server);
  ASSERT_TRUE(mutex);
  const QString file = SpotsDataListFile(Data);
  TPeerProcess peer(QStringLiteral(ZELQO_SPOTFILE_PEER), {server, file, QString::number(count), "PEER"});
  std::thread local(AppendCounted, std::ref(*mutex), file, QStringLiteral("LOCAL"), count);

  std::map<QString, quint64> last{{QStringLiteral("PEER"), 0}, {QStringLiteral("LOCAL"), 0}};
  QElapsedTimer waited;
  waited.start();
  while ((last["PEER"] < count || last["LOCAL"] < count) && waited.elapsed() < 60000) {
    {
      const TSpotFileLock lock(*mutex, 1000);
      EXPECT_TRUE(lock.Held());
      const std::vector<TSpot> spots = lock.Held() ? ReadAndDeleteSpotFile(file) : std::vector<TSpot>();
      for (const TSpot& spot : spots) {
        quint64& previous = last[spot.GetDXCall()];
        EXPECT_EQ(spot.Freq, previous + 1) << spot.GetDXCall().toStdString();
        previous = spot.Freq;
      }
    }
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  local.join();
  EXPECT_FALSE(peer.WaitForLine(QStringLiteral("DONE"), 10000).isNull());
  EXPECT_EQ(last["PEER"], quint64(count));
  EXPECT_EQ(last["LOCAL"], quint64(count));
  EXPECT_EQ(last.size(), 2u);
}

TEST_F(SpotFilesTest, FilesLieInTempUnderTheirNames)
{
  EXPECT_EQ(SpotFiles(Data),
            QStringList({Data + "Temp/SpotsDataList.qz", Data + "Temp/MyCallSpotsDataList.qz",
                         Data + "Temp/Telnet1Str.tmp", Data + "Temp/Telnet2Str.tmp", Data + "Temp/Telnet3Str.tmp"}));
  for (const QString& name : SpotFiles(Data)) {
    WriteFile(name, "x");
  }
  DeleteSpotFiles(Data);
  EXPECT_TRUE(QDir(Data + "Temp").isEmpty());
}

}  // namespace
