// The built CwKeyerServer against a main-program peer in another process,
// with the line driver that logs timed edges (ZELQO_CWKEYER_EDGE_LOG).

#include "cwkeyer/CWLine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace {

using testing::HasSubstr;

struct TLoggedEdge {
  int Radio;
  bool On;
  qint64 Ns;
};

class CwKeyerServerTest : public testing::Test {
protected:
  void SetUp() override
  {
    FServerPath = TestProgramFolder() + QStringLiteral("/CwKeyerServer");
    QFile::remove(FServerPath);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELQO_CWKEYER_SERVER), FServerPath));
    QFile::remove(EdgeLog());
    ASSERT_TRUE(FPeer.Start(QStringLiteral(ZELQO_CWKEYER_MAIN_PEER), {FServerPath}, true));
    ASSERT_TRUE(Expect("READY"));
    ASSERT_TRUE(FServer.Start(FServerPath, {}, false, {QString::fromLatin1(EdgeLogVariable) + u'=' + EdgeLog()}));
  }

  QString EdgeLog() const { return TestProgramFolder() + QStringLiteral("/edges.log"); }

  // The peer's next answer line starts with Prefix.
  bool Expect(const QByteArray& Prefix, int TimeoutMs = 10000)
  {
    QByteArray line;
    const bool got = WaitForCondition(TimeoutMs, [&] {
      FPeer.WaitForOutput(10);
      return FPeer.ReadLine(line);
    });
    EXPECT_TRUE(got && line.startsWith(Prefix)) << line.toStdString() << " for " << Prefix.toStdString();
    return got && line.startsWith(Prefix);
  }

  void Send(const QByteArray& Line) { ASSERT_TRUE(FPeer.Write(Line + '\n')); }

  std::vector<TLoggedEdge> Edges() const
  {
    QFile file(EdgeLog());
    std::vector<TLoggedEdge> edges;
    if (!file.open(QIODevice::ReadOnly)) {
      return edges;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> fields = line.split(' ');
      if (fields.size() == 3) {
        edges.push_back({fields[0].toInt(), fields[1] == "ON", fields[2].toLongLong()});
      }
    }
    return edges;
  }

  bool WaitForEdges(size_t Count)
  {
    return WaitForCondition(5000, [&] { return Edges().size() >= Count; });
  }

  QString ServerLog() const
  {
    QFile file(TestProgramFolder() + QStringLiteral("/Debug/CwKeyerServer.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  QString FServerPath;
  TChildProcess FPeer;
  TChildProcess FServer;
};

TEST_F(CwKeyerServerTest, KeysOffAndEndsWhenTheMainProgramIsKilled)
{
  TPtyPair pty;
  ASSERT_TRUE(pty.Ready());
  Send("PASS 1 " + pty.EndA().toUtf8());
  ASSERT_TRUE(Expect("PASSED"));
  Send("PASSPIPE 2");
  ASSERT_TRUE(Expect("PASSED"));
  ASSERT_TRUE(WaitForEdges(1));  // the terminal was taken and keyed off
  Send("CMD CW_ON1");
  ASSERT_TRUE(WaitForEdges(2));
  ASSERT_TRUE(Edges().back().On);

  const qint64 killed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  FPeer.Kill();
  ASSERT_TRUE(WaitForEdges(3));
  const std::vector<TLoggedEdge> edges = Edges();
  EXPECT_EQ(edges.back().Radio, 1);
  EXPECT_FALSE(edges.back().On);
  EXPECT_LT(edges.back().Ns - killed, 200'000'000);
  for (const TLoggedEdge& edge : edges) {
    EXPECT_EQ(edge.Radio, 1);  // the pipe keyed nothing
  }
  EXPECT_TRUE(WaitForCondition(5000, [this] { return !FServer.Running(); }));
  EXPECT_EQ(FServer.ExitCode(), 0);
  EXPECT_THAT(ServerLog().toStdString(), HasSubstr("not a serial port"));
}

TEST_F(CwKeyerServerTest, SendsStreamedTextAndAnswersTheEndMarker)
{
  TPtyPair pty;
  ASSERT_TRUE(pty.Ready());
  Send("PASS 1 " + pty.EndA().toUtf8());
  ASSERT_TRUE(Expect("PASSED"));
  ASSERT_TRUE(WaitForEdges(1));
  Send("CMD STARTCW1#0600030001000300");
  Send("TEXT PARIS\\x14");
  Send("WAITEND");
  ASSERT_TRUE(Expect("STREAMED"));
  ASSERT_TRUE(Expect("ENDED"));
  Send("CMD STOPCW1");
  int marks = 0;
  for (const TLoggedEdge& edge : Edges()) {
    marks += edge.On ? 1 : 0;
  }
  EXPECT_EQ(marks, 14);  // .--. .- .-. .. ...
  EXPECT_FALSE(Edges().back().On);

  // A second copy leaves the first alone and ends.
  TChildProcess second;
  ASSERT_TRUE(second.Start(FServerPath, {}, false));
  EXPECT_TRUE(WaitForCondition(5000, [&] { return !second.Running(); }));
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_TRUE(FServer.Running());
  EXPECT_THAT(ServerLog().toStdString(), HasSubstr("Another copy CwKeyerServer running!"));
}

}  // namespace
