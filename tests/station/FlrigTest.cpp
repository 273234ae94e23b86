// The flrig back end and the XML-RPC routines: requests against Python's own
// strict XML-RPC server, the decoding table, the command queue's limits, a
// real flrig (its test mode, under a private Xvfb, with a fresh config
// folder giving a free port) followed and set through TTrxData, killed and
// started again, and flrig started as our own child.

#include "Utils/MessagesHook.h"
#include "station/Flrig.h"
#include "station/RadioBackEnds.h"
#include "station/XmlRpc.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <clocale>
#include <mutex>
#include <string>

namespace {

using testing::HasSubstr;

constexpr int WaitMs = 15000;
const QString Python = QStringLiteral("/usr/bin/python3");
const QString PeerScript = QStringLiteral(ZELQO_SOURCE_DIR "/tests/station/peers/xmlrpc_peer.py");

bool PortAnswers(quint16 Port)
{
  const int fd = ConnectXmlRpc(Port, 200);
  if (fd >= 0) {
    close(fd);
  }
  return fd >= 0;
}

// The XML-RPC peer script in one of its modes on a free port.
struct TXmlRpcPeer {
  explicit TXmlRpcPeer(const QStringList& Mode)
      : Port(FreeTcpPort()),
        Process(Python, QStringList{PeerScript, Mode.value(0), QString::number(Port)} + Mode.mid(1))
  {
    Ready = !Process.WaitForLine(QStringLiteral("LISTENING"), WaitMs).isNull();
  }
  quint16 Port;
  TPeerProcess Process;
  bool Ready = false;
};

// flrig in its test mode (no radio needed), on a private Xvfb, its config
// folder holding only what sets its XML-RPC port.
class TFlrigPeer {
public:
  TFlrigPeer() : Port(FreeTcpPort())
  {
    WriteConfig();
    Display = FXvfb.WaitForLine(QString(), WaitMs);
    Started = !Display.isNull() && Start();
  }
  bool Start()
  {
    FFlrig = std::make_unique<TPeerProcess>(QStringLiteral("/usr/bin/flrig"),
                                            QStringList{"--test", "--config-dir", FConfig.path() + QLatin1Char('/')},
                                            QStringList{QStringLiteral("DISPLAY=:") + Display.trimmed()});
    return WaitForCondition(WaitMs, [this] { return PortAnswers(Port); });
  }
  void Kill() { FFlrig.reset(); }

