#pragma once
// The scanner interface of QSL card scanning: list the scanners, start a scan
// of one into an image file, and learn when it ends. The implementation runs
// SANE's scanimage (Debian's sane-utils) with an argument list, never through
// a shell; without it every call reports that scanning is not available on
// this system. Main thread; the scan runs as a child process.

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// The colour choice of a scan.
enum TScanColors { scBlackWhite, scGrayscale, scColor };

struct TScanSettings {
  // False: the scanner's own defaults (the additional settings are hidden).
  bool UseSettings = false;
  int DPI = 150;
  TScanColors Colors = scColor;
};

class TScanner {
public:
  TScanner();
  ~TScanner();
  TScanner(const TScanner&) = delete;
  TScanner& operator=(const TScanner&) = delete;

  // The program that scans; "scanimage" found on the path unless set.
  void SetProgram(const QString& Program) { FProgram = Program; }
  bool Available() const;

  // The device names of all scanners; empty when none or not available.
  QStringList Sources();
  // Starts scanning Source into OutputFile (PNM); false with LastError set
  // when it could not start.
  bool StartScan(const QString& Source, const TScanSettings& Settings, const QString& OutputFile);
  // A scan was started and has not ended yet.
  bool Scanning() const;
  // After the scan ended: true when the image file was written.
  bool Succeeded() const { return FSucceeded; }
  QString LastError() const { return FError; }

  // The arguments scanimage gets for a scan (for the tests of the mapping).
  static QStringList ScanArguments(const QString& Source, const TScanSettings& Settings, const QString& OutputFile);

private:
  void Finished();

  QString FProgram;
  std::unique_ptr<QProcess> FProcess;
  QString FOutputFile;
  bool FSucceeded = false;
  QString FError;
};

// The text of every "not there" answer.
inline constexpr const char* ScanningNotAvailable = "Scanning is not available on this system (scanimage not found).";
