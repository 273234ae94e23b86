/*
 * Runs the two OmniRig rigs as serial CAT engines within the program. The registered factory makes
 * a server whose Connect builds both rigs and starts a timer. An engine raises its rig's Changed
 * flag, and the timer turns a raised flag into OnParamsChange, after which the new values can be
 * read through Rig and Value. Commands go the other way, through SetValue and SendCustomCommand to
 * the engine.
 */
#include "station/OmniRigServer.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "platform/OmniRigX.h"
#include "station/Rig.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>

namespace {

constexpr int EventPollMs = 10;

// One rig: an engine on its settings file, whose readings raise Changed.
class TEngineRig : public TOmniRigRig {
public:
  explicit TEngineRig(int RigNumber)
  {
    TQZIniFile settings(DataPath(QStringLiteral("INI/OmniRig") + QString::number(RigNumber) + QStringLiteral(".ini")));
    settings.SaveWhenExit = false;
    FEngine = std::make_unique<TRig>(settings, true, RigNumber, Changed);
    if (FEngine->Active()) {
      FEngine->Start();
    }
  }

  qint32 Value(TOmniRigValue Which) const override
  {
    const TRigData d = FEngine->RigData();
    // The order must be that of TOmniRigValue, since Which is the index.
    const std::array<qint64, orValueCount> values = {
        qint64(d.Freq), qint64(d.FreqA), qint64(d.FreqB), d.Mode, d.Tx, d.Rit, d.Xit, d.Split, d.Vfo, d.RitOffset};
    // A frequency above 2147483647 wraps to a negative number: 2400000000 becomes -1894967296,
    // which SetValue's cast through quint32 would turn back into 2400000000.
    return qint32(values[Which]);
  }

  void SetValue(TOmniRigValue Which, qint32 Value) override
  {
    using TFreqSetter = void (TRig::*)(quint64);
    using TWordSetter = void (TRig::*)(quint32);
    // Indexed by Which itself, so the frequencies must be the first three values. The word setters
    // count from orMode: orMode + 1 picks SetTx.
    static const std::array<TFreqSetter, 3> FreqSetters = {&TRig::SetFreq, &TRig::SetFreqA, &TRig::SetFreqB};
    // orMode to orVfo, in the order of the values.
    static const std::array<TWordSetter, 6> WordSetters = {&TRig::SetMode, &TRig::SetTx,    &TRig::SetRit,
                                                           &TRig::SetXit,  &TRig::SetSplit, &TRig::SetVfo};
    if (Which <= orFreqB) {
      (FEngine.get()->*FreqSetters[Which])(quint64(quint32(Value)));
    } else if (Which <= orVfo) {
      (FEngine.get()->*WordSetters[Which - orMode])(quint32(Value));
    } else {
      FEngine->SetRitOffset(Value);
    }
  }

  quint32 ReadableParams() const override { return FEngine->Active() ? FEngine->ReadableParams() : 0; }
  quint32 WriteableParams() const override { return FEngine->Active() ? FEngine->WriteableParams() : 0; }

  void SendCustomCommand(const QByteArray& Command, int ReplyLength, const QByteArray& ReplyEnd) override
  {
    // The engine reads a leading "$" as hex pairs; bytes handed over here
    // are already the radio's, so such a first byte must not be read again.
    if (!Command.startsWith('$')) {
      FEngine->CustomCommandToCOMPort(Command, ReplyLength, ReplyEnd);
    } else {
      FEngine->CustomCommandToCOMPort(QByteArrayLiteral("$") + Command.toHex(), ReplyLength, ReplyEnd);
    }
  }

  // The engine owns its port's control lines through its settings.
  void SetRts(bool) override {}
  void SetDtr(bool) override {}

  // Declared before FEngine and so destroyed after it: the engine is built with this flag, which
  // must outlive it.
  std::atomic<bool> Changed{false};

private:
  std::unique_ptr<TRig> FEngine;
};

class TEngineServer : public TOmniRigX {
public:
  bool Connect(QString&) override
  {
    for (int i = 0; i < 2; ++i) {
      FRigs[size_t(i)] = std::make_unique<TEngineRig>(i + 1);
    }
    FTimer.setInterval(EventPollMs);
    QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] { DeliverEvents(); });
    FTimer.start();
    return true;
  }

  void Disconnect() override
  {
    // Stopped first, so that no tick looks for changes while the rigs are freed.
    FTimer.stop();
    for (auto& rig : FRigs) {
      rig.reset();
    }
  }

  TOmniRigRig* Rig(int RigNumber) override
  {
    return RigNumber == 1 || RigNumber == 2 ? FRigs[size_t(RigNumber - 1)].get() : nullptr;
  }

private:
  void DeliverEvents()
  {
    for (int i = 0; i < 2; ++i) {
      TEngineRig* rig = FRigs[size_t(i)].get();
      // The flag is cleared before the handler runs, so a change raised meanwhile is delivered at
      // the next tick. Several changes between two ticks give one event.
      if (rig && rig->Changed.exchange(false) && OnParamsChange) {
        OnParamsChange(i + 1, 0);
      }
    }
  }

  std::array<std::unique_ptr<TEngineRig>, 2> FRigs;
  QTimer FTimer;
};

}  // namespace

void RegisterOmniRigEngine()
{
  SetOmniRigXFactory([](bool) { return std::make_unique<TEngineServer>(); });
}
