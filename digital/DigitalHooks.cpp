#include "digital/DigitalHooks.h"

#include <QDateTime>
#include <QHash>

namespace {

constexpr qint64 ProblemReportIntervalMs = 10000;

QHash<QString, qint64>& LastReports()
{
  static QHash<QString, qint64> reports;
  return reports;
}

}  // namespace

TDigitalHooks& DigitalHooks()
{
  static TDigitalHooks hooks;
  return hooks;
}

void ClearDigitalHooks()
{
  DigitalHooks() = TDigitalHooks();
  LastReports().clear();
}

void ReportDigitalProblem(const QString& Kind, const QString& Text)
{
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const auto last = LastReports().constFind(Kind);
  if (last != LastReports().constEnd() && now - *last < ProblemReportIntervalMs) {
    return;
  }
  LastReports()[Kind] = now;
  if (DigitalHooks().AddMessage) {
    DigitalHooks().AddMessage(Text);
  }
}
