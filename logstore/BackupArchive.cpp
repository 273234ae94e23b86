#include "logstore/BackupArchive.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProtectedData.h"
#include "platform/CodePage.h"
#include "platform/StoredPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <list>
#include <stdexcept>

namespace {

const QString ArchiveErrorCaption = QStringLiteral("Error create ZIP-Archiv!");
const QString ZipErrorCaption = QStringLiteral("Error create ZIP-file");

// A failure while the archive is written: the class name is shown with it.
class TBackupError : public std::runtime_error {
public:
  TBackupError(const char* ClassName, const QString& Message)
      : std::runtime_error(Message.toStdString()), FClassName(ClassName)
  {
  }
  const char* ClassName() const { return FClassName; }

private:
  const char* FClassName;
};

// A ZIP archive being written. Entry data handed over as buffers stays alive
// here until the archive is closed, when libzip reads every source.
class TZipWriter {
public:
  explicit TZipWriter(const QString& FileName)
  {
    int error = 0;
    FZip = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (FZip == nullptr) {
      zip_error_t zipError;
      zip_error_init_with_code(&zipError, error);
      const QString text = QString::fromUtf8(zip_error_strerror(&zipError));
      zip_error_fini(&zipError);
      throw TBackupError("EZipError", QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, text));
    }
  }
  ~TZipWriter() { Discard(); }
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  void AddFile(const QString& EntryName, const QString& FileName)
  {
    CheckReadable(FileName);
    zip_source_t* source = zip_source_file(FZip, QFile::encodeName(FileName).constData(), 0, 0);
    Add(EntryName, source);
  }

  void AddBuffer(const QString& EntryName, const QByteArray& Data)
  {
    FBuffers.push_back(Data);
    const QByteArray& kept = FBuffers.back();
    zip_source_t* source = zip_source_buffer(FZip, kept.constData(), static_cast<zip_uint64_t>(kept.size()), 0);
    Add(EntryName, source);
  }

  // Writes the central directory; the sources are read now.
  void Close()
  {
    if (zip_close(FZip) != 0) {
      const QString text = QString::fromUtf8(zip_strerror(FZip));
      throw TBackupError("EZipError", text);
    }
    FZip = nullptr;
    FBuffers.clear();
  }

  // Drops the archive without writing it.
  void Discard()
  {
    if (FZip != nullptr) {
      zip_discard(FZip);
      FZip = nullptr;
    }
  }

private:
  static void CheckReadable(const QString& FileName)
  {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
      throw TBackupError("EFOpenError",
                         QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    }
  }

  void Add(const QString& EntryName, zip_source_t* Source)
  {
    if (Source == nullptr) {
      throw TBackupError("EZipError", QString::fromUtf8(zip_strerror(FZip)));
    }
    const QByteArray name = EntryName.toUtf8();
    const zip_int64_t index = zip_file_add(FZip, name.constData(), Source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(Source);
      throw TBackupError("EZipError", QString::fromUtf8(zip_strerror(FZip)));
    }
    zip_set_file_compression(FZip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  }

  zip_t* FZip = nullptr;
  std::list<QByteArray> FBuffers;
};

// The files with extension Ext below Folder, each folder's entries by name,
// sub-folders searched where they stand in that order.
void CollectFiles(const QString& Folder, const QString& Ext, QStringList& Files)
{
  const QDir dir(Folder);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) {
      CollectFiles(entry.filePath(), Ext, Files);
    } else if (entry.suffix().compare(Ext, Qt::CaseInsensitive) == 0) {
      Files.append(entry.filePath());
    }
  }
}

// Adds the files with extension Ext of the data folder's sub-folder Folder,
// named by their path below the data folder. Settings files go in without
// their protected secrets.
void AddFolderToBackupZip(TZipWriter& Zip, const QString& DataFolder, const QString& Folder, const QString& Ext)
{
  const QString folder = DataFolder + Folder;
  if (!FolderExists(folder)) {
    return;
  }
  QStringList files;
  CollectFiles(folder, Ext, files);
  for (const QString& file : files) {
    const QString entryName = file.mid(DataFolder.size());
    if (Ext.compare(QStringLiteral("ini"), Qt::CaseInsensitive) != 0) {
      Zip.AddFile(entryName, file);
      continue;
    }
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
      throw TBackupError("EFOpenError", QStringLiteral("Cannot open file \"%1\". %2").arg(file, source.errorString()));
    }
    Zip.AddBuffer(entryName, SettingsTextWithoutSecrets(source.readAll()));
  }
}

