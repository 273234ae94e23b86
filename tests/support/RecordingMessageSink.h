#pragma once
// The message sink of the tests: records every box and answers it at once,
// with queued answers first and the box's default button after them, so no
// test ever waits for a window. The test main installs one for every test.

#include "platform/MessageSink.h"

#include <QList>
#include <QString>

#include <mutex>
#include <vector>

struct TRecordedMessage {
  QString Text;
  QString Caption;
  unsigned Flags = 0;
};

class TRecordingMessageSink : public TMessageSink {
public:
  int Show(const QString& Text, const QString& Caption, unsigned Flags) override;

  // The next boxes answer these buttons, in order.
  void QueueAnswers(std::vector<int> Answers);
  std::vector<TRecordedMessage> Messages() const;
  // Text of every box joined, for EXPECT_THAT(..., HasSubstr(...)).
  QString AllText() const;
  size_t Count() const;
  void Clear();

private:
  mutable std::mutex FLock;
  std::vector<TRecordedMessage> FMessages;
  std::vector<int> FAnswers;
};

// The sink the test main installed; cleared before every test.
TRecordingMessageSink& TestMessages();
