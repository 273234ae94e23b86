#include "digital/DigitalLinks.h"

#include <QDateTime>

namespace {

constexpr qint64 ProblemReportIntervalMs = 10000;

}  // namespace

void TDigitalLinks::CopyEntryLines(TLogRecord& Values) const
{
  if (!FPeer.QSOEntryOpen()) {
    return;
  }
  for (const QString& name : FPeer.VisibleLogFields()) {
    const int index = GetFieldTagIndex(name);
    const QString text = index > 0 ? FPeer.EntryFieldText(name) : QString();
    if (!text.isEmpty() && GetFieldTagDataType(name) == ftString) {
      Values[size_t(index)] = text;
    }
  }
}

void TDigitalLinks::ReportProblem(const QString& Kind, const QString& Text)
{
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const auto last = FLastReports.constFind(Kind);
  if (last != FLastReports.constEnd() && now - *last < ProblemReportIntervalMs) {
    return;
  }
  FLastReports[Kind] = now;
  emit Message(Text);
}
