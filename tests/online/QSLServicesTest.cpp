// The uploads to the online QSL services against a loopback fake of them
// (tests/online/qsl_peer.py): which answers count as sent, the bodies as the
// service receives them, TrustedQSL's signing, the real-time queues, and the
// conversions of the downloads.

#include "online/QSLServices.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ProtectedData.h"
#include "Utils/ThreadHelper.h"
#include "online/gui/DownloadFromServiceForm.h"
#include "online/gui/SendToThread.h"
#include "platform/DateTime.h"
#include "tests/online/LoopbackPeerTest.h"
#include "tests/online/QSLPeer.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The peer logs body bytes as Latin-1 text, one character for each byte, so this gives back
// exactly the bytes that were sent, whatever their encoding.
QByteArray Latin1(const QJsonValue& Value)
{
  return Value.toString().toLatin1();
}

// A form body's values, decoded.
QString FormValue(const QByteArray& Body, const QString& Name)
{
  // QUrlQuery leaves a plus sign alone, so it is turned into a space first. This must come before
  // the decoding: a plus that belongs to the value arrives as %2B and would otherwise be lost.
  return QUrlQuery(QString::fromLatin1(Body).replace(u'+', u' ')).queryItemValue(Name, QUrl::FullyDecoded);
}

// The ampersand in the comment would split a form body if the record were not encoded, and the
// field length of 9 matches the text only while it stays whole.
const QByteArray cRecord = "<CALL:4>K1AB <COMMENT:9>fish&chip <EOR>";

}  // namespace

// The fixture stores a login for each service and points them all at one peer. A test sets the
// canned answer for a path, calls an upload or download, and then checks the returned text and,
// through Requests or LastRequest, what the peer received.
class QSLServices : public TLoopbackPeerTest<TQSLPeer> {
protected:
  void SetUp() override
  {
    TLoopbackPeerTest::SetUp();
    // A fatal failure in the base's SetUp returns from that function only, so without this check
    // the lines below would use a peer that may not be there.
    if (HasFatalFailure()) {
      return;
    }
    // Tests compare the number of requests with fixed values, so the log has to start empty.
    Peer->Clear();
    Main->WriteString(QStringLiteral("eQSL"), QStringLiteral("Login"), QStringLiteral("K9EQ"));
    // The ampersand and the equals sign are both separators in a form body, so a password that
    // arrives whole proves that it was encoded.
    WriteProtectedString(*Main, QStringLiteral("eQSL"), QStringLiteral("Password"), QStringLiteral("p&ss=1"));
    Main->WriteString(QStringLiteral("ClubLog"), QStringLiteral("Call"), QStringLiteral("K9CL"));
    Main->WriteString(QStringLiteral("ClubLog"), QStringLiteral("EMail"), QStringLiteral("k9@example.com"));
    WriteProtectedString(*Main, QStringLiteral("ClubLog"), QStringLiteral("Password"), QStringLiteral("a&b c"));
    WriteProtectedString(*Main, QStringLiteral("ClubLog"), QStringLiteral("APIKey"), QStringLiteral("0123abcd"));
    WriteProtectedString(*Main, QStringLiteral("QRZCOM"), QStringLiteral("KEY"), QStringLiteral("AB&CD"));
    Main->WriteString(QStringLiteral("HRDlog"), QStringLiteral("Login"), QStringLiteral("K9HR"));
    WriteProtectedString(*Main, QStringLiteral("HRDlog"), QStringLiteral("Password"), QStringLiteral("c&de"));
  }

  void TearDown() override
  {
    // The logs are local objects of the test bodies and are already gone here. Pointers left in
    // place would dangle into the next test.
    SetSendToThreadLog(nullptr);
    SetQSLDownloadLog(nullptr);
    TLoopbackPeerTest::TearDown();
  }

  void PointAtPeer(TQZIniFile& MainSettings) override
  {
    // The services share one base address and are told apart by their paths, so each canned answer
    // reaches just the upload that asks for that path.
    for (const char* section : {"LoTW", "eQSL", "ClubLog", "QRZCOM", "HRDlog"}) {
      MainSettings.WriteString(QLatin1String(section), QStringLiteral("ServiceAddress"), Peer->Base());
    }
  }

