// The CW keying server link against a fake keying server: the commands it
// gets, a serial port handed over through the server's message socket (one
// end of a socat pty pair: what the server writes through its copy arrives
// at the other end), a port that cannot be handed over, and the CW buffer
// shared under its mutex.

#include "ui/CWServerLink.h"

#include "platform/SharedMemory.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Milliseconds each wait may last. The waits poll a condition, so a quick server costs little and
// a slow machine still passes.
constexpr int PeerWaitMs = 20000;

class CWServerLinkTest : public ::testing::Test {
protected:
  // A fatal failure in here makes gtest skip the test body but still run TearDown.
  void SetUp() override
  {
    const QString folder = TestProgramFolder() + u'/';
    FLink = std::make_unique<TCWServerLink>(folder);
    // The fake server is copied only when it is missing, so a later test in the same program
    // folder reuses it.
    if (!QFile::exists(FLink->CWServerPath())) {
      ASSERT_TRUE(QFile::copy(QStringLiteral(ZELQO_CWKEYER_FAKE), FLink->CWServerPath()));
    }
    FLogPath = folder + QStringLiteral("CwKeyerFake.log");
    // Removed before the server starts. Lines left by an earlier test could otherwise satisfy
    // WaitForLogLine at once and shift the positions the tests read.
    QFile::remove(FLogPath);
    FLink->LoadCWServer();
    // A non-zero remote handle shows that the server has joined the channel. The tests wait for it
    // so that their first command or port has a receiver.
    ASSERT_TRUE(WaitForCondition(PeerWaitMs, [this] { return FLink->Channel()->RemoteHandle() != 0; }));
  }

  void TearDown() override { FLink.reset(); }

  // Reads the file afresh on each call, so a polling caller sees lines added since. A log that
  // does not exist yet gives an empty list, like a server that has written nothing.
  QStringList ServerLog() const
  {
    QFile file(FLogPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                          : QStringList();
  }

  // Compares whole lines: "CMD STOPCW2" would not be satisfied by "CMD STOPCW21".
  bool WaitForLogLine(const QString& Line) const
  {
    return WaitForCondition(PeerWaitMs, [&] { return ServerLog().contains(Line); });
  }

  std::unique_ptr<TCWServerLink> FLink;
  QString FLogPath;
};

TEST_F(CWServerLinkTest, CommandsAndAHandedOverPortReachTheServer)
{
  TPtyPair line;
  ASSERT_TRUE(line.Ready());
  const int port = open(QFile::encodeName(line.EndA()).constData(), O_RDWR | O_NOCTTY);
  const int other = open(QFile::encodeName(line.EndB()).constData(), O_RDWR | O_NOCTTY);
  ASSERT_GE(port, 0);
  ASSERT_GE(other, 0);

  FLink->CWServerSetSpeed(1, 25, 325, 100, 300);
  FLink->SendCommandToCWServer(StartCWCommand(1, 25, 325, 100, 300, 3));
  FLink->SendCommandToCWServer(QStringLiteral("CW_ON1"));
  FLink->SendCommandToCWServer(QStringLiteral("STOPCW1"));
  // The port opened for CW alone: this program lets go of it.
  ASSERT_TRUE(FLink->SetupComPort(1, port, 1, true));
  // F_GETFD gives -1 for a number that is not an open descriptor, which shows the close without
  // touching the line.
  EXPECT_EQ(fcntl(port, F_GETFD), -1);

  // The descriptor here is already closed, so these bytes can only have come through the server's
  // copy.
  EXPECT_EQ(ReadLineFrom(other, PeerWaitMs), QByteArray("KEYED\n"));
  // The bytes may arrive before the log entry about them. Waiting for "PORT " first means the one
  // snapshot taken next holds all the lines checked below.
  ASSERT_TRUE(WaitForCondition(PeerWaitMs, [this] { return !ServerLog().filter(QStringLiteral("PORT ")).isEmpty(); }));
  const QStringList log = ServerLog();
  const QString setup = log.filter(QStringLiteral("CMD SETUPCOMPORT")).value(0);
  // Splits into command, radio, port number and a last flag. The third field is the server's own
  // number for the port, and both the KEYED line and the later close request use it.
  const QStringList fields = setup.split(u'#');
  ASSERT_EQ(fields.size(), 4) << setup.toStdString();
  EXPECT_EQ(fields[0] + u'#' + fields[1], QStringLiteral("CMD SETUPCOMPORT#1"));
  EXPECT_EQ(fields[3], QStringLiteral("1"));
  // Entries 1 to 4 must come in the order sent. 25, 325, 100 and 300 become 0025 0325 0100 0300,
  // and STARTCW adds its last argument, 3, as a seventeenth digit.
  EXPECT_EQ(log.mid(1, 4), QStringList({"CMD SETSPEED1#0025032501000300", "CMD STARTCW1#00250325010003003",
                                        "CMD CW_ON1", "CMD STOPCW1"}));
  EXPECT_TRUE(log.contains(QStringLiteral("PORT %1 KEYED").arg(fields[2])));

  FLink->CWServer_CloseDuplicateHandle(fields[2].toUInt());
  EXPECT_TRUE(WaitForLogLine(QStringLiteral("CLOSED ") + fields[2]));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  close(other);
}

TEST_F(CWServerLinkTest, APortThatCannotBeHandedOverIsReportedAndNotAnnounced)
{
  // -1 is never an open descriptor, so the hand-over has to fail.
  EXPECT_FALSE(FLink->SetupComPort(2, -1, 0, false));
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("Can not hand the CW port of radio 2")));
  // Serves as a marker: it is sent after the failed set-up, so once it is logged an announcement
  // sent before it would be in the log too.
  FLink->SendCommandToCWServer(QStringLiteral("STOPCW2"));
  ASSERT_TRUE(WaitForLogLine(QStringLiteral("CMD STOPCW2")));
  EXPECT_TRUE(ServerLog().filter(QStringLiteral("SETUPCOMPORT")).isEmpty());
  // Closing the "no port" value asks nothing.
  FLink->CWServer_CloseDuplicateHandle(0xFFFFFFFFu);
}

