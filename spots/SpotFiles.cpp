/*
 * Builds the paths of the spot files under the data folder and passes spot records and cluster
 * text through them like a mailbox between two programs. A caller opens the named mutex with
 * OpenSpotFileMutex, holds it through a TSpotFileLock, and then appends, reads or deletes. Those
 * three functions do not take the mutex themselves. Reading empties the mailbox, because the file
 * is removed once its bytes are in memory.
 */
#include "spots/SpotFiles.h"

#include "Utils/CommandLine.h"
#include "Utils/IPCServerQZ.h"
#include "Utils/MessageBox.h"

#include <QFile>

namespace {

// DataFolder must already end in a slash, since "Temp/" is joined to it directly: "C:/Data" would
// give "C:/DataTemp/".
QString TempFile(const QString& DataFolder, const QString& Name)
{
  return DataFolder + QStringLiteral("Temp/") + Name;
}

}  // namespace

QString SpotsDataListFile(const QString& DataFolder)
{
  return TempFile(DataFolder, QStringLiteral("SpotsDataList.qz"));
}

QString MyCallSpotsDataListFile(const QString& DataFolder)
{
  return TempFile(DataFolder, QStringLiteral("MyCallSpotsDataList.qz"));
}

QString TelnetTextFile(const QString& DataFolder, int Connection)
{
  return TempFile(DataFolder, QStringLiteral("Telnet%1Str.tmp").arg(Connection));
}

QStringList SpotFiles(const QString& DataFolder)
{
  return {SpotsDataListFile(DataFolder), MyCallSpotsDataListFile(DataFolder), TelnetTextFile(DataFolder, 1),
          TelnetTextFile(DataFolder, 2), TelnetTextFile(DataFolder, 3)};
}

QString SpotServerExecutable(const QString& ProgramFolder)
{
  return ProgramFolder + QStringLiteral("ClusterRelay");
}

std::unique_ptr<TNamedMutex> OpenSpotFileMutex(const QString& SpotServerPath, QString* Error)
{
  try {
    return CreateGlobalMutex(IPCChannelName(SpotServerPath) + QStringLiteral(".Mutex"), false);
  } catch (const EGlobalMutexError& E) {
    if (Error) {
      *Error = QString::fromUtf8(E.what());
    }
    return nullptr;
  }
}

// A timeout does not throw. Any result but wrSignaled leaves FHeld false and the destructor
// releases nothing, so the caller must test Held before touching a file.
TSpotFileLock::TSpotFileLock(TNamedMutex& Mutex, qint64 TimeoutMs)
    : FMutex(Mutex), FHeld(Mutex.Acquire(TimeoutMs) == wrSignaled)
{
}

TSpotFileLock::~TSpotFileLock()
{
  if (FHeld) {
    FMutex.Release();
  }
}

// A plain append that creates a missing file: the reader deletes the file on
// every pass, and creating it through a synced temporary file each time cost
// a disk flush per spot. Holding the mutex, nobody sees a partial file.
bool AppendToSpotFileLocked(const QString& FileName, const QByteArray& Bytes)
{
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(Bytes) != Bytes.size() || !file.flush()) {
    MSG(QStringLiteral("Error write to file: ") + FileName + QStringLiteral("\r\n") + file.errorString(),
        QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  return true;
}

std::vector<TSpot> ReadAndDeleteSpotFile(const QString& FileName)
{
  std::vector<TSpot> spots;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return spots;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  file.remove();
  // Integer division counts whole records only: bytes for two and a half records give 2 spots, and
  // the loop never reads into the rest.
  spots.resize(size_t(bytes.size() / SpotRecordSize));
  for (size_t i = 0; i < spots.size(); ++i) {
    SpotFromRecord(bytes.constData() + i * SpotRecordSize, spots[i]);
  }
  return spots;
}

void DeleteSpotFiles(const QString& DataFolder)
{
  for (const QString& file : SpotFiles(DataFolder)) {
    QFile::remove(file);
  }
}
