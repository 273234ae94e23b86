#include "contest/PluginHost.h"

#include "Utils/ProgramSettings.h"
#include "contest/PluginString.h"
#include "platform/MainThreadCall.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

THostFunctions GTable{};
std::mutex GHandlersLock;
std::vector<TPluginNotifyProc> GHandlers;

// A getter of a window: answered on the main thread only.
template <typename T, typename F>
T MainThreadAnswer(const std::function<F>& Getter, T Empty)
{
  if (!Getter || !IsMainThread()) {
    return Empty;
  }
  return Getter();
}

// An action on a window: run now on the main thread, queued from a worker.
void OnMainThread(std::function<void()> Action)
{
  if (IsMainThread()) {
    Action();
    return;
  }
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, std::move(Action), Qt::QueuedConnection);
  }
}

void Put(TWideStr* Target, const QString& Text)
{
  WideStrAssign(Target, ToWideStr(Text));
}

void HostRegisterNotify(TPluginNotifyProc Handler)
{
  if (Handler != nullptr) {
    std::lock_guard<std::mutex> guard(GHandlersLock);
    GHandlers.push_back(Handler);
  }
}

void HostGetDataFolder(TWideStr* Folder)
{
  Put(Folder, DataFolder());
}

// The host answers for the current date, whatever date the plug-in passes.
void PutCountryData(TCountryData_* Data, const char16_t* Call, bool WAECountry)
{
  if (Data == nullptr) {
    return;
  }
  TCountryData data;
  (WAECountry ? GetWAECountryDataForCall : GetCountryDataForCall)(FromWideStr(Call).toUpper(), TodayDayNumber(), data);
  Put(&Data->MainPref, data.MainPref);
  Put(&Data->Prefix, data.Prefix);
  Put(&Data->HomeCall, data.HomeCall);
  Put(&Data->Country, data.Country);
  Put(&Data->Continent, data.Continent);
  Put(&Data->State, data.State);
  Data->WAZ = data.WAZ;
  Data->ITU = data.ITU;
  Data->Lon = data.Lon;
  Data->Lat = data.Lat;
  Data->UTC = data.UTC;
  Data->FlagNumer = data.FlagNumer;
  Data->ADIFCode = data.ADIFCode;
  Data->IsDistrictPref = data.IsDistrictPref ? 1 : 0;
  Data->BeginDate = data.BeginDate;
  Data->EndDate = data.EndDate;
}

void HostGetCountryData(TCountryData_* Data, const char16_t* Call, std::int32_t)
{
  PutCountryData(Data, Call, false);
}

void HostGetWAECountryData(TCountryData_* Data, const char16_t* Call, std::int32_t)
{
  PutCountryData(Data, Call, true);
}

void HostGetQSOEntryCall(TWideStr* Call)
{
  Put(Call, MainThreadAnswer(PluginHostHooks().GetQSOEntryCall, QString()));
}

void HostSetQSOEntryCall(const char16_t* Call)
{
  if (const auto hook = PluginHostHooks().SetQSOEntryCall) {
    OnMainThread([hook, call = FromWideStr(Call)] { hook(call); });
  }
}

void HostGetLogFieldText(TWideStr* Text, const char16_t* FieldName)
{
  const auto& hook = PluginHostHooks().GetLogFieldText;
  Put(Text, hook && IsMainThread() ? hook(FromWideStr(FieldName)) : QString());
}

void HostSetLogFieldText(const char16_t* FieldName, const char16_t* Text, std::int32_t OnlyIfEmpty,
                         std::int32_t NotUseOnChangeEvent)
{
  if (const auto hook = PluginHostHooks().SetLogFieldText) {
    OnMainThread([hook, field = FromWideStr(FieldName), text = FromWideStr(Text), onlyIfEmpty = OnlyIfEmpty != 0,
                  quiet = NotUseOnChangeEvent != 0] { hook(field, text, onlyIfEmpty, quiet); });
  }
}

void HostSaveQSO()
{
  if (const auto hook = PluginHostHooks().SaveQSO) {
    OnMainThread(hook);
  }
}

