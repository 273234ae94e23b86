#pragma once
// The windows of a program of another platform as window automation reaches
// them: a tree of windows, each with a class name and a text, and the
// look-ups the links make in it (by class and text, the n-th child of a
// class). On this system no outside program has such windows: the default
// tree is empty, so every look-up finds nothing and a link behaves as when
// the program's window is gone. Tests install a fake tree. Main thread.

#include <QString>

#include <memory>
#include <vector>

// A window of the tree; 0 is none, and as a parent the desktop.
using TAutomationWindow = quint64;

class TAutomationWindows {
public:
  virtual ~TAutomationWindows() = default;
  // The children of Parent, topmost first.
  virtual std::vector<TAutomationWindow> Children(TAutomationWindow Parent) const = 0;
  virtual QString ClassName(TAutomationWindow Window) const = 0;
  virtual QString Text(TAutomationWindow Window) const = 0;
};

// The tree in use; starts with the system's empty tree.
std::unique_ptr<TAutomationWindows>& AutomationWindows();

enum TWindowTextMatch { wtmEqual, wtmBeginsWith, wtmContains };

// The first child of Parent of class ClassName whose text matches Text.
TAutomationWindow FindAutomationChild(TAutomationWindow Parent, const QString& ClassName, const QString& Text,
                                      TWindowTextMatch Match);
// Searches under Parent depth first (a window's children before its next
// sibling) for a window of class ClassName whose text matches Text.
TAutomationWindow FindAutomationWindowByText(TAutomationWindow Parent, const QString& ClassName, const QString& Text,
                                             TWindowTextMatch Match);
// The children of Parent of class ClassName, topmost first.
std::vector<TAutomationWindow> AutomationChildrenOfClass(TAutomationWindow Parent, const QString& ClassName);
// The Number-th (from 1) of those; 0 when there are fewer.
TAutomationWindow NthAutomationChild(TAutomationWindow Parent, const QString& ClassName, size_t Number);
