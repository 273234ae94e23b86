#include "Utils/HTTPSendThread.h"

#include "Utils/gui/HTTPWaitWindow.h"
#include "Utils/gui/WaitForm.h"
#include "tests/online/HttpPeer.h"
#include "tests/support/RecordingMessageSink.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;
using testing::Not;

// A certificate for 127.0.0.1 that no authority signed (openssl req -x509).
const QString SelfSignedCertificate = QStringLiteral(ZELQO_SOURCE_DIR "/tests/online/data/selfsigned.pem");
const QByteArray Hello = "Hello, web!\r\n";

QByteArray Pattern(int Size)
{
  QByteArray bytes(Size, '\0');
  for (int i = 0; i < Size; ++i) {
    bytes[i] = static_cast<char>(i % 256);
  }
  return bytes;
}

// A window of the test that keeps the progress messages it receives.
class TProgressWindow : public QObject {
public:
  struct TMessage {
    unsigned Msg;
    qint64 Total, Done;
  };

  TProgressWindow() : Handle(MessageBus::AllocateHandle(this)) {}
  ~TProgressWindow() override { MessageBus::DeallocateHandle(Handle); }

  std::vector<TMessage> Of(unsigned Msg) const
  {
    std::vector<TMessage> result;
    std::copy_if(Messages.begin(), Messages.end(), std::back_inserter(result),
                 [Msg](const TMessage& Message) { return Message.Msg == Msg; });
    return result;
  }
  // The last count of Msg has reached Done.
  bool Reached(unsigned Msg, qint64 Done) const { return !Of(Msg).empty() && Of(Msg).back().Done == Done; }

  const TWindowHandle Handle;
  std::vector<TMessage> Messages;

protected:
  bool event(QEvent* Event) override
  {
    if (Event->type() != TBusMessageEvent::EventType()) {
      return QObject::event(Event);
    }
    const auto* message = static_cast<TBusMessageEvent*>(Event);
    Messages.push_back({message->Msg, message->WParam, message->LParam});
    return true;
  }
};

// A worker thread that waits in a helper for a server that never answers.
class TStalledUpload : public TThread {
public:
  explicit TStalledUpload(QString URL) : FURL(std::move(URL)) {}
  ~TStalledUpload() override { TerminateAndWait(); }
  QByteArray Result = "unset";

protected:
  void Execute() override
  {
    QBuffer source;
    source.setData("QSO");
    Result = HTTPPostFile(FURL, QStringLiteral("upfile"), QStringLiteral("log.adi"), source, 0, nullptr, true);
  }

private:
  QString FURL;
};

class HTTPRequests : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    Folder = std::make_unique<QTemporaryDir>();
    WriteFile(QStringLiteral("hello.txt"), Hello);
    WriteFile(QStringLiteral("a b.txt"), "blank in the name");
    WriteFile(QStringLiteral("binary.bin"), Pattern(256));
    Plain = std::make_unique<THttpPeer>(Folder->path(), QStringList());
    Tls = std::make_unique<THttpPeer>(Folder->path(), QStringList{SelfSignedCertificate});
  }
  static void TearDownTestSuite()
  {
    Plain.reset();
    Tls.reset();
    Folder.reset();
  }
  static void WriteFile(const QString& Name, const QByteArray& Bytes)
  {
    QFile file(Folder->filePath(Name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
  }

  void SetUp() override
  {
    ASSERT_TRUE(Plain->Listening && Tls->Listening);
    // Progress goes to the main thread only while the program runs.
    SetAppState(AppState, asStarting);
    SetAppState(AppState, asRunning);
  }
  void TearDown() override
  {
    HideWaitForm();
    SetHTTPWaitWindow({});
    SetWaitClock({});
    SetAppState(AppState, asCreated);
  }

  static QString Url(const QString& Path, quint16 Port = 0)
  {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port != 0 ? Port : Plain->Port).arg(Path);
  }

  static std::unique_ptr<QTemporaryDir> Folder;
  static std::unique_ptr<THttpPeer> Plain;
  static std::unique_ptr<THttpPeer> Tls;
};

std::unique_ptr<QTemporaryDir> HTTPRequests::Folder;
std::unique_ptr<THttpPeer> HTTPRequests::Plain;
std::unique_ptr<THttpPeer> HTTPRequests::Tls;

