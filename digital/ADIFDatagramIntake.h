#pragma once
// QSOs that another program sends as ADIF datagrams (DM780 sends every QSO
// it logs this way) taken into the open log. Only datagrams from the
// accepted sender address count; each one is read as ADIF and its records go
// into the log in one transaction through the serialised intake write with
// its duplicate check, so a datagram sent twice logs nothing new. A record
// needs a valid call, a date and a time. A datagram that is refused whole
// or in part is counted and reported in the messages window at most once a
// minute, with the count since the last report; it never shows a box.
// Main thread.

#include <QObject>
#include <QString>
#include <QTimer>

class QByteArray;
class TDigitalLinks;
struct TIntakeResult;

class TADIFDatagramIntake : public QObject {
public:
  // Source names the sender in messages ("DM780"); Links outlives the
  // intake.
  TADIFDatagramIntake(TDigitalLinks& Links, QString Source, QString AcceptedSender);

  // One datagram from the address Sender.
  void TakeDatagram(const QByteArray& Buff, const QString& Sender);

  QString AcceptedSender() const { return FAcceptedSender; }
  // Datagrams refused whole or in part since the intake was made.
  qint64 BadDatagrams() const { return FBadDatagrams; }

private:
  void Report(const TIntakeResult* Result);
  void CountBad(const QString& Reason);
  void ReportPending();

  TDigitalLinks& FLinks;
  const QString FSource;
  const QString FAcceptedSender;
  qint64 FBadDatagrams = 0;
  // Bad datagrams not reported yet, and the reason of the last one.
  qint64 FUnreported = 0;
  QString FLastReason;
  // Runs while a report waits for the end of the minute.
  QTimer FReportTimer;
};
