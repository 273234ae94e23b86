#include "online/QSLServices.h"

#include "Utils/FileUtils.h"
#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ProtectedData.h"
#include "Utils/ThreadHelper.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

const QString cHRDlogDisplayName = QStringLiteral("HRDLog.net");
const QString cQRZCOMDisplayName = QStringLiteral("QRZ.com");

namespace {

const QString cFormMime = QStringLiteral("application/x-www-form-urlencoded");
const QByteArray cClublogBoundary = "---------------------------288863258532720";

TQZIniFile* Services()
{
  return ServiceIniFile();
}

QString Account(const char* Section, const char* Key)
{
  TQZIniFile* store = Services();
  return store != nullptr ? store->ReadString(QLatin1String(Section), QLatin1String(Key), QString()) : QString();
}

QString Secret(const char* Section, const char* Key)
{
  TQZIniFile* store = Services();
  return store != nullptr ? ReadProtectedString(*store, QLatin1String(Section), QLatin1String(Key)) : QString();
}

// Why nothing was sent: into Answer, and in a box when Show asks. False.
bool Refuse(QString& Answer, const QString& Text, bool Show, const QString& Caption)
{
  Answer = Text;
  if (Show) {
    MSG(Text, Caption, mbOK | mbIconError);
  }
  return false;
}

// A request whose answer, status included, decides the result: the blocking
// helpers give no body for an error status, but a service's refusal (Club
// Log's 400 and 403) carries its reason there.
struct TServiceAnswer {
  bool Answered = false;
  int Status = 0;
  QByteArray Body;
  QString Error;
};

TServiceAnswer RunServiceRequest(const QString& Method, const QString& URL, const QString& MimeType,
                                 const QByteArray& Body, qint64 ReadTimeout)
{
  TServiceAnswer answer;
  if (!IsSecureServiceAddress(URL)) {
    answer.Error =
        QStringLiteral("The service address must use HTTPS: ") + QUrl(URL).adjusted(QUrl::RemoveQuery).toString();
    return answer;
  }
  THTTPSendThread request(0, nullptr);
  request.Method = Method;
  request.SetURL(URL);
  request.ReadTimeout = ReadTimeout;
  request.MimeType = MimeType;
  request.Document = Body;
  request.Start();
  request.Wait();
  if (request.IsBreaking) {
    answer.Error = QStringLiteral("The request was broken off.");
  } else if (request.LastError() != 0) {
    answer.Error = QStringLiteral("Error code: ") + QString::number(request.LastError()) +
                   QStringLiteral("\r\nError message: ") + request.LastErrorDesc();
  } else {
    answer.Answered = true;
    answer.Status = request.ResultCode();
    answer.Body = request.GetString();
  }
  return answer;
}

// What the operator reads of an answer: the body, else the failure.
QString AnswerText(const TServiceAnswer& Answer)
{
  if (!Answer.Answered) {
    return Answer.Error;
  }
  const QString body = DecodeText8(Answer.Body).trimmed();
  if (Answer.Status >= 400) {
    return QStringLiteral("HTTP status ") + QString::number(Answer.Status) +
           (body.isEmpty() ? QString() : QStringLiteral("\r\n") + body);
  }
  return body;
}

QByteArray AdifField(const char* Name, const QByteArray& Value)
{
  return '<' + QByteArray(Name) + ':' + QByteArray::number(Value.size()) + '>' + Value;
}

QByteArray FilePart(const QByteArray& Boundary, const QByteArray& FieldName, const QString& FileName,
                    const QByteArray& Content)
{
  return "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"" + FieldName + "\"; filename=\"" +
         EncodeText8(FileName).replace('"', "%22").replace('\r', "").replace('\n', "") +
         "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + Content + "\r\n";
}

QByteArray ValuePart(const QByteArray& Boundary, const QByteArray& Name, const QByteArray& Value)
{
  return "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"" + Name + "\"\r\n\r\n" + Value + "\r\n";
}

QString MultipartMime(const QByteArray& Boundary)
{
  return QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(Boundary);
}

// A file as the one part of a form; no inactivity limit, as a service may
// think long about a large upload.
TServiceAnswer PostFile(const QString& Address, const QByteArray& FieldName, const QString& FileName,
                        const QByteArray& Content)
{
  static const QByteArray boundary = "Zelqo_upload_boundary_7d1f3a9c";
  return RunServiceRequest(
      QStringLiteral("POST"), Address, MultipartMime(boundary),
      FilePart(boundary, FieldName, QFileInfo(FileName).fileName(), Content) + "--" + boundary + "--\r\n", INFINITE);
}

bool ReadWholeFile(const QString& FileName, QByteArray& Content)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  Content = file.readAll();
  return true;
}

