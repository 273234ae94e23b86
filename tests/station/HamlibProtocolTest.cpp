// rigctld's text protocol: mode names, replies paired with their requests
// however the stream is cut, status replies, CW commands and the arguments
// of a local rigctld.

#include "station/HamlibProtocol.h"

#include "Utils/IniFile.h"
#include "station/RigParams.h"

#include <gtest/gtest.h>

TEST(HamlibProtocolTest, ModeNamesBothWays)
{
  EXPECT_EQ(IntToMode(ParamBit(pmSSB_U)), QStringLiteral("USB"));
  EXPECT_EQ(IntToMode(ParamBit(pmDIG_L)), QStringLiteral("RTTY"));
  // CW reverse is rigctld's CWR both ways, never "???".
  EXPECT_EQ(IntToMode(ParamBit(pmCW_L)), QStringLiteral("CWR"));
  EXPECT_EQ(ModeToInt(QStringLiteral("CWR")), ParamBit(pmCW_L));
  EXPECT_EQ(IntToMode(0), QStringLiteral("???"));
  // The data modes read as the band plan's (FT8 is DIG_U there).
  EXPECT_EQ(ModeToInt(QStringLiteral("PKTUSB")), ParamBit(pmDIG_U));
  EXPECT_EQ(ModeToInt(QStringLiteral("PKTLSB")), ParamBit(pmDIG_L));
  EXPECT_EQ(ModeToInt(QStringLiteral("PKTFM")), ParamBit(pmFM));
  EXPECT_EQ(IntToMode(ParamBit(pmDIG_U)), QStringLiteral("RTTYR"));
  EXPECT_EQ(ModeToInt(QStringLiteral("usb")), 0u);
  EXPECT_EQ(ModeToInt(QStringLiteral("ECSSUSB")), 0u);
}

TEST(HamlibProtocolTest, StatusReplies)
{
  struct TCase {
    const char* Why;
    THamlibRequest Request;
    QList<QByteArray> Lines;
    bool Changed;
    quint64 Freq;
    const char* Mode;
    quint32 ModeInt;
    quint32 Tx;
    quint32 Split = ParamBit(pmSplitOff);
    quint64 FreqTx = 0;
  };
  const quint32 rx = ParamBit(pmRx), tx = ParamBit(pmTx);
  const TCase cases[] = {
      {"frequency", hrFreq, {"7074000"}, true, 7074000, "", 0, 1},
      {"50000 is no frequency", hrFreq, {"50000"}, false, 14000000, "", 0, 1},
      {"not a number", hrFreq, {"VFOA"}, false, 14000000, "", 0, 1},
      {"an error report changes nothing", hrFreq, {"RPRT -11"}, false, 14000000, "", 0, 1},
      {"PKTUSB then 3000: a data mode, passband ignored",
       hrMode,
       {"PKTUSB", "3000"},
       true,
       14000000,
       "PKTUSB",
       ParamBit(pmDIG_U),
       1},
      {"USB", hrMode, {"USB", "2400"}, true, 14000000, "USB", ParamBit(pmSSB_U), 1},
      {"no mode", hrMode, {"None", "0"}, false, 14000000, "", 0, 1},
      {"transmit", hrPtt, {"1"}, true, 14000000, "", 0, tx},
      {"PTT 3 is transmit too", hrPtt, {"3"}, true, 14000000, "", 0, tx},
      {"receive", hrPtt, {"0"}, true, 14000000, "", 0, rx},
      {"PTT error", hrPtt, {"RPRT -11"}, false, 14000000, "", 0, 1},
      {"split on, transmitting on VFO B", hrSplit, {"1", "VFOB"}, true, 14000000, "", 0, 1, ParamBit(pmSplitOn)},
      {"split off", hrSplit, {"0", "VFOA"}, false, 14000000, "", 0, 1},
      {"split unknown to the radio", hrSplit, {"RPRT -11"}, false, 14000000, "", 0, 1},
      {"transmit frequency", hrSplitFreq, {"14080000"}, true, 14000000, "", 0, 1, ParamBit(pmSplitOff), 14080000},
  };
  for (const TCase& c : cases) {
    THamlibData data;
    EXPECT_EQ(ApplyStatusReply(c.Request, c.Lines, data), c.Changed) << c.Why;
    EXPECT_EQ(data.Freq, c.Freq) << c.Why;
    EXPECT_EQ(data.Mode, QLatin1String(c.Mode)) << c.Why;
    EXPECT_EQ(data.ModeInt, c.ModeInt) << c.Why;
    EXPECT_EQ(data.Tx, c.Tx) << c.Why;
    EXPECT_EQ(data.Split, c.Split) << c.Why;
    EXPECT_EQ(data.FreqTx, c.FreqTx) << c.Why;
    // The same reply again is no change.
    EXPECT_FALSE(ApplyStatusReply(c.Request, c.Lines, data)) << c.Why;
  }
}

// Frequency, mode and PTT always; split while the radio can tell it; the
// transmit frequency while split is on.
TEST(HamlibProtocolTest, ThePollCycle)
{
  const auto cycle = [](bool SplitReadable, bool SplitOn) {
    QByteArray requests;
    for (int step = 0; step < StatusCycleLength(SplitReadable, SplitOn); ++step) {
      requests += RequestText(StatusRequest(step, SplitReadable, SplitOn));
    }
    return requests;
  };
  EXPECT_EQ(cycle(true, false), QByteArray("fmts"));
  EXPECT_EQ(cycle(true, true), QByteArray("fmtsi"));
  EXPECT_EQ(cycle(false, false), QByteArray("fmt"));
  EXPECT_EQ(RequestText(StatusRequest(4, true, false)), QByteArray("f"));
  EXPECT_TRUE(IsReportReply({"RPRT -11"}));
  EXPECT_FALSE(IsReportReply({"0", "VFOA"}));
}

