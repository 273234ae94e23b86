#pragma once
// An advise link on one item of a DDE conversation (platform/DDEClient.h):
// the server reports each change of the item's text, as MixW does for its
// QSO fields. This system has no DDE, so no conversation opens and no item
// is made on one; the factory's item never changes. Tests install a factory
// that makes fakes. Main thread.

#include "platform/DDEClient.h"

#include <QString>

#include <functional>
#include <memory>

class TDDEClientItem {
public:
  virtual ~TDDEClientItem() = default;
  // The item's text as last reported.
  virtual QString Text() const = 0;
  // Called with the new text on every change the server reports.
  std::function<void(const QString& Text)> OnChange;
};

using TDDEClientItemFactory = std::function<std::unique_ptr<TDDEClientItem>(TDDEClientConv& Conv, const QString& Item)>;
// Starts with the system's implementation.
TDDEClientItemFactory& DDEClientItemFactory();
