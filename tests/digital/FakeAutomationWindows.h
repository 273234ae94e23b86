#pragma once
// A window tree for the links' window automation: windows by number, each
// with a class, a text and its children; 0 is the desktop.

#include "platform/WindowAutomation.h"

#include <map>

// A tree of windows by number: class, text and children.
class TFakeWindows : public TAutomationWindows {
public:
  struct TWindow {
    QString Class, Text;
    std::vector<TAutomationWindow> Children;
  };
  TAutomationWindow Add(TAutomationWindow Parent, const QString& Class, const QString& Text = QString())
  {
    const TAutomationWindow id = Windows.size() + 1;
    Windows[id] = {Class, Text, {}};
    Windows[Parent].Children.push_back(id);
    return id;
  }
  std::vector<TAutomationWindow> Children(TAutomationWindow Parent) const override
  {
    const auto found = Windows.find(Parent);
    return found != Windows.end() ? found->second.Children : std::vector<TAutomationWindow>();
  }
  QString ClassName(TAutomationWindow Window) const override { return Windows.at(Window).Class; }
  QString Text(TAutomationWindow Window) const override { return Windows.at(Window).Text; }
  std::map<TAutomationWindow, TWindow> Windows{{0, {}}};
};