TEST(HamlibProtocolTest, RepliesPairedHoweverTheStreamIsCut)
{
  THamlibReplyReader reader;
  QList<QByteArray> lines;
  // Split: a frequency in two packets, the line end in a third, with CR.
  reader.Feed("70");
  EXPECT_FALSE(reader.TakeReply(hrFreq, lines));
  reader.Feed("74000\r");
  EXPECT_FALSE(reader.TakeReply(hrFreq, lines));
  reader.Feed("\n");
  ASSERT_TRUE(reader.TakeReply(hrFreq, lines));
  EXPECT_EQ(lines, QList<QByteArray>{"7074000"});
  // Merged: a mode reply, an error report and a set reply in one packet;
  // each request takes exactly its own lines.
  reader.Feed("PKTUSB\n3000\nRPRT -11\nRPRT 0\n");
  ASSERT_TRUE(reader.TakeReply(hrMode, lines));
  EXPECT_EQ(lines, (QList<QByteArray>{"PKTUSB", "3000"}));
  ASSERT_TRUE(reader.TakeReply(hrMode, lines));
  EXPECT_EQ(lines, QList<QByteArray>{"RPRT -11"});
  ASSERT_TRUE(reader.TakeReply(hrSet, lines));
  EXPECT_EQ(lines, QList<QByteArray>{"RPRT 0"});
  // A split reply is two lines, or one error report.
  reader.Feed("1\nVFOB\nRPRT -11\n");
  ASSERT_TRUE(reader.TakeReply(hrSplit, lines));
  EXPECT_EQ(lines, (QList<QByteArray>{"1", "VFOB"}));
  ASSERT_TRUE(reader.TakeReply(hrSplit, lines));
  EXPECT_EQ(lines, QList<QByteArray>{"RPRT -11"});
  EXPECT_FALSE(reader.TakeReply(hrPtt, lines));
  // An extended reply runs to its RPRT line, however many lines come first.
  reader.Feed("get_level: RFPOWER\n0.5");
  EXPECT_FALSE(reader.TakeReply(hrExtended, lines));
  reader.Feed("\nRPRT 0\n1\n");
  ASSERT_TRUE(reader.TakeReply(hrExtended, lines));
  EXPECT_EQ(lines, (QList<QByteArray>{"get_level: RFPOWER", "0.5", "RPRT 0"}));
  ASSERT_TRUE(reader.TakeReply(hrPtt, lines));
  EXPECT_EQ(lines, QList<QByteArray>{"1"});
}

TEST(HamlibProtocolTest, TypedCommandsAndCW)
{
  THamlibRequest request = hrFreq;
  EXPECT_EQ(FreeCommandLine(QStringLiteral("l RFPOWER"), request), QByteArray("+l RFPOWER"));
  EXPECT_EQ(request, hrExtended);
  EXPECT_EQ(FreeCommandLine(QStringLiteral("+f"), request), QByteArray("+f"));
  EXPECT_EQ(request, hrExtended);
  EXPECT_EQ(FreeCommandLine(QStringLiteral(";f"), request), QByteArray(";f"));
  EXPECT_EQ(request, hrOneLine);

  EXPECT_EQ(CWMacroCommands(QStringLiteral("CQ TEST[RX]")), (QStringList{"b CQ TEST", "T 0"}));
  EXPECT_EQ(CWMacroCommands(QStringLiteral("CQ TEST")), QStringList{"b CQ TEST"});
  // A line break would end the morse command and start another one.
  EXPECT_EQ(CWMacroCommands(QStringLiteral("CQ\r\nT 1\n[RX] X")), (QStringList{"b CQT 1", "T 0"}));
}

TEST(HamlibProtocolTest, LocalRigctldArguments)
{
  TQZIniFile settings{QString()};
  settings.WriteString("RIGSetup", "Radio", "1035");
  settings.WriteString("RIGSetup", "COMPort", "/dev/ttyUSB0");
  settings.WriteInteger("RIGSetup", "BaudRate", 12);
  settings.WriteInteger("RIGSetup", "ByteSize", 3);
  settings.WriteInteger("RIGSetup", "Parity", 2);
  settings.WriteInteger("RIGSetup", "StopBits", 0);
  settings.WriteString("RIGSetup", "DTRControl", "Enable");
  settings.WriteString("RIGSetup", "RTSControl", "Handshake");
  EXPECT_EQ(RigctldArguments(settings, LocalRigctldPort(1)),
            (QStringList{"-m", "1035", "-r", "/dev/ttyUSB0", "-T", "127.0.0.1", "-t", "4532", "-s", "115200", "-C",
                         "data_bits=8,serial_parity=Even,stop_bits=1,rts_state=OFF,dtr_state=ON,"
                         "serial_handshake=Hardware"}));
  // Defaults: 9600 8N1, lines off; radio 2 has a port of its own.
  EXPECT_EQ(RigctldArguments(TQZIniFile(QString()), LocalRigctldPort(2)),
            (QStringList{"-m", "None", "-r", "", "-T", "127.0.0.1", "-t", "4534", "-s", "9600", "-C",
                         "data_bits=8,serial_parity=None,stop_bits=1,rts_state=OFF,dtr_state=OFF,"
                         "serial_handshake=None"}));
}
