#pragma once
// The binary interface between the program and a contest rules plug-in (a
// shared library in <program folder>/Contests, loaded with dlopen). Both sides
// include this one header: the exports a plug-in provides, the host callback
// table it receives, the country record that crosses, and the wide-string type
// with its allocate and free functions. Those two are inline over the C heap
// of the process (malloc/free of the one libc every module shares), so either
// side frees what the other allocated. Plain C types only; Booleans are 32-bit
// ints (nonzero = true). Callers serialise calls into one plug-in.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {

// Raised whenever a field, an argument or a meaning of this interface changes;
// the host refuses a plug-in that reports another value.
enum { ZelqoPluginAbi = 2 };

// A length-prefixed UTF-16 string: the pointer addresses the first character,
// a 32-bit byte length stands just before it and a zero character after it.
// A null pointer is the empty string.
typedef char16_t* TWideStr;

// A new string of Length characters copied from Text (which may be null, then
// the characters are zero); null for Length 0 or when memory runs out.
inline TWideStr WideStrAlloc(const char16_t* Text, std::uint32_t Length)
{
  if (Length == 0) {
    return nullptr;
  }
  const std::size_t bytes = std::size_t(Length) * sizeof(char16_t);
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(char16_t)));
  if (block == nullptr) {
    return nullptr;
  }
  const std::uint32_t byteLength = std::uint32_t(bytes);
  std::memcpy(block, &byteLength, sizeof byteLength);
  auto* chars = reinterpret_cast<char16_t*>(block + sizeof(std::uint32_t));
  if (Text != nullptr) {
    std::memcpy(chars, Text, bytes);
  } else {
    std::memset(chars, 0, bytes);
  }
  chars[Length] = 0;
  return chars;
}

inline void WideStrFree(TWideStr Text)
{
  if (Text != nullptr) {
    std::free(reinterpret_cast<unsigned char*>(Text) - sizeof(std::uint32_t));
  }
}

// Length in characters; 0 for null.
inline std::uint32_t WideStrLength(const char16_t* Text)
{
  if (Text == nullptr) {
    return 0;
  }
  std::uint32_t byteLength = 0;
  std::memcpy(&byteLength, reinterpret_cast<const unsigned char*>(Text) - sizeof(std::uint32_t), sizeof byteLength);
  return byteLength / sizeof(char16_t);
}

// Replaces an output string: frees the old value, stores Value.
inline void WideStrAssign(TWideStr* Target, TWideStr Value)
{
  if (Target == nullptr) {
    WideStrFree(Value);
    return;
  }
  WideStrFree(*Target);
  *Target = Value;
}

// The country data of a call as it crosses the interface. The host fills
// every field but Area, which stays as the plug-in left it.
struct TCountryData_ {
  TWideStr MainPref;  // empty when the call has no country
  TWideStr Prefix;
  char16_t Area;
  TWideStr HomeCall;
  TWideStr Country;
  TWideStr Continent;
  std::int32_t WAZ;
  std::int32_t ITU;
  double Lon;
  double Lat;
  double UTC;
  std::int32_t FlagNumer;
  std::int32_t ADIFCode;
  std::uint8_t IsDistrictPref;  // 0 or 1
  TWideStr State;
  std::int32_t BeginDate;  // days since 1899-12-30
  std::int32_t EndDate;
};

typedef void (*TPluginNotifyProc)(std::int32_t Code);

// The host callbacks handed to InitZelqoFunctions, in table order.
struct THostFunctions {
  void (*HostRegisterNotify)(TPluginNotifyProc Handler);
  void (*HostGetDataFolder)(TWideStr* Folder);
  void (*HostGetCountryData)(TCountryData_* Data, const char16_t* Call, std::int32_t Date);
  void (*HostGetQSOEntryCall)(TWideStr* Call);
  void (*HostSetQSOEntryCall)(const char16_t* Call);
  void (*HostGetLogFieldText)(TWideStr* Text, const char16_t* FieldName);
  void (*HostSetLogFieldText)(const char16_t* FieldName, const char16_t* Text, std::int32_t OnlyIfEmpty,
                              std::int32_t NotUseOnChangeEvent);
  void (*HostSaveQSO)();
  void (*HostGetActiveCall)(TWideStr* Call);
  std::int32_t (*HostGetCallStatus)(const char16_t* Call, const char16_t* Band, const char16_t* Mode);
  void (*HostInsertSpot)(const char16_t* Call, const char16_t* Info, std::int64_t Freq, const char16_t* Mode,
                         std::int32_t GoToFreq);
  std::int32_t (*HostIsValidLocator)(const char16_t* Locator);
  std::int32_t (*HostLocatorToLatLon)(const char16_t* Locator, double* Lat, double* Lon, std::int32_t PadToCentre);
  void (*HostLatLonToLocator)(TWideStr* Locator, double Lat, double Lon, std::int32_t Length);
  double (*HostGetDistance)(double Lat1, double Lon1, double Lat2, double Lon2);
  // As HostGetCountryData, but a call of a WAE country (Sicily, European
  // Turkey, ...) gets that country, for the rules that count the WAE list.
  void (*HostGetWAECountryData)(TCountryData_* Data, const char16_t* Call, std::int32_t Date);
};

