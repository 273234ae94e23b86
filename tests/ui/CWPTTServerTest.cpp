// A radio's serial CW line reaches the CW keying server: the radio opens
// one end of a socat pty pair for PTT and CW, hands it to a fake keying
// server through the link the program wires in, and the server keys through
// its own copy, which arrives at the other end.

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "station/CWPTTLines.h"
#include "station/Trx.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"
#include "ui/CWServerLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int PeerWaitMs = 20000;

TEST(CWPTTServerTest, SerialCWLineIsKeyedByTheServer)
{
  QTemporaryDir data;
  const QString folder = data.path() + u'/';
  QDir().mkpath(folder + QStringLiteral("INI/CAT"));
  const QString oldFolder = DataFolder();
  SetDataFolder(folder);
  TQZIniFile view(folder + QStringLiteral("INI/zelqo_view.ini"));
  SetViewIniFile(&view);
  TPtyPair line;
  ASSERT_TRUE(line.Ready());
  {
    TQZIniFile backEnd(folder + QStringLiteral("INI/CAT/NoRadio1.ini"));
    backEnd.WriteString("CWPTTSetup", "PortType", "COM");
    backEnd.WriteString("CWPTTSetup", "Port", line.EndA());
    backEnd.WriteString("CWPTTSetup", "PTT", "DTR");
    backEnd.WriteString("CWPTTSetup", "CW", "RTS");
  }
  const QString program = TestProgramFolder() + u'/';
  TCWServerLink link(program);
  if (!QFile::exists(link.CWServerPath())) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELQO_CWKEYER_FAKE), link.CWServerPath()));
  }
  const QString logPath = program + QStringLiteral("CwKeyerFake.log");
  QFile::remove(logPath);
  link.LoadCWServer();
  // The radio hands its lines to the server over this link.
  class TLinkLines : public TCWLineHost {
  public:
    explicit TLinkLines(TCWServerLink& Link) : FLink(Link) {}
    quint32 HandPort(int Fd, bool CloseSource) override { return FLink.CWServer_DuplicateHandle(Fd, CloseSource); }
    void ClosePort(quint32 Number) override { FLink.CWServer_CloseDuplicateHandle(Number); }
    void PortsOpenChanged(int, bool) override {}

  private:
    TCWServerLink& FLink;
  } lines(link);

  const int other = open(QFile::encodeName(line.EndB()).constData(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  {
    TTrx pair([](TTrxData*, quint32) {});
    pair.SetCWLineHost(&lines);
    TTrxData& radio = *pair.GetData(1);
    QObject::connect(&radio, &TTrxData::CWServerCommand,
                     [&](const QString& Command) { link.SendCommandToCWServer(Command); });
    radio.OpenRadio();
    radio.OpenCwPtt();
    EXPECT_TRUE(radio.PTTPortOpened());
    ASSERT_TRUE(radio.CWPortOpened());
    EXPECT_EQ(ReadLineFrom(other, PeerWaitMs), QByteArray("KEYED\n"));
    const auto serverLog = [&] {
      QFile file(logPath);
      return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString number = QString::number(radio.CWData().PortHandle);
    EXPECT_TRUE(WaitForCondition(PeerWaitMs, [&] {
      return serverLog().contains(QStringLiteral("CMD SETUPCOMPORT#1#%1#0").arg(number));
    })) << serverLog().toStdString();
    radio.CloseCwPtt();
    EXPECT_TRUE(WaitForCondition(PeerWaitMs, [&] { return serverLog().contains(QStringLiteral("CLOSED ") + number); }));
  }
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  close(other);
  SetViewIniFile(nullptr);
  SetDataFolder(oldFolder);
}

}  // namespace