void HostGetActiveCall(TWideStr* Call)
{
  Put(Call, MainThreadAnswer(PluginHostHooks().GetActiveCall, QString()));
}

std::int32_t HostGetCallStatus(const char16_t* Call, const char16_t* Band, const char16_t* Mode)
{
  const auto& hook = PluginHostHooks().GetCallStatus;
  return hook && IsMainThread() ? hook(FromWideStr(Call), FromWideStr(Band), FromWideStr(Mode)) : 0;
}

void HostInsertSpot(const char16_t* Call, const char16_t* Info, std::int64_t Freq, const char16_t* Mode,
                    std::int32_t GoToFreq)
{
  if (const auto hook = PluginHostHooks().InsertSpot) {
    OnMainThread([hook, call = FromWideStr(Call), info = FromWideStr(Info), Freq, mode = FromWideStr(Mode),
                  go = GoToFreq != 0] { hook(call, info, Freq, mode, go); });
  }
}

std::int32_t HostIsValidLocator(const char16_t* Locator)
{
  return IsValidLocator(FromWideStr(Locator)) ? 1 : 0;
}

std::int32_t HostLocatorToLatLon(const char16_t* Locator, double* Lat, double* Lon, std::int32_t PadToCentre)
{
  double lat = 0;
  double lon = 0;
  const bool valid = LocatorToLatLon(FromWideStr(Locator), lat, lon, PadToCentre != 0);
  if (!valid) {
    lat = 0;
    lon = 0;
  }
  if (Lat != nullptr) {
    *Lat = lat;
  }
  if (Lon != nullptr) {
    *Lon = lon;
  }
  return valid ? 1 : 0;
}

void HostLatLonToLocator(TWideStr* Locator, double Lat, double Lon, std::int32_t Length)
{
  QString locator;
  LatLonToLocator(Length, locator, Lat, Lon);
  Put(Locator, locator);
}

double HostGetDistance(double Lat1, double Lon1, double Lat2, double Lon2)
{
  return GetDistance(Lat1, Lon1, Lat2, Lon2);
}

}  // namespace

TPluginHostHooks& PluginHostHooks()
{
  static TPluginHostHooks hooks;
  return hooks;
}

void InitHostFunctions()
{
  GTable = THostFunctions{HostRegisterNotify,  HostGetDataFolder,   HostGetCountryData,  HostGetQSOEntryCall,
                          HostSetQSOEntryCall, HostGetLogFieldText, HostSetLogFieldText, HostSaveQSO,
                          HostGetActiveCall,   HostGetCallStatus,   HostInsertSpot,      HostIsValidLocator,
                          HostLocatorToLatLon, HostLatLonToLocator, HostGetDistance,     HostGetWAECountryData};
  std::lock_guard<std::mutex> guard(GHandlersLock);
  GHandlers.clear();
}

const THostFunctions& HostFunctions()
{
  return GTable;
}

void NotifyPlugins(int Code)
{
  std::vector<TPluginNotifyProc> handlers;
  {
    std::lock_guard<std::mutex> guard(GHandlersLock);
    handlers = GHandlers;
  }
  for (TPluginNotifyProc handler : handlers) {
    handler(Code);
  }
}

void FinalizePluginHost()
{
  std::lock_guard<std::mutex> guard(GHandlersLock);
  GHandlers.clear();
}

namespace {

const void* LibraryBaseOf(const void* Address)
{
  Dl_info info{};
  return dladdr(Address, &info) != 0 ? info.dli_fbase : nullptr;
}

}  // namespace

void ForgetNotifyHandlersOf(const void* Symbol)
{
  const void* base = LibraryBaseOf(Symbol);
  if (base == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> guard(GHandlersLock);
  GHandlers.erase(std::remove_if(GHandlers.begin(), GHandlers.end(),
                                 [base](TPluginNotifyProc Handler) {
                                   return LibraryBaseOf(reinterpret_cast<const void*>(Handler)) == base;
                                 }),
                  GHandlers.end());
}
