/*
 * Implements the callbacks that contest plug-ins call and keeps the handlers they register for
 * events. InitHostFunctions stores the window peer and fills the table; window callbacks then go
 * through MainThreadAnswer for values or OnMainThread for actions, while country and locator
 * callbacks compute their answer directly. Plug-in strings are turned into QStrings on the way in
 * and written by Put on the way out. The handler list has its own lock, as plug-ins may register
 * from other threads.
 */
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
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace {

THostFunctions GTable{};
std::mutex GHandlersLock;
std::vector<TPluginNotifyProc> GHandlers;
std::atomic<TPluginHostPeer*> GPeer{nullptr};

// A getter of a window: answered on the main thread only.
template <typename T, typename F>
T MainThreadAnswer(const F& Getter, T Empty)
{
  // Off the main thread the peer counts as absent, so both cases end in Empty.
  TPluginHostPeer* peer = IsMainThread() ? GPeer.load() : nullptr;
  return peer != nullptr ? Getter(*peer) : Empty;
}

// An action on a window: run now on the main thread, queued from a worker;
// the peer is the one in place when it runs.
void OnMainThread(std::function<void(TPluginHostPeer& Peer)> Action)
{
  // The action may run after the plug-in's call has returned, so it must own its data: callers
  // capture QString copies, not the pointers they were given.
  auto run = [Action = std::move(Action)] {
    if (TPluginHostPeer* peer = GPeer.load()) {
      Action(*peer);
    }
  };
  if (IsMainThread()) {
    run();
    return;
  }
  // Without an application object there is no event loop to queue to, and the action is dropped.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, std::move(run), Qt::QueuedConnection);
  }
}

// ToWideStr makes a new string that its receiver frees, so the plug-in gets no pointer into a
// QString.
void Put(TWideStr* Target, const QString& Text)
{
  WideStrAssign(Target, ToWideStr(Text));
}

void HostRegisterNotify(TPluginNotifyProc Handler)
{
  // Null is refused here because NotifyPlugins calls each entry unchecked. A handler registered
  // twice is kept twice and called twice per event.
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
  // Looked up into a local record with the call in upper case, then copied field by field, since
  // the plug-in's record holds wide strings and an integer flag in place of QString and bool.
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
  Put(Call, MainThreadAnswer([](TPluginHostPeer& Peer) { return Peer.QSOEntryCall(); }, QString()));
}

void HostSetQSOEntryCall(const char16_t* Call)
{
  OnMainThread([call = FromWideStr(Call)](TPluginHostPeer& Peer) { Peer.SetQSOEntryCall(call); });
}

void HostGetLogFieldText(TWideStr* Text, const char16_t* FieldName)
{
  const QString field = FromWideStr(FieldName);
  Put(Text, MainThreadAnswer([&field](TPluginHostPeer& Peer) { return Peer.LogFieldText(field); }, QString()));
}

void HostSetLogFieldText(const char16_t* FieldName, const char16_t* Text, std::int32_t OnlyIfEmpty,
                         std::int32_t NotUseOnChangeEvent)
{
  OnMainThread([field = FromWideStr(FieldName), text = FromWideStr(Text), onlyIfEmpty = OnlyIfEmpty != 0,
                quiet = NotUseOnChangeEvent != 0](TPluginHostPeer& Peer) {
    Peer.SetLogFieldText(field, text, onlyIfEmpty, quiet);
  });
}

void HostSaveQSO()
{
  OnMainThread([](TPluginHostPeer& Peer) { Peer.SaveQSO(); });
}

void HostGetActiveCall(TWideStr* Call)
{
  Put(Call, MainThreadAnswer([](TPluginHostPeer& Peer) { return Peer.ActiveCall(); }, QString()));
}

std::int32_t HostGetCallStatus(const char16_t* Call, const char16_t* Band, const char16_t* Mode)
{
  // Capturing by reference is fine here, unlike in the actions: the getter runs before this call
  // returns or not at all. The answer is 0 when it does not run.
  return MainThreadAnswer(
      [&](TPluginHostPeer& Peer) { return Peer.CallStatus(FromWideStr(Call), FromWideStr(Band), FromWideStr(Mode)); },
      0);
}

void HostInsertSpot(const char16_t* Call, const char16_t* Info, std::int64_t Freq, const char16_t* Mode,
                    std::int32_t GoToFreq)
{
  OnMainThread([call = FromWideStr(Call), info = FromWideStr(Info), Freq, mode = FromWideStr(Mode),
                go = GoToFreq != 0](TPluginHostPeer& Peer) { Peer.InsertSpot(call, info, Freq, mode, go); });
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
  // A failed conversion hands out 0 and 0 rather than whatever was left in the locals; the return
  // value tells this from a real position at 0, 0.
  if (!valid) {
    lat = 0;
    lon = 0;
  }
  // Either target may be null when the plug-in wants only one of the values.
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

void InitHostFunctions(TPluginHostPeer* Peer)
{
  GPeer = Peer;
  // Filled by position, so the order must match the members of THostFunctions. Several entries
  // share a signature, such as HostGetCountryData and HostGetWAECountryData, and swapping them
  // would still compile.
  GTable = THostFunctions{HostRegisterNotify,  HostGetDataFolder,   HostGetCountryData,  HostGetQSOEntryCall,
                          HostSetQSOEntryCall, HostGetLogFieldText, HostSetLogFieldText, HostSaveQSO,
                          HostGetActiveCall,   HostGetCallStatus,   HostInsertSpot,      HostIsValidLocator,
                          HostLocatorToLatLon, HostLatLonToLocator, HostGetDistance,     HostGetWAECountryData};
  std::lock_guard<std::mutex> guard(GHandlersLock);
  // A later call also drops what plug-ins have registered so far, so it belongs before any plug-in
  // is loaded.
  GHandlers.clear();
}

const THostFunctions& HostFunctions()
{
  return GTable;
}

void NotifyPlugins(int Code)
{
  // The handlers run from a copy with the lock released: one that registers another handler would
  // otherwise block on this non-recursive mutex. A handler added meanwhile is first called at the
  // next event.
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

// Addresses in one loaded library share its load base, which is what identifies it here. Null when
// dladdr finds no library for the address.
const void* LibraryBaseOf(const void* Address)
{
  Dl_info info{};
  return dladdr(Address, &info) != 0 ? info.dli_fbase : nullptr;
}

}  // namespace

void ForgetNotifyHandlersOf(const void* Symbol)
{
  const void* base = LibraryBaseOf(Symbol);
  // Without this return a null base would match each handler whose own library cannot be found,
  // and those would be removed too.
  if (base == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> guard(GHandlersLock);
  GHandlers.erase(std::remove_if(GHandlers.begin(), GHandlers.end(),
                                 [base](TPluginNotifyProc Handler) {
                                   // The handler's address is resolved at this moment, so the
                                   // library must still be loaded when this runs.
                                   return LibraryBaseOf(reinterpret_cast<const void*>(Handler)) == base;
                                 }),
                  GHandlers.end());
}
