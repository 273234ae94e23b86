#pragma once
// The fixed sets of main prefixes by which the rules classify a station (its
// Country text) or a call (the main prefix of its country data). Our country
// file gives Alaska the main prefix "KL", so the sets that name "KL7" take
// "KL" too. Functions, not globals: rules are built while the library loads.

#include <QStringList>

inline QStringList RussiaSet()
{
  return {QStringLiteral("UA"), QStringLiteral("UA2"), QStringLiteral("UA9")};
}

inline QStringList SpainSet()
{
  return {QStringLiteral("EA"), QStringLiteral("EA6"), QStringLiteral("EA8"), QStringLiteral("EA9")};
}

// CQ WW RTTY.
inline QStringList WWRttySet()
{
  return {QStringLiteral("K"), QStringLiteral("KL"), QStringLiteral("VE")};
}

// CQ WW 160 m.
inline QStringList WW160Set()
{
  return {QStringLiteral("K"), QStringLiteral("KL7"), QStringLiteral("KL"), QStringLiteral("VE")};
}

// ARRL DX.
inline QStringList ArrlDXSet()
{
  return {QStringLiteral("K"), QStringLiteral("KH6"), QStringLiteral("KL7"), QStringLiteral("KL"),
          QStringLiteral("VE")};
}

// ARRL 10 m.
inline QStringList ArrlTenSet()
{
  return ArrlDXSet() << QStringLiteral("XE");
}

// The countries whose call area is a multiplier in EA RTTY.
inline QStringList CallAreaSet()
{
  return {QStringLiteral("K"), QStringLiteral("VE"), QStringLiteral("JA"), QStringLiteral("VK")};
}

inline QStringList SingleCountrySet(const char* MainPref)
{
  return {QString::fromLatin1(MainPref)};
}
