// Rotators: the bytes each controller kind gets on a socat pty (checked
// against Hamlib's rotctl where it speaks the same protocol), the turn rules
// over the UDP kind, the PstRotatorAZ datagrams, the rotor a radio picks,
// and a failed send told once.

#include "station/ComPort.h"
#include "station/RotorBackEnds.h"

#include "Utils/IniFile.h"
#include "Utils/MessagesHook.h"
#include "Utils/ProgramSettings.h"
#include "platform/DDEClient.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/UdpReceiver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using TKeys = std::vector<std::pair<QString, QString>>;

// Rotors.ini holding the given sections, each a list of keys; rotors loaded.
void WriteRotors(const std::vector<std::pair<QString, TKeys>>& Sections)
{
  QFile::remove(RotorsFileName());
  QDir().mkpath(QFileInfo(RotorsFileName()).path());
  TQZIniFile file(RotorsFileName());
  for (const auto& [section, keys] : Sections) {
    for (const auto& [key, value] : keys) {
      file.WriteString(section, key, value);
    }
  }
  ASSERT_TRUE(file.SaveAnyWay());
}

class RotorTest : public testing::Test {
protected:
  // Rotors.ini lives in a data folder of the test's own.
  void SetUp() override { SetDataFolder(FData.path()); }
  void TearDown() override
  {
    FreeRotors();
    SetMessagesListHandler(nullptr);
    RotorBackEndFactory() = CreateRotorBackEnd;
    SetDataFolder(QString());
  }

  // One rotor from a section Rotor1 with Keys.
  static std::unique_ptr<TRotor> MakeRotor(const TKeys& Keys)
  {
    WriteRotors({{"Rotor1", Keys}});
    return std::make_unique<TRotor>("Rotor1");
  }

  QTemporaryDir FData;
};

// The far end of a pty pair, reading what a rotor wrote.
class TPtyReader {
public:
  explicit TPtyReader(const QString& Path)
  {
    FPort.SetPortName(Path);
    FPort.SetReadWriteTimeouts(300, 300);
    EXPECT_TRUE(FPort.Connect(false));
  }
  // Everything that arrives until the line is quiet for 300 ms, once the
  // first byte came within FirstByteMs.
  QByteArray ReadAll(int FirstByteMs = 300)
  {
    QByteArray all;
    char buffer[64];
    QElapsedTimer timer;
    timer.start();
    while (all.isEmpty() && timer.elapsed() < FirstByteMs) {
      all.append(buffer, int(FPort.ReadBytes(buffer, 1)));
    }
    while (quint32 n = FPort.ReadBytes(buffer, sizeof(buffer))) {
      all.append(buffer, int(n));
    }
    return all;
  }

private:
  TComPort FPort;
};

struct TSerialCase {
  const char* Why;
  TRotorType Kind;
  const char* Template;  // COMPort_Degree of the universal kind
  int Degree;
  QByteArray Expected;  // opening bytes and the turn
};

