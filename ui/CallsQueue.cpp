#include "ui/CallsQueue.h"

bool AddCallToQueue(QStringList& Queue, const QString& Call)
{
  if (Call.isEmpty()) {
    return false;
  }
  Queue.append(Call);
  return true;
}

bool DeleteQueuedCall(QStringList& Queue, int Index)
{
  if (Index < 0 || Index >= Queue.size()) {
    return false;
  }
  Queue.removeAt(Index);
  return true;
}

QString TakeNextQueuedCall(QStringList& Queue, const QString& CurrentCall)
{
  for (qsizetype i = 0; i < Queue.size(); ++i) {
    if (Queue.at(i).compare(CurrentCall, Qt::CaseInsensitive) == 0) {
      Queue.removeAt(i);
      break;
    }
  }
  if (Queue.isEmpty()) {
    return QString();
  }
  return Queue.takeFirst();
}
