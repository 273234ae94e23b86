// The program log in Debug/ of a temporary data folder: whole timestamped
// lines, appended by many threads at once, and the cause of a caught error
// carried into both the box text and the log.

#include "Utils/ProgramLog.h"

#include "Utils/ProgramSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The fixture gives each test an empty data folder of its own, so the line counts below hold
// whatever other tests have logged.
class ProgramLog : public testing::Test {
protected:
  void SetUp() override { SetDataFolder(FData.path()); }
  // Leaves no data folder set, so that later tests can't log into a folder that goes away with the
  // fixture.
  void TearDown() override { SetDataFolder(QString()); }

  QStringList Lines() const
  {
    QFile file(ProgramLogFile());
    // EXPECT, not ASSERT: a googletest ASSERT returns nothing, so it can't stand in a method that
    // gives a value.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << ProgramLogFile().toStdString();
    // SkipEmptyParts drops the empty piece after the last line break; with it every count would be
    // one too high.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir FData;
};

TEST_F(ProgramLog, LivesInTheDataFoldersDebugFolderUnderTheProgramsName)
{
  EXPECT_EQ(ProgramLogFile(),
            FData.path() + QStringLiteral("/Debug/") + QCoreApplication::applicationName() + QStringLiteral(".log"));
  SetDataFolder(QString());
  EXPECT_TRUE(ProgramLogFile().isEmpty());
  WriteProgramLog(QStringLiteral("no data folder yet"));  // goes to stderr, never to a file
}

TEST_F(ProgramLog, AppendsOneTimestampedLinePerEntryWithBreaksFlattened)
{
  WriteProgramLog(QStringLiteral("first"));
  WriteProgramLog(QStringLiteral("second\r\nline"));
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 2);
  const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )"));
  EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" first")));
  // The pair "\r\n" becomes one blank, not two, and the entry stays a single line.
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" second line")));
}

TEST_F(ProgramLog, LinesOfManyThreadsNeverInterleave)
{
  constexpr int Threads = 8;
  constexpr int PerThread = 50;
  const QString payload(200, u'x');
  std::vector<std::thread> writers;
  for (int t = 0; t < Threads; ++t) {
    writers.emplace_back([&payload, t] {
      for (int i = 0; i < PerThread; ++i) {
        WriteProgramLog(QStringLiteral("T%1 ").arg(t) + payload);
      }
    });
  }
  for (std::thread& writer : writers) {
    // All writers must be done before the file is read. The count of 8 * 50 = 400 then shows lost
    // lines, and the ending shows torn ones.
    writer.join();
  }
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), Threads * PerThread);
  for (const QString& line : lines) {
    EXPECT_TRUE(line.endsWith(payload)) << line.toStdString();
  }
}

TEST_F(ProgramLog, TheCauseOfACaughtErrorReachesTheBoxTextAndTheLog)
{
  const std::runtime_error error("disk I/O error");
  // This one call gives the box text and also writes the log entry read below. The box gets a line
  // break before the cause, the log a colon and a blank.
  EXPECT_EQ(TextWithCause(QStringLiteral("Error ConvertFromADIFStr!"), error),
            QStringLiteral("Error ConvertFromADIFStr!\r\ndisk I/O error"));
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Error ConvertFromADIFStr!: disk I/O error")));
}

}  // namespace
