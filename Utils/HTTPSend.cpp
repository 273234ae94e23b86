#include "Utils/HTTPSend.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// Only the web protocols: an address from the settings or a redirect never
// reaches files or other schemes.
constexpr const char* cProtocols = "http,https";
constexpr long cMaxRedirects = 5;
// The longest the request thread sleeps before it looks at the abort flag
// again; Abort also wakes it at once.
constexpr int cPollStepMs = 1000;

void InitCurlOnce()
{
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A curl header list, freed with its owner.
class TCurlHeaders {
public:
  ~TCurlHeaders() { curl_slist_free_all(FList); }
  void Add(const QByteArray& Line) { FList = curl_slist_append(FList, Line.constData()); }
  curl_slist* List() const { return FList; }

private:
  curl_slist* FList = nullptr;
};

// An easy handle, cleaned up with its owner.
class TCurlEasy {
public:
  TCurlEasy() : FHandle(curl_easy_init()) {}
  ~TCurlEasy() { curl_easy_cleanup(FHandle); }
  CURL* Handle() const { return FHandle; }

private:
  CURL* FHandle;
};

bool MethodSendsBody(const QString& Method, const QByteArray& Body)
{
  return Method == QLatin1String("POST") || !Body.isEmpty();
}

// The file of SetHTTPCertificateAuthorities, empty for the system's store.
QByteArray& CertificateAuthorities()
{
  static QByteArray file;
  return file;
}

}  // namespace

void SetHTTPCertificateAuthorities(const QString& PemFile)
{
  CertificateAuthorities() = PemFile.toLocal8Bit();
}

QString HTTPCertificateAuthorities()
{
  return QString::fromLocal8Bit(CertificateAuthorities());
}

// The libcurl callbacks, on the request's thread.
struct THTTPSendCallbacks {
  static size_t Header(char* Data, size_t Size, size_t Count, void* Self)
  {
    auto* send = static_cast<THTTPSend*>(Self);
    const size_t bytes = Size * Count;
    send->TakeHeaderLine(QByteArray(Data, static_cast<qsizetype>(bytes)));
    send->Report(hsrReadCount, static_cast<qint64>(bytes));
    return bytes;
  }

  static size_t Write(char* Data, size_t Size, size_t Count, void* Self)
  {
    const size_t bytes = Size * Count;
    static_cast<THTTPSend*>(Self)->TakeBody(Data, bytes);
    return bytes;
  }

  static int Progress(void* Self, curl_off_t, curl_off_t, curl_off_t, curl_off_t UploadNow)
  {
    auto* send = static_cast<THTTPSend*>(Self);
    send->TakeUploadProgress(UploadNow);
    return send->FAborted ? 1 : 0;
  }

  static int Socket(void* Self, curl_socket_t, curlsocktype)
  {
    static_cast<THTTPSend*>(Self)->Report(hsrConnect, 0);
    return CURL_SOCKOPT_OK;
  }
};

THTTPSend::THTTPSend()
{
  InitCurlOnce();
  FMulti = curl_multi_init();
}

THTTPSend::~THTTPSend()
{
  curl_multi_cleanup(static_cast<CURLM*>(FMulti));
}

void THTTPSend::Clear()
{
  Document.clear();
  Headers.clear();
  ResetResults();
}

void THTTPSend::Abort()
{
  FAborted = true;
  curl_multi_wakeup(static_cast<CURLM*>(FMulti));
}

void THTTPSend::ResetResults()
{
  FResponse.clear();
  FDownloadSize = 0;
  FUploadSize = 0;
  FUploadSeen = 0;
  FSending = false;
  FReceiving = false;
  FResultCode = 0;
  FResultString.clear();
  FLastError = 0;
  FLastErrorDesc.clear();
}

void THTTPSend::SetError(int Code, const QString& Description)
{
  FLastError = Code;
  FLastErrorDesc = Description;
}

void THTTPSend::Report(THTTPStatusReason Reason, qint64 Value)
{
  if (FStatusHookEnabled && FStatusHook) {
    FStatusHook(Reason, Value);
  }
}

