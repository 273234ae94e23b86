// The serial port on a socat pty pair: opening (alone, twice, by a second
// owner), line settings with the rates only termios2 gives, modem lines a
// pty refuses, reads that time out, purging, the reader thread, and what a
// closed port answers.

#include "station/ComPort.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 5000;

class ComPortTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(Pair.Ready()); }

  // A port on Path with the given settings, opened.
  static std::unique_ptr<TComPort> Open(const QString& Path, bool ReadThread = false)
  {
    auto port = std::make_unique<TComPort>();
    port->SetPortName(Path);
    port->SetReadWriteTimeouts(200, 200);
    EXPECT_TRUE(port->Connect(ReadThread)) << qPrintable(Path);
    return port;
  }

  static quint32 AppliedRate(const TComPort& Port)
  {
    termios2 settings{};
    EXPECT_EQ(ioctl(Port.Handle(), TCGETS2, &settings), 0);
    return settings.c_ospeed;
  }

  TPtyPair Pair;
};

}  // namespace

TEST(ComPortNameTest, NamesAreDevicePaths)
{
  EXPECT_EQ(TComPort::DevicePath("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(TComPort::DevicePath("/dev/serial/by-id/usb-radio"), QStringLiteral("/dev/serial/by-id/usb-radio"));
  EXPECT_EQ(BaudRateValue(br14400), 14400u);
  EXPECT_EQ(BaudRateValue(br56000), 56000u);
}

TEST_F(ComPortTest, OpensOnceAndExclusively)
{
  auto port = Open(Pair.EndA());
  ASSERT_TRUE(port->Connected());
  EXPECT_FALSE(port->Connect(false));
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith(QStringLiteral("Port allready connected!")));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error"));
  EXPECT_TRUE(port->Connected());

  // Another owner is refused while the port is held, silently.
  TComPort other;
  other.SetPortName(Pair.EndA());
  EXPECT_FALSE(other.Connect(false));
  port->Close();
  EXPECT_TRUE(other.Connect(false));

  TComPort missing;
  missing.SetPortName(QStringLiteral("zelqo-no-such-port"));
  EXPECT_FALSE(missing.Connect(false));
  EXPECT_EQ(TestMessages().Count(), 1u);
}

TEST_F(ComPortTest, RatesOfTermios2AndRefusedModemLines)
{
  auto port = std::make_unique<TComPort>();
  port->SetPortName(Pair.EndA());
  port->SetBaudRate(br14400);
  port->SetControlDTR(dtrEnable);
  port->SetControlRTS(rtsEnable);
  ASSERT_TRUE(port->Connect(false));
  EXPECT_EQ(AppliedRate(*port), 14400u);
  // A pty has no modem lines: reported, and the port works on.
  EXPECT_THAT(port->LineSettingsError().toStdString(), testing::HasSubstr("DTR"));
  EXPECT_TRUE(port->Connected());

  // A change on an open port is applied at once.
  port->SetBaudRate(br56000);
  EXPECT_EQ(AppliedRate(*port), 56000u);
  port->SetInBufSize(100);
  EXPECT_EQ(port->InBufSize(), 1024u);

  auto other = Open(Pair.EndB());
  EXPECT_EQ(other->WriteString("FA;"), 3u);
  char reply[3] = {};
  EXPECT_EQ(port->ReadBytes(reply, 3), 3u);
  EXPECT_EQ(QByteArray(reply, 3), QByteArray("FA;"));
}

TEST_F(ComPortTest, ReadsTimeOutAndPurgesEmptyTheQueue)
{
  auto port = Open(Pair.EndA());
  auto other = Open(Pair.EndB());
  char buffer[8] = {};
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(port->ReadBytes(buffer, 8), 0u);
  EXPECT_GE(timer.elapsed(), 190);
  EXPECT_FALSE(port->CanRead(50));

  // A partial read returns what came.
  other->WriteString("abc");
  EXPECT_EQ(port->ReadBytes(buffer, 8), 3u);

  other->WriteString("stale reply");
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return port->WaitingData() == 11; }));
  EXPECT_TRUE(port->CanRead(0));
  port->ClearRXBuffer();
  EXPECT_EQ(port->WaitingData(), 0);
  EXPECT_EQ(port->WriteBytes("x", 0), 0u);
}

TEST_F(ComPortTest, ReaderThreadAnnouncesBytesOnTheMainThread)
{
  // The main thread is called only while the program runs.
  AppState = asRunning;
  std::vector<quint32> counts;
  bool onMainThread = true;
  auto port = std::make_unique<TComPort>();
  port->SetPortName(Pair.EndA());
  port->OnReadByte = [&](quint32 Count) {
    onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    counts.push_back(Count);
    QByteArray bytes(int(Count), '\0');
    port->ReadBytes(bytes.data(), int(Count));
  };
  ASSERT_TRUE(port->Connect(true));
  auto other = Open(Pair.EndB());
  other->WriteString("IF;");
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !counts.empty(); }));
  EXPECT_EQ(counts.front(), 3u);
  EXPECT_TRUE(onMainThread);
  // Closing stops the reader before the port goes.
  port->Close();
  EXPECT_FALSE(port->Connected());
  AppState = asCreated;
}

TEST(ComPortClosedTest, AClosedPortDoesNothing)
{
  TComPort port;
  char byte = 0;
  EXPECT_EQ(port.WriteBytes("x", 1), 0u);
  EXPECT_EQ(port.ReadBytes(&byte, 1), 0u);
  EXPECT_EQ(port.WaitingData(), -1);
  EXPECT_FALSE(port.CanRead(10));
  // Settings of a closed port are only stored; queue sizes are clamped.
  port.SetBaudRate(br115200);
  EXPECT_EQ(port.BaudRate(), br115200);
  port.SetInBufSize(1);
  EXPECT_EQ(port.InBufSize(), 2u);
  port.SetOutBufSize(10000);
  EXPECT_EQ(port.OutBufSize(), 8192u);
}
