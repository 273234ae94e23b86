#include "ui/StartupReport.h"

namespace {

QString LastReport;
TReportSink StartupWindowSink;
TReportSink WaitWindowSink;
TReportSink StepWindowSink;
TReportSink StepObserver;

void Observe(const QString& Text)
{
  if (StepObserver) {
    StepObserver(Text);
  }
}

void ToWaitWindow(const QString& Text)
{
  if (WaitWindowSink) {
    WaitWindowSink(Text);
  }
}

}  // namespace

void AddStartupMessage(const QString& Text)
{
  LastReport = Text;
  Observe(Text);
  if (StartupWindowSink) {
    StartupWindowSink(Text);
  } else {
    ToWaitWindow(Text);
  }
}

QString LastStartupReport()
{
  return LastReport;
}

void SetStartupWindowSink(TReportSink Sink)
{
  StartupWindowSink = std::move(Sink);
}

void SetWaitWindowSink(TReportSink Sink)
{
  WaitWindowSink = std::move(Sink);
}

void ReportStep(const QString& Text)
{
  Observe(Text);
  if (StepWindowSink) {
    StepWindowSink(Text);
  }
}

void SetStepWindowSink(TReportSink Sink)
{
  StepWindowSink = std::move(Sink);
}

void SetStepObserver(TReportSink Observer)
{
  StepObserver = std::move(Observer);
}
