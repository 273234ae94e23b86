#include "platform/DDEClient.h"

namespace {

class TAbsentDDEClientConv : public TDDEClientConv {
public:
  bool SetLink(const QString&, const QString&, QString& Error) override
  {
    Error = QStringLiteral("DDE is not available on this system.");
    return false;
  }
  bool OpenLink(QString& Error) override
  {
    Error = QStringLiteral("DDE is not available on this system.");
    return false;
  }
  void CloseLink() override {}
  bool PokeData(const QString&, const QByteArray&) override { return false; }
};

}  // namespace

TDDEClientFactory& DDEClientFactory()
{
  static TDDEClientFactory factory = [] { return std::make_unique<TAbsentDDEClientConv>(); };
  return factory;
}