  QJsonObject LastRequest() const
  {
    const QJsonArray all = Peer->Requests();
    // Without a request this is an empty object, whose values read as empty strings, so the
    // caller's check fails instead of reading past the end of an array.
    return all.isEmpty() ? QJsonObject() : all.last().toObject();
  }
};

TEST_F(QSLServices, OnlyTheServicesAcknowledgementCountsAsSent)
{
  struct TCase {
    const char* Service;
    int Status;
    QByteArray Body;
    bool Sent;
  };
  // Status 200 is needed but does not suffice: the text must hold the service's own
  // acknowledgement. Duplicates differ by service: Clublog, QRZCOM and HRDlog count one as sent,
  // since the QSO is already there, while the eQSL answer "0 out of 1" does not count.
  const QList<TCase> cases = {
      {"eQSL", 200, "<BODY>Result: 1 out of 1 records added</BODY>", true},
      {"eQSL", 200, "<BODY>Result: 0 out of 1 records added<BR>Warning: Bad record: Duplicate</BODY>", false},
      {"eQSL", 200, "<BODY>Error: No match on eQSL_User/eQSL_Pswd</BODY>", false},
      {"eQSL", 200, "<html><h1>Service unavailable</h1></html>", false},
      {"eQSL", 500, "Result: 1 out of 1 records added", false},
      {"Clublog", 200, "OK", true},
      {"Clublog", 200, "QSO Duplicate", true},
      {"Clublog", 200, "<html>maintenance</html>", false},
      {"Clublog", 400, "Invalid ADIF", false},
      {"QRZCOM", 200, "RESULT=OK&LOGID=7&COUNT=1", true},
      {"QRZCOM", 200, "RESULT=FAIL&REASON=Unable to add QSO to database: duplicate&EXTENDED=", true},
      {"QRZCOM", 200, "RESULT=AUTH&REASON=invalid api key", false},
      {"HRDlog", 200, "<insert>1</insert>", true},
      {"HRDlog", 200, "<insert>0</insert>", true},
      {"HRDlog", 200, "<error>Unknown user</error>", false},
      {"HRDlog", 404, "<insert>1</insert>", false},
  };
  for (const TCase& c : cases) {
    const QString service = QLatin1String(c.Service);
    QString answer;
    bool sent = false;
    if (service == QLatin1String("eQSL")) {
      Peer->SetAnswer(QStringLiteral("/qslcard/ImportADIF.cfm"), c.Status, c.Body);
      // An empty file name selects the record in the second argument; a file upload passes the
      // name and an empty record instead.
      sent = UploadToeQSL(QString(), cRecord, answer, false);
    } else if (service == QLatin1String("Clublog")) {
      Peer->SetAnswer(QStringLiteral("/realtime.php"), c.Status, c.Body);
      sent = UploadToClublog(QString(), cRecord, answer, false);
    } else if (service == QLatin1String("QRZCOM")) {
      Peer->SetAnswer(QStringLiteral("/api"), c.Status, c.Body);
      sent = UploadToQRZCOM(cRecord, answer);
    } else {
      Peer->SetAnswer(QStringLiteral("/NewEntry.aspx"), c.Status, c.Body);
      sent = PostToHRDlog(HRDlogBody(cRecord), answer);
    }
    EXPECT_EQ(sent, c.Sent) << c.Service << ": " << c.Body.constData();
    EXPECT_FALSE(answer.isEmpty()) << c.Service << ": the answer is shown";
  }
}

