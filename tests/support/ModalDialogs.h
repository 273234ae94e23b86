#pragma once
// Answers the modal dialogs a test opens: the answer runs from the event
// loop once the dialog's own loop runs. A dialog that is not there, or an
// answer that stops at a fatal failure (an ASSERT), fails the test and
// closes the modal windows, so their loops return and the test ends instead
// of hanging. Main thread.

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

// Closes every modal window still open.
void CloseModalWindows();

// Runs Act on the dialog Find gives once the modal loop runs.
template <typename T>
void WhenDialogShown(std::function<T*()> Find, std::function<void(T&)> Act)
{
  QTimer::singleShot(0, [Find = std::move(Find), Act = std::move(Act)] {
    T* dialog = Find();
    if (dialog == nullptr) {
      ADD_FAILURE() << "the dialog the test answers is not shown";
      CloseModalWindows();
      return;
    }
    Act(*dialog);
    if (testing::Test::HasFatalFailure()) {
      CloseModalWindows();
    }
  });
}

// Runs Act on the active modal window, which must be a T.
template <typename T>
void WhenModalShown(std::function<void(T&)> Act)
{
  WhenDialogShown<T>([] { return dynamic_cast<T*>(QApplication::activeModalWidget()); }, std::move(Act));
}
