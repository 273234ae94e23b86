#include "platform/DDEClientItem.h"

namespace {

class TSilentDDEClientItem : public TDDEClientItem {
public:
  QString Text() const override { return QString(); }
};

}  // namespace

TDDEClientItemFactory& DDEClientItemFactory()
{
  static TDDEClientItemFactory factory = [](TDDEClientConv&, const QString&) {
    return std::make_unique<TSilentDDEClientItem>();
  };
  return factory;
}