  quint16 Port;
  QString Display;
  bool Started = false;

private:
  void WritePrefs(const QString& Application, const QString& Entries)
  {
    QFile file(FConfig.path() + QLatin1Char('/') + Application + QStringLiteral(".prefs"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("; FLTK preferences file format 1.0\n; vendor: w1hkj.com\n; application: " + Application +
                "\n\n[.]\n\n" + Entries)
                   .toUtf8());
  }
  void WriteConfig()
  {
    const QString port = QString::number(Port);
    WritePrefs(QStringLiteral("flrig"), QStringLiteral("xcvr_name:NONE\nxml_port:") + port + QLatin1Char('\n'));
    WritePrefs(QStringLiteral("NONE"), QStringLiteral("version:1.4.7\nxmlport:") + port + QLatin1Char('\n'));
  }

  QTemporaryDir FConfig;
  TPeerProcess FXvfb{QStringLiteral("/usr/bin/Xvfb"),
                     {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"}};
  std::unique_ptr<TPeerProcess> FFlrig;
};

class FlrigTest : public RadioTest {
protected:
  void TearDown() override
  {
    Pair.reset();
    SetMessagesListHandler(nullptr);
    RadioTest::TearDown();
  }

  // Keeps the messages-window lines in the fixture: the radio's thread may
  // report a lost link until TearDown closes the radio, after the test's
  // own locals (flrig among them) are gone.
  void CollectMessages()
  {
    SetMessagesListHandler([this](const QString& Text) {
      const std::lock_guard<std::mutex> guard(MessagesLock);
      Messages << Text;
    });
  }

  // Writes radio 1's flrig file for Port; flrig is not started unless Path
  // is given.
  void WriteFlrigFile(quint16 Port, const QString& Path = QString(), bool CloseFlrig = false)
  {
    auto file = BackEndFile("Flrig");
    file->WriteInteger("", "Port", Port);
    file->WriteBool("", "RunFlrig", !Path.isEmpty());
    file->WriteString("", "Path", Path);
    file->WriteBool("", "CloseFlrig", CloseFlrig);
  }

  TTrxData& OpenRadio(quint16 Port)
  {
    View->WriteInteger("CATSetup", "CATType", ctFlrig);
    View->WriteInteger("CATSetup", "ModeFrom", mfRadio);
    WriteFlrigFile(Port);
    BackEndFile("Flrig")->WriteString("CWPTTSetup", "PortType", "PTT via CAT");
    Pair = std::make_unique<TTrx>([](TTrxData*, quint32) {});
    TTrxData& radio = *Pair->GetData(1);
    radio.RestoreData();
    radio.OpenRadio();
    radio.OpenCwPtt();
    return radio;
  }

  std::unique_ptr<TTrx> Pair;
  std::mutex MessagesLock;
  QStringList Messages;
};

}  // namespace

TEST(XmlRpcTest, RequestCarriesAPlainPrologAndItsBodyLength)
{
  const QByteArray request = BuildXmlRpcRequest(12345, QStringLiteral("rig.get_vfo"));
  const qsizetype bodyStart = request.indexOf("\r\n\r\n") + 4;
  EXPECT_TRUE(request.mid(bodyStart).startsWith("<?xml version=\"1.0\"?>\r\n<methodCall>"));
  EXPECT_EQ(request.size() - bodyStart, 88);
  EXPECT_THAT(request.toStdString(), HasSubstr("Content-length: 88\r\n"));
  EXPECT_THAT(request.toStdString(), HasSubstr("Host: 127.0.0.1:12345\r\n"));
}

TEST(XmlRpcTest, RepliesDecode)
{
  // Numbers read alike whatever the locale's decimal separator.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  QLocale::setDefault(QLocale(QLocale::German));
  EXPECT_DOUBLE_EQ(GetXmlRpcDouble("<value><double>14074000.5</double></value>"), 14074000.5);
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_NUMERIC, previous.c_str());

  const struct {
    QByteArray Reply;
    QByteArray Value;
  } values[] = {
      {"<params><param><value>&amp;lt;</value></param></params>", "<"},
      {"<value>a&quot;b&apos;c&gt;</value>", "a\"b'c>"},
      {"<value><base64>QUJD</base64></value>", "ABC"},
      {"<value></value>", ""},
      {"<value>no end", ""},
  };
  for (const auto& [text, value] : values) {
    EXPECT_EQ(GetXmlRpcValue(text), value) << text.constData();
  }
  EXPECT_EQ(GetXmlRpcInt("<value><i4>1</i4></value>"), 1);
  EXPECT_EQ(GetXmlRpcInt("<value><int>1</int></value>"), 0);
  EXPECT_EQ(GetXmlRpcInt("<value><i4>x</i4></value>"), 0);
  EXPECT_EQ(GetXmlRpcDouble("<value>1</value>"), 0.0);
}

TEST(XmlRpcTest, CallsReachAStrictServer)
{
  TXmlRpcPeer peer({QStringLiteral("serve")});
  ASSERT_TRUE(peer.Ready);
  const QString params = QStringLiteral("<params><param><value><double>14074000.5</double></value></param></params>");
  EXPECT_DOUBLE_EQ(GetXmlRpcDouble(XmlRpcCall(peer.Port, QStringLiteral("echo"), params).toUtf8()), 14074000.5);
  const QString binary = QStringLiteral("<params><param><value><base64>QUJD</base64></value></param></params>");
  EXPECT_EQ(XmlRpcCall(peer.Port, QStringLiteral("echo"), binary), QStringLiteral("ABC"));
  EXPECT_EQ(XmlRpcCall(peer.Port, QStringLiteral("rig.get_vfo")), QStringLiteral("<string>14074000</string>"));
}

TEST(XmlRpcTest, AReplyWithoutStatus200IsEmpty)
{
  TXmlRpcPeer failing({QStringLiteral("status"), QStringLiteral("500")});
  ASSERT_TRUE(failing.Ready);
  EXPECT_EQ(XmlRpcCall(failing.Port, QStringLiteral("rig.get_vfo")), QString());
  TXmlRpcPeer answering({QStringLiteral("status"), QStringLiteral("200")});
  ASSERT_TRUE(answering.Ready);
  EXPECT_EQ(XmlRpcCall(answering.Port, QStringLiteral("rig.get_vfo")), QStringLiteral("14074000"));
  EXPECT_EQ(XmlRpcCall(FreeTcpPort(), QStringLiteral("rig.get_vfo")), QString());
}

TEST_F(FlrigTest, ModeNamesMapBothWays)
{
  const struct {
    const char* Name;
    quint32 Mode;
  } names[] = {
      {"RTTY-R", ParamBit(pmDIG_U)},
      {"FSK-R", ParamBit(pmDIG_L)},
      {"DIGU", 0x1},
      {"usb", 0x1},
      {"CW-R", ParamBit(pmCW_L)},
      {"FMN", ParamBit(pmFM)},
      {"AM-D", ParamBit(pmAM)},
  };
  for (const auto& [name, mode] : names) {
    EXPECT_EQ(TFlrig::ModeToInt(QLatin1String(name)), mode) << name;
  }
  WriteFlrigFile(FreeTcpPort());
  std::atomic<bool> changed{false};
  TFlrig flrig(*BackEndFile("Flrig"), 1, changed);
  EXPECT_EQ(flrig.IntToMode(ParamBit(pmDIG_L)), QStringLiteral("FSK-R"));
  EXPECT_EQ(flrig.IntToMode(ParamBit(pmDIG_U)), QStringLiteral("FSK"));
  EXPECT_EQ(flrig.IntToMode(ParamBit(pmCW_L)), QStringLiteral("CW-L"));
  EXPECT_EQ(flrig.IntToMode(ParamBit(pmTx)), QStringLiteral("???"));
}

// No server answers, so the queue is only filled, never taken.
TEST_F(FlrigTest, AFullQueueKeepsTheNewestAndEveryPttCommand)
{
  WriteFlrigFile(FreeTcpPort());
  std::atomic<bool> changed{false};
  TFlrig flrig(*BackEndFile("Flrig"), 1, changed);
  ASSERT_TRUE(flrig.Active());
  flrig.AddCommandToFlrig("rig.set_ptt", "<params><param><value><i4>0</i4></value></param></params>");
  for (int i = 1; i <= 11; ++i) {
    flrig.AddCommandToFlrig("rig.set_mode", QString::number(i));
  }
  QStringList taken;
  QString command;
  QString value;
  while (flrig.GetCommandToFlrig(command, value)) {
    taken << command + QLatin1Char('=') + value;
  }
  ASSERT_EQ(taken.size(), TFlrig::MaxQueued);
  EXPECT_TRUE(taken.first().startsWith("rig.set_ptt=")) << taken.join('|').toStdString();
  EXPECT_EQ(taken.last(), QStringLiteral("rig.set_mode=11"));
  EXPECT_EQ(taken[1], QStringLiteral("rig.set_mode=3"));

  std::atomic<bool> other{false};
  TFlrig modes(*BackEndFile("Flrig"), 1, other);
  for (int i = 1; i <= 11; ++i) {
    modes.AddCommandToFlrig("rig.set_mode", QString::number(i));
  }
  ASSERT_TRUE(modes.GetCommandToFlrig(command, value));
  EXPECT_EQ(value, QStringLiteral("2"));
}

TEST_F(FlrigTest, RealFlrigIsFollowedSetAndReconnected)
{
  TFlrigPeer peer;
  ASSERT_TRUE(peer.Started) << "flrig did not listen on port " << peer.Port << ", display "
                            << peer.Display.toStdString();
  CollectMessages();
  TTrxData& radio = OpenRadio(peer.Port);
  ASSERT_EQ(radio.CATType, ctFlrig);
  // One round reads frequency, mode and PTT in turn.
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] {
    return radio.TrxFreqRx() == 14070000 && radio.TrxMode() == ParamBit(pmSSB_U) &&
           FlrigEngine(radio.BackEnd())->FlrigData().Tx == ParamBit(pmRx);
  }));
  EXPECT_FALSE(radio.TxOn());

  radio.SetTrxFreqRx(7074000);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 7074000; }));
  // flrig itself answers with the new frequency (a loaded machine may make
  // one answer late, so it is asked again).
  EXPECT_TRUE(WaitForCondition(
      WaitMs, [&] { return XmlRpcCall(peer.Port, QStringLiteral("rig.get_vfoA")) == QStringLiteral("7074000"); }));

  peer.Kill();
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !FlrigEngine(radio.BackEnd())->LinkUp(); }));
  ASSERT_TRUE(peer.Start());
  // flrig starts again at its own frequency; the reading follows it.
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 14070000; }));
  EXPECT_TRUE(FlrigEngine(radio.BackEnd())->LinkUp());
  // The loss is told once, not at every poll; on a loaded machine an answer
  // later than the link allows is a loss of its own, told once as well.
  const std::lock_guard<std::mutex> guard(MessagesLock);
  ASSERT_GE(Messages.size(), 1);
  EXPECT_LE(Messages.size(), 2);
  EXPECT_THAT(Messages.last().toStdString(), HasSubstr("Flrig"));
}

