#pragma once
// The real-time upload of new QSOs to eQSL, Club Log, the QRZ logbook and
// HRDlog: one sender per service, each with its own queue, so every QSO
// reaches every service in the order saved, however fast they come. The
// payload is read from the log when the QSO is queued (main thread); the
// request runs on the sender's thread; the sent flag and the messages are
// set on the main thread, on the service's acknowledgement only. Nothing is
// queued while the machine has no network address but the loopback one.

#include <QByteArray>
#include <QString>

// The log and the messages window as the senders see them; the program
// implements it and hands it in once (SetSendToThreadLog), tests fake it.
// Main thread only.
class TSendToThreadLog {
public:
  virtual ~TSendToThreadLog() = default;
  // The QSO's ADIF record for the service ("<EOR>" at its end), empty when
  // the QSO is not in the log.
  virtual QByteArray GetQSOAsADIF(qint64 KeyField, quint64 Service) = 0;
  // Sets the Yes/No column SentField of the QSO to True.
  virtual void MarkSent(qint64 KeyField, const QString& SentField) = 0;
  // A line for the messages window.
  virtual void AddMessage(const QString& Text) = 0;
};
// Log (null: none, nothing is sent) outlives the senders' work.
void SetSendToThreadLog(TSendToThreadLog* Log);

// Queues the upload of the QSO KeyField to Service (eQSL, Club Log, QRZ
// logbook or HRDlog; others are ignored). Main thread.
void StartSendToThread(qint64 KeyField, quint64 Service);
// Returns when every queue is empty and its sender has ended, keeping the
// event loop running. Main thread.
void WaitForSendToThreads();
