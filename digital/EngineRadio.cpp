#include "digital/EngineRadio.h"

#include "station/Trx.h"

namespace {

class TActiveEngineRadio : public TEngineRadio {
public:
  int Number() const override { return Active() ? Active()->NumberRadio() : 1; }
  void CloseCwPtt() override
  {
    if (Active()) {
      Active()->CloseCwPtt();
    }
  }
  void OpenCwPtt() override
  {
    if (Active()) {
      Active()->OpenCwPtt();
    }
  }
  bool LSB() const override { return Active() && Active()->LSB(); }
  quint64 FreqRx() const override { return Active() ? Active()->TrxFreqRx() : 0; }
  void SetFreqRx(quint64 Hz) override
  {
    if (Active()) {
      Active()->SetTrxFreqRx(Hz);
    }
  }
  quint32 CarrierFreq() const override { return Active() ? Active()->CarrierFreq() : 0; }

private:
  static TTrxData* Active() { return Trx() != nullptr ? Trx()->Active() : nullptr; }
};

}  // namespace

std::unique_ptr<TEngineRadio> MakeActiveEngineRadio()
{
  return std::make_unique<TActiveEngineRadio>();
}

void TCwPttLease::Take()
{
  if (!FTaken) {
    FRadio.CloseCwPtt();
    FTaken = true;
  }
}

void TCwPttLease::Release()
{
  if (FTaken) {
    FTaken = false;
    FRadio.OpenCwPtt();
  }
}
