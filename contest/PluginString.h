#pragma once
// QString on either side of the contest plug-in interface: a wide string made
// from a QString (the receiver frees it), a QString read from one, and a
// holder that frees a received output string when it goes out of scope.

#include "contest/ContestPlugin.h"

#include <QString>

inline TWideStr ToWideStr(const QString& Text)
{
  return WideStrAlloc(reinterpret_cast<const char16_t*>(Text.utf16()), std::uint32_t(Text.size()));
}

inline QString FromWideStr(const char16_t* Text)
{
  return QString(reinterpret_cast<const QChar*>(Text), qsizetype(WideStrLength(Text)));
}

// An input argument: owns its string for the duration of the call.
class TWideArg {
public:
  explicit TWideArg(const QString& Text) : FText(ToWideStr(Text)) {}
  ~TWideArg() { WideStrFree(FText); }
  TWideArg(const TWideArg&) = delete;
  TWideArg& operator=(const TWideArg&) = delete;
  operator const char16_t*() const { return FText; }

private:
  TWideStr FText;
};

// An output argument: starts empty, frees what the callee stored.
class TWideOut {
public:
  TWideOut() = default;
  ~TWideOut() { WideStrFree(FText); }
  TWideOut(const TWideOut&) = delete;
  TWideOut& operator=(const TWideOut&) = delete;
  TWideStr* Ptr() { return &FText; }
  QString Text() const { return FromWideStr(FText); }

private:
  TWideStr FText = nullptr;
};
