// The main of every test executable: a private environment for the process
// (tests/support/TestEnvironment.h), an offscreen QApplication on the main
// thread (so hand-offs to the main thread and widgets work), and a recording
// message sink that is emptied before each test.

#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TRecordingMessageSink> Sink = std::make_shared<TRecordingMessageSink>();

class TClearMessagesListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { Sink->Clear(); }
};

}  // namespace

TRecordingMessageSink& TestMessages()
{
  return *Sink;
}

int main(int argc, char** argv)
{
  const TTestEnvironment environment;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  SetMessageSink(Sink);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TClearMessagesListener);
  return RUN_ALL_TESTS();
}