TEST_F(HTTPRequests, GetGivesTheBodyByteForByte)
{
  struct Case {
    QString Path;
    QByteArray Body;
  };
  const Case cases[] = {
      {QStringLiteral("/hello.txt"), Hello},
      // Blanks go out as "%20".
      {QStringLiteral("/a b.txt"), "blank in the name"},
      {QStringLiteral("/binary.bin"), Pattern(256)},
      // Many reads, all kept.
      {QStringLiteral("/big?size=300000"), Pattern(300000)},
      {QStringLiteral("/status/200"), "<html><body>Error page</body></html>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HTTPGetText(Url(c.Path), 0, nullptr, true), c.Body) << c.Path.toStdString();
    // The stream gets the body at its position.
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write("AB");
    HTTPGetStream(stream, Url(c.Path), 0, nullptr, true);
    EXPECT_EQ(stream.data(), "AB" + c.Body) << c.Path.toStdString();
  }
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(HTTPRequests, FailuresGiveNothingAndABoxOnlyWhenAsked)
{
  struct Case {
    QString URL;
    QString BoxText;
  };
  const Case cases[] = {
      // Error pages are not data.
      {Url(QStringLiteral("/missing.txt?key=secret")), QStringLiteral("Error code: 404")},
      {Url(QStringLiteral("/status/500?key=secret")), QStringLiteral("Error code: 500")},
      {Url(QStringLiteral("/reset?key=secret")), QStringLiteral("Error message: ")},
      {Url(QStringLiteral("/nobody?key=secret"), FreeTcpPort()), QStringLiteral("Error code: 7")},
      // The certificate is checked against the system's store.
      {QStringLiteral("https://127.0.0.1:%1/hello.txt?key=secret").arg(Tls->Port), QStringLiteral("certificate")},
  };
  for (const Case& c : cases) {
    for (const bool showError : {false, true}) {
      SCOPED_TRACE(c.URL.toStdString() + (showError ? " with box" : " without box"));
      TestMessages().Clear();
      EXPECT_EQ(HTTPGetText(c.URL, 0, nullptr, showError), QByteArray());
      QBuffer stream;
      stream.setData("old");
      HTTPGetStream(stream, c.URL, 0, nullptr, showError);
      EXPECT_EQ(stream.data(), QByteArray());
      ASSERT_EQ(TestMessages().Count(), showError ? 2u : 0u);
      for (const TRecordedMessage& box : TestMessages().Messages()) {
        EXPECT_EQ(box.Caption, QStringLiteral("HTTPGet Error!"));
        EXPECT_EQ(box.Flags, static_cast<unsigned>(mbOK));
        EXPECT_THAT(box.Text.toStdString(),
                    HasSubstr(("Error: " + c.URL.left(c.URL.indexOf('?')) + "!\r\n").toStdString()));
        EXPECT_THAT(box.Text.toStdString(), HasSubstr(c.BoxText.toStdString()));
        // The query may carry credentials.
        EXPECT_THAT(box.Text.toStdString(), Not(HasSubstr("secret")));
      }
    }
  }
  TestMessages().Clear();
  EXPECT_EQ(HTTPPost(Url(QStringLiteral("/status/503")), {}, QStringLiteral("text/plain"), QStringLiteral("x"), 0,
                     nullptr, true),
            QByteArray());
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("HTTPPost Error!"));
}

// The upload helper has no inactivity limit: only the break can end these waits.
TEST_F(HTTPRequests, BreakOffGivesNothingAndNoBox)
{
  struct Case {
    const char* Source;
    std::function<void(std::atomic<bool>& Flag)> Break;
  };
  const Case cases[] = {
      {"caller's flag", [](std::atomic<bool>& Flag) { Flag = true; }},
      {"wait window's button", [](std::atomic<bool>&) { WaitForm()->BreakButton->click(); }},
  };
  UseWaitFormForHTTP();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Source);
    std::atomic<bool> flag = false;
    ShowWaitForm(QStringLiteral("Upload"), true);
    QTimer::singleShot(300, [&] { c.Break(flag); });
    QBuffer source;
    source.setData("QSO");
    EXPECT_EQ(HTTPPostFile(Url(QStringLiteral("/stall")), QStringLiteral("upfile"), QStringLiteral("log.adi"), source,
                           0, &flag, true),
              QByteArray());
    HideWaitForm();
  }
  std::atomic<bool> flag = false;
  QTimer::singleShot(300, [&] { flag = true; });
  QBuffer stream;
  stream.setData("old");
  HTTPGetStream(stream, Url(QStringLiteral("/stallbody")), 0, &flag, true);
  EXPECT_EQ(stream.data(), QByteArray());
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(HTTPRequests, TerminatedCallingThreadGivesNothing)
{
  TStalledUpload upload(Url(QStringLiteral("/stall")));
  upload.Start();
  SleepWithMessages(300);
  upload.Terminate();
  upload.WaitFor();
  EXPECT_EQ(upload.Result, QByteArray());
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(HTTPRequests, InactivityLimitCountsSilenceNotLength)
{
  THTTPSendThread request(0, nullptr);
  request.Method = QStringLiteral("GET");
  request.ReadTimeout = 1000;
  request.SetURL(Url(QStringLiteral("/stall")));
  request.Start();
  request.Wait();
  EXPECT_TRUE(request.IsBreaking);
  EXPECT_EQ(request.GetString(), QByteArray());
  // 1.5 s in all, but never 1 s without data.
  request.SetURL(Url(QStringLiteral("/slow?chunks=15&gap=100")));
  request.Start();
  request.Wait();
  EXPECT_FALSE(request.IsBreaking);
  EXPECT_EQ(request.GetString(), QByteArray(1500, 's'));
}

TEST_F(HTTPRequests, PostBodyAndHeadersArrive)
{
  const QByteArray answer = HTTPPost(Url(QStringLiteral("/echo")), QStringLiteral("X-Test: one\r\n"),
                                     QStringLiteral("text/plain; charset=utf-8"),
                                     QStringLiteral("call=R1ABC&name=Zo\u00eb"), 0, nullptr, true);
  EXPECT_EQ(answer, "Content-Type: text/plain; charset=utf-8\nX-Test: one\n\ncall=R1ABC&name=Zo\xc3\xab");
}

TEST_F(HTTPRequests, PostFileArrivesAsOneFormPart)
{
  const QByteArray content = "<EOR>\r\n--not a boundary\r\n" + Pattern(256);
  struct Case {
    QString FileName;
    QByteArray Parsed;
  };
  const Case cases[] = {
      {QStringLiteral("R1ABC.tq8"), "name=upfile\nfilename=R1ABC.tq8\n\n"},
      // A name never breaks out of its quotes or its line.
      {QStringLiteral("a\"b\r\nX: y.tq8"), "name=upfile\nfilename=a%22bX: y.tq8\n\n"},
  };
  for (const Case& c : cases) {
    QBuffer source;
    source.setData(content);
    source.open(QIODevice::ReadOnly);
    // The whole source goes, wherever it stands.
    source.seek(10);
    EXPECT_EQ(
        HTTPPostFile(Url(QStringLiteral("/upload")), QStringLiteral("upfile"), c.FileName, source, 0, nullptr, true),
        c.Parsed + content);
  }
  // The body as it goes out, with a fresh boundary.
  QBuffer source;
  source.setData(content);
  const QByteArray echo = HTTPPostFile(Url(QStringLiteral("/echo")), QStringLiteral("upfile"),
                                       QStringLiteral("R1ABC.tq8"), source, 0, nullptr, true);
  const QRegularExpression typeLine(
      QStringLiteral("^Content-Type: multipart/form-data; boundary=([0-9A-F]{8}_Zelqo_boundary)\n"));
  const QRegularExpressionMatch match = typeLine.match(QString::fromLatin1(echo));
  ASSERT_TRUE(match.hasMatch()) << echo.left(120).toStdString();
  const QByteArray boundary = match.captured(1).toLatin1();
  EXPECT_EQ(echo.mid(echo.indexOf("\n\n") + 2),
            "--" + boundary +
                "\r\ncontent-disposition: form-data; name=\"upfile\"; filename=\"R1ABC.tq8\"\r\n"
                "Content-Type: Application/octet-string\r\n\r\n" +
                content + "\r\n--" + boundary + "--\r\n");
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(HTTPRequests, ProgressReachesTheGivenWindow)
{
  TProgressWindow window;
  HTTPGetText(Url(QStringLiteral("/big?size=300000")), window.Handle, nullptr, false);
  ASSERT_TRUE(WaitForCondition(5000, [&] { return window.Reached(cHTTPDownloadMessage, 300000); }));
  qint64 done = 0;
  for (const TProgressWindow::TMessage& message : window.Of(cHTTPDownloadMessage)) {
    EXPECT_EQ(message.Total, 300000);
    EXPECT_GT(message.Done, done);
    done = message.Done;
  }
  const QString data(200000, 'd');
  HTTPPost(Url(QStringLiteral("/echo")), {}, QStringLiteral("text/plain"), data, window.Handle, nullptr, false);
  ASSERT_TRUE(WaitForCondition(5000, [&] { return window.Reached(cHTTPUploadMessage, 200000); }));
  for (const TProgressWindow::TMessage& message : window.Of(cHTTPUploadMessage)) {
    EXPECT_EQ(message.Total, 200000);
  }
}

TEST_F(HTTPRequests, ProgressReachesTheWaitWindowWhenNoWindowIsGiven)
{
  // Without a window and without a wait window nothing is posted, and nothing fails.
  EXPECT_EQ(HTTPGetText(Url(QStringLiteral("/big?size=300000")), 0, nullptr, false).size(), 300000);
  qint64 now = 1000000;
  // Every update of the wait window is due.
  SetWaitClock([&now] { return now += 1000; });
  UseWaitFormForHTTP();
  ShowWaitForm(QStringLiteral("Download"), true);
  HTTPGetText(Url(QStringLiteral("/big?size=300000")), 0, nullptr, false);
  const QString last = WaitProgressLine(300000, 300000, QStringLiteral("bytes"));
  EXPECT_TRUE(WaitForCondition(5000, [&] { return WaitForm()->DopProgressLabel->text() == last; }))
      << WaitForm()->DopProgressLabel->text().toStdString();
}

}  // namespace