TEST_F(RotorTest, SerialKindsSendTheirBytes)
{
  const QByteArray stx(1, '\x02');
  const std::vector<TSerialCase> cases = {
      {"Yaesu opens with C and pads to three digits", trYaesu, "", 5, "C\rS\rX2\rM005\r"},
      {"Orion", trOrion, "", 45, "#045\r"},
      {"RC2800 without padding", trRC2800x, "", 45, "A45\r"},
      {"DCU-1: position then move", trHyGain_DCU_1, "", 45, "AP1045;\rAM1;\r"},
      {"ProSisTel D opens with STX AS", trProSisTel_D, "", 45, stx + "AS\r" + stx + "AG045\r"},
      {"Alpha Spid sends the azimuth plus 360", trAlpha_Spid, "", 90,
       "W" + QByteArray(10, '\0') + "\x1F\x20" + "W4500" + QByteArray(6, '\0') + "\x2F\x20"},
      {"template with width and a character code", trCOMPort, "M<Degree3>#13", 45, "M045\r"},
      {"template without width", trCOMPort, "AZ<Degree>", 45, "AZ45"},
      {"a width that is no number sends nothing", trCOMPort, "M<Degreex>", 45, ""},
  };
  for (const TSerialCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TPtyPair pair;
    ASSERT_TRUE(pair.Ready());
    TPtyReader reader(pair.EndB());
    auto rotor =
        MakeRotor({{"RotorType", QString::number(c.Kind)}, {"COMPort", pair.EndA()}, {"COMPort_Degree", c.Template}});
    ASSERT_TRUE(rotor->Connected());
    rotor->Rotate("DL1ABC", c.Degree);
    EXPECT_EQ(reader.ReadAll(), c.Expected);
  }
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Text.section('\n', -2), QStringLiteral("Wrong rotor commands:\r\nM<Degreex>"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error send command to Rotor!"));
}

// Hamlib's rotctl, run on a pty, as an independent account of two protocols.
QByteArray RotctlBytes(const QString& Model, int Degree)
{
  TPtyPair pair;
  EXPECT_TRUE(pair.Ready());
  TPtyReader reader(pair.EndB());
  TChildProcess rotctl;
  EXPECT_TRUE(rotctl.Start(QStandardPaths::findExecutable("rotctl"),
                           {"-m", Model, "-r", pair.EndA(), "P", QString::number(Degree), "0"}, true));
  const QByteArray bytes = reader.ReadAll(5000);
  rotctl.Kill();
  return bytes;
}

TEST_F(RotorTest, BytesAgreeWithHamlib)
{
  // SPID Rot1Prog (model 902) is the Alpha Spid protocol.
  EXPECT_EQ(RotorKind(trAlpha_Spid).Serial.Turn(90), RotctlBytes("902", 90));
  // Rotor-EZ (model 401) speaks DCU-1; we end each command with CR.
  EXPECT_EQ(RotorKind(trHyGain_DCU_1).Serial.Turn(45), QByteArray(RotctlBytes("401", 45)).replace(";", ";\r"));
}

// Two turns, the second asked for while the first is on the line: the five
// bytes of each stay together, in order.
TEST_F(RotorTest, ProSisTelCTurnWaitsForTheOneBeingSent)
{
  TPtyPair pair;
  ASSERT_TRUE(pair.Ready());
  TPtyReader reader(pair.EndB());
  auto rotor = MakeRotor({{"RotorType", QString::number(trProSisTel_C)}, {"COMPort", pair.EndA()}});
  ASSERT_TRUE(rotor->Connected());
  QTimer::singleShot(1500, [&] { rotor->Rotate("DL1ABC", 90); });
  rotor->Rotate("DL1ABC", 45);
  const QByteArray stx(1, '\x02');
  EXPECT_EQ(reader.ReadAll(), stx + "AS\r" + stx + "045\r" + stx + "090\r");
}

struct TRuleCase {
  const char* Why;
  int CallAfter, AfterDegree, Correction;
  std::vector<std::pair<QString, int>> Turns;  // call and azimuth
  std::vector<QByteArray> Sent;
};

TEST_F(RotorTest, TurnRules)
{
  const std::vector<TRuleCase> cases = {
      {"a call shorter than AutoRotationCallAfter", 2, 0, 0, {{"D", 10}, {"DL", 20}}, {"20"}},
      {"the difference is plain, not round the circle", 1, 10, 0, {{"DL", 355}, {"DL", 5}}, {"355", "5"}},
      {"a change below RotationAfterDegree", 1, 10, 0, {{"DL", 355}, {"DL", 350}}, {"355"}},
      {"the first turn is always sent", 1, 10, 0, {{"DL", 3}, {"DL", 8}}, {"3"}},
      {"correction wraps past 360", 1, 0, 10, {{"DL", 355}}, {"5"}},
      {"correction wraps below 0", 1, 0, -10, {{"DL", 5}}, {"355"}},
  };
  for (const TRuleCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TUdpReceiver receiver;
    auto rotor = MakeRotor({{"RotorType", QString::number(trUDP)},
                            {"UDP_Port", QString::number(receiver.Port())},
                            {"UDP_Degree", "<Degree>"},
                            {"AutoRotationCallAfter", QString::number(c.CallAfter)},
                            {"RotationAfterDegree", QString::number(c.AfterDegree)},
                            {"Correction", QString::number(c.Correction)}});
    for (const auto& [call, degree] : c.Turns) {
      rotor->Rotate(call, degree);
    }
    for (const QByteArray& sent : c.Sent) {
      EXPECT_EQ(receiver.Receive(), sent);
    }
    EXPECT_EQ(receiver.Receive(200), QByteArray());
  }
}

TEST_F(RotorTest, PstRotatorAZDatagrams)
{
  TUdpReceiver receiver;
  auto rotor = MakeRotor({{"RotorType", QString::number(trPstRotatorAZ)},
                          {"PstRotatorAZ_Path", ""},
                          {"PstRotatorAZ_Port", QString::number(receiver.Port())}});
  ASSERT_TRUE(rotor->Connected());
  rotor->Rotate("DL1ABC", 45);
  EXPECT_EQ(receiver.Receive(), QByteArray("<PST><AZIMUTH>45</AZIMUTH><CALL></CALL><FREQUENCY>0</FREQUENCY>"
                                           "<RADIO>1</RADIO><LP>0</LP></PST>"));
  rotor->Stop();
  EXPECT_EQ(receiver.Receive(), QByteArray("<PST><STOP>1</STOP></PST>"));
  // A call from a spot may hold XML's own characters.
  EXPECT_EQ(PstRotatorAZDatagram(90, "A<B&C", 14025300, 2),
            QByteArray("<PST><AZIMUTH>90</AZIMUTH><CALL>A&lt;B&amp;C</CALL><FREQUENCY>1402530</FREQUENCY>"
                       "<RADIO>2</RADIO><LP>0</LP></PST>"));
}

// A web server of the test's own on loopback answers every request "OK"
// and keeps its request line.
TEST_F(RotorTest, HTTPKindAppendsTheCommandToTheAddress)
{
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  QStringList requests;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* socket = server.nextPendingConnection();
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [&requests, socket, request] {
      request->append(socket->readAll());
      if (request->contains("\r\n\r\n")) {
        requests << QString::fromLatin1(request->left(request->indexOf("\r\n")));
        request->clear();
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
        socket->disconnectFromHost();
      }
    });
  });
  const QString address = QStringLiteral("http://127.0.0.1:%1/rotor?az=").arg(server.serverPort());
  auto rotor =
      MakeRotor({{"RotorType", QString::number(trHTTP)}, {"HTTP_Addr", address}, {"HTTP_Degree", "<Degree3>"}});
  rotor->Rotate("DL1ABC", 7);
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].startsWith(QStringLiteral("GET /rotor?az=007 HTTP/"))) << requests[0].toStdString();
}

