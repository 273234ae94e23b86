// The TrueTTY, CwType and CwGet links: the exchange files in a temporary
// Windows folder, "CwType_Message" on its posted and sent paths with the
// "ZLQ_CW" answer seen by a second bus endpoint, the program's fields read
// from a fake window tree, macros through a fake automation server, and the
// system's own answer when no server is registered.
#include "Utils/GlobalVariable.h"
#include "digital/DXSoftUnit.h"
#include "digital/ExtProgLinks.h"
#include "platform/DXSoftAutomation.h"
#include "platform/MessageBus.h"
#include "platform/WindowsFolder.h"
#include "tests/digital/DigitalFixture.h"
#include "tests/digital/FakeAutomationWindows.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <utility>

namespace {

// An endpoint of the bus that records the messages it gets.
class TBusEndpoint : public QObject {
public:
  TBusEndpoint() { Handle = MessageBus::AllocateHandle(this); }
  ~TBusEndpoint() override { MessageBus::DeallocateHandle(Handle); }
  bool event(QEvent* Event) override
  {
    if (Event->type() != TBusMessageEvent::EventType()) {
      return QObject::event(Event);
    }
    const auto* message = static_cast<TBusMessageEvent*>(Event);
    Received.push_back({message->Msg, message->WParam, message->LParam});
    return true;
  }
  struct TItem {
    unsigned Msg;
    qint64 WParam, LParam;
  };
  TWindowHandle Handle = 0;
  std::vector<TItem> Received;
};

// An automation server that records each macro with the "zelqolog.ini" the
// program would read at that moment.
class TFakeServer : public TDXSoftServer {
public:
  TFakeServer(std::vector<std::pair<int, QString>>& Macros, QString ExchangeFile)
      : FMacros(Macros), FExchangeFile(std::move(ExchangeFile))
  {
  }
  bool Connect(QString&) override { return true; }
  void Disconnect() override {}
  void SendMacro(int Number) override
  {
    QFile file(FExchangeFile);
    FMacros.emplace_back(Number, file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
  }

private:
  std::vector<std::pair<int, QString>>& FMacros;
  QString FExchangeFile;
};

class DXSoftTest : public TDigitalTest {
protected:
  void SetUp() override
  {
    TDigitalTest::SetUp();
    FOldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", FRuntime.path().toLocal8Bit());
    FOldFolder = WindowsFolderSource();
    WindowsFolderSource() = [this](QString&) { return FWindowsFolder.path(); };
    FOldAutomation = DXSoftAutomation();
    FOldMyData = MyData;
    FLinksPeer.EntryOpen = true;
    FLinksPeer.VisibleFields = {"Name", "RSTS"};
    QObject::connect(&FLinks, &TDigitalLinks::EntryFieldReceived, &FLinks,
                     [this](const QString& Field, const QString& Text) { FEntry[Field] = Text; });
    QObject::connect(&FLinks, &TDigitalLinks::EntrySaveRequested, &FLinks, [this] { ++FSaves; });
    FZlqCw = MessageBus::RegisterWindowMessage(QStringLiteral("ZLQ_CW"));
    FProgram = std::make_unique<TBusEndpoint>();
  }
  void TearDown() override
  {
    delete ActiveExtProg();
    FProgram.reset();
    if (FOldWindows != nullptr) {
      AutomationWindows() = std::move(FOldWindows);
    }
    MyData = FOldMyData;
    DXSoftAutomation() = FOldAutomation;
    WindowsFolderSource() = FOldFolder;
    qputenv("XDG_RUNTIME_DIR", FOldRuntime);
    TDigitalTest::TearDown();
  }