TEST_F(QSLServices, ValuesArriveIntactAndTheSecretsStayOutOfTheAnswer)
{
  QString answer;
  Peer->SetAnswer(QStringLiteral("/qslcard/ImportADIF.cfm"), 200, "Result: 1 out of 1 records added");
  // The nickname is sent as an ADIF field of its own in front of the record, with its length:
  // "Home" gives :4.
  Main->WriteString(QStringLiteral("eQSL"), QStringLiteral("QTHNickname"), QStringLiteral("Home"));
  ASSERT_TRUE(UploadToeQSL(QString(), cRecord, answer, false));
  QByteArray body = Latin1(LastRequest()[QStringLiteral("body")]);
  EXPECT_THAT(FormValue(body, QStringLiteral("ADIFData")).toStdString(),
              HasSubstr("<APP_EQSL_QTH_NICKNAME:4>Home <CALL:4>K1AB <COMMENT:9>fish&chip <EOR>"));
  EXPECT_EQ(FormValue(body, QStringLiteral("eQSL_User")), QStringLiteral("K9EQ"));
  // Without encoding, the value would be cut at the ampersand and read as "p".
  EXPECT_EQ(FormValue(body, QStringLiteral("eQSL_Pswd")), QStringLiteral("p&ss=1"));

  Peer->SetAnswer(QStringLiteral("/api"), 200, "RESULT=OK");
  ASSERT_TRUE(UploadToQRZCOM(cRecord, answer));
  body = Latin1(LastRequest()[QStringLiteral("body")]);
  EXPECT_EQ(FormValue(body, QStringLiteral("KEY")), QStringLiteral("AB&CD"));
  EXPECT_EQ(FormValue(body, QStringLiteral("ADIF")), QString::fromLatin1(cRecord));

  Peer->SetAnswer(QStringLiteral("/NewEntry.aspx"), 200, "<insert>1</insert>");
  ASSERT_TRUE(PostToHRDlog(HRDlogBody(cRecord), answer));
  // Compared as a whole: the user sees a text made by the program, with neither the raw answer nor
  // the upload code in it.
  EXPECT_EQ(answer, QStringLiteral("HRDLog.net: QSO add!"));
  body = Latin1(LastRequest()[QStringLiteral("body")]);
  EXPECT_EQ(FormValue(body, QStringLiteral("Code")), QStringLiteral("c&de"));
  EXPECT_EQ(FormValue(body, QStringLiteral("ADIFData")), QString::fromLatin1(cRecord));

  // Multipart parts go as they are: the password part holds the password.
  Peer->SetAnswer(QStringLiteral("/realtime.php"), 200, "OK");
  ASSERT_TRUE(UploadToClublog(QString(), cRecord, answer, false));
  body = Latin1(LastRequest()[QStringLiteral("body")]);
  // The blank line ends the part's headers and the next line break ends its value, so this matches
  // the complete password with nothing added or escaped.
  EXPECT_THAT(body.toStdString(), HasSubstr("name=\"password\"\r\n\r\na&b c\r\n"));
  EXPECT_THAT(body.toStdString(), HasSubstr("name=\"adif\"\r\n\r\n" + cRecord.toStdString() + "\r\n"));
  EXPECT_THAT(body.toStdString(), HasSubstr("name=\"api\"\r\n\r\n0123abcd\r\n"));
}

TEST_F(QSLServices, ClublogStopsAfterARefusedLoginUntilItsSettingsChange)
{
  QString answer;
  Peer->SetAnswer(QStringLiteral("/realtime.php"), 403, "Access denied");
  EXPECT_FALSE(UploadToClublog(QString(), cRecord, answer, false));
  EXPECT_THAT(answer.toStdString(), HasSubstr("Access denied"));
  Peer->SetAnswer(QStringLiteral("/realtime.php"), 200, "OK");
  // The service would accept the record now, yet the call fails without asking it, because the
  // refused login is remembered.
  EXPECT_FALSE(UploadToClublog(QString(), cRecord, answer, false));
  // One request is the refused one. Setting the peer's answers does not count as a request.
  EXPECT_EQ(Peer->Requests().size(), 1);
  WriteProtectedString(*Main, QStringLiteral("ClubLog"), QStringLiteral("Password"), QStringLiteral("new"));
  // The changed password lifts the block, so the program can go on without a restart.
  EXPECT_TRUE(UploadToClublog(QString(), cRecord, answer, false));

  // Without the application key nothing goes out.
  WriteProtectedString(*Main, QStringLiteral("ClubLog"), QStringLiteral("APIKey"), QString());
  EXPECT_FALSE(UploadToClublog(QString(), cRecord, answer, false));
  EXPECT_THAT(answer.toStdString(), HasSubstr("application key"));
  // The two are the refused upload and the one after the password change; neither the blocked call
  // nor the one without a key added any.
  EXPECT_EQ(Peer->Requests().size(), 2);
}

