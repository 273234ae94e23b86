#include "Utils/HTTPSendThread.h"

#include "Utils/MessageBox.h"
#include "platform/CodePage.h"
#include "platform/MainThreadCall.h"

#include <QBuffer>
#include <QIODevice>
#include <QRandomGenerator>

#include <chrono>

namespace {

constexpr qint64 cWaitStepMs = 50;
const QString cGetErrorCaption = QStringLiteral("HTTPGet Error!");
const QString cPostErrorCaption = QStringLiteral("HTTPPost Error!");

THTTPWaitWindow& WaitWindow()
{
  static THTTPWaitWindow waitWindow;
  return waitWindow;
}

qint64 TickCount()
{
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

// The wait window's break request, asked on the main thread.
bool WaitWindowBreakRequest()
{
  const std::function<bool()>& breakRequest = WaitWindow().BreakRequest;
  if (!breakRequest) {
    return false;
  }
  if (IsMainThread()) {
    return breakRequest();
  }
  return TThreadHelper::SynchronizeBool(TThread::Current(), breakRequest);
}

bool CallerTerminated()
{
  const TThread* caller = TThread::Current();
  return caller != nullptr && caller->Terminated();
}

// The address as an error box shows it: without its query, which may carry
// credentials.
QString AddressWithoutQuery(const QString& URL)
{
  const qsizetype query = URL.indexOf('?');
  return query < 0 ? URL : URL.left(query);
}

QString ErrorText(const QString& URL, int Code, const QString& Description)
{
  return QStringLiteral("Error: ") + AddressWithoutQuery(URL) + QStringLiteral("!\r\nError code: ") +
         QString::number(Code) + QStringLiteral("\r\nError message: ") + Description;
}

void PrepareRequest(THTTPSendThread& Request, const QString& Method, const QString& URL, qint64 ReadTimeout)
{
  Request.ReadTimeout = ReadTimeout;
  Request.Method = Method;
  Request.SetURL(URL);
}

// Runs the prepared request. True when an answer came that is not an error
// status; otherwise a box when ShowError asks and the wait was not broken off.
bool RunRequest(THTTPSendThread& Request, const QString& URL, const QString& ErrorCaption, bool ShowError)
{
  Request.Start();
  Request.Wait();
  if (Request.IsBreaking) {
    return false;
  }
  int code = Request.LastError();
  QString description = Request.LastErrorDesc();
  if (code == 0 && Request.ResultCode() >= 400) {
    code = Request.ResultCode();
    description =
        Request.ResultString().isEmpty() ? QStringLiteral("HTTP status %1").arg(code) : Request.ResultString();
  }
  if (code == 0) {
    return true;
  }
  if (ShowError) {
    MSG(ErrorText(URL, code, description), ErrorCaption, mbOK, true);
  }
  return false;
}

QByteArray RunForText(THTTPSendThread& Request, const QString& URL, const QString& ErrorCaption, bool ShowError)
{
  return RunRequest(Request, URL, ErrorCaption, ShowError) ? Request.GetString() : QByteArray();
}

QStringList HeaderLines(const QString& Headers)
{
  QStringList lines;
  for (const QString& line : Headers.split('\n')) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) {
      lines << trimmed;
    }
  }
  return lines;
}

// A name inside a quoted form-data parameter: no line breaks, and quotes as
// "%22", so a name never adds a header or a part of its own.
QByteArray QuotedFormName(const QString& Name)
{
  QByteArray name = EncodeText8(Name);
  name.replace('\r', "").replace('\n', "").replace("\"", "%22");
  return '"' + name + '"';
}

QString NewBoundary()
{
  const quint32 random = QRandomGenerator::global()->bounded(0x7FFFFFFFu);
  return QStringLiteral("%1").arg(random, 8, 16, QChar('0')).toUpper() + QStringLiteral("_Zelqo_boundary");
}

QByteArray MultipartBody(const QByteArray& Boundary, const QString& FieldName, const QString& FileName,
                         QIODevice& Source)
{
  if (!Source.isOpen()) {
    Source.open(QIODevice::ReadOnly);
  }
  Source.seek(0);
  QByteArray body = "--" + Boundary + "\r\n";
  body += "content-disposition: form-data; name=" + QuotedFormName(FieldName) +
          "; filename=" + QuotedFormName(FileName) + "\r\n";
  body += "Content-Type: Application/octet-string\r\n\r\n";
  body += Source.readAll();
  body += "\r\n--" + Boundary + "--\r\n";
  return body;
}

}  // namespace

void SetHTTPWaitWindow(THTTPWaitWindow NewWaitWindow)
{
  WaitWindow() = std::move(NewWaitWindow);
}

// ---- THTTPMethodThread

THTTPMethodThread::THTTPMethodThread(THTTPSendThread* Owner) : FOwner(Owner) {}

THTTPMethodThread::~THTTPMethodThread()
{
  TerminateAndWait();
}

void THTTPMethodThread::Execute()
{
  // Done is signalled however the request ends.
  struct TSignalDone {
    TEvent& Done;
    ~TSignalDone() { Done.SetEvent(); }
  } signalDone{FDone};
  // Success is judged afterwards from the client's error and status.
  FOwner->HTTPMethod(FOwner->Method, FOwner->FURL);
}

void THTTPMethodThread::TerminateRequested()
{
  FOwner->Abort();
}

// ---- THTTPSendThread

