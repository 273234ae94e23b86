#include "logstore/gui/FilterWaitWindow.h"

#include "Utils/gui/WaitForm.h"

#include <QElapsedTimer>

#include <memory>

TFilterWait FilterWaitWindow()
{
  TFilterWait wait;
  // The seconds the filter has run, a count without end: updating it keeps
  // the window painted and "Break" answering.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  wait.Wait = [clock](const QString& Text) {
    return UpdateWaitProgress(Text, true, clock->elapsed() / 1000, 0, QStringLiteral("seconds"));
  };
  wait.Done = [] { HideWaitForm(); };
  return wait;
}