TEST_F(QSLServices, LoginsNeedHTTPSExceptOnThisMachine)
{
  EXPECT_TRUE(IsSecureServiceAddress(QStringLiteral("https://www.eqsl.cc")));
  // Plain HTTP is accepted for the loopback address, and the uploads of the other tests to the
  // peer depend on this exception.
  EXPECT_TRUE(IsSecureServiceAddress(QStringLiteral("http://127.0.0.1:8080")));
  EXPECT_FALSE(IsSecureServiceAddress(QStringLiteral("http://www.eqsl.cc")));
  Main->WriteString(QStringLiteral("eQSL"), QStringLiteral("ServiceAddress"), QStringLiteral("http://www.eqsl.cc"));
  QString answer;
  EXPECT_FALSE(UploadToeQSL(QString(), cRecord, answer, false));
  EXPECT_THAT(answer.toStdString(), HasSubstr("HTTPS"));
  // The refusal is shown to the user, so it must not quote the login it held back.
  EXPECT_THAT(answer.toStdString(), Not(HasSubstr("p&ss")));
  Main->DeleteString(QStringLiteral("eQSL"), QStringLiteral("ServiceAddress"));
  // With the setting deleted, the built-in address applies again.
  EXPECT_EQ(QSLServiceAddress(qslEQSL), QStringLiteral("https://www.eqsl.cc"));
}

TEST_F(QSLServices, AFileUploadSendsTheFileAndCountsOnlyAnAcknowledgement)
{
  const QString file = Folder.filePath(QStringLiteral("up.adi"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("<EOH>\r\n" + cRecord + "\r\n");
  out.close();
  QString answer;
  Peer->SetAnswer(QStringLiteral("/qslcard/ImportADIF.cfm"), 200, "Result: 1 out of 1 records added");
  EXPECT_TRUE(UploadToeQSL(file, QByteArray(), answer, false));
  const QByteArray body = Latin1(LastRequest()[QStringLiteral("body")]);
  // For a file the login travels as ADIF header fields placed before the file's own <EOH>. The
  // value is not escaped in a multipart body, so the length is that of the plain password:
  // "p&ss=1" has 6 characters.
  EXPECT_THAT(body.toStdString(), HasSubstr("<EQSL_USER:4>K9EQ <EQSL_PSWD:6>p&ss=1\r\n<EOH>"));
  // Just the file's name is sent, without the folder it lies in.
  EXPECT_THAT(body.toStdString(), HasSubstr("name=\"Filename\"; filename=\"up.adi\""));

  Peer->SetAnswer(QStringLiteral("/putlogs.php"), 200, "<html>Upload failed: bad file</html>");
  // Unlike the real-time path, where a 200 with an unknown text is a failure, the status alone
  // decides here.
  EXPECT_TRUE(UploadToClublog(file, QByteArray(), answer, false)) << "putlogs acknowledges with 200";
  Peer->SetAnswer(QStringLiteral("/putlogs.php"), 400, "Upload failed: bad file");
  EXPECT_FALSE(UploadToClublog(file, QByteArray(), answer, false));
  EXPECT_THAT(answer.toStdString(), HasSubstr("bad file"));
}

TEST_F(QSLServices, LoTWSignsWithTrustedQSLWithoutItsPasswordAndUploadsTheSignedFile)
{
  // A fake tqsl: records its arguments and writes the signed file.
  const QString fake = Folder.filePath(QStringLiteral("tqsl"));
  const QString args = Folder.filePath(QStringLiteral("args.txt"));
  QFile script(fake);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The script writes one argument per line, replacing the list of the run before, and for the
  // argument ending in .adi it creates a file of the same name ending in .tq8, as the signing
  // program would.
  script.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args +
                "'\n"
                "for a; do case \"$a\" in *.adi) printf 'SIGNED' > \"${a%.adi}.tq8\";; esac; done\n")
                   .toUtf8());
  script.close();
  // A newly written file is not executable, and without this right the program could not be
  // started.
  script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  Main->WriteString(QStringLiteral("LoTW"), QStringLiteral("TQSLPath"), fake);
  Main->WriteString(QStringLiteral("LoTW"), QStringLiteral("LocationName"), QStringLiteral("Home QTH"));
  WriteProtectedString(*Main, QStringLiteral("LoTW"), QStringLiteral("TQSLPassword"), QStringLiteral("keypw"));
  const QString adif = Folder.filePath(QStringLiteral("LoTWUploads/20260101_120000.adi"));
  QDir().mkpath(Folder.filePath(QStringLiteral("LoTWUploads")));
  // Creates an empty file; the temporary QFile closes it at the end of the statement. The fake
  // never reads it, so its content does not matter.
  QFile(adif).open(QIODevice::WriteOnly);

  QString answer;
  Peer->SetAnswer(QStringLiteral("/lotw/upload"), 200, "<html>Error: not logged in</html>");
  // The signing succeeds here too, but an error page with status 200 is not taken as an
  // acknowledgement.
  EXPECT_FALSE(UploadFileToLoTW(adif, answer, false));
  Peer->SetAnswer(QStringLiteral("/lotw/upload"), 200,
                  "<h3>Logbook File Upload</h3><p>File queued for processing.</p>");
  EXPECT_TRUE(UploadFileToLoTW(adif, answer, false));
  QFile recorded(args);
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = recorded.readAll().trimmed().split('\n');
  // The full list is compared, so a password option added anywhere would fail although
  // TQSLPassword is set. "Home QTH" on a single line shows that a name with a space is passed as
  // one argument.
  EXPECT_EQ(lines,
            (QList<QByteArray>{"-d", "-l", "Home QTH", QFile::encodeName(adif), "-t",
                               QFile::encodeName(Folder.filePath(QStringLiteral("LoTWUploads/Log.txt"))), "-q"}));
  const QByteArray body = Latin1(LastRequest()[QStringLiteral("body")]);
  // The signed file is uploaded under its own name, not the .adi file it was made from.
  EXPECT_THAT(body.toStdString(), HasSubstr("name=\"upfile\"; filename=\"20260101_120000.tq8\""));
  EXPECT_THAT(body.toStdString(), HasSubstr("SIGNED"));

  Main->WriteString(QStringLiteral("LoTW"), QStringLiteral("TQSLPath"), Folder.filePath(QStringLiteral("none")));
  EXPECT_FALSE(UploadFileToLoTW(adif, answer, false));
  // A program path that does not exist is reported as a missing installation, not as an error of
  // the service.
  EXPECT_EQ(answer, QStringLiteral("TrustedQSL is not installed!"));
}