// ---- LoTW signing

QString TQSLProgram()
{
  const TQZIniFile* main = MainIniFile();
  const QString path =
      main != nullptr ? main->ReadString(QStringLiteral("LoTW"), QStringLiteral("TQSLPath"), QString()) : QString();
  if (!path.isEmpty()) {
    return QFileInfo(path).isExecutable() ? path : QString();
  }
  return QStandardPaths::findExecutable(QStringLiteral("tqsl"));
}

// The "Final Status" line TrustedQSL writes into its log.
QString FinalStatusLine(const QString& LogFile)
{
  QByteArray log;
  if (!ReadWholeFile(LogFile, log)) {
    return QString();
  }
  for (const QByteArray& line : log.split('\n')) {
    if (line.contains("Final Status")) {
      return DecodeText8(line).trimmed();
    }
  }
  return QString();
}

// Runs TrustedQSL to its end; the key's password is never on its command line
// (other users could read it there): TrustedQSL asks for it itself.
bool SignWithTQSL(const QString& Program, const QString& Location, const QString& FileName, const QString& LogFile,
                  QString& Failure)
{
  QProcess tqsl;
  tqsl.setProcessChannelMode(QProcess::ForwardedChannels);
  tqsl.start(Program, {QStringLiteral("-d"), QStringLiteral("-l"), Location, FileName, QStringLiteral("-t"), LogFile,
                       QStringLiteral("-q")});
  if (!tqsl.waitForStarted()) {
    Failure = QStringLiteral("Can not start TrustedQSL: ") + Program;
    return false;
  }
  while (!tqsl.waitForFinished(50)) {
    SleepWithMessages(0);
  }
  if (tqsl.exitStatus() == QProcess::NormalExit && tqsl.exitCode() == 0) {
    return true;
  }
  Failure = QStringLiteral("TrustedQSL ended with exit code ") + QString::number(tqsl.exitCode());
  const QString status = FinalStatusLine(LogFile);
  if (!status.isEmpty()) {
    Failure += QStringLiteral("\r\n") + status;
  }
  return false;
}

// ---- Club Log

