// The WinKeyer driver against a fake keyer on a socat pty pair: the fake
// answers the echo test and the version request and records every byte.

#include "station/WinKey2.h"

#include "Utils/IniFile.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"

#include <QFile>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

class TFakeKeyer {
public:
  // EchoDelayMs: how long the keyer takes to echo the test byte.
  TFakeKeyer(const QString& Device, int EchoDelayMs) : FEchoDelayMs(EchoDelayMs)
  {
    FFd = open(QFile::encodeName(Device).constData(), O_RDWR | O_NOCTTY);
    FThread = std::thread([this] { Run(); });
  }
  ~TFakeKeyer()
  {
    FStop = true;
    FThread.join();
    close(FFd);
  }
  QByteArray Received() const
  {
    const std::lock_guard<std::mutex> hold(FLock);
    return FReceived;
  }
  void ClearReceived()
  {
    const std::lock_guard<std::mutex> hold(FLock);
    FReceived.clear();
  }

private:
  void Run()
  {
    pollfd p{FFd, POLLIN, 0};
    while (!FStop) {
      if (poll(&p, 1, 20) <= 0) {
        continue;
      }
      char byte = 0;
      if (read(FFd, &byte, 1) != 1) {
        continue;
      }
      QByteArray so_far;
      {
        const std::lock_guard<std::mutex> hold(FLock);
        FReceived += byte;
        so_far = FReceived;
      }
      if (so_far.endsWith(QByteArray("\x00\x04\x55", 3))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(FEchoDelayMs));
        Answer(0x55);
      } else if (so_far.endsWith(QByteArray("\x00\x02", 2))) {
        Answer(0x17);
      }
    }
  }
  void Answer(char Byte)
  {
    if (write(FFd, &Byte, 1) != 1) {
      ADD_FAILURE() << "fake keyer could not answer";
    }
  }

  int FFd = -1;
  const int FEchoDelayMs;
  mutable std::mutex FLock;
  QByteArray FReceived;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

class WinKey2Test : public RadioTest {
protected:
  void WriteSettings(const std::vector<std::pair<QString, QString>>& Keys)
  {
    TQZIniFile file(WinKeySetupFileName(1));
    file.WriteString(WinKeySetupSection, QStringLiteral("COMPortComboBox_Text"), Pty.EndA());
    for (const auto& [key, value] : Keys) {
      file.WriteString(WinKeySetupSection, key, value);
    }
    file.SaveAnyWay();
  }

  TPtyPair Pty;
};

TEST_F(WinKey2Test, OpeningBytesLoadTheSettings)
{
  ASSERT_TRUE(Pty.Ready());
  WriteSettings({{"KeyerModeComboBox_Text", "Uitimatic"},
                 {"ToneFreqComboBox_ItemIndex", "3"},
                 {"PTTEnabledCheckBox_Checked", "1"},
                 {"SwitchPaddlesCheckBox_Checked", "1"},
                 {"WordspaceComboBox_ItemIndex", "2"},
                 {"SpeedPotMaxTrackBar_Position", "40"}});
  TFakeKeyer keyer(Pty.EndB(), 0);
  TWinKey2 driver(1);
  ASSERT_TRUE(driver.WinkeyConnected()) << TestMessages().AllText().toStdString();
  EXPECT_TRUE(driver.UsePTT);
  EXPECT_EQ(driver.MaxSpeed, 40);
  const QByteArray expected = QByteArray("\x13\x13\x13\x00\x04\x55\x00\x02", 8) +
                              // mode: echo bits, swap paddles, Ultimatic; speed 20; tone 4; weight 50;
                              // lead, tail 0; knob 15 + 25; first extension, compensation 0;
                              // Farnsworth 20; switch point 50; ratio 50; pins; end.
                              QByteArray("\x0F\x6C\x14\x04\x32\x00\x00\x0F\x19\x00\x00\x14\x32\x32\x25\xFF", 16) +
                              QByteArray("\x09\x25", 2);
  EXPECT_TRUE(WaitUntil(2000, [&] { return keyer.Received().size() >= expected.size(); }));
  EXPECT_EQ(keyer.Received().toHex(' '), expected.toHex(' '));

  keyer.ClearReceived();
  driver.SetSpeed(20);
  driver.SetSpeed(25);
  EXPECT_TRUE(WaitUntil(2000, [&] { return keyer.Received().size() >= 2; }));
  EXPECT_EQ(keyer.Received(), QByteArray("\x02\x19", 2));
  EXPECT_EQ(
      TQZIniFile(WinKeySetupFileName(1)).ReadInteger(QStringLiteral("CWForm"), QStringLiteral("SpeedEdit_Value"), 0),
      25);
}

TEST_F(WinKey2Test, LateEchoIsNotFound)
{
  ASSERT_TRUE(Pty.Ready());
  WriteSettings({});
  TFakeKeyer keyer(Pty.EndB(), TWinKey2::EchoWaitMs + 400);
  TWinKey2 driver(1);
  EXPECT_FALSE(driver.WinkeyConnected());
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("WinKey not found!"));
}

TEST_F(WinKey2Test, PortThatCannotOpenIsReported)
{
  TQZIniFile file(WinKeySetupFileName(1));
  file.WriteString(WinKeySetupSection, QStringLiteral("COMPortComboBox_Text"), QStringLiteral("/nonexistent/tty"));
  file.SaveAnyWay();
  TWinKey2 driver(1);
  EXPECT_FALSE(driver.WinkeyConnected());
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("WinKey: Error open COM port!"));
}

TEST(WinKeySettingsTest, KeyerModeBits)
{
  struct TCase {
    const char* Mode;
    quint8 Bits;
  };
  for (const TCase& c : {TCase{"Iambic B", 0x00}, TCase{"Iambic A", 0x10}, TCase{"Uitimatic", 0x20},
                         TCase{"Bug Mode", 0x30}, TCase{"Other", 0x00}}) {
    TWinKeySettings settings;
    settings.KeyerMode = QLatin1String(c.Mode);
    EXPECT_EQ(WinKeyModeRegister(settings), quint8(0x44 | c.Bits)) << c.Mode;
  }
  // The driver's defaults are the window's: no PTT lead or tail, knob 15 ... 30.
  const QByteArray block = WinKeyDefaultsBlock(TWinKeySettings(), 20);
  EXPECT_EQ(block.mid(5, 4), QByteArray("\x00\x00\x0F\x0F", 4));
}

}  // namespace