TEST_F(QSLServices, TheRealTrustedQSLFailsForAnUnknownLocationAndNothingIsSent)
{
  const QString tqsl = QStandardPaths::findExecutable(QStringLiteral("tqsl"));
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  // Both programs are optional on a build machine, so the test is skipped without them instead of
  // failing.
  if (tqsl.isEmpty() || xvfb.isEmpty()) {
    GTEST_SKIP() << "trustedqsl or xvfb is not installed (scripts/install-deps.sh)";
  }
  // tqsl is a wxWidgets program: it runs on a private X server of its own.
  const QString wrapper = Folder.filePath(QStringLiteral("tqsl-x"));
  QFile script(wrapper);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // HOME is the test's folder, so station locations of the person running the tests are not found.
  // With exec the shell is replaced, so the program's exit code comes back unchanged, and "$@"
  // keeps arguments with spaces whole.
  script.write(("#!/bin/sh\nHOME='" + Folder.path() + "' exec '" + xvfb + "' -a '" + tqsl + "' \"$@\"\n").toUtf8());
  script.close();
  script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  Main->WriteString(QStringLiteral("LoTW"), QStringLiteral("TQSLPath"), wrapper);
  Main->WriteString(QStringLiteral("LoTW"), QStringLiteral("LocationName"), QStringLiteral("No such location"));
  const QString adif = Folder.filePath(QStringLiteral("up.adi"));
  QFile file(adif);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<EOH>\r\n<CALL:4>K1AB <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20M <MODE:2>CW <EOR>\r\n");
  file.close();
  QString answer;
  EXPECT_FALSE(UploadFileToLoTW(adif, answer, false));
  EXPECT_THAT(answer.toStdString(), HasSubstr("exit code"));
  // Without a signed file there is nothing to upload, so the failure must end the work before the
  // service is contacted.
  EXPECT_TRUE(Peer->Requests().isEmpty());
}