// The non-empty log databases lying directly in the Log folder.
QStringList LogFolderDatabases(const QString& LogFolder)
{
  QStringList names;
  AddFileNamesByMask(names, LogFolder, QStringLiteral("*"), QStringLiteral("qzd2"), false, true);
  names.sort();
  return names;
}

void AddLogFolderDatabases(TZipWriter& Zip, const QString& LogFolder, const QStringList& Names)
{
  for (const QString& name : Names) {
    const QString file = LogFolder + QStringLiteral("/") + name;
    if (!WaitForFileAccess(file)) {
      MSG(QStringLiteral("Can not get exclusive use for file\r\n") + file, ZipErrorCaption, mbOK | mbIconError);
      continue;
    }
    Zip.AddFile(QStringLiteral("Log/") + name, file);
  }
}

// Fills the archive; throws TBackupError at the first failure.
void WriteArchiveEntries(TZipWriter& Zip, const QString& DataFolder, const QString& DataBaseName)
{
  const QString logFolder = DataFolder + QStringLiteral("Log");
  const QStringList logFiles = LogFolderDatabases(logFolder);
  QString pathInfo = QStringLiteral("WorkDir=") + DataFolder;
  const QString dataBase = QDir::cleanPath(NativeStoredPath(DataBaseName, logFolder));
  if (!dataBase.startsWith(DataFolder, Qt::CaseSensitive)) {
    const QFileInfo info(dataBase);
    Zip.AddFile(info.completeBaseName() + QStringLiteral(".qzd2"), dataBase);
    pathInfo += QStringLiteral("\r\nLog=") + IncludeTrailingSlash(info.absolutePath());
  }
  Zip.AddBuffer(QStringLiteral("PathInfo.ini"), EncodeText8(pathInfo));
  AddLogFolderDatabases(Zip, logFolder, logFiles);
  Zip.AddFile(QStringLiteral("DATA/UserDataBase.mdb"), DataFolder + QStringLiteral("DATA/UserDataBase.mdb"));
  AddFolderToBackupZip(Zip, DataFolder, QStringLiteral("INI"), QStringLiteral("ini"));
  AddFolderToBackupZip(Zip, DataFolder, QStringLiteral("INI"), QStringLiteral("lst"));
  AddFolderToBackupZip(Zip, DataFolder, QStringLiteral("Filters"), QStringLiteral("ini"));
  AddFolderToBackupZip(Zip, DataFolder, QStringLiteral("Forms"), QStringLiteral("frm"));
  Zip.Close();
}

quint32 ReadLE(const uchar* Data, int Size)
{
  quint32 value = 0;
  for (int i = Size - 1; i >= 0; --i) {
    value = (value << 8) | Data[i];
  }
  return value;
}

// Marks every entry name of a closed archive as UTF-8 (bit 11 of the general
// purpose flags, in the central directory and in each local header). libzip
// sets the bit only for names outside ASCII; readers of the archive expect
// it on every entry. The bit lies outside the checksums. False when the file
// is not a plain ZIP file as written here.
bool MarkNamesUtf8(const QString& FileName)
{
  constexpr quint32 EndSignature = 0x06054b50;
  constexpr quint32 CentralSignature = 0x02014b50;
  constexpr quint32 LocalSignature = 0x04034b50;
  constexpr quint16 Utf8Flag = 0x0800;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadWrite)) {
    return false;
  }
  const qint64 size = file.size();
  uchar* data = file.map(0, size);
  if (data == nullptr || size < 22) {
    return false;
  }
  qint64 end = size - 22;
  while (end >= 0 && ReadLE(data + end, 4) != EndSignature) {
    --end;
  }
  if (end < 0) {
    return false;
  }
  const quint32 count = ReadLE(data + end + 10, 2);
  qint64 entry = ReadLE(data + end + 16, 4);
  auto setFlag = [&](qint64 At) {
    const quint16 flags = static_cast<quint16>(ReadLE(data + At, 2) | Utf8Flag);
    data[At] = static_cast<uchar>(flags & 0xFF);
    data[At + 1] = static_cast<uchar>(flags >> 8);
  };
  for (quint32 i = 0; i < count; ++i) {
    if (entry + 46 > size || ReadLE(data + entry, 4) != CentralSignature) {
      return false;
    }
    const qint64 local = ReadLE(data + entry + 42, 4);
    if (local + 30 > size || ReadLE(data + local, 4) != LocalSignature) {
      return false;
    }
    setFlag(entry + 8);
    setFlag(local + 6);
    entry += 46 + ReadLE(data + entry + 28, 2) + ReadLE(data + entry + 30, 2) + ReadLE(data + entry + 32, 2);
  }
  return true;
}

