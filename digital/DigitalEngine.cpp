#include "digital/DigitalEngine.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "digital/FldigiEngine.h"
#include "digital/SDCEngine.h"

#include <map>

namespace {

// An engine this build has no link for: opening it says so once and leaves
// the terminal quiet.
class TUnavailableEngine : public TDigitalEngine {
public:
  explicit TUnavailableEngine(TEngineType Type) : FType(Type) {}
  TEngineType Type() const override { return FType; }
  void Open() override
  {
    MSG(QStringLiteral("The %1 engine is not available on this system.").arg(EngineTypeName(FType)),
        QStringLiteral("Warning!"), mbOK | mbIconWarning, false);
  }
  void Close() override {}
  void TX() override {}
  void RX() override {}
  void RX_Now() override {}
  void TX_Tone() override {}
  QString ModeName() const override { return QString(); }
  QString SubModeName() const override { return QString(); }
  int Carrier() const override { return 0; }
  bool UsesMixers() const override { return false; }

private:
  const TEngineType FType;
};

std::map<TEngineType, TDigitalEngineFactory>& Factories()
{
  static std::map<TEngineType, TDigitalEngineFactory> factories = {
      {etSDC,
       [](TDigitalEngineHost& Host) -> std::unique_ptr<TDigitalEngine> {
         const TQZIniFile* view = ViewIniFile();
         const int port = view != nullptr ? view->ReadInteger(QStringLiteral("DigitalSetup"), QStringLiteral("SDCPort"),
                                                              DefaultSDCPort)
                                          : DefaultSDCPort;
         return std::make_unique<TSDCEngine>(Host, port);
       }},
      {etFldigi, [](TDigitalEngineHost& Host) -> std::unique_ptr<TDigitalEngine> {
         const TQZIniFile* main = MainIniFile();
         return std::make_unique<TFldigiEngine>(
             Host, main != nullptr ? main->ReadString(QStringLiteral("Fldigi"), QStringLiteral("ExePath"), QString())
                                   : QString());
       }}};
  return factories;
}

}  // namespace

QString EngineTypeName(TEngineType Type)
{
  switch (Type) {
    case etMMVari:
      return QStringLiteral("MMVARI");
    case etMMTTY:
      return QStringLiteral("MMTTY");
    case etFldigi:
      return QStringLiteral("fldigi");
    case etSDC:
      return QStringLiteral("SDC");
    default:
      return QString();
  }
}

TDigitalEngineFactory RegisterDigitalEngine(TEngineType Type, TDigitalEngineFactory Factory)
{
  TDigitalEngineFactory previous = std::move(Factories()[Type]);
  if (Factory) {
    Factories()[Type] = std::move(Factory);
  } else {
    Factories().erase(Type);
  }
  return previous;
}

std::unique_ptr<TDigitalEngine> CreateDigitalEngine(TEngineType Type, TDigitalEngineHost& Host)
{
  if (Type >= etNill) {
    return nullptr;
  }
  const auto found = Factories().find(Type);
  if (found == Factories().end()) {
    return std::make_unique<TUnavailableEngine>(Type);
  }
  return found->second(Host);
}