TEST_F(QSLServices, QuickQSOsAllReachTheServiceInOrder)
{
  // The delay of 0.3 seconds keeps the first upload busy while the second QSO is added, so the
  // second has to wait in the queue.
  Peer->SetAnswer(QStringLiteral("/qslcard/ImportADIF.cfm"), 200, "<BODY>Result: 1 out of 1 records added</BODY>", 0.3);
  // A log whose QSO of key N is K1AN; it notes the marks and messages.
  struct TNotingLog final : TSendToThreadLog {
    QByteArray GetQSOAsADIF(qint64 KeyField, quint64) override
    {
      // The stated length of 4 fits keys of one digit, which is what the test uses: key 2 gives
      // K1A2.
      return "<CALL:4>K1A" + QByteArray::number(KeyField) + " <EOR>";
    }
    void MarkSent(qint64 KeyField, const QString& Field) override
    {
      EXPECT_EQ(Field, QStringLiteral("eQSLS"));
      Marked << KeyField;
    }
    void AddMessage(const QString& Text) override { Messages << Text; }
    QList<qint64> Marked;
    QStringList Messages;
  } log;
  const QList<qint64>& marked = log.Marked;
  QStringList& messages = log.Messages;
  // The log has to be in place before the first start, as the uploads fetch their record and
  // report their result through it.
  SetSendToThreadLog(&log);
  StartSendToThread(1, qslEQSL);
  StartSendToThread(2, qslEQSL);
  StartSendToThread(3, qslLoTW);  // no real-time service: ignored
  // The lists and the peer's requests may be read only once the queues are empty; before that an
  // upload could still be under way.
  WaitForSendToThreads();
  EXPECT_EQ(marked, (QList<qint64>{1, 2}));
  const QJsonArray requests = Peer->Requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_THAT(Latin1(requests[0].toObject()[QStringLiteral("body")]).toStdString(), HasSubstr("K1A1"));
  EXPECT_THAT(Latin1(requests[1].toObject()[QStringLiteral("body")]).toStdString(), HasSubstr("K1A2"));
  // The message is the service's name and its answer without the HTML tags.
  EXPECT_TRUE(messages.contains(QStringLiteral("eQSL: Result: 1 out of 1 records added")));

  // A refusal marks nothing and is reported.
  Peer->SetAnswer(QStringLiteral("/qslcard/ImportADIF.cfm"), 200, "<BODY>Error: No match</BODY>");
  Main->WriteBool(QStringLiteral("eQSL"), QStringLiteral("ShowInfo"), false);
  messages.clear();
  StartSendToThread(4, qslEQSL);
  WaitForSendToThreads();
  EXPECT_EQ(marked.size(), 2);
  // ShowInfo is off, yet the refusal is still reported. The whole list is compared, so it must be
  // the one message.
  EXPECT_EQ(messages, QStringList{QStringLiteral("eQSL: Error: No match")});
}

TEST(QSLDownloads, ClublogMatchesBecomeADIFRecords)
{
  QByteArray adif;
  // An empty list yields no records, and the return value says so, which lets the caller tell it
  // from a converted answer.
  EXPECT_TRUE(ClublogMatchesToADIF("[]", adif) == false);
  // The band comes as a bare number and gets its unit here: 70 becomes 70CM and 20 becomes 20M.
  // The escaped slash is undone before the length is counted, so EA8/W1X has 7 characters. An
  // extra sixth value is ignored, and the record with the unpadded date is left out without
  // failing the others.
  ASSERT_TRUE(
      ClublogMatchesToADIF("[[\"K1AB\",291,\"2024-03-05 14:07:09\",70,\"SSB\"],"
                           "[\"EA8\\/W1X\",29,\"2024-03-06 01:02:03\",20,\"CW\",\"x\"],"
                           "[\"BAD1\",1,\"2024-3-6 1:2:3\",20,\"CW\"]]",
                           adif));
  EXPECT_EQ(adif, QByteArray("<CALL:4>K1AB <DXCC:3>291 <QSO_DATE:8>20240305 <TIME_ON:6>140709 <BAND:4>70CM "
                             "<MODE:3>SSB <EOR>\r\n"
                             "<CALL:7>EA8/W1X <DXCC:2>29 <QSO_DATE:8>20240306 <TIME_ON:6>010203 <BAND:3>20M "
                             "<MODE:2>CW <EOR>\r\n"));
}

