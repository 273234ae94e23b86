#include "platform/AutomationPrograms.h"

namespace {

QString NotAvailable(const char* Program)
{
  return QString::fromLatin1(Program) + QStringLiteral(" is not available on this system.");
}

class TAbsentAtlas : public TAtlas {
public:
  bool Connect(QString& Error) override
  {
    Error = NotAvailable("DX Atlas");
    return false;
  }
  void Disconnect() override {}
  void LoadSettings(const QString&) override {}
  void SaveSettings(const QString&) override {}
  void ShowPath(const TAtlasPoint&, const TAtlasPoint&) override {}
};

class TAbsentBandMaster : public TBandMasterApp {
public:
  bool Connect(QString& Error) override
  {
    Error = NotAvailable("BandMaster");
    return false;
  }
  void Disconnect() override {}
};

class TAbsentHamCap : public THamCapApp {
public:
  bool Connect(QString& Error) override
  {
    Error = NotAvailable("HamCAP");
    return false;
  }
  void Disconnect() override {}
  void SetView(const THamCapView&) override {}
  void SetPosition(int, int) override {}
  bool Position(int&, int&) override { return false; }
  void SetSsn(int) override {}
  void SetTxPower(int) override {}
  void SetBand(int) override {}
  void SetPath(double, double, double, double) override {}
  void Predict(bool) override {}
};

}  // namespace

TAutomationFactories& AutomationFactories()
{
  static TAutomationFactories factories{
      [] { return std::make_unique<TAbsentAtlas>(); },
      [] { return std::make_unique<TAbsentBandMaster>(); },
      [] { return std::make_unique<TAbsentHamCap>(); },
  };
  return factories;
}