// The exports of a plug-in, as function types: the host resolves pointers to
// them, a plug-in (built with ZELQO_CONTEST_PLUGIN) declares and defines
// them. Input strings belong to the caller; an output string is freed by the
// callee when it replaces it and by the caller after reading it.
typedef std::int32_t TZelqoPluginAbiVersionProc();
typedef void TInitZelqoFunctionsProc(const THostFunctions* Table);
typedef void TSetContestDataProc(const char16_t* DataFolder, const char16_t* ContestCfgName,
                                 const char16_t* UserExchange);
typedef void TContestNameProc(TWideStr* Name);
typedef void TGetBandsNameProc(TWideStr* List);
typedef void TGetModesNameProc(TWideStr* List);
typedef void TGetLabelsCaptionProc(TWideStr* Sent, TWideStr* Received1, TWideStr* Received2);
typedef std::int32_t TGetMultsCountProc();
typedef std::int32_t TGetMultsNameProc(std::int32_t Index, TWideStr* Name);
typedef void TGetMultsListProc(TWideStr* List, std::int32_t Index);
typedef void TGetSendNrProc(TWideStr* Template, const char16_t* Call, const char16_t* Band, const char16_t* Mode);
typedef std::int32_t TGetFrom_CallProc(const char16_t* Call, const char16_t* Band, const char16_t* Mode,
                                       TWideStr* ReceivedTemplate, TWideStr* MultInfo);
typedef std::int32_t TGetFrom_Call_NrProc(const char16_t* Call, const char16_t* Received, const char16_t* Band,
                                          const char16_t* Mode, TWideStr* MultInfo);
typedef std::int32_t TCheckNrProc(const char16_t* Call, const char16_t* Received1, const char16_t* Received2);

#define ZELQO_PLUGIN_EXPORT __attribute__((visibility("default")))
#ifdef ZELQO_CONTEST_PLUGIN
ZELQO_PLUGIN_EXPORT TZelqoPluginAbiVersionProc ZelqoPluginAbiVersion;
ZELQO_PLUGIN_EXPORT TInitZelqoFunctionsProc InitZelqoFunctions;
ZELQO_PLUGIN_EXPORT TSetContestDataProc SetContestData;
ZELQO_PLUGIN_EXPORT TContestNameProc ContestName;
ZELQO_PLUGIN_EXPORT TGetBandsNameProc GetBandsName;
ZELQO_PLUGIN_EXPORT TGetModesNameProc GetModesName;
ZELQO_PLUGIN_EXPORT TGetLabelsCaptionProc GetLabelsCaption;
ZELQO_PLUGIN_EXPORT TGetMultsCountProc GetMultsCount;
ZELQO_PLUGIN_EXPORT TGetMultsNameProc GetMultsName;
ZELQO_PLUGIN_EXPORT TGetMultsListProc GetMultsList;
ZELQO_PLUGIN_EXPORT TGetSendNrProc GetSendNr;
ZELQO_PLUGIN_EXPORT TGetFrom_CallProc GetFrom_Call;
ZELQO_PLUGIN_EXPORT TGetFrom_Call_NrProc GetFrom_Call_Nr;
ZELQO_PLUGIN_EXPORT TCheckNrProc CheckNr;
#endif

}  // extern "C"

// The layout is part of the interface: pin it on the platform we build for.
static_assert(sizeof(void*) == 8, "the plug-in interface is laid out for 64-bit builds");
static_assert(offsetof(TCountryData_, MainPref) == 0 && offsetof(TCountryData_, Prefix) == 8);
static_assert(offsetof(TCountryData_, Area) == 16 && offsetof(TCountryData_, HomeCall) == 24);
static_assert(offsetof(TCountryData_, Country) == 32 && offsetof(TCountryData_, Continent) == 40);
static_assert(offsetof(TCountryData_, WAZ) == 48 && offsetof(TCountryData_, ITU) == 52);
static_assert(offsetof(TCountryData_, Lon) == 56 && offsetof(TCountryData_, Lat) == 64);
static_assert(offsetof(TCountryData_, UTC) == 72 && offsetof(TCountryData_, FlagNumer) == 80);
static_assert(offsetof(TCountryData_, ADIFCode) == 84 && offsetof(TCountryData_, IsDistrictPref) == 88);
static_assert(offsetof(TCountryData_, State) == 96 && offsetof(TCountryData_, BeginDate) == 104);
static_assert(offsetof(TCountryData_, EndDate) == 108 && sizeof(TCountryData_) == 112);
static_assert(sizeof(THostFunctions) == 16 * sizeof(void*));