TEST(QSLDownloads, OnlyAWholeLoTWReportIsTakenAndTheEQSLPageLinksItsFile)
{
  QFile report(QStringLiteral(ZELQO_SOURCE_DIR "/tests/data/adif/farmergreg_lotwreport.adi"));
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  const QByteArray whole = report.readAll();
  EXPECT_TRUE(IsCompleteLoTWReport(whole));
  // Half a report begins correctly but lacks its end, so a download that broke off is not mistaken
  // for a complete one.
  EXPECT_FALSE(IsCompleteLoTWReport(whole.left(whole.size() / 2)));
  EXPECT_FALSE(IsCompleteLoTWReport("<html>Username/password incorrect</html>"));

  // The leading "../" is removed, which leaves a path that can be added to the service's address.
  EXPECT_EQ(EQSLInboxFileLink("<LI><A HREF=\"../downloadedfiles/K9EQ123.adi\">.ADI file</A>"),
            QStringLiteral("downloadedfiles/K9EQ123.adi"));
  // A further ".." inside the path is refused with an empty result, so a link cannot lead out of
  // the download folder.
  EXPECT_EQ(EQSLInboxFileLink("<A HREF=\"../downloadedfiles/../../etc/x\">.ADI file</A>"), QString());
  EXPECT_EQ(EQSLInboxFileLink("Error: No such Username/Password found"), QString());
}

TEST(QSLDownloads, URLEncodingCoversTheReservedCharacters)
{
  // The percent and plus signs are encoded as well, since the receiver would otherwise read them
  // as an escape and a space.
  EXPECT_EQ(URLEncodeValue(QStringLiteral("a&b c=d/e?%+#")), QByteArray("a%26b%20c%3Dd%2Fe%3F%25%2B%23"));
  EXPECT_EQ(URLEncodeValue(QStringLiteral("Az09-_.~!")), QByteArray("Az09-_.~!"));
}

TEST_F(QSLServices, ALoTWReportIsSavedAndSynchronisedButALoginPageIsKeptAsAnError)
{
  Main->WriteString(QStringLiteral("LoTW"), QStringLiteral("Call"), QStringLiteral("K9LW"));
  WriteProtectedString(*Main, QStringLiteral("LoTW"), QStringLiteral("Password"), QStringLiteral("pw&1"));
  // The log notes the files it is asked to synchronise with.
  struct TNotingLog final : TQSLDownloadLog {
    void Synchronize(const QString& File, quint64 Service, bool) override
    {
      // The service is passed on with the file, so that the log knows whose confirmations it is to
      // enter.
      EXPECT_EQ(Service, quint64(qslLoTW));
      Files << File;
    }
    void RecalculateStatistics() override {}
    QStringList Files;
  } log;
  const QStringList& synchronised = log.Files;
  SetQSLDownloadLog(&log);
  const QString target = Folder.filePath(QStringLiteral("LoTWdl.adi"));
  const double since = LastDownloadFrom(qslLoTW);
  // Without an earlier download the period starts 365 days before today. Dates are counted in
  // whole days, in UTC.
  EXPECT_EQ(since, DateToSerial(QDateTime::currentDateTimeUtc().date()) - 365);

  Peer->SetAnswer(QStringLiteral("/lotwuser/lotwreport.adi"), 200, "<html>Username/password incorrect</html>");
  TDownloadOutcome outcome = DownloadFromService(qslLoTW, target, since, true, false);
  EXPECT_FALSE(outcome.Saved);
  EXPECT_TRUE(synchronised.isEmpty());
  EXPECT_FALSE(QFile::exists(target));
  // The stored date has not moved, so the next attempt covers the same period and no confirmations
  // are missed.
  EXPECT_EQ(LastDownloadFrom(qslLoTW), since);
  EXPECT_THAT(outcome.Message.toStdString(), HasSubstr("Errors/"));
  // The rejected answer is kept here for the operator, and the message above points to this
  // folder.
  EXPECT_EQ(QDir(Folder.filePath(QStringLiteral("Errors"))).entryList(QDir::Files).size(), 1);
  // The request asked for QSLs since a year ago; the password never shows.
  const QJsonObject request = LastRequest();
  // The password's ampersand is sent as %26 and the space before the time as %20, so neither
  // splits the query.
  EXPECT_THAT(request[QStringLiteral("query")].toString().toStdString(),
              HasSubstr("password=pw%261&qso_query=1&qso_qsldetail=yes&qso_qslsince=" +
                        SerialToDate(since).toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "%2000:00:00"));
  EXPECT_THAT(outcome.Message.toStdString(), Not(HasSubstr("pw")));

  QFile report(QStringLiteral(ZELQO_SOURCE_DIR "/tests/data/adif/farmergreg_lotwreport.adi"));
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  const QByteArray data = report.readAll();
  Peer->SetAnswer(QStringLiteral("/lotwuser/lotwreport.adi"), 200, data);
  outcome = DownloadFromService(qslLoTW, target, since, true, false);
  EXPECT_TRUE(outcome.Saved);
  EXPECT_EQ(synchronised, QStringList{target});
  // Only a report that was saved moves the date on to today.
  EXPECT_EQ(LastDownloadFrom(qslLoTW), DateToSerial(QDateTime::currentDateTimeUtc().date()));
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The report is stored byte for byte, without any conversion.
  EXPECT_EQ(saved.readAll(), data);
}

