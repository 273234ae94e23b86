#pragma once
// What every fuzz target of the file and message readers shares: one Qt
// application object for the whole run, a message sink that answers every
// box at once without printing, and a private scratch folder (also the
// runtime and configuration folder) that is removed when the run ends.
// Single-threaded: libFuzzer calls the targets on its one thread.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Makes the application object, the quiet sink and the scratch folder; the
// first call does the work, later calls do nothing.
void StartFuzzRun();

// A path in the scratch folder.
QString ScratchPath(const QString& Name);

// Replaces the scratch file Name with Size bytes at Data; returns its path.
QString WriteScratchFile(const QString& Name, const std::uint8_t* Data, std::size_t Size);

// The input as a byte array of exactly Size bytes (a copy, so readers that
// keep it do not point into libFuzzer's buffer).
QByteArray InputBytes(const std::uint8_t* Data, std::size_t Size);
