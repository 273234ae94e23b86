#include "contest/ContestPluginLibrary.h"

#include "Utils/MessageBox.h"
#include "contest/ContestCfg.h"
#include "contest/PluginHost.h"
#include "contest/PluginString.h"
#include "platform/MainThreadCall.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// Holds the contest lock for a wrapper call when asked to.
class TCallLock {
public:
  explicit TCallLock(bool Lock) : FLock(ContestLock(), std::defer_lock)
  {
    if (Lock) {
      FLock.lock();
    }
  }

private:
  std::unique_lock<std::recursive_mutex> FLock;
};

// A missing export. Off the main thread the box is queued, never waited for,
// since the caller may hold the contest lock.
void ReportMissing(const char* Name)
{
  MSG(QLatin1String(Name) + QStringLiteral(" = nil"), QStringLiteral("Error ContestMainWindow"), mbOK | mbIconError,
      IsMainThread());
}

// Calls an export whose result is one text, handed back through its first
// argument; Missing names it in the box when it is not exported (null: no
// box).
template <typename F, typename... A>
QString TextResult(F Export, const char* Missing, bool Lock, A&&... Arguments)
{
  TCallLock lock(Lock);
  if (Export == nullptr) {
    if (Missing != nullptr) {
      ReportMissing(Missing);
    }
    return {};
  }
  TWideOut text;
  Export(text.Ptr(), std::forward<A>(Arguments)...);
  return text.Text();
}

template <typename T>
void Resolve(void* Handle, const char* Name, T& Target)
{
  Target = reinterpret_cast<T>(dlsym(Handle, Name));
}

}  // namespace

TContestPluginLibrary::~TContestPluginLibrary()
{
  Unload();
}

bool TContestPluginLibrary::Load(const QString& Path, QString& Error)
{
  Unload();
  void* handle = dlopen(Path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* cause = dlerror();
    Error = QStringLiteral("Contest DLL ") + Path + QStringLiteral(" not found!");
    if (cause != nullptr) {
      Error += QStringLiteral("\r\n") + QString::fromLocal8Bit(cause);
    }
    return false;
  }
  TZelqoPluginAbiVersionProc* version = nullptr;
  Resolve(handle, "ZelqoPluginAbiVersion", version);
  if (version == nullptr || version() != ZelqoPluginAbi) {
    Error = QStringLiteral("Contest plug-in %1 has interface version %2; this program needs version %3.")
                .arg(Path, version == nullptr ? QStringLiteral("(none)") : QString::number(version()))
                .arg(ZelqoPluginAbi);
    dlclose(handle);
    return false;
  }
  FHandle = handle;
  FVersionSymbol = reinterpret_cast<const void*>(version);
  TInitZelqoFunctionsProc* init = nullptr;
  Resolve(handle, "InitZelqoFunctions", init);
  if (init != nullptr) {
    init(&HostFunctions());
  }
  ResolveExports();
  return true;
}

void TContestPluginLibrary::ResolveExports()
{
  Resolve(FHandle, "SetContestData", FExports.SetContestData);
  Resolve(FHandle, "ContestName", FExports.ContestName);
  Resolve(FHandle, "GetSendNr", FExports.GetSendNr);
  Resolve(FHandle, "GetFrom_Call", FExports.GetFrom_Call);
  Resolve(FHandle, "GetFrom_Call_Nr", FExports.GetFrom_Call_Nr);
  Resolve(FHandle, "GetMultsCount", FExports.GetMultsCount);
  Resolve(FHandle, "GetMultsName", FExports.GetMultsName);
  Resolve(FHandle, "GetMultsList", FExports.GetMultsList);
  Resolve(FHandle, "GetBandsName", FExports.GetBandsName);
  Resolve(FHandle, "GetModesName", FExports.GetModesName);
  Resolve(FHandle, "GetLabelsCaption", FExports.GetLabelsCaption);
  Resolve(FHandle, "CheckNr", FExports.CheckNr);
}

void TContestPluginLibrary::Unload()
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  FExports = TExports();
  if (FHandle != nullptr) {
    ForgetNotifyHandlersOf(FVersionSymbol);
    dlclose(FHandle);
    FHandle = nullptr;
    FVersionSymbol = nullptr;
  }
}

