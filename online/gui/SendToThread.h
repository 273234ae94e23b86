#pragma once
// The real-time upload of new QSOs to eQSL, Club Log, the QRZ logbook and
// HRDlog: one sender per service, each with its own queue, so every QSO
// reaches every service in the order saved, however fast they come. The
// payload is read from the log when the QSO is queued (main thread); the
// request runs on the sender's thread; the sent flag and the messages are
// set on the main thread, on the service's acknowledgement only.

#include <QByteArray>
#include <QString>

#include <functional>

// What the sender needs of the log and the windows; set once at start-up.
struct TSendToThreadHooks {
  // The QSO's ADIF record for the service ("<EOR>" at its end), empty when
  // the QSO is not in the log.
  std::function<QByteArray(qint64 KeyField, quint64 Service)> GetQSOAsADIF;
  // Sets the Yes/No column SentField of the QSO to True.
  std::function<void(qint64 KeyField, const QString& SentField)> MarkSent;
  // A line for the messages window.
  std::function<void(const QString& Text)> AddMessage;
  // False while the machine has no network address but the loopback one;
  // unset: always true.
  std::function<bool()> HasNetwork;
};
void SetSendToThreadHooks(TSendToThreadHooks Hooks);

// Queues the upload of the QSO KeyField to Service (eQSL, Club Log, QRZ
// logbook or HRDlog; others are ignored). Main thread.
void StartSendToThread(qint64 KeyField, quint64 Service);
// Returns when every queue is empty and its sender has ended, keeping the
// event loop running. Main thread.
void WaitForSendToThreads();
