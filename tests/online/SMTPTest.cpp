#include "online/GMailSMTP.h"

#include "Utils/HTTPSend.h"
#include "Utils/IniFile.h"
#include "Utils/ProtectedData.h"
#include "Utils/ThreadHelper.h"
#include "online/gui/SMTPForm.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

const QString TestCertificate = QStringLiteral(ZELQO_SOURCE_DIR "/tests/online/data/selfsigned.pem");

// Python's own mail parser reads a received message: subject, text and the
// attachments' names and bytes.
const char* const ReadMessage = R"(
import base64, email, email.policy, json, sys
message = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.default)
text = message.get_body(("plain", "html")).get_content()
files = [[part.get_filename(), base64.b64encode(part.get_payload(decode=True)).decode()]
         for part in message.iter_attachments()]
print(json.dumps({"subject": message["subject"], "from": message["from"], "text": text, "files": files}))
)";

QByteArray AllBytes()
{
  QByteArray bytes;
  for (int i = 0; i < 512; ++i) {
    bytes.append(char(i % 256));
  }
  return bytes;
}

// aiosmtpd on a free loopback port (tests/online/smtp_peer.py), with STARTTLS
// on a certificate the test trusts, or without it.
class SMTPPeer : public testing::Test {
protected:
  void SetUp() override
  {
    TestMessages().Clear();
    SetHTTPCertificateAuthorities(TestCertificate);
    AppState = asRunning;
  }
  void TearDown() override
  {
    AppState = asCreated;
    SetHTTPCertificateAuthorities(QString());
  }

  void StartServer(const char* Mode)
  {
    FPort = FreeTcpPort();
    FServer = std::make_unique<TPeerProcess>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(ZELQO_SOURCE_DIR "/tests/online/smtp_peer.py"), QString::number(FPort),
                    QLatin1String(Mode), TestCertificate, FDir.path()});
    ASSERT_FALSE(FServer->WaitForLine(QStringLiteral("LISTENING"), 20000).isNull());
  }

  void SetAccount(TGMailSMTP& Mail, const QString& Password) const
  {
    Mail.Host = QStringLiteral("127.0.0.1");
    Mail.Port = FPort;
    Mail.FullSSL = false;
    Mail.AutoTLS = true;
    Mail.Login = QStringLiteral("op");
    Mail.Password = Password;
    Mail.Email = QStringLiteral("op@example.org");
  }

  QJsonObject Received(int Number) const
  {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(ReadMessage),
                                                      FDir.filePath(QStringLiteral("message-%1.eml").arg(Number))});
    EXPECT_TRUE(python.waitForFinished());
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  }

  bool LoginTried() const { return QFile::exists(FDir.filePath(QStringLiteral("auth.log"))); }

  QTemporaryDir FDir;
  quint16 FPort = 0;
  std::unique_ptr<TPeerProcess> FServer;
};

}  // namespace

