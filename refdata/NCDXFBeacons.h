#pragma once
// The 18 beacons of the NCDXF/IARU International Beacon Project and the five
// frequencies they share: each beacon sends for 10 s on one frequency, then
// moves up a band, so the whole cycle repeats every 3 minutes. The spot intake
// hides spotted beacons by this table; the beacon monitor lists the stations
// in their transmit order. Constant data; any thread.

#include <QString>

#include <array>

struct TNCDXFBeacon {
  const char* Call;
  const char* Location;
};

// In transmit order: index i sends first on 14.100 MHz in slot i of a cycle.
inline constexpr std::array<TNCDXFBeacon, 18> NCDXFBeacons = {{
    {"4U1UN", "United Nations, New York"},
    {"VE8AT", "Canada"},
    {"W6WX", "United States"},
    {"KH6RS", "Hawaii"},
    {"ZL6B", "New Zealand"},
    {"VK6RBP", "Australia"},
    {"JA2IGY", "Japan"},
    {"RR9O", "Russia"},
    {"VR2B", "Hong Kong"},
    {"4S7B", "Sri Lanka"},
    {"ZS6DN", "South Africa"},
    {"5Z4B", "Kenya"},
    {"4X6TU", "Israel"},
    {"OH2B", "Finland"},
    {"CS3B", "Madeira"},
    {"LU4AA", "Argentina"},
    {"OA4B", "Peru"},
    {"YV5B", "Venezuela"},
}};

// The beacon frequencies in Hz, lowest first.
inline constexpr std::array<quint64, 5> NCDXFBeaconFreqs = {14100000, 18110000, 21150000, 24930000, 28200000};

// True when Call is one of the 18 beacons (exact, as the beacons sign).
bool IsNCDXFBeaconCall(const QString& Call);
// True when FreqHz lies within ToleranceHz of a beacon frequency, bounds
// included.
bool IsNearNCDXFBeaconFreq(quint64 FreqHz, quint64 ToleranceHz);
