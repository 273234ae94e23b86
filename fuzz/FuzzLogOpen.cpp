// Feeds arbitrary bytes as the log database file to the program's own open
// path at start-up: the open with its checks and upgrade, the recovery from
// a good "_bkp" copy (there when the input's last byte is odd), making the
// log Log1 active and opening its view. Nothing of it may throw past the
// open path: a file that is damaged or cannot be written is reported, never
// fatal. Each input meets a fresh log folder and a fresh module.

#include "Utils/IniFile.h"
#include "fuzz/FuzzSupport.h"
#include "logstore/LogDataModule.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

QString DataFolder;
std::unique_ptr<TQZIniFile> Settings;
std::unique_ptr<TQZIniFile> View;
// A good log database with the log Log1, as the backup copy.
QByteArray GoodLog;

QString LogFile()
{
  return DataFolder + QStringLiteral("/Log/") + QLatin1String(DefaultLogDatabaseName);
}

void WriteFile(const QString& Name, const QByteArray& Bytes)
{
  QFile file(Name);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    file.write(Bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  StartFuzzRun();
  DataFolder = ScratchPath(QStringLiteral("data"));
  QDir().mkpath(DataFolder + QStringLiteral("/INI"));
  QDir().mkpath(DataFolder + QStringLiteral("/Log"));
  SetBandModeFolders(QStringLiteral(ZELQO_SOURCE_DIR "/data/"), DataFolder);
  Settings = std::make_unique<TQZIniFile>(DataFolder + QStringLiteral("/INI/zelqo.ini"));
  View = std::make_unique<TQZIniFile>(DataFolder + QStringLiteral("/INI/view.ini"));
  {
    TLogDataModule module(DataFolder, Settings.get(), View.get());
    if (!OpenDefaultLog(module, QString(), QString())) {
      qFatal("The fuzz log can not be made");
    }
    module.CreateTable(QStringLiteral("Log1"));
  }
  QFile good(LogFile());
  if (!good.open(QIODevice::ReadOnly)) {
    qFatal("The fuzz log can not be read");
  }
  GoodLog = good.readAll();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QString log = LogFile();
  for (const char* side : {"-journal", "_bkp", "_bkp-journal", "_bad", "_bad-journal"}) {
    QFile::remove(log + QLatin1String(side));
  }
  WriteFile(log, InputBytes(Data, Size));
  // With a backup a damaged file is offered its recovery, which the quiet
  // sink accepts. (A damaged backup would be offered again and again.)
  if (Size > 0 && (Data[Size - 1] & 1) != 0) {
    WriteFile(log + QStringLiteral("_bkp"), GoodLog);
  }
  TLogDataModule module(DataFolder, Settings.get(), View.get());
  if (OpenDefaultLog(module, QString(), QStringLiteral("Log1")) && module.RecordCount() > 0) {
    TLogRecord record;
    module.Rows.FetchRecord(module.Rows.KeyAt(module.RecordCount() - 1), record);
  }
  return 0;
}
