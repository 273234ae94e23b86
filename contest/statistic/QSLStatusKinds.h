#pragma once
// The QSL kinds of section "QSLStatus" of the main settings: each kind's
// setting, the log column it reads and its default, in the order the log
// counts them. The country statistic counts the received kinds as
// confirmations; the log store's QSL status rules count both lists. Constant
// tables and a read of the settings store, on any thread that may read it.

#include "Utils/IniFile.h"

#include <array>
#include <cstddef>

struct TQSLKind {
  const char* Setting;
  const char* Column;
  bool Default;
};

inline constexpr char QSLStatusSection[] = "QSLStatus";

inline constexpr TQSLKind ReceivedQSLKinds[16] = {
    {"PaperQSLR", "QSLR", true},     {"LoTWQSLR", "LoTWR", false},    {"eQSLR", "eQSLR", false},
    {"ClublogR", "ClublogR", false}, {"HamlogR", "HamlogR", false},   {"QSOVerified", "QSOVerified", false},
    {"User11QSLR", "User11", false}, {"User12QSLR", "User12", false}, {"User13QSLR", "User13", false},
    {"User14QSLR", "User14", false}, {"User15QSLR", "User15", false}, {"User16QSLR", "User16", false},
    {"User17QSLR", "User17", false}, {"User18QSLR", "User18", false}, {"User19QSLR", "User19", false},
    {"User20QSLR", "User20", false},
};

inline constexpr TQSLKind SentQSLKinds[6] = {
    {"PaperQSLS", "QSLS", true},     {"LoTWQSLS", "LoTWS", false},  {"eQSLS", "eQSLS", false},
    {"ClublogS", "ClublogS", false}, {"HamlogS", "HamlogS", false}, {"QSLRequest", "QSLRequest", false},
};

// Which of Kinds the settings set, as stored; null Settings gives the defaults.
template <std::size_t N>
std::array<bool, N> ReadQSLKinds(const TQZIniFile* Settings, const TQSLKind (&Kinds)[N])
{
  std::array<bool, N> result{};
  for (std::size_t i = 0; i < N; ++i) {
    result[i] = Settings != nullptr ? Settings->ReadBool(QLatin1String(QSLStatusSection),
                                                         QLatin1String(Kinds[i].Setting), Kinds[i].Default)
                                    : Kinds[i].Default;
  }
  return result;
}
