#pragma once
// `THTTPSendThread`, the web request of the system: one request at a time on
// a worker thread of its own (`THTTPMethodThread`) while the caller waits. On
// the main thread the wait keeps the event loop and the hand-offs running, so
// windows stay responsive while a page downloads. Byte counts go as messages
// 1324 (receiving) and 1325 (sending) to a progress window, or else to the
// wait window, through the main thread. A wait breaks off on the caller's
// flag, the wait window's "Break" button, the termination of the calling
// worker thread, the inactivity limit, or the program quitting.
// The blocking helpers below run one request each and may be called on any
// thread. An answer with an error status (4xx, 5xx) is a failure like a
// socket error: an empty result, and a box only when the caller asks.

#include "Utils/HTTPSend.h"
#include "Utils/ThreadHelper.h"
#include "platform/MessageBus.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QBuffer;
class QIODevice;

// Progress messages; WParam the expected total bytes, LParam those so far.
constexpr unsigned cHTTPDownloadMessage = 1324;
constexpr unsigned cHTTPUploadMessage = 1325;
// The inactivity limit of the text, stream and form helpers, in ms.
constexpr qint64 cHTTPReadTimeout = 30000;

// What the requests see of the program's wait window. The window layer
// registers it once at start-up, before worker threads run; both functions
// are called on the main thread only. Unregistered: there is no wait window.
struct THTTPWaitWindow {
  // The wait window's handle, 0 while there is none.
  std::function<TWindowHandle()> Handle;
  // True when its "Break" button has been pressed.
  std::function<bool()> BreakRequest;
};
void SetHTTPWaitWindow(THTTPWaitWindow WaitWindow);

class THTTPSendThread;

// Runs its owner's request once; created by the owner's Start and freed by
// its Stop. Done is signalled when the request has ended.
class THTTPMethodThread : public TThread {
public:
  explicit THTTPMethodThread(THTTPSendThread* Owner);
  ~THTTPMethodThread() override;
  TEvent& Done() { return FDone; }

protected:
  void Execute() override;
  // Freeing a thread whose request still runs ends the request at once.
  void TerminateRequested() override;

private:
  THTTPSendThread* FOwner;
  TEvent FDone{true, false};
};

class THTTPSendThread : public THTTPSend {
public:
  // WindowHandle receives the progress messages (0: the wait window, when
  // one exists); DoBreak, owned by the caller, breaks the wait when it turns
  // true (may be null).
  THTTPSendThread(TWindowHandle WindowHandle, const std::atomic<bool>* DoBreak);
  ~THTTPSendThread() override;

  // Blanks are stored as "%20" and given back as blanks.
  QString URL() const;
  void SetURL(const QString& Value);

  // Stops a running request, then starts the request of Method and URL.
  void Start();
  // Blocks until the request has ended or the wait breaks off, then Stop.
  void Wait();
  // Ends the running request, if any, at once; no progress is posted after.
  void Stop();
  // True, with IsBreaking set, when the wait must break off.
  bool CheckTerminate();
  // The response body, byte for byte.
  QByteArray GetString() const { return Document; }

  // "GET" or "POST".
  QString Method;
  // Set when the last wait broke off.
  bool IsBreaking = false;
  // Most ms without incoming data; INFINITE: no limit.
  qint64 ReadTimeout = INFINITE;

private:
  friend class THTTPMethodThread;

  void StatusHook(THTTPStatusReason Reason, qint64 Value);
  void PostProgress(unsigned Msg, qint64 Total, qint64 Done);

  std::unique_ptr<THTTPMethodThread> FThread;
  // Used on the main thread only, once the request runs.
  TWindowHandle FWindowHandle;
  const std::atomic<bool>* FDoBreak;
  // Counted on the request's thread.
  qint64 FDownloaded = 0;
  qint64 FUploaded = 0;
  QString FURL;
  // When the wait began or the last bytes arrived (steady ms).
  std::atomic<qint64> FStartGetTime{0};
};

// The blocking helpers. WindowHandle: the progress window, or 0; DoBreak: the
// caller's break flag, or null; ShowError: a box when the request fails (not
// when it was broken off), captioned "HTTPGet Error!" or "HTTPPost Error!".

// GET: the body as 8-bit text, empty on failure.
QByteArray HTTPGetText(const QString& URL, TWindowHandle WindowHandle, const std::atomic<bool>* DoBreak,
                       bool ShowError);
// GET: the body written into Stream at its position; Stream emptied on failure.
void HTTPGetStream(QBuffer& Stream, const QString& URL, TWindowHandle WindowHandle, const std::atomic<bool>* DoBreak,
                   bool ShowError);
// POST of Data (8-bit) as MimeType with the extra header lines of Headers.
QByteArray HTTPPost(const QString& URL, const QString& Headers, const QString& MimeType, const QString& Data,
                    TWindowHandle WindowHandle, const std::atomic<bool>* DoBreak, bool ShowError);
// Multipart upload of the whole Source as FieldName with FileName; no
// inactivity limit, as servers may think long about a large upload.
QByteArray HTTPPostFile(const QString& URL, const QString& FieldName, const QString& FileName, QIODevice& Source,
                        TWindowHandle WindowHandle, const std::atomic<bool>* DoBreak, bool ShowError);