  TDXSoftLink* NewLink(qint8 Kind)
  {
    delete ActiveExtProg();
    FEntry.clear();
    FSaves = 0;
    std::unique_ptr<TDXSoftLink> link = MakeDXSoftLink(Kind, FLinks);
    SetActiveExtProg(link.get());
    return link.release();
  }
  void WriteLogInput(const QByteArray& Lines)
  {
    QFile file(QDir(FWindowsFolder.path()).filePath("loginput.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[QSO]\r\n" + Lines);
  }
  // The "ZLQ_CW" answers that reached the program's endpoint within TimeoutMs.
  std::vector<TBusEndpoint::TItem> Answers(int TimeoutMs)
  {
    WaitForCondition(TimeoutMs, [] { return false; });
    std::vector<TBusEndpoint::TItem> answers;
    for (const TBusEndpoint::TItem& item : FProgram->Received) {
      if (item.Msg == FZlqCw) {
        answers.push_back(item);
      }
    }
    FProgram->Received.clear();
    return answers;
  }
  void InstallServer()
  {
    DXSoftAutomation().IsRegistered = [](const QString&) { return true; };
    DXSoftAutomation().Create = [this](const QString&) {
      return std::make_unique<TFakeServer>(FMacros, QDir(FWindowsFolder.path()).filePath("zelqolog.ini"));
    };
  }

  QTemporaryDir FRuntime;
  QTemporaryDir FWindowsFolder;
  QByteArray FOldRuntime;
  TWindowsFolderSource FOldFolder;
  TDXSoftAutomation FOldAutomation;
  std::unique_ptr<TAutomationWindows> FOldWindows;
  TMyData FOldMyData;
  std::unique_ptr<TBusEndpoint> FProgram;
  unsigned FZlqCw = 0;
  // The entry window's lines: what the link wrote and what it reads.
  QHash<QString, QString>& FEntry = FLinksPeer.Entry;
  int FSaves = 0;
  std::vector<std::pair<int, QString>> FMacros;
};

const qint64 CallAndName = 0x4 | 0x80;

}  // namespace

TEST_F(DXSoftTest, PostedAndSentMessagesReadSaveAndAnswerByTheirRules)
{
  WriteLogInput("Call=dl1abc\r\nName=Hans\r\n");
  struct TCase {
    bool Sent;
    int Code;
    bool Reads, Saves, Answered;
  };
  const TCase cases[] = {
      {false, 131, true, false, true},   // posted: read only
      {false, 128, false, true, true},   // posted: save only
      {false, 129, false, true, true},   // posted 129 saves, the sent one reads too
      {true, 130, true, true, true},     // sent: read, then save
      {true, 128, false, true, true},    // sent: save only
      {true, 132, true, false, true},    // sent: read only
      {true, 127, false, false, false},  // sent below 128: ignored, not answered
  };
  for (const TCase& c : cases) {
    TDXSoftLink* link = NewLink(epCWType);
    // The low byte is the code; the bits above it travel back unchanged.
    const qint64 wParam = 0x100 | c.Code;
    if (c.Sent) {
      EXPECT_EQ(DXSoftSentMessage(wParam, CallAndName), c.Answered) << c.Code;
    } else {
      DXSoftPostedMessage(wParam, CallAndName);
    }
    EXPECT_EQ(link->Call(), c.Reads ? "DL1ABC" : "") << c.Sent << " " << c.Code;
    EXPECT_EQ(FEntry.value("Name"), c.Reads ? "Hans" : "") << c.Sent << " " << c.Code;
    EXPECT_EQ(FSaves, c.Saves ? 1 : 0) << c.Sent << " " << c.Code;
    const std::vector<TBusEndpoint::TItem> answers = Answers(c.Answered ? 300 : 100);
    ASSERT_EQ(answers.size(), c.Answered ? 1u : 0u) << c.Sent << " " << c.Code;
    if (c.Answered) {
      EXPECT_EQ(answers[0].WParam, wParam);
      EXPECT_EQ(answers[0].LParam, 1);
    }
  }
}

TEST_F(DXSoftTest, LogInputKeysByMaskWithDefaultsAndQuotesRemoved)
{
  WriteLogInput("Name=\"Hans\"\r\nQTH='Berlin'\r\nNote=tnx\r\nNumberRcvd=\"042\"\r\nMode=CW\r\n");
  TDXSoftLink* link = NewLink(epTrueTTY);
  // Call (missing: "???"), Name, QTH, both reports (missing: "599") and the
  // received number; Note and Mode are not asked for.
  link->GetDataFromDXSoft(0x4 | 0x80 | 0x100 | 0x20 | 0x40 | 0x100000);
  EXPECT_EQ(link->Call(), "???");
  EXPECT_EQ(FEntry.value("Name"), "Hans");
  EXPECT_EQ(FEntry.value("QTH"), "Berlin");
  EXPECT_EQ(FEntry.value("RSTS"), "599");
  EXPECT_EQ(FEntry.value("RSTR"), "599");
  EXPECT_EQ(FEntry.value("ContestNrReceive"), "042");
  EXPECT_FALSE(FEntry.contains("Info"));
  EXPECT_NE(link->Mode(), "CW");
}

TEST_F(DXSoftTest, WithoutAWindowsFolderNothingIsReadOrWrittenAndItIsSaid)
{
  WindowsFolderSource() = FOldFolder;
  TDXSoftLink* link = NewLink(epCWType);
  link->GetDataFromDXSoft(CallAndName);
  link->SetQSODataForDXSoft();
  EXPECT_EQ(link->Call(), "");
  EXPECT_TRUE(QDir(FWindowsFolder.path()).isEmpty());
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_THAT(FMessages[0].toStdString(), testing::HasSubstr("Windows folder is not available"));
}

TEST_F(DXSoftTest, CtrlF3InCWRewritesTheExchangeFileThenSendsMacro15)
{
  InstallServer();
  MyData.FCallsign = QStringLiteral("K1ABC");
  ASSERT_TRUE(StartExtProgLink(epCWType, FLinks));
  auto* link = dynamic_cast<TDXSoftLink*>(ActiveExtProg());
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(link->HasServer());
  FEntry = {{"Call", "DL1ABC"}, {"Name", "Hans"}, {"RSTS", "579"}};

  // Not in CW: CwType's keys are not taken.
  EXPECT_FALSE(SendDXSoftMacro(QStringLiteral("PHONE"), 3, true, false));
  EXPECT_TRUE(SendDXSoftMacro(QStringLiteral("CW"), 3, true, false));
  EXPECT_TRUE(SendDXSoftMacro(QStringLiteral("CW"), 0, false, false));
  ASSERT_EQ(FMacros.size(), 2u);
  EXPECT_EQ(FMacros[0].first, 15);
  EXPECT_EQ(FMacros[1].first, 0);
  const QString file = FMacros[0].second;
  EXPECT_THAT(file.toStdString(), testing::HasSubstr("[QSO]"));
  for (const char* line : {"Call=DL1ABC", "MYCALL=K1ABC", "NAME=Hans", "RSTS=579"}) {
    EXPECT_THAT(file.toStdString(), testing::HasSubstr(line));
  }
}

TEST_F(DXSoftTest, TheProgramsReportSentReachesTheEntryOnlyWithUseMode)
{
  InstallServer();
  auto windows = std::make_unique<TFakeWindows>();
  const TAutomationWindow main = windows->Add(0, "TForm1", "CwType 2.0");
  const TAutomationWindow panel = windows->Add(main, "TPanel");
  for (const char* text : {"", "Hans", "559", "dl1abc"}) {
    windows->Add(panel, "TEdit", text);
  }
  FOldWindows = std::exchange(AutomationWindows(), std::move(windows));
  for (const bool useMode : {false, true}) {
    FSettings->WriteBool("CWType", "UseMode", useMode);
    delete ActiveExtProg();
    ASSERT_TRUE(StartExtProgLink(epCWType, FLinks));
    FEntry.clear();
    auto* link = dynamic_cast<TDXSoftLink*>(ActiveExtProg());
    link->TimerProc();
    EXPECT_EQ(link->Call(), "DL1ABC");
    EXPECT_EQ(FEntry.value("Name"), "Hans");
    EXPECT_EQ(FEntry.contains("RSTS"), useMode);
  }
}

TEST_F(DXSoftTest, ThisSystemHasNoServerSoTrueTTYIsNotInstalled)
{
  DXSoftAutomation() = FOldAutomation;
  TestMessages().Clear();
  EXPECT_FALSE(StartExtProgLink(epTrueTTY, FLinks));
  EXPECT_EQ(ActiveExtProg(), nullptr);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error!");
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("TrueTTY is not installed!"));
}