// A file name beside ArchiveFileName that no file holds yet.
QString TemporaryArchiveName(const QString& ArchiveFileName)
{
  QString name = ArchiveFileName + QStringLiteral(".part");
  for (int i = 1; QFileInfo::exists(name); ++i) {
    name = ArchiveFileName + QStringLiteral(".part%1").arg(i);
  }
  return name;
}

// Puts the complete archive in place, keeping the previous one as ".old"
// when asked.
bool InstallArchive(const QString& TempName, const QString& ArchiveFileName, bool RenamePrevious)
{
  if (RenamePrevious && !RenameToOld(ArchiveFileName)) {
    return false;
  }
  QFile::remove(ArchiveFileName);
  return QFile::rename(TempName, ArchiveFileName);
}

}  // namespace

QByteArray SettingsTextWithoutSecrets(const QByteArray& Text)
{
  const QList<QByteArray> lines = Text.split('\n');
  QByteArray result;
  result.reserve(Text.size());
  for (int i = 0; i < lines.size(); ++i) {
    const QByteArray& line = lines.at(i);
    const int equals = line.indexOf('=');
    if (equals > 0 && IsProtectedText(QString::fromLatin1(line.mid(equals + 1).trimmed()))) {
      continue;
    }
    result += line;
    if (i + 1 < lines.size()) {
      result += '\n';
    }
  }
  return result;
}

QString BackupArchiveFileName(const QString& Folder, const QString& LogName, bool DeletePrevBackup)
{
  const QString prefix = IncludeTrailingSlash(Folder) + LogName;
  if (DeletePrevBackup) {
    return prefix + QStringLiteral("_Backup.zip");
  }
  return MakeDatedFileName(prefix + QStringLiteral("_"), QStringLiteral(".zip"), true) + QStringLiteral(".zip");
}

bool WriteBackupZip(const QString& ArchiveFileName, const QString& DataFolder, bool RenamePrevious,
                    const TBackupProgress& Progress)
{
  const QString dataFolder = IncludeTrailingSlash(QDir::cleanPath(DataFolder));
  const QString archiveFolder = QFileInfo(ArchiveFileName).absolutePath();
  if (ForceFolder(archiveFolder) == 2) {
    MSG(QStringLiteral("Can not create directory:\r\n") + archiveFolder, ArchiveErrorCaption);
    return false;
  }
  const QString iniName = dataFolder + QStringLiteral("INI/zelqo.ini");
  const QString dataBaseName =
      IniReadStringFrom(iniName, QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), QString());
  if (dataBaseName.isEmpty()) {
    MSG(QStringLiteral("Can not read info from:\r\n") + iniName, ArchiveErrorCaption);
    return false;
  }
  if (Progress) {
    Progress(QStringLiteral("Begin create ZIP-file: ") + ArchiveFileName);
  }
  const QString tempName = TemporaryArchiveName(ArchiveFileName);
  try {
    TZipWriter zip(tempName);
    WriteArchiveEntries(zip, dataFolder, dataBaseName);
    if (!MarkNamesUtf8(tempName)) {
      throw TBackupError("EZipError", QStringLiteral("Cannot mark the entry names of \"%1\".").arg(tempName));
    }
  } catch (const TBackupError& E) {
    QFile::remove(tempName);
    MSG(QStringLiteral("ClassName = ") + QString::fromLatin1(E.ClassName()) + QStringLiteral("\r\n") +
            QString::fromStdString(E.what()),
        ZipErrorCaption, mbOK | mbIconError);
    return false;
  }
  if (!InstallArchive(tempName, ArchiveFileName, RenamePrevious)) {
    QFile::remove(tempName);
    MSG(QStringLiteral("ClassName = EFCreateError\r\nCannot create file \"%1\".").arg(ArchiveFileName), ZipErrorCaption,
        mbOK | mbIconError);
    return false;
  }
  return true;
}
