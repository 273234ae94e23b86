// The main of every test executable: a private environment for the process
// (tests/support/TestEnvironment.h), an offscreen QApplication on the main
// thread (so hand-offs to the main thread and widgets work), a recording
// message sink that is emptied before each test, and no modifier key held
// when a test starts.

#include "tests/support/PulseAudioServer.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TRecordingMessageSink> Sink = std::make_shared<TRecordingMessageSink>();

// Qt keeps the modifier keys of the last input event it handled: a QTest
// mouse click with Ctrl leaves Ctrl held for every test after it (and a menu
// item that opens its setup dialog under Ctrl would wait in that dialog). A
// key release without modifiers, sent to a window of our own, ends that.
void ReleaseModifierKeys()
{
  if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
    QWidget target;
    QTest::keyRelease(&target, Qt::Key_Control);
  }
}

class TCleanStartListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override
  {
    Sink->Clear();
    ReleaseModifierKeys();
  }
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
  // Qt Multimedia finds its sound server once per process: where a whole
  // binary runs in one process and a test looks at the sound devices before
  // a sound test, the private server has to be there from the start.
  if (qEnvironmentVariableIsSet("ZELQO_TEST_SOUND_FIRST")) {
    SharedPulseAudioServer();
  }
  SetMessageSink(Sink);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TCleanStartListener);
  return RUN_ALL_TESTS();
}