void TContestPluginLibrary::PluginSetContestData(const QString& DataFolder, const QString& CfgName,
                                                 const QString& UserExchange)
{
  if (FExports.SetContestData == nullptr) {
    ReportMissing("PSetContestData");
    return;
  }
  FExports.SetContestData(TWideArg(DataFolder), TWideArg(CfgName), TWideArg(UserExchange));
}

QString TContestPluginLibrary::PluginGetContestName()
{
  return TextResult(FExports.ContestName, "PGetContestName", true);
}

QString TContestPluginLibrary::BuildSentExchange(const QString& Call, const QString& Band, const QString& Mode,
                                                 bool Lock)
{
  return TextResult(FExports.GetSendNr, nullptr, Lock, TWideArg(Call), TWideArg(Band), TWideArg(Mode));
}

int TContestPluginLibrary::PluginGetFrom_Call(const QString& Call, const QString& Band, const QString& Mode, bool Lock,
                                              QString& ReceivedTemplate, QString& MultInfo)
{
  TCallLock lock(Lock);
  ReceivedTemplate.clear();
  MultInfo.clear();
  if (FExports.GetFrom_Call == nullptr) {
    ReportMissing("PGetFrom_Call");
    return 0;
  }
  TWideOut received;
  TWideOut mults;
  const int points = FExports.GetFrom_Call(TWideArg(Call), TWideArg(Band), TWideArg(Mode), received.Ptr(), mults.Ptr());
  ReceivedTemplate = received.Text();
  MultInfo = mults.Text();
  return points;
}

int TContestPluginLibrary::PluginGetFrom_Call_Nr(const QString& Call, const QString& Received, const QString& Band,
                                                 const QString& Mode, bool Lock, QString& MultInfo)
{
  TCallLock lock(Lock);
  MultInfo.clear();
  if (FExports.GetFrom_Call_Nr == nullptr) {
    ReportMissing("PGetFrom_Call_Nr");
    return 0;
  }
  TWideOut mults;
  const int points =
      FExports.GetFrom_Call_Nr(TWideArg(Call), TWideArg(Received), TWideArg(Band), TWideArg(Mode), mults.Ptr());
  MultInfo = mults.Text();
  return points;
}

void TContestPluginLibrary::PluginGetLabelsCaption(QString& Sent, QString& Rcv1, QString& Rcv2, bool Lock)
{
  TCallLock lock(Lock);
  Sent.clear();
  Rcv1.clear();
  Rcv2.clear();
  if (FExports.GetLabelsCaption == nullptr) {
    ReportMissing("PGetLabelsCaption");
    return;
  }
  TWideOut sent;
  TWideOut rcv1;
  TWideOut rcv2;
  FExports.GetLabelsCaption(sent.Ptr(), rcv1.Ptr(), rcv2.Ptr());
  Sent = sent.Text();
  Rcv1 = rcv1.Text();
  Rcv2 = rcv2.Text();
}

int TContestPluginLibrary::PluginGetMultsCount(bool Lock)
{
  TCallLock lock(Lock);
  if (FExports.GetMultsCount == nullptr) {
    ReportMissing("PGetMultsCount");
    return 0;
  }
  return FExports.GetMultsCount();
}

int TContestPluginLibrary::PluginGetMultsName(int Index, QString& Name, bool Lock)
{
  TCallLock lock(Lock);
  Name.clear();
  if (FExports.GetMultsName == nullptr) {
    ReportMissing("PGetMultsName");
    return 0;
  }
  TWideOut name;
  const int type = FExports.GetMultsName(Index, name.Ptr());
  Name = name.Text();
  return type;
}

QString TContestPluginLibrary::PluginGetMultsList(int Index, bool Lock)
{
  return TextResult(FExports.GetMultsList, "PGetMultsList", Lock, std::int32_t(Index));
}

QString TContestPluginLibrary::PluginGetBandsName(bool Lock)
{
  return TextResult(FExports.GetBandsName, "PGetBandsName", Lock);
}

QString TContestPluginLibrary::PluginGetModesName(bool Lock)
{
  return TextResult(FExports.GetModesName, "PGetModesName", Lock);
}

int TContestPluginLibrary::PluginCheckNr(const QString& Call, const QString& Rcv1, const QString& Rcv2, bool Lock)
{
  TCallLock lock(Lock);
  if (FExports.CheckNr == nullptr) {
    ReportMissing("PCheckNr");
    return 0;
  }
  return FExports.CheckNr(TWideArg(Call), TWideArg(Rcv1), TWideArg(Rcv2));
}
