#pragma once
// What the tests of the intakes (the log network, the decoder links) watch
// besides the log: the lines of the messages window, and every message box,
// where one shown inside a write into the log fails the test, since the
// writes behind it would wait for a person to press OK.

#include "Utils/MessageBox.h"
#include "Utils/MessagesHook.h"
#include "logstore/LogWriteQueue.h"
#include "tests/support/RecordingMessageSink.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

class TNoWaitMessageSink : public TMessageSink {
public:
  int Show(const QString& Text, const QString& Caption, unsigned Flags) override
  {
    if (NobodyMayWaitHere() || LogWriteRunning()) {
      ADD_FAILURE() << "a message box inside a write into the log: " << Text.toStdString();
    }
    return TestMessages().Show(Text, Caption, Flags);
  }
};

// Installs the sink and collects the messages window's lines for its life.
class TIntakeWatch {
public:
  TIntakeWatch() : FPreviousSink(CurrentMessageSink())
  {
    SetMessageSink(std::make_shared<TNoWaitMessageSink>());
    SetMessagesListHandler([this](const QString& Text) {
      std::lock_guard<std::mutex> lock(FLock);
      FLines << Text;
    });
  }
  ~TIntakeWatch()
  {
    SetMessagesListHandler(TMessagesListHandler());
    SetMessageSink(FPreviousSink);
  }
  TIntakeWatch(const TIntakeWatch&) = delete;
  TIntakeWatch& operator=(const TIntakeWatch&) = delete;

  QStringList Lines() const
  {
    std::lock_guard<std::mutex> lock(FLock);
    return FLines;
  }
  QString AllLines() const { return Lines().join(u'\n'); }

private:
  std::shared_ptr<TMessageSink> FPreviousSink;
  mutable std::mutex FLock;
  QStringList FLines;
};
