#pragma once
// The requests that send QSOs to the online log and QSL services (LoTW
// through TrustedQSL, eQSL, Club Log, the QRZ logbook, HRDlog) and read the
// answers: a QSO counts as sent only when the service acknowledged it, never
// on any answer at all. Every value of a form or a query is URL-encoded;
// multipart parts go as they are. Accounts are read from the QSL-service
// store (Utils/ProgramSettings.h ServiceIniFile), secrets as protected
// settings; the service addresses from the main settings. No secret ever goes
// into an answer, a message or an address shown. Any thread; the waits keep
// the main thread's event loop running.
// The windows and senders reach these through one interface per service
// (online/QSLServiceBackEnds.h).

#include <QByteArray>
#include <QString>
#include <QStringList>

// The services as numbers; a set of services is their sum.
enum TQSLService : quint64 {
  qslLoTW = 4,
  qslEQSL = 8,
  qslClublog = 16,
  qslHamlog = 32,
  qslHRDlog = 64,
  qslQRZCOM = 128,
  qslMultiple = 0x10000000,
};

// The brand names shown in messages.
extern const QString cHRDlogDisplayName;
extern const QString cQRZCOMDisplayName;

// The base address (scheme and host) of a service: [LoTW], [eQSL], [ClubLog],
// [QRZCOM] or [HRDlog] "ServiceAddress" of the main settings, HTTPS by
// default; no trailing "/".
QString QSLServiceAddress(quint64 Service);
// Logins go over HTTPS only; plain HTTP is accepted for the own machine
// (127.0.0.1, localhost, ::1) alone.
bool IsSecureServiceAddress(const QString& Address);

// Value as 8-bit text with every byte outside the plain set as "%XX":
// controls, blanks, bytes from 0x7F, and < > " % { } | \ ^ [ ] ` ; / ? : @ = &
// # +.
QByteArray URLEncodeValue(const QString& Value);
// The same for bytes as they stand (an ADIF record).
QByteArray URLEncodeBytes(const QByteArray& Bytes);

// Whether an answer acknowledges the upload.
// LoTW: the "Logbook File Upload" heading and the word "processing.".
bool LoTWUploadAccepted(const QByteArray& Answer);
// eQSL: "Result: n out of m records added" with n at least 1, and no "Error:".
bool EQSLUploadAccepted(const QByteArray& Answer);
// Club Log: status 200; in real time the body says "OK" or "QSO Duplicate".
bool ClublogUploadAccepted(int Status, const QByteArray& Answer, bool RealTime);
// QRZ logbook: "RESULT=OK", or a refusal because the QSO is already there.
bool QRZCOMUploadAccepted(const QByteArray& Answer);
// HRDlog: "<insert>1</insert>" (added) or "<insert>0</insert>" (known).
bool HRDlogUploadAccepted(const QByteArray& Answer);
// The message line of an HRDlog answer.
QString HRDlogAnswerText(const QByteArray& Answer);

// The LoTW file upload: signs FileName with TrustedQSL ([LoTW] "TQSLPath",
// else "tqsl" on the PATH) into FileName's ".tq8" and uploads that. Answer:
// the service's answer, or why nothing was sent. True when LoTW accepted it.
bool UploadFileToLoTW(const QString& FileName, QString& Answer, bool ShowError);
// "eQSLLogin is empty!" or "eQSLPassword is empty!" when the eQSL account is
// incomplete, else empty.
QString EQSLAccountMissing();
// eQSL: the ADIF file FileName when given (its account line is added when
// the file has none), else the one Record. True when eQSL added a QSO.
bool UploadToeQSL(const QString& FileName, const QByteArray& Record, QString& Answer, bool ShowError);
// Club Log: the file to "/putlogs.php", else Record in real time. A refused
// login (403) stops Club Log sending until its settings change.
bool UploadToClublog(const QString& FileName, const QByteArray& Record, QString& Answer, bool ShowError);
// QRZ logbook: inserts one record.
bool UploadToQRZCOM(const QByteArray& Record, QString& Answer);
// HRDlog: the body of one record (carries the upload code: never shown).
QByteArray HRDlogBody(const QByteArray& Record);
bool PostToHRDlog(const QByteArray& Body, QString& Answer);

// ---- Downloads of confirmations

// The request addresses; empty (after Error is set) when an account value is
// missing. Since: a whole day number, or below 1 for "All QSO".
struct TLoTWQuery {
  QString Call, OwnCall, StartDate, StartTime, EndDate, EndTime, Mode, Band, DXCC;
  bool QSODetail = true;
};
QString LoTWDownloadAddress(const TLoTWQuery& Query, double Since, QString& Error);
QString ClublogDownloadAddress(double Since, QString& Error);
QString EQSLDownloadAddress(bool OnlyConfirmed, double Since, QString& Error);

// A LoTW report is whole when it has its header end and its closing mark
// (anything else, a login page, is no report).
bool IsCompleteLoTWReport(const QByteArray& Answer);
// Club Log's match list as ADIF records (one a line); rows with a bad date
// are dropped. False when the answer is no match list.
bool ClublogMatchesToADIF(const QByteArray& Answer, QByteArray& ADIF);
// The address of the ADIF file an eQSL inbox page links to, relative to the
// service's "/qslcard/" folder; empty when the page links none.
QString EQSLInboxFileLink(const QByteArray& Page);
// Answer ends up in Errors/ under a dated name; its path.
QString SaveErrorAnswer(const QString& ServiceName, const QByteArray& Answer);