TEST_F(SMTPPeer, SubjectTextAndAttachmentsArriveIntactOverSTARTTLS)
{
  StartServer("starttls");
  const QString file = FDir.filePath(QStringLiteral("zelqo-ini.zip"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(AllBytes());
  out.close();

  TGMailSMTP mail;
  SetAccount(mail, QStringLiteral("secret"));
  mail.Recipients = {QStringLiteral("\"Support, Zelqo\" <support@example.org>")};
  mail.AddText(QStringLiteral("Settings of UA3ABC.\r\nПривет, 73!"));
  mail.Files = {file, file};
  QString error;
  ASSERT_EQ(mail.SendMessage(QStringLiteral("INI-files from UA3ABC Ω"), true, &error), smtpSent) << error.toStdString();
  EXPECT_TRUE(mail.Files.isEmpty());
  EXPECT_TRUE(mail.Recipients.isEmpty());

  const QJsonObject message = Received(1);
  EXPECT_EQ(message[QStringLiteral("subject")].toString(), QStringLiteral("INI-files from UA3ABC Ω"));
  EXPECT_EQ(message[QStringLiteral("from")].toString(), QStringLiteral("op@example.org"));
  EXPECT_EQ(message[QStringLiteral("text")].toString().trimmed(), QStringLiteral("Settings of UA3ABC.\nПривет, 73!"));
  const QJsonArray files = message[QStringLiteral("files")].toArray();
  ASSERT_EQ(files.size(), 2);
  for (const QJsonValue& attached : files) {
    EXPECT_EQ(attached[0].toString(), QStringLiteral("zelqo-ini.zip"));
    EXPECT_EQ(QByteArray::fromBase64(attached[1].toString().toLatin1()), AllBytes());
  }
}

TEST_F(SMTPPeer, AWrongPasswordIsReportedByTheWindow)
{
  StartServer("starttls");
  TQZIniFile ini(FDir.filePath(QStringLiteral("zelqo.ini")));
  const QString section = QStringLiteral("EmailSetup");
  ini.WriteString(section, QStringLiteral("Login"), QStringLiteral("op"));
  WriteProtectedString(ini, section, QStringLiteral("Password"), QStringLiteral("wrong"));
  ini.WriteString(section, QStringLiteral("MyEmail"), QStringLiteral("op@example.org"));
  ini.WriteString(section, QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
  ini.WriteInteger(section, QStringLiteral("Port"), FPort);
  ini.WriteBool(section, QStringLiteral("FullSSL_TLS"), false);
  ASSERT_TRUE(ini.SaveAnyWay());
  TSMTPForm form(ini);
  form.ToEdit->setText(QStringLiteral("support@example.org"));
  form.SubjectEdit->setText(QStringLiteral("test"));
  form.MessageMemo->setPlainText(QStringLiteral("text"));
  form.AddFile(FDir.filePath(QStringLiteral("zelqo.ini")));
  form.AddFile(FDir.filePath(QStringLiteral("auth.log")));
  form.FilesListBox->setCurrentRow(1);
  form.DeleteSelectedFile();
  EXPECT_EQ(form.GMailSMTP.Files, QStringList{FDir.filePath(QStringLiteral("zelqo.ini"))});
  form.Send();
  ASSERT_TRUE(WaitForCondition(20000, [&form] { return !form.Sending() && form.SendButton->isEnabled(); }));
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("Can not login on SMTP-server!"));
  EXPECT_EQ(form.StatusBar->currentMessage(), QStringLiteral("Error send letter"));
  EXPECT_TRUE(LoginTried());
  EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("message-1.eml"))));
}

TEST_F(SMTPPeer, AServerWithoutSTARTTLSGetsNoLogIn)
{
  StartServer("plain");
  TGMailSMTP mail;
  SetAccount(mail, QStringLiteral("secret"));
  mail.Recipients = {QStringLiteral("support@example.org")};
  mail.AddText(QStringLiteral("text"));
  EXPECT_EQ(mail.SendMessage(QStringLiteral("test"), true), smtpFailed);
  EXPECT_FALSE(LoginTried());
  EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("message-1.eml"))));
}

TEST(SMTPAddresses, SenderAndRecipientTexts)
{
  TGMailSMTP mail;
  mail.Email = QStringLiteral("op@example.org");
  EXPECT_EQ(mail.SenderText(), QStringLiteral("op@example.org"));
  mail.FromName = QStringLiteral(" Op ");
  EXPECT_EQ(mail.SenderText(), QStringLiteral("\"Op\" <op@example.org>"));
  EXPECT_EQ(
      SplitRecipients({QStringLiteral("\"Doe, J\" <j@x.org>, k@y.org"), QStringLiteral(" ,l@z.org")}),
      (QStringList{QStringLiteral("\"Doe, J\" <j@x.org>"), QStringLiteral("k@y.org"), QStringLiteral("l@z.org")}));
  EXPECT_EQ(AddressPart(QStringLiteral("\"Doe, J\" <j@x.org>")), QStringLiteral("j@x.org"));
}