THTTPSendThread::THTTPSendThread(TWindowHandle WindowHandle, const std::atomic<bool>* DoBreak)
    : FWindowHandle(WindowHandle), FDoBreak(DoBreak)
{
  SetStatusHook([this](THTTPStatusReason Reason, qint64 Value) { StatusHook(Reason, Value); });
  UserAgent = QStringLiteral("Mozilla/5.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727)");
  MimeType = QStringLiteral("application/x-www-form-urlencoded");
  KeepAlive = false;
  Clear();
}

THTTPSendThread::~THTTPSendThread()
{
  Stop();
}

QString THTTPSendThread::URL() const
{
  return QString(FURL).replace(QStringLiteral("%20"), QStringLiteral(" "));
}

void THTTPSendThread::SetURL(const QString& Value)
{
  FURL = QString(Value).replace(' ', QStringLiteral("%20"));
}

void THTTPSendThread::Start()
{
  Stop();
  ClearAbort();
  EnableStatusHook(true);
  FThread = std::make_unique<THTTPMethodThread>(this);
  FThread->Start();
}

void THTTPSendThread::Wait()
{
  IsBreaking = false;
  FStartGetTime = TickCount();
  while (FThread) {
    const unsigned result = WaitForHandleWithMessages(FThread->Done(), cWaitStepMs);
    if (result == WAIT_OBJECT_0) {
      break;
    }
    // A program that quits does not wait for the web.
    if (result == WAIT_QUIT) {
      IsBreaking = true;
      break;
    }
    if (CheckTerminate()) {
      break;
    }
  }
  Stop();
}

void THTTPSendThread::Stop()
{
  if (!FThread) {
    return;
  }
  EnableStatusHook(false);
  // Freeing the worker aborts a request that still runs (one broken off).
  FreeThreadAndNil(FThread);
}

bool THTTPSendThread::CheckTerminate()
{
  const bool inactive = ReadTimeout != INFINITE && TickCount() - FStartGetTime > ReadTimeout;
  const bool breaking =
      inactive || (FDoBreak != nullptr && FDoBreak->load()) || WaitWindowBreakRequest() || CallerTerminated();
  if (breaking) {
    IsBreaking = true;
  }
  return breaking;
}

void THTTPSendThread::StatusHook(THTTPStatusReason Reason, qint64 Value)
{
  switch (Reason) {
    case hsrConnect:
      FDownloaded = 0;
      FUploaded = 0;
      break;
    case hsrReadCount:
      // Any incoming bytes, headers too: the limit is on silence, not on
      // the length of the whole request.
      FStartGetTime = TickCount();
      if (Receiving()) {
        FDownloaded += Value;
        PostProgress(cHTTPDownloadMessage, DownloadSize(), FDownloaded);
      }
      break;
    case hsrWriteCount:
      if (Sending()) {
        FUploaded += Value;
        PostProgress(cHTTPUploadMessage, UploadSize(), FUploaded);
      }
      break;
  }
}

void THTTPSendThread::PostProgress(unsigned Msg, qint64 Total, qint64 Done)
{
  TThreadHelper::SynchronizeSafe(TThread::Current(), [this, Msg, Total, Done] {
    if (FWindowHandle == 0 && WaitWindow().Handle) {
      FWindowHandle = WaitWindow().Handle();
    }
    if (FWindowHandle != 0) {
      MessageBus::PostMessage(FWindowHandle, Msg, Total, Done);
    }
  });
}

// ---- Blocking helpers

QByteArray HTTPGetText(const QString& URL, TWindowHandle WindowHandle, const std::atomic<bool>* DoBreak, bool ShowError)
{
  THTTPSendThread request(WindowHandle, DoBreak);
  PrepareRequest(request, QStringLiteral("GET"), URL, cHTTPReadTimeout);
  return RunForText(request, URL, cGetErrorCaption, ShowError);
}

void HTTPGetStream(QBuffer& Stream, const QString& URL, TWindowHandle WindowHandle, const std::atomic<bool>* DoBreak,
                   bool ShowError)
{
  THTTPSendThread request(WindowHandle, DoBreak);
  PrepareRequest(request, QStringLiteral("GET"), URL, cHTTPReadTimeout);
  if (!Stream.isOpen()) {
    Stream.open(QIODevice::ReadWrite);
  }
  if (RunRequest(request, URL, cGetErrorCaption, ShowError)) {
    Stream.write(request.GetString());
    return;
  }
  Stream.buffer().clear();
  Stream.seek(0);
}

QByteArray HTTPPost(const QString& URL, const QString& Headers, const QString& MimeType, const QString& Data,
                    TWindowHandle WindowHandle, const std::atomic<bool>* DoBreak, bool ShowError)
{
  THTTPSendThread request(WindowHandle, DoBreak);
  PrepareRequest(request, QStringLiteral("POST"), URL, cHTTPReadTimeout);
  request.Headers = HeaderLines(Headers);
  request.MimeType = MimeType;
  request.Document = EncodeText8(Data);
  return RunForText(request, URL, cPostErrorCaption, ShowError);
}

QByteArray HTTPPostFile(const QString& URL, const QString& FieldName, const QString& FileName, QIODevice& Source,
                        TWindowHandle WindowHandle, const std::atomic<bool>* DoBreak, bool ShowError)
{
  THTTPSendThread request(WindowHandle, DoBreak);
  PrepareRequest(request, QStringLiteral("POST"), URL, INFINITE);
  const QString boundary = NewBoundary();
  request.Document = MultipartBody(boundary.toLatin1(), FieldName, FileName, Source);
  request.MimeType = QStringLiteral("multipart/form-data; boundary=") + boundary;
  return RunForText(request, URL, cPostErrorCaption, ShowError);
}
