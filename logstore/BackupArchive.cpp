#include "logstore/BackupArchive.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProtectedData.h"
#include "platform/CodePage.h"
#include "platform/SqliteFiles.h"
#include "platform/StagingFolder.h"
#include "platform/StoredPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <list>
#include <stdexcept>

namespace {

const QString ArchiveErrorCaption = QStringLiteral("Error create ZIP-Archiv!");
const QString ZipErrorCaption = QStringLiteral("Error create ZIP-file");
// The fastest deflate level: a log of a million QSOs is archived in a few
// seconds, at a size little above the default level's.
constexpr zip_uint32_t FastDeflate = 1;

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

// True when another program holds an exclusive flock on the file: it has
// claimed the file for its own use. SQLite's record locks do not count here;
// the online backup copes with a writer.
bool HeldExclusivelyElsewhere(const QString& FileName)
{
  const int fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// A ZIP archive being written in a staging folder. Entry data handed over as
// buffers, and the copies of databases made in the staging folder, stay
// alive until the archive is closed, when libzip reads every source.
class TZipWriter {
public:
  TZipWriter(TStagingFolder& Staging, const QString& FileName) : FStaging(Staging)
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

  // A database goes in as a checked copy made through SQLite's online
  // backup, never as the raw file: another copy of the program may be
  // writing it, or a crash may have left uncommitted pages behind.
  void AddDatabase(const QString& EntryName, const QString& FileName)
  {
    CheckReadable(FileName);
    if (HeldExclusivelyElsewhere(FileName)) {
      FLeftOut.append(FileName);
      return;
    }
    const QString copy = FStaging.FilePath(QStringLiteral("database%1").arg(++FDatabaseCopies));
    QString error;
    if (!BackupDatabaseFileToFile(FileName, copy, &error)) {
      throw TBackupError("EDatabaseError", QStringLiteral("Cannot copy database \"%1\". %2").arg(FileName, error));
    }
    AddFile(EntryName, copy);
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

  // The databases left out because another program holds them.
  const QStringList& LeftOut() const { return FLeftOut; }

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
    zip_set_file_compression(FZip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, FastDeflate);
  }

  TStagingFolder& FStaging;
  zip_t* FZip = nullptr;
  std::list<QByteArray> FBuffers;
  QStringList FLeftOut;
  int FDatabaseCopies = 0;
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
    Zip.AddDatabase(QStringLiteral("Log/") + name, LogFolder + QStringLiteral("/") + name);
  }
}

void ShowBackupError(const TBackupError& E)
{
  MSG(QStringLiteral("ClassName = ") + QString::fromLatin1(E.ClassName()) + QStringLiteral("\r\n") +
          QString::fromStdString(E.what()),
      ZipErrorCaption, mbOK | mbIconError);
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
    Zip.AddDatabase(info.completeBaseName() + QStringLiteral(".qzd2"), dataBase);
    pathInfo += QStringLiteral("\r\nLog=") + IncludeTrailingSlash(info.absolutePath());
  }
  Zip.AddBuffer(QStringLiteral("PathInfo.ini"), EncodeText8(pathInfo));
  AddLogFolderDatabases(Zip, logFolder, logFiles);
  Zip.AddDatabase(QStringLiteral("DATA/UserDataBase.mdb"), DataFolder + QStringLiteral("DATA/UserDataBase.mdb"));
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

// Keeps the previous archive as ".old". A hard link keeps it under its own
// name too, until the new archive replaces it in one step; a file system
// without hard links gets the rename.
bool KeepPreviousAsOld(const QString& ArchiveFileName, QString& Error)
{
  if (!QFileInfo(ArchiveFileName).isFile()) {
    return true;
  }
  const QString oldName = OldFileName(ArchiveFileName);
  QFile::remove(oldName);
  if (::link(QFile::encodeName(ArchiveFileName).constData(), QFile::encodeName(oldName).constData()) == 0 ||
      QFile::rename(ArchiveFileName, oldName)) {
    return true;
  }
  Error = QStringLiteral("Cannot keep the previous archive as ") + oldName;
  return false;
}

// Puts the complete archive Name of the staging folder in place, keeping the
// previous one as ".old" when asked.
bool InstallArchive(TStagingFolder& Staging, const QString& Name, const QString& ArchiveFileName, bool RenamePrevious,
                    QString& Error)
{
  if (RenamePrevious && !KeepPreviousAsOld(ArchiveFileName, Error)) {
    return false;
  }
  return Staging.MoveIntoPlace(Name, &Error);
}

// The line's key when it is a settings line: the text before "=", trimmed.
QByteArray SettingsKey(const QByteArray& Line)
{
  const int equals = Line.indexOf('=');
  return equals > 0 ? Line.left(equals).trimmed() : QByteArray();
}

// The section a "[Section]" line opens; null for other lines.
QByteArray SectionOf(const QByteArray& Line)
{
  const QByteArray trimmed = Line.trimmed();
  return trimmed.startsWith('[') && trimmed.endsWith(']') ? trimmed.mid(1, trimmed.size() - 2).trimmed() : QByteArray();
}

// A secret, stored plain by an older settings file or protected: every key
// of the program's list of secrets (IsSecretSetting), and any value in
// protected form.
bool IsSecretLine(const QByteArray& Section, const QByteArray& Line)
{
  const QByteArray key = SettingsKey(Line);
  if (key.isEmpty()) {
    return false;
  }
  return IsSecretSetting(QString::fromUtf8(Section), QString::fromUtf8(key)) ||
         IsProtectedText(QString::fromLatin1(Line.mid(Line.indexOf('=') + 1).trimmed()));
}

}  // namespace

QByteArray SettingsTextWithoutSecrets(const QByteArray& Text)
{
  const QList<QByteArray> lines = Text.split('\n');
  QByteArray result;
  result.reserve(Text.size());
  QByteArray section;
  for (int i = 0; i < lines.size(); ++i) {
    const QByteArray& line = lines.at(i);
    const QByteArray opened = SectionOf(line);
    if (!opened.isNull()) {
      section = opened;
    } else if (IsSecretLine(section, line)) {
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
                    const TBackupProgress& Progress, QStringList* LeftOut)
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
  TStagingFolder staging;
  const QString name = QFileInfo(ArchiveFileName).fileName();
  QString error;
  if (!staging.Create(ArchiveFileName, QStringLiteral(".part"), &error)) {
    ShowBackupError(TBackupError("EFCreateError", error));
    return false;
  }
  QStringList leftOut;
  try {
    TZipWriter zip(staging, staging.FilePath(name));
    WriteArchiveEntries(zip, dataFolder, dataBaseName);
    leftOut = zip.LeftOut();
    if (!MarkNamesUtf8(staging.FilePath(name))) {
      throw TBackupError("EZipError", QStringLiteral("Cannot mark the entry names of \"%1\".").arg(ArchiveFileName));
    }
  } catch (const TBackupError& E) {
    ShowBackupError(E);
    return false;
  }
  if (!InstallArchive(staging, name, ArchiveFileName, RenamePrevious, error)) {
    ShowBackupError(
        TBackupError("EFCreateError", QStringLiteral("Cannot create file \"%1\". %2").arg(ArchiveFileName, error)));
    return false;
  }
  if (!leftOut.isEmpty()) {
    MSG(QStringLiteral("In use by another program, not in the backup:\r\n") + leftOut.join(QStringLiteral("\r\n")),
        ArchiveErrorCaption, mbOK | mbIconWarning);
  }
  if (LeftOut != nullptr) {
    *LeftOut = leftOut;
  }
  return true;
}