TEST_F(RotorTest, FailedSendIsToldOnceUntilASendWorks)
{
  QStringList lines;
  SetMessagesListHandler([&](const QString& Text) { lines << Text; });
  auto rotor = MakeRotor({{"RotorType", QString::number(trUDP)},
                          {"UDP_Addr", "no-such-host.invalid"},
                          {"UDP_Port", "4533"},
                          {"UDP_Degree", "<Degree>"}});
  ASSERT_TRUE(rotor->Connected());
  rotor->Rotate("DL1ABC", 10);
  rotor->Rotate("DL1ABC", 20);
  EXPECT_EQ(lines, QStringList{"Rotor: error send command to no-such-host.invalid:4533"});
  EXPECT_TRUE(rotor->Connected());
}

TEST_F(RotorTest, LoadAndPickARotorPerRadioAndBand)
{
  const QString udp = QString::number(trUDP);
  WriteRotors({{"Rotor1", {{"RotorType", udp}, {"Bands", "20M, 15M"}, {"RadioNumber", "1"}}},
               {"Rotor2", {{"RotorType", QString::number(trNone)}}},
               {"Rotor3", {{"RotorType", udp}}},
               {"Rotor4", {{"RotorType", udp}}}});
  LoadRotors();
  ASSERT_EQ(Rotors().size(), 4u);
  TRotor* banded = Rotors()[0].get();
  TRotor* any = Rotors()[2].get();
  EXPECT_EQ(banded->BandsList, (QStringList{"20M", "15M"}));
  EXPECT_EQ(FindRotorForRadio(1, "20M"), banded);
  EXPECT_EQ(FindRotorForRadio(1, "15M"), banded);
  EXPECT_EQ(FindRotorForRadio(1, "40M"), any);  // the unconnected None is passed over
  EXPECT_EQ(FindRotorForRadio(2, "20M"), any);

  // Sections are read up to the first missing number.
  WriteRotors({{"Rotor1", {{"RotorType", udp}}}, {"Rotor3", {{"RotorType", udp}}}});
  LoadRotors();
  EXPECT_EQ(Rotors().size(), 1u);
  FreeRotors();
  EXPECT_TRUE(Rotors().empty());
  EXPECT_EQ(RadioRotor(1), nullptr);
}

// A back end of the test's own, named by its section's key "Fake": it notes
// every call and is connected when its name says so.
class TFakeRotor : public TRotorBackEnd {
public:
  TFakeRotor(const TRotorSettings& Settings, TRotorType Type, QStringList& Log)
      : TRotorBackEnd(Settings), FName(Settings.Text("Fake", "")), FLog(Log)
  {
    Note("made as " + QString::number(Type));
  }
  void Open() override { Note("open"); }
  void Close() override { Note("close"); }
  bool Connected() const override { return FName == "up"; }
  void Turn(int A) override { Note("turn " + QString::number(A)); }
  void Stop() override { Note("stop"); }

private:
  void Note(const QString& Line) { FLog << FName + ": " + Line; }
  const QString FName;
  QStringList& FLog;
};