QString ClublogSettingsFingerprint()
{
  const QString all = Account("ClubLog", "Call") + u'\n' + Account("ClubLog", "EMail") + u'\n' +
                      Secret("ClubLog", "Password") + u'\n' + Secret("ClubLog", "APIKey") + u'\n' +
                      QSLServiceAddress(qslClublog);
  return QString::fromLatin1(QCryptographicHash::hash(all.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The Club Log settings a 403 refused; sending waits for other settings.
QMutex ClublogBlockLock;
QString ClublogBlockedSettings;

bool ClublogBlocked()
{
  QMutexLocker lock(&ClublogBlockLock);
  return !ClublogBlockedSettings.isEmpty() && ClublogBlockedSettings == ClublogSettingsFingerprint();
}

// A 403 blocks the settings it came with; an acknowledged upload, made with
// other settings, lifts the block.
void SetClublogBlock(bool Blocked)
{
  const QString fingerprint = Blocked ? ClublogSettingsFingerprint() : QString();
  QMutexLocker lock(&ClublogBlockLock);
  ClublogBlockedSettings = fingerprint;
}

bool DayParts(double Since, int& Year, int& Month, int& Day)
{
  const QDate date = SerialToDate(Since);
  if (!date.isValid()) {
    return false;
  }
  Year = date.year();
  Month = date.month();
  Day = date.day();
  return true;
}

QString DateText(double Since, const char* Pattern)
{
  return SerialToDate(Since).toString(QLatin1String(Pattern));
}

QString Encoded(const QString& Value)
{
  return QString::fromLatin1(URLEncodeValue(Value));
}

}  // namespace

QString QSLServiceAddress(quint64 Service)
{
  struct TDefault {
    quint64 Service;
    const char* Section;
    const char* Address;
  };
  static const TDefault defaults[] = {
      {qslLoTW, "LoTW", "https://lotw.arrl.org"},        {qslEQSL, "eQSL", "https://www.eqsl.cc"},
      {qslClublog, "ClubLog", "https://clublog.org"},    {qslQRZCOM, "QRZCOM", "https://logbook.qrz.com"},
      {qslHRDlog, "HRDlog", "https://robot.hrdlog.net"},
  };
  for (const TDefault& entry : defaults) {
    if (entry.Service != Service) {
      continue;
    }
    const TQZIniFile* main = MainIniFile();
    const QString fallback = QLatin1String(entry.Address);
    QString value = main != nullptr
                        ? main->ReadString(QLatin1String(entry.Section), QStringLiteral("ServiceAddress"), fallback)
                        : fallback;
    while (value.endsWith(u'/')) {
      value.chop(1);
    }
    return value;
  }
  return QString();
}

bool IsSecureServiceAddress(const QString& Address)
{
  const QUrl url(Address);
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) {
    return true;
  }
  const QString host = url.host().toLower();
  return scheme == QLatin1String("http") &&
         (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

QByteArray URLEncodeValue(const QString& Value)
{
  return URLEncodeBytes(EncodeText8(Value));
}

QByteArray URLEncodeBytes(const QByteArray& Bytes)
{
  static const QByteArray reserved = "<>\"%{}|\\^[]`;/?:@=&#+";
  const QByteArray& bytes = Bytes;
  QByteArray encoded;
  encoded.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || reserved.contains(c)) {
      encoded += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    } else {
      encoded += c;
    }
  }
  return encoded;
}

bool LoTWUploadAccepted(const QByteArray& Answer)
{
  const qsizetype heading = Answer.indexOf("<h3>Logbook File Upload</h3>");
  return heading >= 0 && Answer.indexOf("processing.", heading) >= 0;
}

bool EQSLUploadAccepted(const QByteArray& Answer)
{
  static const QRegularExpression added(QStringLiteral("Result:\\s*(\\d+)\\s+out\\s+of\\s+\\d+\\s+records?\\s+added"),
                                        QRegularExpression::CaseInsensitiveOption);
  const QString text = DecodeText8(Answer);
  const QRegularExpressionMatch match = added.match(text);
  return match.hasMatch() && match.captured(1).toInt() >= 1 && !text.contains(QLatin1String("Error:"));
}

bool ClublogUploadAccepted(int Status, const QByteArray& Answer, bool RealTime)
{
  if (Status != 200) {
    return false;
  }
  return !RealTime || Answer.trimmed() == "OK" || Answer.contains("QSO Duplicate");
}

bool QRZCOMUploadAccepted(const QByteArray& Answer)
{
  const QByteArray upper = Answer.toUpper();
  return upper.contains("RESULT=OK") || (upper.contains("RESULT=FAIL") && upper.contains("DUPLICATE"));
}

bool HRDlogUploadAccepted(const QByteArray& Answer)
{
  return Answer.contains("<insert>1</insert>") || Answer.contains("<insert>0</insert>");
}

QString HRDlogAnswerText(const QByteArray& Answer)
{
  if (Answer.contains("<insert>1</insert>")) {
    return cHRDlogDisplayName + QStringLiteral(": QSO add!");
  }
  if (Answer.contains("<insert>0</insert>")) {
    return cHRDlogDisplayName + QStringLiteral(": QSO already in the log");
  }
  if (Answer.contains("Unknown user")) {
    return cHRDlogDisplayName + QStringLiteral(": Error add QSO - Unknown user");
  }
  return cHRDlogDisplayName + QStringLiteral(": Error add QSO!\r\n") + DecodeText8(Answer).trimmed();
}

bool UploadFileToLoTW(const QString& FileName, QString& Answer, bool ShowError_)
{
  const QString caption = QStringLiteral("Error LoTWUpload!");
  Answer.clear();
  const QString program = TQSLProgram();
  if (program.isEmpty()) {
    return Refuse(Answer, QStringLiteral("TrustedQSL is not installed!"), ShowError_, caption);
  }
  const QString location = Account("LoTW", "LocationName");
  if (location.isEmpty()) {
    return Refuse(Answer, QStringLiteral("LoTW location not selected!!"), ShowError_, caption);
  }
  const QFileInfo adif(FileName);
  const QString logFile = adif.absolutePath() + QStringLiteral("/Log.txt");
  const QString signedFile = adif.absolutePath() + u'/' + adif.completeBaseName() + QStringLiteral(".tq8");
  QFile::remove(logFile);
  QFile::remove(signedFile);
  QString failure;
  if (!SignWithTQSL(program, location, adif.absoluteFilePath(), logFile, failure)) {
    return Refuse(Answer, failure, ShowError_, caption);
  }
  QByteArray content;
  if (!ReadWholeFile(signedFile, content)) {
    return Refuse(Answer, QStringLiteral("Tq8-file not found!"), ShowError_, caption);
  }
  const TServiceAnswer answer =
      PostFile(QSLServiceAddress(qslLoTW) + QStringLiteral("/lotw/upload"), "upfile", signedFile, content);
  Answer = AnswerText(answer);
  return answer.Answered && answer.Status < 400 && LoTWUploadAccepted(answer.Body);
}

QString EQSLAccountMissing()
{
  return Account("eQSL", "Login").isEmpty()     ? QStringLiteral("eQSLLogin is empty!")
         : Secret("eQSL", "Password").isEmpty() ? QStringLiteral("eQSLPassword is empty!")
                                                : QString();
}

bool UploadToeQSL(const QString& FileName, const QByteArray& Record, QString& Answer, bool ShowError_)
{
  const QString caption = QStringLiteral("Error eQSLUpload!");
  Answer.clear();
  const QString missing = EQSLAccountMissing();
  if (!missing.isEmpty()) {
    return Refuse(Answer, missing, ShowError_, caption);
  }
  const QString login = Account("eQSL", "Login");
  const QString password = Secret("eQSL", "Password");
  const QString address = QSLServiceAddress(qslEQSL) + QStringLiteral("/qslcard/ImportADIF.cfm");
  TServiceAnswer answer;
  if (!FileName.isEmpty()) {
    QByteArray content;
    if (!ReadWholeFile(FileName, content)) {
      return Refuse(Answer, QStringLiteral("Can not read file: ") + FileName, ShowError_, caption);
    }
    if (!content.startsWith("<EQSL_USER:")) {
      content.prepend(AdifField("EQSL_USER", EncodeText8(login)) + ' ' + AdifField("EQSL_PSWD", EncodeText8(password)) +
                      "\r\n");
    }
    answer = PostFile(address, "Filename", FileName, content);
  } else {
    QByteArray record = Record;
    const QString nickname = Account("eQSL", "QTHNickname");
    if (!nickname.isEmpty()) {
      record.prepend(AdifField("APP_EQSL_QTH_NICKNAME", EncodeText8(nickname)) + ' ');
    }
    const QByteArray adif = "Zelqo3\r\n<PROGRAMID:5>ZELQO<EOH>\r\n" + record;
    const QByteArray body = "ADIFData=" + URLEncodeBytes(adif) + "&eQSL_User=" + URLEncodeValue(login) +
                            "&eQSL_Pswd=" + URLEncodeValue(password) + "&";
    answer = RunServiceRequest(QStringLiteral("POST"), address, cFormMime, body, cHTTPReadTimeout);
  }
  Answer = AnswerText(answer);
  return answer.Answered && answer.Status < 400 && EQSLUploadAccepted(answer.Body);
}

bool UploadToClublog(const QString& FileName, const QByteArray& Record, QString& Answer, bool ShowError_)
{
  const QString caption = QStringLiteral("Error ClubLogUpload!");
  Answer.clear();
  const QString call = Account("ClubLog", "Call");
  const QString password = Secret("ClubLog", "Password");
  const QString email = Account("ClubLog", "EMail");
  const QString apiKey = Secret("ClubLog", "APIKey");
  const QString missing =
      call.isEmpty()       ? QStringLiteral("ClubLogCall is empty!")
      : password.isEmpty() ? QStringLiteral("ClubLogPassword is empty!")
      : email.isEmpty()    ? QStringLiteral("ClubLogEMail is empty!")
      : apiKey.isEmpty()   ? QStringLiteral("The Club Log application key is not set (ClubLog APIKey)!")
      : ClublogBlocked()
          ? QStringLiteral("Club Log refused the login (HTTP 403): change the Club Log settings to send again.")
          : QString();
  if (!missing.isEmpty()) {
    return Refuse(Answer, missing, ShowError_, caption);
  }
  const QByteArray& b = cClublogBoundary;
  QByteArray body = ValuePart(b, "email", EncodeText8(email)) + ValuePart(b, "password", EncodeText8(password)) +
                    ValuePart(b, "callsign", EncodeText8(call)) + ValuePart(b, "api", EncodeText8(apiKey));
  const bool realTime = FileName.isEmpty();
  if (realTime) {
    body += ValuePart(b, "adif", Record);
  } else {
    QByteArray content;
    if (!ReadWholeFile(FileName, content)) {
      return Refuse(Answer, QStringLiteral("Can not read file: ") + FileName, ShowError_, caption);
    }
    body += FilePart(b, "file", QFileInfo(FileName).fileName(), content);
  }
  body += ValuePart(b, "submit", "Submit") + "--" + b + "--\r\n";
  const QString path = realTime ? QStringLiteral("/realtime.php") : QStringLiteral("/putlogs.php");
  const TServiceAnswer answer = RunServiceRequest(QStringLiteral("POST"), QSLServiceAddress(qslClublog) + path,
                                                  MultipartMime(b), body, realTime ? cHTTPReadTimeout : INFINITE);
  Answer = AnswerText(answer);
  if (answer.Answered && answer.Status == 403) {
    SetClublogBlock(true);
    Answer += QStringLiteral("\r\nClub Log sending stops until its settings change.");
  }
  const bool accepted = answer.Answered && ClublogUploadAccepted(answer.Status, answer.Body, realTime);
  if (accepted) {
    SetClublogBlock(false);
  }
  return accepted;
}

bool UploadToQRZCOM(const QByteArray& Record, QString& Answer)
{
  const QString key = Secret("QRZCOM", "KEY");
  if (key.isEmpty()) {
    Answer = QStringLiteral("KEY for QRZ.com log upload is empty!");
    return false;
  }
  const QByteArray body = "KEY=" + URLEncodeValue(key) + "&ACTION=INSERT&ADIF=" + URLEncodeBytes(Record);
  const TServiceAnswer answer = RunServiceRequest(
      QStringLiteral("POST"), QSLServiceAddress(qslQRZCOM) + QStringLiteral("/api"), cFormMime, body, cHTTPReadTimeout);
  Answer = AnswerText(answer);
  return answer.Answered && answer.Status < 400 && QRZCOMUploadAccepted(answer.Body);
}

QByteArray HRDlogBody(const QByteArray& Record)
{
  return "Callsign=" + URLEncodeValue(Account("HRDlog", "Login")) +
         "&Code=" + URLEncodeValue(Secret("HRDlog", "Password")) + "&ADIFData=" + URLEncodeBytes(Record);
}

bool PostToHRDlog(const QByteArray& Body, QString& Answer)
{
  const TServiceAnswer answer =
      RunServiceRequest(QStringLiteral("POST"), QSLServiceAddress(qslHRDlog) + QStringLiteral("/NewEntry.aspx"),
                        cFormMime, Body, cHTTPReadTimeout);
  Answer = answer.Answered && answer.Status < 400 ? HRDlogAnswerText(answer.Body) : AnswerText(answer);
  return answer.Answered && answer.Status < 400 && HRDlogUploadAccepted(answer.Body);
}

// ---- Downloads

QString LoTWDownloadAddress(const TLoTWQuery& Query, double Since, QString& Error)
{
  const QString call = Account("LoTW", "Call");
  const QString password = Secret("LoTW", "Password");
  if (call.isEmpty() || password.isEmpty()) {
    Error = QStringLiteral("Set Login and Password for LoTW");
    return QString();
  }
  QString url = QSLServiceAddress(qslLoTW) + QStringLiteral("/lotwuser/lotwreport.adi?login=") + Encoded(call) +
                QStringLiteral("&password=") + Encoded(password) + QStringLiteral("&qso_query=1");
  const auto add = [&url](const char* Name, const QString& Value) {
    if (!Value.isEmpty()) {
      url += QStringLiteral("&") + QLatin1String(Name) + u'=' + Encoded(Value);
    }
  };
  add("qso_callsign", Query.Call);
  add("qso_owncall", Query.OwnCall);
  add("qso_startdate", Query.StartDate);
  add("qso_starttime", Query.StartDate.isEmpty() ? QString() : Query.StartTime);
  add("qso_enddate", Query.EndDate);
  add("qso_endtime", Query.EndDate.isEmpty() ? QString() : Query.EndTime);
  add("qso_mode", Query.Mode);
  add("qso_band", Query.Band);
  add("qso_dxcc", Query.DXCC);
  if (Query.QSODetail) {
    url += QStringLiteral("&qso_qsldetail=yes");
  }
  if (Since >= 1) {
    url += QStringLiteral("&qso_qslsince=") + DateText(Since, "yyyy-MM-dd") + QStringLiteral("%2000:00:00");
  } else {
    url += QStringLiteral("&qso_qsl=no&qso_qsorxsince=1945-01-01");
  }
  return url;
}

QString ClublogDownloadAddress(double Since, QString& Error)
{
  const QString call = Account("ClubLog", "Call");
  const QString password = Secret("ClubLog", "Password");
  const QString email = Account("ClubLog", "EMail");
  const QString apiKey = Secret("ClubLog", "APIKey");
  if (call.isEmpty() || password.isEmpty() || email.isEmpty()) {
    Error = QStringLiteral("Set Login, Password  and e-Mail for Clublog");
    return QString();
  }
  if (apiKey.isEmpty()) {
    Error = QStringLiteral("The Club Log application key is not set (ClubLog APIKey)!");
    return QString();
  }
  QString url = QSLServiceAddress(qslClublog) + QStringLiteral("/getmatches.php?api=") + Encoded(apiKey) +
                QStringLiteral("&email=") + Encoded(email) + QStringLiteral("&password=") + Encoded(password) +
                QStringLiteral("&callsign=") + Encoded(call);
  int year = 0;
  int month = 0;
  int day = 0;
  if (Since >= 1 && DayParts(Since, year, month, day)) {
    url += QStringLiteral("&startyear=%1&startmonth=%2&startday=%3").arg(year).arg(month).arg(day);
  }
  return url;
}

QString EQSLDownloadAddress(bool OnlyConfirmed, double Since, QString& Error)
{
  const QString login = Account("eQSL", "Login");
  const QString password = Secret("eQSL", "Password");
  if (login.isEmpty() || password.isEmpty()) {
    Error = QStringLiteral("Set Login and Password for eQSL");
    return QString();
  }
  QString url = QSLServiceAddress(qslEQSL) + QStringLiteral("/qslcard/DownloadInBox.cfm?UserName=") + Encoded(login) +
                QStringLiteral("&Password=") + Encoded(password);
  const QString nickname = Account("eQSL", "QTHNickname");
  if (!nickname.isEmpty()) {
    url += QStringLiteral("&QTHNickname=") + Encoded(nickname);
  }
  if (OnlyConfirmed) {
    url += QStringLiteral("&ConfirmedOnly=1");
  }
  if (Since >= 1) {
    url += QStringLiteral("&RcvdSince=") + DateText(Since, "yyyyMMdd");
  }
  return url;
}

bool IsCompleteLoTWReport(const QByteArray& Answer)
{
  const QByteArray upper = Answer.toUpper();
  const qsizetype header = upper.indexOf("<EOH>");
  return header >= 0 && upper.indexOf("<APP_LOTW_EOF>", header) >= 0;
}

bool ClublogMatchesToADIF(const QByteArray& Answer, QByteArray& ADIF)
{
  ADIF.clear();
  qsizetype pos = Answer.indexOf("[[");
  if (pos < 0) {
    return false;
  }
  ++pos;
  while ((pos = Answer.indexOf('[', pos)) >= 0) {
    const qsizetype end = Answer.indexOf(']', pos);
    if (end < 0) {
      break;
    }
    QByteArray row = Answer.mid(pos + 2, end - pos - 2);
    pos = end + 1;
    row.replace("\"", "").replace("\\/", "/");
    const QList<QByteArray> fields = row.split(',');
    if (fields.size() < 5 || fields[2].size() != 19) {
      continue;
    }
    const QByteArray& stamp = fields[2];
    const QByteArray band = fields[3].trimmed();
    const bool centimetres = band == "70" || band == "23" || band == "13";
    ADIF += AdifField("CALL", fields[0]) + ' ' + AdifField("DXCC", fields[1]) + ' ' +
            AdifField("QSO_DATE", stamp.left(10).replace("-", "")) + ' ' +
            AdifField("TIME_ON", stamp.mid(11).replace(":", "")) + ' ' +
            AdifField("BAND", band + (centimetres ? "CM" : "M")) + ' ' + AdifField("MODE", fields[4]) + " <EOR>\r\n";
  }
  return true;
}

QString EQSLInboxFileLink(const QByteArray& Page)
{
  const qsizetype linkText = Page.indexOf(".ADI file</A>");
  if (linkText < 0) {
    return QString();
  }
  const QByteArray before = Page.left(linkText);
  const qsizetype anchor = before.lastIndexOf("<A HREF=\"../downloadedfiles/");
  if (anchor < 0) {
    return QString();
  }
  const qsizetype start = before.indexOf("downloadedfiles/", anchor);
  const qsizetype quote = before.indexOf('"', start);
  if (quote < 0) {
    return QString();
  }
  const QString link = QString::fromLatin1(before.mid(start, quote - start));
  // Only a file inside that folder, never a step out of it.
  return link.contains(QLatin1String("..")) ? QString() : link;
}

QString SaveErrorAnswer(const QString& ServiceName, const QByteArray& Answer)
{
  const QString folder = DataPath(QStringLiteral("Errors/"));
  QDir().mkpath(folder);
  const QString name =
      MakeDatedFileName(folder + ServiceName + u'_', QStringLiteral(".txt"), true) + QStringLiteral(".txt");
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return QString();
  }
  file.write(Answer);
  return name;
}
