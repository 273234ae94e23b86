#include "tests/support/RecordingMessageSink.h"

#include <QStringList>

int TRecordingMessageSink::Show(const QString& Text, const QString& Caption, unsigned Flags)
{
  std::lock_guard lock(FLock);
  FMessages.push_back({Text, Caption, Flags});
  if (!FAnswers.empty()) {
    const int answer = FAnswers.front();
    FAnswers.erase(FAnswers.begin());
    return answer;
  }
  return DefaultButtonOf(Flags);
}

void TRecordingMessageSink::QueueAnswers(std::vector<int> Answers)
{
  std::lock_guard lock(FLock);
  FAnswers.insert(FAnswers.end(), Answers.begin(), Answers.end());
}

std::vector<TRecordedMessage> TRecordingMessageSink::Messages() const
{
  std::lock_guard lock(FLock);
  return FMessages;
}

QString TRecordingMessageSink::AllText() const
{
  std::lock_guard lock(FLock);
  QStringList texts;
  for (const TRecordedMessage& message : FMessages) {
    texts << message.Caption + u'\n' + message.Text;
  }
  return texts.join(u'\n');
}

size_t TRecordingMessageSink::Count() const
{
  std::lock_guard lock(FLock);
  return FMessages.size();
}

void TRecordingMessageSink::Clear()
{
  std::lock_guard lock(FLock);
  FMessages.clear();
  FAnswers.clear();
}
