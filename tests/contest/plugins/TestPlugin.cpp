// Contest plug-ins for the host's tests, built in variants:
// TEST_PLUGIN_FULL exports every function and records the calls it gets
// (read back through TestPluginCalls); TEST_PLUGIN_BANDS sets how many bands
// it names; TEST_PLUGIN_ABI the interface version it reports. Without
// TEST_PLUGIN_FULL only the version is exported.

#include "contest/ContestPlugin.h"

#include <cstdio>
#include <string>

namespace {

std::string GCalls;

void Record(const char* Name)
{
  GCalls += Name;
  GCalls += ';';
}

// Not std::to_string: its digit table is a unique symbol, which would keep
// the library loaded after dlclose, and the tests unload it.
std::string Number(int Value)
{
  char text[16];
  std::snprintf(text, sizeof text, "%d", Value);
  return text;
}

TWideStr Ascii(const std::string& Text)
{
  const std::u16string wide(Text.begin(), Text.end());
  return WideStrAlloc(wide.data(), std::uint32_t(wide.size()));
}

}  // namespace

extern "C" ZELQO_PLUGIN_EXPORT const char* TestPluginCalls()
{
  return GCalls.c_str();
}

std::int32_t ZelqoPluginAbiVersion()
{
  return TEST_PLUGIN_ABI;
}

#ifdef TEST_PLUGIN_FULL

void Notified(std::int32_t Code)
{
  GCalls += "Notify" + Number(Code) + ";";
}

void InitZelqoFunctions(const THostFunctions* Table)
{
  Record("InitZelqoFunctions");
  Table->HostRegisterNotify(Notified);
}

void SetContestData(const char16_t*, const char16_t*, const char16_t*)
{
  Record("SetContestData");
}

void ContestName(TWideStr* Name)
{
  Record("ContestName");
  WideStrAssign(Name, Ascii("Test contest"));
}

void GetModesName(TWideStr* List)
{
  Record("GetModesName");
  WideStrAssign(List, Ascii("CW\r\nSSB\r\n\r\n"));
}

void GetBandsName(TWideStr* List)
{
  Record("GetBandsName");
  std::string bands;
  for (int band = 1; band <= TEST_PLUGIN_BANDS; ++band) {
    bands += "B" + Number(band) + "\n";
  }
  WideStrAssign(List, Ascii(bands));
}

std::int32_t GetMultsCount()
{
  Record("GetMultsCount");
  return 1;
}

std::int32_t GetMultsName(std::int32_t, TWideStr* Name)
{
  Record("GetMultsName");
  WideStrAssign(Name, Ascii("Zone"));
  return 3;
}

void GetMultsList(TWideStr* List, std::int32_t)
{
  Record("GetMultsList");
  WideStrAssign(List, Ascii(" 01 \n02"));
}

void GetLabelsCaption(TWideStr* Sent, TWideStr* Received1, TWideStr* Received2)
{
  Record("GetLabelsCaption");
  WideStrAssign(Sent, Ascii("Nr"));
  WideStrAssign(Received1, Ascii("Zone"));
  WideStrAssign(Received2, nullptr);
}

void GetSendNr(TWideStr* Template, const char16_t*, const char16_t*, const char16_t*)
{
  Record("GetSendNr");
  WideStrAssign(Template, Ascii("<NUMBER_QSO>"));
}

std::int32_t GetFrom_Call(const char16_t*, const char16_t*, const char16_t*, TWideStr* ReceivedTemplate,
                          TWideStr* MultInfo)
{
  Record("GetFrom_Call");
  WideStrAssign(ReceivedTemplate, Ascii("<LAST_NR>14"));
  WideStrAssign(MultInfo, Ascii("14"));
  return 3;
}

std::int32_t GetFrom_Call_Nr(const char16_t*, const char16_t*, const char16_t*, const char16_t*, TWideStr* MultInfo)
{
  Record("GetFrom_Call_Nr");
  WideStrAssign(MultInfo, Ascii("15"));
  return 2;
}

std::int32_t CheckNr(const char16_t*, const char16_t*, const char16_t*)
{
  Record("CheckNr");
  return 2;
}

#endif
