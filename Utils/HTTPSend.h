#pragma once
// `THTTPSend`, the HTTP(S) client every web request of the system goes
// through, on libcurl: one request at a time, run to its end by HTTPMethod on
// the calling thread; Abort, from any thread, ends it at once. Certificates
// are checked against the system's store, only http and https are spoken (a
// redirect elsewhere is refused), and no proxy is used. The status hook runs
// on the thread of HTTPMethod and must not take locks that a thread calling
// Abort holds. Nothing here shows a box.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The socket events the status hook reports; Value is the byte count of a
// read or a write.
enum THTTPStatusReason { hsrConnect, hsrReadCount, hsrWriteCount };

class THTTPSend {
public:
  using TStatusHook = std::function<void(THTTPStatusReason Reason, qint64 Value)>;

  THTTPSend();
  virtual ~THTTPSend();
  THTTPSend(const THTTPSend&) = delete;
  THTTPSend& operator=(const THTTPSend&) = delete;

  // The request body before a request, the response body after it.
  QByteArray Document;
  // Extra request header lines ("Name: value").
  QStringList Headers;
  // The type of a request body.
  QString MimeType;
  QString UserAgent;
  bool KeepAlive = true;

  // Runs the request to its end: true when an answer came, whatever its
  // status; else LastError and LastErrorDesc tell why.
  bool HTTPMethod(const QString& Method, const QString& URL);
  // Empties the document, the header lines and the results.
  void Clear();
  // Ends the running request at once (also one about to start, until the
  // next ClearAbort); safe on any thread.
  void Abort();

  // Set before a request runs; called on the request's thread while enabled.
  void SetStatusHook(TStatusHook Hook) { FStatusHook = std::move(Hook); }
  // Switches the hook off or on; safe on any thread.
  void EnableStatusHook(bool Enabled) { FStatusHookEnabled = Enabled; }

  // The response body's size as its headers announce it, 0 when unknown.
  qint64 DownloadSize() const { return FDownloadSize; }
  // The request body's size.
  qint64 UploadSize() const { return FUploadSize; }
  // The client is sending the request body / receiving the response body.
  bool Sending() const { return FSending; }
  bool Receiving() const { return FReceiving; }
  // The answer's status code and reason phrase (0 and empty without one).
  int ResultCode() const { return FResultCode; }
  QString ResultString() const { return FResultString; }
  // The client's error (0: none) and its description.
  int LastError() const { return FLastError; }
  QString LastErrorDesc() const { return FLastErrorDesc; }

protected:
  // Lets the next request run after an Abort.
  void ClearAbort() { FAborted = false; }

private:
  friend struct THTTPSendCallbacks;

  void Report(THTTPStatusReason Reason, qint64 Value);
  void ResetResults();
  void SetError(int Code, const QString& Description);
  void TakeHeaderLine(const QByteArray& Line);
  void TakeBody(const char* Data, size_t Size);
  void TakeUploadProgress(qint64 Sent);
  void RunTransfer(void* Easy);

  void* FMulti = nullptr;
  std::atomic<bool> FAborted{false};
  std::atomic<bool> FStatusHookEnabled{true};
  TStatusHook FStatusHook;

  QByteArray FResponse;
  qint64 FDownloadSize = 0;
  qint64 FUploadSize = 0;
  // Upload bytes curl reported sent so far.
  qint64 FUploadSeen = 0;
  bool FSending = false;
  bool FReceiving = false;
  int FResultCode = 0;
  QString FResultString;
  int FLastError = 0;
  QString FLastErrorDesc;
};

// A PEM file of the certificate authorities to trust in place of the
// system's store (a private test server's certificate); empty: the system's
// store. Set before any request runs.
void SetHTTPCertificateAuthorities(const QString& PemFile);
// The file set there; empty for the system's store.
QString HTTPCertificateAuthorities();
