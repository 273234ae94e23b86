#include "platform/WindowAutomation.h"

namespace {

class TNoAutomationWindows : public TAutomationWindows {
public:
  std::vector<TAutomationWindow> Children(TAutomationWindow) const override { return {}; }
  QString ClassName(TAutomationWindow) const override { return QString(); }
  QString Text(TAutomationWindow) const override { return QString(); }
};

bool TextMatches(const QString& Text, const QString& Pattern, TWindowTextMatch Match)
{
  switch (Match) {
    case wtmEqual:
      return Text == Pattern;
    case wtmBeginsWith:
      return Text.startsWith(Pattern);
    case wtmContains:
      return Text.contains(Pattern);
  }
  return false;
}

bool WindowMatches(TAutomationWindow Window, const QString& ClassName, const QString& Text, TWindowTextMatch Match)
{
  const TAutomationWindows& windows = *AutomationWindows();
  return windows.ClassName(Window) == ClassName && TextMatches(windows.Text(Window), Text, Match);
}

}  // namespace

std::unique_ptr<TAutomationWindows>& AutomationWindows()
{
  static std::unique_ptr<TAutomationWindows> windows = std::make_unique<TNoAutomationWindows>();
  return windows;
}

TAutomationWindow FindAutomationChild(TAutomationWindow Parent, const QString& ClassName, const QString& Text,
                                      TWindowTextMatch Match)
{
  for (TAutomationWindow child : AutomationWindows()->Children(Parent)) {
    if (WindowMatches(child, ClassName, Text, Match)) {
      return child;
    }
  }
  return 0;
}

TAutomationWindow FindAutomationWindowByText(TAutomationWindow Parent, const QString& ClassName, const QString& Text,
                                             TWindowTextMatch Match)
{
  for (TAutomationWindow child : AutomationWindows()->Children(Parent)) {
    if (WindowMatches(child, ClassName, Text, Match)) {
      return child;
    }
    if (const TAutomationWindow inside = FindAutomationWindowByText(child, ClassName, Text, Match); inside != 0) {
      return inside;
    }
  }
  return 0;
}

std::vector<TAutomationWindow> AutomationChildrenOfClass(TAutomationWindow Parent, const QString& ClassName)
{
  std::vector<TAutomationWindow> result;
  for (TAutomationWindow child : AutomationWindows()->Children(Parent)) {
    if (AutomationWindows()->ClassName(child) == ClassName) {
      result.push_back(child);
    }
  }
  return result;
}

TAutomationWindow NthAutomationChild(TAutomationWindow Parent, const QString& ClassName, size_t Number)
{
  const std::vector<TAutomationWindow> children = AutomationChildrenOfClass(Parent, ClassName);
  return Number >= 1 && Number <= children.size() ? children[Number - 1] : 0;
}