TEST_F(QSLServices, ClublogAndEQSLDownloadsBecomeADIFFiles)
{
  const QString target = Folder.filePath(QStringLiteral("dl.adi"));
  Peer->SetAnswer(QStringLiteral("/getmatches.php"), 200, "[]");
  TDownloadOutcome outcome = DownloadFromService(qslClublog, target, 0, false, false);
  EXPECT_EQ(outcome.Message, QStringLiteral("Clublog: You have no log entries"));
  EXPECT_FALSE(outcome.Saved);
  // An empty list is a valid answer, not an error: nothing is saved, but the date still moves on
  // to today.
  EXPECT_EQ(LastDownloadFrom(qslClublog), DateToSerial(QDateTime::currentDateTimeUtc().date()));

  Peer->SetAnswer(QStringLiteral("/getmatches.php"), 200, "[[\"K1AB\",291,\"2024-03-05 14:07:09\",20,\"CW\"]]");
  outcome = DownloadFromService(qslClublog, target, DateToSerial(QDate(2024, 3, 1)), false, false);
  EXPECT_TRUE(outcome.Saved);
  // Year, month and day go as separate numbers without leading zeros, so 1 March gives 3 and 1.
  EXPECT_THAT(LastRequest()[QStringLiteral("query")].toString().toStdString(),
              HasSubstr("&startyear=2024&startmonth=3&startday=1"));
  QFile clublog(target);
  ASSERT_TRUE(clublog.open(QIODevice::ReadOnly));
  EXPECT_THAT(clublog.readAll().toStdString(), HasSubstr("<CALL:4>K1AB <DXCC:3>291"));

  Main->WriteString(QStringLiteral("eQSL"), QStringLiteral("QTHNickname"), QStringLiteral("Home"));
  // This download takes two requests: the first answer is a page whose link names the file, and
  // the second fetches that file.
  Peer->SetAnswer(QStringLiteral("/qslcard/DownloadInBox.cfm"), 200,
                  "<HTML>Your file is ready: <A HREF=\"../downloadedfiles/K9EQ1.adi\">.ADI file</A></HTML>");
  Peer->SetAnswer(QStringLiteral("/downloadedfiles/K9EQ1.adi"), 200, "eQSL\r\n<EOH>\r\n<CALL:4>K1AB <EOR>\r\n");
  outcome = DownloadFromService(qslEQSL, target, DateToSerial(QDate(2024, 3, 1)), false, false);
  EXPECT_TRUE(outcome.Saved) << outcome.Message.toStdString();
  const QJsonArray requests = Peer->Requests();
  // The last request fetched the file, so the one before it is the page request. Here the date is
  // a single value with leading zeros, 20240301.
  EXPECT_EQ(requests[requests.size() - 2].toObject()[QStringLiteral("query")].toString(),
            QStringLiteral("UserName=K9EQ&Password=p%26ss%3D1&QTHNickname=Home&ConfirmedOnly=1&RcvdSince=20240301"));

  Peer->SetAnswer(QStringLiteral("/qslcard/DownloadInBox.cfm"), 200, "Error: No such Username/Password found");
  outcome = DownloadFromService(qslEQSL, target, 0, false, false);
  EXPECT_FALSE(outcome.Saved);
  QFile error(Folder.filePath(QStringLiteral("Downloads/eQSLdl_Error.txt")));
  ASSERT_TRUE(error.open(QIODevice::ReadOnly));
  // The page without a link is kept as it came, so the operator can read the service's own reason.
  EXPECT_EQ(error.readAll(), QByteArray("Error: No such Username/Password found"));
}
