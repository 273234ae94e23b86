#include "platform/Scanner.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int ListTimeoutMs = 30000;

const char* ModeName(TScanColors Colors)
{
  switch (Colors) {
    case scBlackWhite:
      return "Lineart";
    case scGrayscale:
      return "Gray";
    case scColor:
      break;
  }
  return "Color";
}

}  // namespace

TScanner::TScanner() : FProgram(QStandardPaths::findExecutable(QStringLiteral("scanimage"))) {}

TScanner::~TScanner()
{
  if (FProcess && FProcess->state() != QProcess::NotRunning) {
    FProcess->kill();
    FProcess->waitForFinished(1000);
  }
}

bool TScanner::Available() const
{
  return !FProgram.isEmpty() && QFileInfo(FProgram).isExecutable();
}

QStringList TScanner::Sources()
{
  if (!Available()) {
    FError = QLatin1String(ScanningNotAvailable);
    return {};
  }
  QProcess list;
  list.start(FProgram, {QStringLiteral("-f"), QStringLiteral("%d%n")});
  if (!list.waitForFinished(ListTimeoutMs) || list.exitCode() != 0) {
    list.kill();
    FError = QStringLiteral("The scanners could not be listed.");
    return {};
  }
  return QString::fromLocal8Bit(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TScanner::ScanArguments(const QString& Source, const TScanSettings& Settings, const QString& OutputFile)
{
  QStringList arguments = {QStringLiteral("-d"), Source, QStringLiteral("--format=pnm")};
  if (Settings.UseSettings) {
    arguments << QStringLiteral("--resolution") << QString::number(Settings.DPI) << QStringLiteral("--mode")
              << QLatin1String(ModeName(Settings.Colors));
  }
  arguments << QStringLiteral("-o") << OutputFile;
  return arguments;
}

bool TScanner::StartScan(const QString& Source, const TScanSettings& Settings, const QString& OutputFile)
{
  FSucceeded = false;
  FError.clear();
  if (!Available()) {
    FError = QLatin1String(ScanningNotAvailable);
    return false;
  }
  if (Scanning()) {
    FError = QStringLiteral("A scan is running.");
    return false;
  }
  FOutputFile = OutputFile;
  FProcess = std::make_unique<QProcess>();
  QObject::connect(FProcess.get(), &QProcess::finished, FProcess.get(), [this] { Finished(); });
  FProcess->start(FProgram, ScanArguments(Source, Settings, OutputFile));
  if (!FProcess->waitForStarted()) {
    FError = QStringLiteral("scanimage could not be started.");
    return false;
  }
  return true;
}

bool TScanner::Scanning() const
{
  return FProcess && FProcess->state() != QProcess::NotRunning;
}

void TScanner::Finished()
{
  const bool ok = FProcess->exitStatus() == QProcess::NormalExit && FProcess->exitCode() == 0;
  FSucceeded = ok && QFileInfo(FOutputFile).size() > 0;
  if (!FSucceeded) {
    const QString text = QString::fromLocal8Bit(FProcess->readAllStandardError()).trimmed();
    FError = text.isEmpty() ? QStringLiteral("The scanner gave no image.") : text.section(QLatin1Char('\n'), -1);
  }
}