TEST_F(RotorTest, TheListPicksAndTurnsABackEndOnlyThroughItsInterface)
{
  QStringList log;
  RotorBackEndFactory() = [&log](TRotorType Type, const TRotorSettings& Settings) {
    return std::make_unique<TFakeRotor>(Settings, Type, log);
  };
  WriteRotors({{"Rotor1", {{"RotorType", QString::number(trOrion)}, {"Fake", "down"}}},
               {"Rotor2", {{"RotorType", QString::number(trUDP)}, {"Fake", "up"}, {"Correction", "10"}}}});
  LoadRotors();
  ASSERT_EQ(Rotors().size(), 2u);
  EXPECT_EQ(FindRotorForRadio(1, "20M"), Rotors()[1].get());  // the unconnected one is passed over
  EXPECT_EQ(Rotors()[1]->RotorName(), QStringLiteral("Universal UDP rotor"));
  Rotors()[1]->Rotate("DL1ABC", 355);  // the correction wraps past 360
  Rotors()[1]->Stop();
  Rotors()[0]->Rotate("DL1ABC", 90);  // an unconnected back end gets neither
  Rotors()[0]->Stop();
  FreeRotors();
  EXPECT_EQ(log, (QStringList{"down: made as 2", "down: open", "up: made as 12", "up: open", "up: turn 5", "up: stop",
                              "down: close", "up: close"}));
}

// The ARS program over a fake DDE server; this system's DDE reports that it
// is not there and the rotor stays unconnected.
class TFakeDDE : public TDDEClientConv {
public:
  explicit TFakeDDE(QStringList& Log) : FLog(Log) {}
  bool SetLink(const QString& Service, const QString& Topic, QString&) override
  {
    FLog << Service + "|" + Topic;
    return true;
  }
  bool OpenLink(QString&) override { return true; }
  void CloseLink() override { FLog << "closed"; }
  bool PokeData(const QString& Item, const QByteArray& Data) override
  {
    FLog << Item + "=" + QString::fromLatin1(Data);
    return Data != "GA:13";
  }

private:
  QStringList& FLog;
};

TEST_F(RotorTest, KolpaARSPokesTheAzimuthOverDDE)
{
  const TDDEClientFactory system = DDEClientFactory();
  auto absent = MakeRotor({{"RotorType", QString::number(trKolpa_ARS)}});
  EXPECT_FALSE(absent->Connected());
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith(
      QStringLiteral("Can not set link to ARSWIN !\r\nDDE is not available on this system.")));

  QStringList log;
  DDEClientFactory() = [&log] { return std::make_unique<TFakeDDE>(log); };
  auto rotor = MakeRotor({{"RotorType", QString::number(trKolpa_ARS)}});
  ASSERT_TRUE(rotor->Connected());
  rotor->Rotate("DL1ABC", 45);
  rotor->Rotate("DL1ABC", 13);  // the fake refuses this one
  EXPECT_TRUE(TestMessages().Messages().back().Text.endsWith(QStringLiteral("Can not send data to server")));
  rotor.reset();
  EXPECT_EQ(log, (QStringList{"ARSWIN|RCI", "AZIMUTH=GA:45", "AZIMUTH=GA:13", "closed"}));
  DDEClientFactory() = system;
}

