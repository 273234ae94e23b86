// The DM780 link's ADIF intake over real datagrams on a loopback port into a
// real log: records of one datagram in one go, a real Log4OM record, the
// duplicate check, refused records and a foreign sender.
#include "digital/DM780Unit.h"
#include "logstore/IntakeSpool.h"
#include "tests/digital/DigitalFixture.h"
#include "tests/digital/FakeAutomationWindows.h"
#include "tests/support/TestData.h"

#include <QFile>

#include <utility>

#include <gmock/gmock.h>

namespace {

QByteArray Record(const char* Call, const char* Date, const char* Time)
{
  QByteArray record;
  if (*Call != '\0') {
    record += "<CALL:" + QByteArray::number(qstrlen(Call)) + ">" + Call + " ";
  }
  if (*Date != '\0') {
    record += "<QSO_DATE:8>" + QByteArray(Date) + " ";
  }
  return record + "<TIME_ON:4>" + Time + " <BAND:3>20M <FREQ:6>14.070 <MODE:4>RTTY <EOR>\n";
}

// The first record of a real Log4OM export.
QByteArray FirstLog4OMRecord()
{
  QFile file(TestDataFile(QStringLiteral("adif/farmergreg_Log4OM.adi")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  const qsizetype start = text.indexOf("<CALL:");
  const qsizetype end = text.toLower().indexOf("<eor>", start);
  return text.mid(start, end + 5 - start);
}

class DM780Test : public TDigitalTest {
protected:
  void SetUp() override
  {
    TDigitalTest::SetUp();
    FLinksPeer.EntryOpen = true;
    QObject::connect(&FLinks, &TDigitalLinks::EntryFieldReceived, &FLinks,
                     [this](const QString& Field, const QString& Text) { FEntry[Field] = Text; });
    FPort = FreeUdpPort();
    FSettings->WriteInteger("DM780", "Port", FPort);
    FLink = std::make_unique<TDM780_ExtProg>(FLinks);
    FLink->Start();
    ASSERT_TRUE(WaitForCondition(5000, [this] { return FLink->Listening(); }));
  }
  void TearDown() override
  {
    FLink.reset();
    if (FOldWindows != nullptr) {
      AutomationWindows() = std::move(FOldWindows);
    }
    TDigitalTest::TearDown();
  }
  qint64 Bad() const { return FLink->Intake()->BadDatagrams(); }

  quint16 FPort = 0;
  QSignalSpy FRefreshes{&FLinks, &TDigitalLinks::QSOsMerged};
  QHash<QString, QString> FEntry;
  std::unique_ptr<TAutomationWindows> FOldWindows;
  std::unique_ptr<TDM780_ExtProg> FLink;
};

}  // namespace

TEST_F(DM780Test, OneDatagramOfTwoRecordsIsLoggedOnceAndNotAgain)
{
  const QByteArray datagram =
      "<PROGRAMID:5>DM780 <EOH>\n" + Record("DL1ABC", "20240301", "1200") + Record("OK1XYZ", "20240301", "1205");
  Send(datagram, FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return StoredCount() == 2; })) << FMessages.join("\n").toStdString();
  EXPECT_EQ(At(Stored(1), "Call").toString(), "DL1ABC");
  EXPECT_EQ(At(Stored(2), "Call").toString(), "OK1XYZ");
  EXPECT_EQ(At(Stored(2), "Mode").toString(), "RTTY");
  ASSERT_TRUE(WaitForCondition(1000, [this] { return FRefreshes.count() == 1; }));

  // The same datagram again: both are duplicates, nothing new, nothing bad.
  Send(datagram, FPort);
  EXPECT_FALSE(WaitForCondition(500, [this] { return StoredCount() > 2 || FRefreshes.count() > 1; }));
  EXPECT_EQ(Bad(), 0);
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("\n").toStdString();
}

TEST_F(DM780Test, ARealLog4OMRecordArrivesWithItsFields)
{
  Send(FirstLog4OMRecord(), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return StoredCount() == 1; })) << FMessages.join("\n").toStdString();
  const TLogRecord qso = Stored(1);
  EXPECT_EQ(At(qso, "Call").toString(), "KE8LVA");
  EXPECT_EQ(At(qso, "Name").toString(), "Aaron M Frazier");
  EXPECT_EQ(At(qso, "QTH").toString(), "Wooster");
  EXPECT_EQ(At(qso, "RSTS").toString(), "55");
  EXPECT_EQ(At(qso, "RSTR").toString(), "57");
  EXPECT_EQ(At(qso, "BandADIF").toString(), "40M");
  EXPECT_DOUBLE_EQ(At(qso, "Freq").toDouble(), 7.278);
  EXPECT_EQ(At(qso, "DateQSO").toInt(), QDate(1899, 12, 30).daysTo(QDate(2021, 1, 30)));
  // The log keeps the minute of TIME_ON 150739.
  EXPECT_NEAR(At(qso, "TimeQSO").toDouble() * 1440, 15 * 60 + 7, 0.01);
}