TEST_F(CWServerLinkTest, BufferIsSharedUnderItsMutexAndAnEmptyWriteClearsIt)
{
  TSharedMemoryError kind = smeNone;
  QString error;
  // The server's view of the same buffer.
  const auto server = TSharedMemory::Open(FLink->ChannelName() + QStringLiteral(".CWMap"), 256, &kind, &error);
  ASSERT_TRUE(server) << error.toStdString();

  FLink->CWServerWriteToMapFile("CQ TEST");
  EXPECT_STREQ(server->Data(), "CQ TEST");
  EXPECT_EQ(FLink->CWServerReadFromMapFile(), QByteArray("CQ TEST"));
  // The server answers the end mark with "(R".
  std::memcpy(server->Data(), "(R", 3);
  // The three bytes copied include the terminating zero, so the buffer holds "(R", a zero and the
  // old "TEST". Reading stops at the zero.
  EXPECT_EQ(FLink->CWServerReadFromMapFile(), QByteArray("(R"));
  // The buffer has 256 bytes and the last is kept for the terminating zero, so 300 characters are
  // cut to 255.
  FLink->CWServerWriteToMapFile(QByteArray(300, 'E'));
  EXPECT_EQ(FLink->CWServerReadFromMapFile(), QByteArray(255, 'E'));
  FLink->CWServerWriteToMapFile({});
  EXPECT_EQ(FLink->CWServerReadFromMapFile(), QByteArray());
  EXPECT_EQ(server->Data()[0], '\0');
}

TEST(CWTimingFields, AreFourDigitsEachAndKeepTheFirstFourOfALongerValue)
{
  struct TCase {
    int Dot, Dash, Gap, Letter;
    const char* Expected;
  };
  // Short values are padded with zeros (5 gives 0005) and 12345 is cut to 1234, so the text stays
  // 16 characters and each field keeps its place.
  const TCase cases[] = {{25, 325, 100, 300, "0025032501000300"},
                         {5, 12345, 0, 99, "0005123400000099"},
                         {60, 300, 100, 700, "0060030001000700"}};
  for (const TCase& c : cases) {
    EXPECT_EQ(CWTimingFields(c.Dot, c.Dash, c.Gap, c.Letter), QString::fromLatin1(c.Expected));
  }
}

}  // namespace
