#include "digital/ADIFDatagramIntake.h"

#include "digital/DigitalLinks.h"
#include "digital/ExtProgQSO.h"
#include "logstore/ImportMerge.h"

#include <QPointer>

namespace {

constexpr int ReportIntervalMs = 60 * 1000;

}  // namespace

TADIFDatagramIntake::TADIFDatagramIntake(TDigitalLinks& Links, QString Source, QString AcceptedSender)
    : FLinks(Links), FSource(std::move(Source)), FAcceptedSender(std::move(AcceptedSender))
{
  FReportTimer.setSingleShot(true);
  FReportTimer.setInterval(ReportIntervalMs);
  connect(&FReportTimer, &QTimer::timeout, this, &TADIFDatagramIntake::ReportPending);
}

void TADIFDatagramIntake::TakeDatagram(const QByteArray& Buff, const QString& Sender)
{
  if (Sender != FAcceptedSender) {
    CountBad(QStringLiteral("a datagram from %1 was dropped (only %2 is accepted)").arg(Sender, FAcceptedSender));
    return;
  }
  // The QSO is saved also when the intake is gone by the time the log is
  // free; only the report needs the intake.
  InsertExtProgADIF(FLinks, Buff, [Intake = QPointer<TADIFDatagramIntake>(this)](const TIntakeResult* Result) {
    if (Intake) {
      Intake->Report(Result);
    }
  });
}

void TADIFDatagramIntake::Report(const TIntakeResult* Result)
{
  if (Result == nullptr) {
    CountBad(QStringLiteral("no log is open"));
  } else if (!Result->Error.isEmpty()) {
    CountBad(QStringLiteral("the log refused the QSOs: %1").arg(Result->Error));
  } else if (Result->Refused > 0) {
    CountBad(QStringLiteral("%1 record(s) refused: a QSO needs a valid call, a date and a time").arg(Result->Refused));
  } else if (Result->Records == 0) {
    CountBad(QStringLiteral("a datagram held no ADIF record"));
  }
}

void TADIFDatagramIntake::CountBad(const QString& Reason)
{
  ++FBadDatagrams;
  ++FUnreported;
  FLastReason = Reason;
  if (!FReportTimer.isActive()) {
    ReportPending();
  }
}

// Reports what is pending and keeps the next report a minute away.
void TADIFDatagramIntake::ReportPending()
{
  if (FUnreported == 0) {
    return;
  }
  emit FLinks.Message(
      QStringLiteral("%1: %2 datagram(s) not logged whole; last: %3.").arg(FSource).arg(FUnreported).arg(FLastReason));
  FUnreported = 0;
  FReportTimer.start();
}
