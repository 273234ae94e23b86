#include "online/GMailSMTP.h"

#include "Utils/HTTPSend.h"

#include <QFileInfo>

#include <curl/curl.h>

#include <memory>

namespace {

constexpr long cConnectTimeoutS = 30;
// A server that sends and takes nothing for this long ends the send.
constexpr long cStallLimitS = 60;

// A header value in RFC 2047 form when it is not plain ASCII.
QByteArray HeaderText(const QString& Text)
{
  const QByteArray utf8 = Text.toUtf8();
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) > 126 || c == '\r' || c == '\n') {
      return "=?UTF-8?B?" + utf8.toBase64() + "?=";
    }
  }
  return utf8;
}

struct TCurlLists {
  curl_slist* Headers = nullptr;
  curl_slist* Recipients = nullptr;
  ~TCurlLists()
  {
    curl_slist_free_all(Headers);
    curl_slist_free_all(Recipients);
  }
};

struct TProgress {
  const TGMailSMTP::TStatusEvent* OnStatus;
  const std::atomic<bool>* Abort;
  curl_off_t LastSent = -1;
};

int ReportProgress(void* Data, curl_off_t, curl_off_t, curl_off_t, curl_off_t Sent)
{
  auto* progress = static_cast<TProgress*>(Data);
  if (Sent != progress->LastSent && *progress->OnStatus) {
    progress->LastSent = Sent;
    (*progress->OnStatus)(QStringLiteral("HR_WriteCount"), qint64(Sent));
  }
  return progress->Abort->load() ? 1 : 0;
}

void AddPart(curl_mime* Mime, const QByteArray& Data, const char* Type, const QByteArray& Description)
{
  curl_mimepart* part = curl_mime_addpart(Mime);
  curl_mime_data(part, Data.constData(), size_t(Data.size()));
  curl_mime_type(part, Type);
  curl_mime_encoder(part, "quoted-printable");
  curl_slist* headers = curl_slist_append(nullptr, ("Content-Description: " + Description).constData());
  headers = curl_slist_append(headers, "Content-Disposition: inline");
  curl_mime_headers(part, headers, 1);
}

bool AddAttachment(curl_mime* Mime, const QString& FileName)
{
  curl_mimepart* part = curl_mime_addpart(Mime);
  const QByteArray path = QFileInfo(FileName).absoluteFilePath().toLocal8Bit();
  const QByteArray name = QFileInfo(FileName).fileName().toUtf8();
  return curl_mime_filedata(part, path.constData()) == CURLE_OK &&
         curl_mime_filename(part, name.constData()) == CURLE_OK &&
         curl_mime_type(part, "application/octet-stream") == CURLE_OK && curl_mime_encoder(part, "base64") == CURLE_OK;
}

// The server's address: implicit TLS with FullSSL.
QByteArray ServerURL(const TGMailSMTP& Mail)
{
  QString url = (Mail.FullSSL ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + Mail.Host.trimmed();
  if (Mail.Port > 0) {
    url += u':' + QString::number(Mail.Port);
  }
  return url.toUtf8();
}

}  // namespace

TGMailSMTP::TGMailSMTP() = default;

bool TGMailSMTP::AddText(const QString& Text)
{
  FParts.append({QStringLiteral("text/plain; charset=UTF-8"), QStringLiteral("Message text"), Text});
  return true;
}

bool TGMailSMTP::AddHTML(const QString& HTML)
{
  FParts.append({QStringLiteral("text/html; charset=UTF-8"), QStringLiteral("HTML text"), HTML});
  return true;
}

void TGMailSMTP::Clear()
{
  FParts.clear();
  Files.clear();
  Recipients.clear();
}

QString TGMailSMTP::SenderText() const
{
  const QString name = FromName.trimmed();
  return name.isEmpty() ? Email : u'"' + name + QStringLiteral("\" <") + Email + u'>';
}

QString AddressPart(const QString& Recipient)
{
  const qsizetype open = Recipient.lastIndexOf(u'<');
  const qsizetype close = Recipient.indexOf(u'>', open + 1);
  if (open >= 0 && close > open) {
    return Recipient.mid(open + 1, close - open - 1).trimmed();
  }
  return Recipient.trimmed();
}

QStringList SplitRecipients(const QStringList& Recipients)
{
  const QString joined = Recipients.join(u',');
  QStringList result;
  QString current;
  bool quoted = false;
  for (const QChar c : joined + u',') {
    if (c == u'"') {
      quoted = !quoted;
    }
    if (c == u',' && !quoted) {
      if (!current.trimmed().isEmpty()) {
        result.append(current.trimmed());
      }
      current.clear();
    } else {
      current += c;
    }
  }
  return result;
}

TSMTPResult TGMailSMTP::SendMessage(const QString& Subject, bool ClearAfter, QString* Error)
{
  FAbort = false;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(curl.get()), curl_mime_free);
  TCurlLists lists;
  const QStringList recipients = SplitRecipients(Recipients);
  lists.Headers = curl_slist_append(lists.Headers, ("Subject: " + HeaderText(Subject)).constData());
  lists.Headers = curl_slist_append(lists.Headers, ("From: " + HeaderText(SenderText())).constData());
  lists.Headers =
      curl_slist_append(lists.Headers, ("To: " + HeaderText(recipients.join(QStringLiteral(", ")))).constData());
  lists.Headers = curl_slist_append(lists.Headers, ("X-Mailer: " + HeaderText(Mailer)).constData());
  for (const QString& recipient : recipients) {
    lists.Recipients = curl_slist_append(lists.Recipients, ('<' + AddressPart(recipient).toUtf8() + '>').constData());
  }
  bool built = true;
  for (const TTextPart& part : FParts) {
    AddPart(mime.get(), part.Text.toUtf8(), part.Type.toUtf8().constData(), part.Description.toUtf8());
  }
  for (const QString& file : Files) {
    built = AddAttachment(mime.get(), file) && built;
  }
  const QByteArray url = ServerURL(*this);
  const QByteArray from = '<' + Email.trimmed().toUtf8() + '>';
  const QByteArray login = Login.toUtf8();
  const QByteArray password = Password.toUtf8();
  const QByteArray authorities = HTTPCertificateAuthorities().toLocal8Bit();
  TProgress progress{&OnStatus, &FAbort};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.constData());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(handle, CURLOPT_USE_SSL, FullSSL || AutoTLS ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!authorities.isEmpty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, authorities.constData());
  }
  if (!login.isEmpty()) {
    curl_easy_setopt(handle, CURLOPT_USERNAME, login.constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
  }
  curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
  curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, lists.Recipients);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, lists.Headers);
  curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, cConnectTimeoutS);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, cStallLimitS);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, ReportProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &progress);
  if (OnStatus) {
    OnStatus(QStringLiteral("HR_Connect"), 0);
  }
  const CURLcode code = built && !recipients.isEmpty() ? curl_easy_perform(handle) : CURLE_SEND_ERROR;
  if (ClearAfter) {
    Clear();
  }
  if (Error != nullptr) {
    *Error = code == CURLE_OK ? QString() : QString::fromUtf8(curl_easy_strerror(code));
  }
  if (code == CURLE_LOGIN_DENIED) {
    return smtpLoginFailed;
  }
  return code == CURLE_OK ? smtpSent : smtpFailed;
}
