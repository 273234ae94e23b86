#include "digital/ADIFDatagramIntake.h"

#include "digital/DigitalHooks.h"
#include "logstore/ADIFReader.h"
#include "logstore/ImportMerge.h"
#include "logstore/LogDataModule.h"
#include "platform/CodePage.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"

namespace {

constexpr int ReportIntervalMs = 60 * 1000;

// The import's rules for a datagram: every duplicate is looked for.
TImportOptions DatagramImportOptions()
{
  TImportOptions options;
  options.HasImportWindow = true;
  options.CheckForDoubleQSO = true;
  return options;
}

// Refuses a record whose CALL is no call; the import itself refuses one
// without a date or a time.
void CheckRecordCall()
{
  const QString call =
      DecodeText8(FieldTags[size_t(GetFieldTagIndex(QStringLiteral("Call")))].ADIFValue).trimmed().toUpper();
  if (!IsValidCall(call, QString())) {
    throw EADIFRecordRejected("the record has no valid call");
  }
}

}  // namespace

TADIFDatagramIntake::TADIFDatagramIntake(QString Source, QString AcceptedSender)
    : FSource(std::move(Source)), FAcceptedSender(std::move(AcceptedSender))
{
  FReportTimer.setSingleShot(true);
  FReportTimer.setInterval(ReportIntervalMs);
  connect(&FReportTimer, &QTimer::timeout, this, &TADIFDatagramIntake::Report);
}

void TADIFDatagramIntake::TakeDatagram(const QByteArray& Buff, const QString& Sender)
{
  if (Sender != FAcceptedSender) {
    CountBad(QStringLiteral("a datagram from %1 was dropped (only %2 is accepted)").arg(Sender, FAcceptedSender));
    return;
  }
  const TDigitalHooks& hooks = DigitalHooks();
  TLogDataModule* module = hooks.LogModule ? hooks.LogModule() : nullptr;
  if (module == nullptr || module->LogName().isEmpty()) {
    CountBad(QStringLiteral("no log is open"));
    return;
  }
  TADIFReadResult read;
  TImportCounters counters;
  try {
    TImportMerge merge(*module, DatagramImportOptions());
    ParseADIFText(
        Buff.constData(), Buff.size(),
        [&merge](int Percent, const char* Record, int Length) {
          CheckRecordCall();
          return merge.AddImportedQSOToLog(Percent, Record, Length);
        },
        TADIFErrorLog(), &read);
    merge.Commit();
    counters = merge.Counters;
  } catch (const TSqlError& error) {
    CountBad(QStringLiteral("the log refused the QSOs: %1").arg(QString::fromUtf8(error.what())));
    return;
  }
  if (counters.ImportRecords > 0 && hooks.RefreshGridForm) {
    hooks.RefreshGridForm();
  }
  const qint64 refused = read.Bad + counters.BadRecords;
  if (refused > 0) {
    CountBad(QStringLiteral("%1 record(s) refused: a QSO needs a valid call, a date and a time").arg(refused));
  } else if (read.Records == 0) {
    CountBad(QStringLiteral("a datagram held no ADIF record"));
  }
}

void TADIFDatagramIntake::CountBad(const QString& Reason)
{
  ++FBadDatagrams;
  ++FUnreported;
  FLastReason = Reason;
  if (!FReportTimer.isActive()) {
    Report();
  }
}

// Reports what is pending and keeps the next report a minute away.
void TADIFDatagramIntake::Report()
{
  if (FUnreported == 0) {
    return;
  }
  if (DigitalHooks().AddMessage) {
    DigitalHooks().AddMessage(QStringLiteral("%1: %2 datagram(s) not logged whole; last: %3.")
                                  .arg(FSource)
                                  .arg(FUnreported)
                                  .arg(FLastReason));
  }
  FUnreported = 0;
  FReportTimer.start();
}
