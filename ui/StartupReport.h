#pragma once
// The report lines of start-up, view switches and shutdown: every step of
// the main form and every window the factory opens reports one line. The
// start-up window shows them while it exists, the wait window otherwise; the
// last line is kept for the error texts of views. Observers (the debug log,
// tests) see every line. Main thread only.

#include <QString>

#include <functional>

using TReportSink = std::function<void(const QString& Text)>;

// AddStartupMessage: keeps Text as the last report, hands it to the start-up
// window's sink when one is registered, else to the wait-window sink.
void AddStartupMessage(const QString& Text);
QString LastStartupReport();
void SetStartupWindowSink(TReportSink Sink);
void SetWaitWindowSink(TReportSink Sink);

// A shutdown or view step's text: handed to the step sink, which shows it
// in the wait window, raising one when none shows (not kept as the last
// start-up report).
void ReportStep(const QString& Text);
void SetStepWindowSink(TReportSink Sink);

// Sees every line of both routines; an empty one removes it.
void SetStepObserver(TReportSink Observer);