TEST_F(FlrigTest, FlrigIsStartedAsOurChildAndClosedOnRequest)
{
  const quint16 port = FreeTcpPort();
  QTemporaryDir dir;
  const QString script = dir.path() + QStringLiteral("/fake-flrig");
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(("#!/bin/sh\nexec " + Python + " " + PeerScript + " status " + QString::number(port) + " 200\n").toUtf8());
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  WriteFlrigFile(port, script, true);
  std::atomic<bool> changed{false};
  auto flrig = std::make_unique<TFlrig>(*BackEndFile("Flrig"), 1, changed);
  ASSERT_TRUE(flrig->Active());
  const pid_t pid = flrig->PID();
  ASSERT_GT(pid, 0);
  // The wait for the port is over when the back end is made.
  EXPECT_TRUE(PortAnswers(port));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return flrig->FlrigData().FreqB == 14074000; }));
  flrig.reset();
  EXPECT_NE(kill(pid, 0), 0) << "the child should have been ended";

  WriteFlrigFile(port, dir.path() + QStringLiteral("/missing"));
  TestMessages().Clear();
  TFlrig missing(*BackEndFile("Flrig"), 1, changed);
  EXPECT_FALSE(missing.Active());
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Can not find file: "));
  EXPECT_EQ(TestMessages().Messages().at(0).Caption, QStringLiteral("Flrig Error!"));
}