// A stand-in for PstRotatorAZ: a script that binds the rotor's UDP port
// (BindAfter seconds after its start), or never does.
QString PstRotatorAZStandIn(const QString& Folder, quint16 Port, bool Binds)
{
  const QString path = Folder + QStringLiteral("/PstRotatorAZ.exe");
  QFile script(path);
  EXPECT_TRUE(script.open(QIODevice::WriteOnly));
  // The stand-in notes the folder it runs in, then listens or never does.
  script.write("#!/bin/sh\npwd > started_in\n" +
               (Binds ? "sleep 0.3\nexec socat -u UDP-RECV:" + QByteArray::number(Port) + " /dev/null\n"
                      : QByteArray("exec sleep 30\n")));
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

TEST_F(RotorTest, PstRotatorAZCountsAsRunningOnceItListens)
{
  QTemporaryDir folder;
  const quint16 port = FreeUdpPort();
  auto rotor = MakeRotor({{"RotorType", QString::number(trPstRotatorAZ)},
                          {"PstRotatorAZ_Path", PstRotatorAZStandIn(folder.path(), port, true)},
                          {"PstRotatorAZ_Port", QString::number(port)},
                          {"PstRotatorAZ_AutoClose", "True"}});
  EXPECT_TRUE(rotor->Connected());
  EXPECT_TRUE(UdpPortBound(port));
  QFile startedIn(folder.filePath(QStringLiteral("started_in")));
  ASSERT_TRUE(startedIn.open(QIODevice::ReadOnly));  // it runs in its own folder
  EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(startedIn.readAll().trimmed())).canonicalFilePath(),
            QFileInfo(folder.path()).canonicalFilePath());
  rotor.reset();  // closes the copy it started
  EXPECT_TRUE(WaitForCondition(3000, [&] { return !UdpPortBound(port); }));

  QStringList lines;
  SetMessagesListHandler([&](const QString& Text) { lines << Text; });
  rotor = MakeRotor({{"RotorType", QString::number(trPstRotatorAZ)},
                     {"PstRotatorAZ_Path", PstRotatorAZStandIn(folder.path(), port, false)},
                     {"PstRotatorAZ_Port", QString::number(port)},
                     {"PstRotatorAZ_AutoClose", "True"}});
  EXPECT_FALSE(rotor->Connected());
  EXPECT_EQ(lines.size(), 1);
}

// The active radio's rotor follows its transmit band and turns for typed
// calls, spots and the hot keys as its switches say.
class RotorRadioTest : public RadioTest {
protected:
  void TearDown() override
  {
    FreeRotors();
    FreeTrx();
    RadioTest::TearDown();
  }
};

TEST_F(RotorRadioTest, ActiveRadioRotorTurnsForCallsSpotsAndHotKeys)
{
  TUdpReceiver forty, twenty;
  const QString udp = QString::number(trUDP);
  WriteRotors({{"Rotor1",
                {{"RotorType", udp},
                 {"Bands", "20M"},
                 {"UDP_Port", QString::number(twenty.Port())},
                 {"UDP_Degree", "<Degree>"},
                 {"AutoRotationSpot", "False"},
                 {"AutoRotationCall", "True"}}},
               {"Rotor2",
                {{"RotorType", udp},
                 {"Bands", "40M"},
                 {"UDP_Port", QString::number(forty.Port())},
                 {"UDP_Degree", "<Degree>"}}}});
  CreateTrx([](TTrxData*, quint32) {});
  TTrxData& radio = *Trx()->GetData(1);
  radio.RestoreData();
  radio.OpenRadio();
  LoadRotors();
  radio.SetTrxFreqRx(14074000);
  EXPECT_EQ(RadioRotor(1), Rotors()[0].get());
  EXPECT_EQ(GetActiveRotorName(), QStringLiteral("Universal UDP rotor"));
  AutoRotate("DL1ABC", 10, true);  // this rotor does not follow spots
  AutoRotate("DL1ABC", 20, false);
  EXPECT_EQ(twenty.Receive(), QByteArray("20"));
  EXPECT_EQ(twenty.Receive(200), QByteArray());

  radio.SetTrxFreqRx(7074000);
  EXPECT_EQ(RadioRotor(1), Rotors()[1].get());
  AutoRotate("DL1ABC", 30, true);
  EXPECT_EQ(forty.Receive(), QByteArray("30"));
  // Long path: 200 + 180 comes round to 20; 180 + 180 stays 360.
  RotateByHotKey(200, true);
  EXPECT_EQ(forty.Receive(), QByteArray("20"));
  RotateByHotKey(180, true);
  EXPECT_EQ(forty.Receive(), QByteArray("0"));
  RotateByHotKey(45, false);
  EXPECT_EQ(forty.Receive(), QByteArray("45"));
  radio.SetTrxFreqRx(21074000);  // no rotor for 15M
  EXPECT_EQ(RadioRotor(1), nullptr);
  EXPECT_EQ(GetActiveRotorName(), QString());
}

TEST(RotorTypeNameTest, NamesBothWays)
{
  EXPECT_EQ(RotorTypeName(trRC2800x), QStringLiteral("RC2800x (M2 Rotors)"));
  EXPECT_EQ(RotorTypeName(13), QStringLiteral("None"));
  EXPECT_EQ(RotorTypeFromName("Universal UDP rotor"), trUDP);
  EXPECT_EQ(RotorTypeFromName("yaesu"), trNone);
}

}  // namespace
