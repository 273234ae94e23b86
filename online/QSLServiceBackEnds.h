#pragma once
// The online log and QSL services behind one interface: what a service is
// called, where its settings are, what it supports, how a batch of QSOs or
// one QSO reaches it and how its confirmations come back. One class per
// service; the upload and download windows and the real-time senders ask
// the factory for the service of an id and never branch on the id. The
// requests themselves are those of online/QSLServices.h. A back end keeps
// no state: its methods may run on any thread.

#include "online/QSLServices.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The names a service goes by.
struct TQSLServiceNames {
  QString Name;         // the log's own: upload folder, window and download sections
  QString Section;      // of its account in the QSL-service store
  QString DisplayName;  // in window titles and error captions
  QString MessageName;  // before its lines in the messages and wait windows
  QString SentField;    // the log field that marks a QSO sent; empty: none
};

// What a service supports.
struct TQSLServiceSupport {
  bool UploadFile = false;           // the upload window makes it a file of the chosen QSOs
  bool SendFile = false;             // ... and sends it (else the operator uploads it)
  bool FileMarksSent = false;        // making the file marks its QSOs sent
  bool SendQSO = false;              // single QSOs go in real time
  bool Download = false;             // its confirmations can be downloaded
  bool DownloadQuery = false;        // the download takes the LoTW query
  bool DownloadUnconfirmed = false;  // the download may hold unconfirmed QSOs
};

// What a download asks for. Since: a whole day number, or below 1 for "All
// QSO".
struct TQSLDownloadRequest {
  double Since = 0;
  TLoTWQuery LoTW;
  bool OnlyConfirmed = true;
};

// What a service's download answer held.
struct TQSLConfirmations {
  enum TKind { cfReport, cfNoEntries, cfNoReport };
  TKind Kind = cfNoReport;
  QByteArray ADIF;  // cfReport: the whole ADIF text
  QString Text;     // cfNoEntries: the line to show; cfNoReport: where the answer was kept
};

class TQSLServiceBackEnd {
public:
  TQSLServiceBackEnd(quint64 Id, TQSLServiceNames Names, TQSLServiceSupport Support)
      : FId(Id), FNames(std::move(Names)), FSupport(Support)
  {
  }
  virtual ~TQSLServiceBackEnd() = default;

  quint64 Id() const { return FId; }
  const TQSLServiceNames& Names() const { return FNames; }
  const TQSLServiceSupport& Supports() const { return FSupport; }

  // ---- A batch: the upload window's file (SendFile)
  // False, with the reason shown when ShowError, when the account cannot
  // upload; checked before any file is made.
  virtual bool ReadyToUpload(bool ShowError) const { return true; }
  // True when the service acknowledged the file; Answer: its answer, or why
  // nothing was sent.
  virtual bool UploadFile(const QString& FileName, QString& Answer, bool ShowError) const;
  // The part of an acknowledged upload's answer shown to the operator, and
  // the caption it is shown under (by default the upload address).
  virtual QString UploadAnswerPage(const QString& Answer, QString& Caption) const;

  // ---- One QSO in real time (SendQSO)
  // What is queued for Record; made when the QSO is saved, so the settings
  // of that moment count.
  virtual QByteArray QSOBody(const QByteArray& Record) const { return Record; }
  virtual bool UploadQSO(const QByteArray& Body, QString& Answer) const;
  // The messages window's line for an answer.
  virtual QString QSOAnswerLine(const QString& Answer) const;

  // ---- Confirmations (Download)
  // The request address; empty, with Error set, when an account value is
  // missing.
  virtual QString DownloadAddress(const TQSLDownloadRequest& Request, QString& Error) const;
  // Reads the answer to the download address (never empty).
  virtual TQSLConfirmations ReadConfirmations(const QByteArray& Answer) const;

protected:
  // The address the file goes to; its answer's default caption.
  virtual QString UploadAddress() const { return QString(); }

private:
  quint64 FId;
  TQSLServiceNames FNames;
  TQSLServiceSupport FSupport;
};

// Data as the whole of FileName (replaced); false when it could not be
// written.
bool WriteDownloadFile(const QString& FileName, const QByteArray& Data);

// Every service id, in upload order.
const QList<quint64>& QSLServiceIds();
// The service of Id; null for an id that names none (a combined upload).
std::unique_ptr<TQSLServiceBackEnd> CreateQSLService(quint64 Id);
// The factory the windows and senders use; CreateQSLService unless a test
// puts its own.
using TQSLServiceFactory = std::function<std::unique_ptr<TQSLServiceBackEnd>(quint64 Id)>;
TQSLServiceFactory& QSLServiceFactory();