void THTTPSend::TakeHeaderLine(const QByteArray& Line)
{
  const QByteArray line = Line.trimmed();
  if (line.startsWith("HTTP/")) {
    // A new answer begins (after a redirect or an interim answer): what came
    // before belongs to the previous one.
    // "HTTP/1.1 404 Not Found"; HTTP/2 has no reason phrase.
    const qsizetype codeStart = line.indexOf(' ') + 1;
    const qsizetype codeEnd = line.indexOf(' ', codeStart);
    FResultCode = line.mid(codeStart, codeEnd < 0 ? -1 : codeEnd - codeStart).toInt();
    FResultString = codeEnd < 0 ? QString() : QString::fromUtf8(line.mid(codeEnd + 1));
    FResponse.clear();
    FDownloadSize = 0;
    FSending = false;
    FReceiving = false;
    return;
  }
  const qsizetype colon = line.indexOf(':');
  if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
    FDownloadSize = line.mid(colon + 1).trimmed().toLongLong();
  }
}

void THTTPSend::TakeBody(const char* Data, size_t Size)
{
  FSending = false;
  FReceiving = true;
  FResponse.append(Data, static_cast<qsizetype>(Size));
  Report(hsrReadCount, static_cast<qint64>(Size));
}

void THTTPSend::TakeUploadProgress(qint64 Sent)
{
  if (Sent > FUploadSeen && FSending) {
    Report(hsrWriteCount, Sent - FUploadSeen);
  }
  FUploadSeen = Sent;
}

bool THTTPSend::HTTPMethod(const QString& Method, const QString& URL)
{
  ResetResults();
  const TCurlEasy easy;
  CURL* handle = easy.Handle();
  if (handle == nullptr) {
    SetError(CURLE_FAILED_INIT, QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)));
    return false;
  }
  const QByteArray url = URL.toUtf8();
  const QByteArray userAgent = UserAgent.toUtf8();
  const QByteArray method = Method.toUtf8();
  const QByteArray body = Document;
  const bool sendsBody = MethodSendsBody(Method, body);
  char errorText[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(handle, CURLOPT_URL, url.constData());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, cProtocols);
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, cProtocols);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, cMaxRedirects);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!CertificateAuthorities().isEmpty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, CertificateAuthorities().constData());
  }
  curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, KeepAlive ? 0L : 1L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent.constData());
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);

  if (Method == QLatin1String("GET")) {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.constData());
  }
  if (sendsBody) {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    FUploadSize = body.size();
    FSending = true;
  }

  TCurlHeaders headers;
  if (sendsBody && !MimeType.isEmpty()) {
    headers.Add("Content-Type: " + MimeType.toUtf8());
  }
  if (!KeepAlive) {
    headers.Add("Connection: close");
  }
  // No "Expect: 100-continue": some servers never answer it.
  headers.Add("Expect:");
  for (const QString& line : Headers) {
    headers.Add(line.toUtf8());
  }
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.List());

  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &THTTPSendCallbacks::Header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &THTTPSendCallbacks::Write);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &THTTPSendCallbacks::Progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, &THTTPSendCallbacks::Socket);
  curl_easy_setopt(handle, CURLOPT_SOCKOPTDATA, this);

  RunTransfer(handle);
  if (FLastError != 0 && errorText[0] != '\0') {
    FLastErrorDesc = QString::fromUtf8(errorText);
  }
  Document = FResponse;
  FResponse.clear();
  FSending = false;
  FReceiving = false;
  return FLastError == 0;
}

void THTTPSend::RunTransfer(void* Easy)
{
  auto* multi = static_cast<CURLM*>(FMulti);
  auto* easy = static_cast<CURL*>(Easy);
  curl_multi_add_handle(multi, easy);
  CURLcode result = CURLE_OK;
  int running = 1;
  while (running > 0) {
    if (FAborted) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    const CURLMcode code = curl_multi_perform(multi, &running);
    if (code == CURLM_OK && running > 0) {
      curl_multi_poll(multi, nullptr, 0, cPollStepMs, nullptr);
    } else if (code != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && result == CURLE_OK) {
      result = message->data.result;
    }
  }
  curl_multi_remove_handle(multi, easy);
  if (result != CURLE_OK) {
    SetError(result, QString::fromUtf8(curl_easy_strerror(result)));
  }
}