TEST_F(DM780Test, RecordsWithoutCallOrDateAreCountedAndReportedOnce)
{
  // A good record beside them still goes in.
  Send(Record("", "20240301", "1200") + Record("DL1ABC", "", "1200") + Record("NOT A CALL", "20240301", "1200") +
           Record("OK1XYZ", "20240301", "1300"),
       FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return Bad() == 1; }));
  EXPECT_EQ(StoredCount(), 1);
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_THAT(FMessages[0].toStdString(), testing::HasSubstr("3 record(s) refused"));

  // A second bad datagram within the minute is counted, not reported yet.
  Send(Record("", "", "1200"), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return Bad() == 2; }));
  EXPECT_EQ(FMessages.size(), 1);
}

TEST_F(DM780Test, ADatagramFromAnotherAddressIsDropped)
{
  QUdpSocket other;
  ASSERT_TRUE(other.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
  Send(Record("DL1ABC", "20240301", "1200"), FPort, &other);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return Bad() == 1; }));
  EXPECT_EQ(StoredCount(), 0);
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_THAT(FMessages[0].toStdString(), testing::HasSubstr("from 127.0.0.2 was dropped"));
}

TEST_F(DM780Test, TheAddLogEntryPaneIsReadFromTheMainWindowOfItsVersion)
{
  // DM780 before version 5: its main window, the docked pane somewhere
  // inside, and the fields two dialogs down from the pane's first label.
  auto windows = std::make_unique<TFakeWindows>();
  const TAutomationWindow main = windows->Add(0, "DM780-Application", "Digital Master 780 - [Rx]");
  const TAutomationWindow frame = windows->Add(main, "AfxFrameOrView");
  windows->Add(frame, "XTPDockingPaneTabbedContainer", "Macros");
  const TAutomationWindow pane = windows->Add(frame, "XTPDockingPaneTabbedContainer", "Add Log Entry");
  const TAutomationWindow label = windows->Add(windows->Add(pane, "#32770"), "Static");
  const TAutomationWindow outer = windows->Add(label, "#32770");
  windows->Add(outer, "Static", "Name:");
  const TAutomationWindow fields = windows->Add(outer, "#32770");
  windows->Add(fields, "Static", "Call:");
  for (const char* text : {"dl1abc", "Hans", "Berlin", "JO62", "", "", "579"}) {
    windows->Add(fields, "Edit", text);
  }
  for (const char* text : {"", "", "RTTY", "599"}) {
    windows->Add(fields, "ComboBox", text);
  }
  FOldWindows = std::exchange(AutomationWindows(), std::move(windows));

  // Version 5 has a main window of its own class: nothing is read.
  EXPECT_EQ(FLink->WinClassName(), "DM780v5-Application");
  FLink->TimerProc();
  EXPECT_EQ(FLink->Call(), "");
  EXPECT_TRUE(FEntry.isEmpty());

  FLink.reset();
  FSettings->WriteBool("DM780", "Version5", false);
  FLink = std::make_unique<TDM780_ExtProg>(FLinks);
  FLink->Start();
  FLink->TimerProc();
  EXPECT_EQ(FLink->Call(), "DL1ABC");
  const QHash<QString, QString> expected = {
      {"Name", "Hans"}, {"QTH", "Berlin"}, {"WWLoc", "JO62"}, {"RSTR", "579"}, {"RSTS", "599"}};
  EXPECT_EQ(FEntry, expected);
}

// While a person keeps a box open on the main thread, the link still reads
// every datagram and makes it safe in its spool; each is logged once the box
// is closed.
TEST_F(DM780Test, QSOsArrivingWhileABoxIsOpenAreSpooledThenLogged)
{
  const QList<QByteArray> datagrams{Record("DL1ABC", "20240301", "1200"), Record("DL2ABC", "20240301", "1201"),
                                    Record("DL3ABC", "20240301", "1202")};
  EXPECT_TRUE(SpooledWhileABoxIsOpen("DM780", datagrams, FPort));
  ASSERT_TRUE(WaitForCondition(3000, [this] { return StoredCount() == 3; })) << FMessages.join("\n").toStdString();
  EXPECT_EQ(At(Stored(3), "Call").toString(), "DL3ABC");
  ASSERT_TRUE(WaitForCondition(3000, [this] { return SpoolSize("DM780") == 0; }));
}

// What a run that ended before its writes left in the spool is logged when
// the link starts again.
TEST_F(DM780Test, TheSpoolOfAnEndedRunIsLoggedAtTheNextStart)
{
  FLink.reset();
  {
    TIntakeSpool spool(FDir.path(), "DM780");
    std::vector<TIntakeEntry> entries{{0, "127.0.0.1", Record("OK1XYZ", "20240301", "1205")}};
    QString error;
    ASSERT_TRUE(spool.Append(entries, error)) << error.toStdString();
  }
  FLink = std::make_unique<TDM780_ExtProg>(FLinks);
  FLink->Start();
  ASSERT_TRUE(WaitForCondition(3000, [this] { return StoredCount() == 1; })) << FMessages.join("\n").toStdString();
  EXPECT_EQ(At(Stored(1), "Call").toString(), "OK1XYZ");
  EXPECT_THAT(FMessages.join("\n").toStdString(), testing::HasSubstr("1 QSO(s) from DM780 received before"));
  ASSERT_TRUE(WaitForCondition(3000, [this] { return SpoolSize("DM780") == 0; }));
}
