#include "backup/BackupRestore.h"

#include "Utils/CommandLine.h"
#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "platform/CodePage.h"
#include "platform/StoredPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>
#include <zip.h>

namespace {

const QString PathInfoName = QStringLiteral("PathInfo.ini");
const QString ErrorCaption = QStringLiteral("Error!");

// A folder of the path information as a native folder with a trailing "/".
QString PathInfoFolder(const QString& Stored)
{
  const QString folder = NativeStoredPath(Stored.trimmed(), QDir::rootPath());
  return folder.isEmpty() ? QString() : IncludeTrailingSlash(QDir::cleanPath(folder));
}

// The entry name with "/" separators; empty when it is absolute, names a
// drive or holds a ".." part.
QString RelativeEntryName(const QString& Name)
{
  QString name = Name;
  name.replace(u'\\', u'/');
  if (name.isEmpty() || name.startsWith(u'/') || (name.size() > 1 && name.at(1) == u':')) {
    return {};
  }
  const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
  if (parts.isEmpty() || parts.contains(QStringLiteral(".."))) {
    return {};
  }
  return parts.join(u'/');
}

bool SameFolder(const QString& A, const QString& B)
{
  return QDir::cleanPath(A) == QDir::cleanPath(B);
}

// True when Path lies inside Folder, both after following every link.
bool LiesInside(const QString& Path, const QString& Folder)
{
  const QString path = QFileInfo(Path).canonicalFilePath();
  const QString folder = QFileInfo(Folder).canonicalFilePath();
  return !path.isEmpty() && !folder.isEmpty() && (path == folder || path.startsWith(IncludeTrailingSlash(folder)));
}

// True when the part of Path that exists already lies inside Root: a folder
// of the target that is a link must not lead a restored file elsewhere.
bool ExistingPartLiesInside(const QString& Path, const QString& Root)
{
  QString existing = QDir::cleanPath(Path);
  while (!QFileInfo::exists(existing) && existing != QDir::cleanPath(Root) && existing.contains(u'/')) {
    existing = QFileInfo(existing).path();
  }
  return LiesInside(existing, Root);
}

}  // namespace

TBackupRestore::TBackupRestore(const QString& ProgramFolder) : FProgramFolder(ProgramFolder) {}

TBackupRestore::~TBackupRestore()
{
  Close();
}

void TBackupRestore::Close()
{
  if (FZip != nullptr) {
    zip_discard(FZip);
    FZip = nullptr;
  }
  FRows.clear();
  FWorkDir.clear();
  FLogDir.clear();
}

TArchiveOpenResult TBackupRestore::Open(const QString& FileName)
{
  Close();
  if (!QFileInfo(FileName).isFile()) {
    return aorNoFile;
  }
  int error = 0;
  FZip = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  const zip_int64_t count = FZip != nullptr ? zip_get_num_entries(FZip, 0) : -1;
  bool read = count >= 0;
  for (zip_int64_t i = 0; read && i < count; ++i) {
    const char* entry = zip_get_name(FZip, static_cast<zip_uint64_t>(i), 0);
    const QString name = entry != nullptr ? QString::fromUtf8(entry) : QString();
    if (entry == nullptr) {
      read = false;
    } else if (name == PathInfoName) {
      read = ReadPathInfo(i);
    } else {
      FRows.push_back({name, true, i});
    }
  }
  if (!read) {
    Close();
    MSG(QStringLiteral("Error open archiv:\r\n") + FileName, ErrorCaption, mbOK | mbIconError);
    return aorNotArchive;
  }
  if (FWorkDir.isEmpty()) {
    MSG(QStringLiteral("PathInfo not found in archiv!\r\nCan not auto-restore backup!"), ErrorCaption,
        mbOK | mbIconError);
  }
  return aorOpened;
}

// "WorkDir=" + folder, and optionally "Log=" + folder on the next line.
bool TBackupRestore::ReadPathInfo(qint64 Index)
{
  zip_file_t* file = zip_fopen_index(FZip, static_cast<zip_uint64_t>(Index), 0);
  if (file == nullptr) {
    return false;
  }
  QByteArray bytes;
  char buffer[4096];
  zip_int64_t got = 0;
  while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<qsizetype>(got));
  }
  zip_fclose(file);
  if (got < 0) {
    return false;
  }
  const QStringList lines = DecodeText8(bytes).split(QRegularExpression(QStringLiteral("[\r\n]+")));
  if (lines.value(0).startsWith(QStringLiteral("WorkDir="))) {
    FWorkDir = PathInfoFolder(lines.value(0).mid(8));
  }
  if (lines.value(1).startsWith(QStringLiteral("Log="))) {
    FLogDir = PathInfoFolder(lines.value(1).mid(4));
  }
  return true;
}

QString TBackupRestore::RootFor(const QString& Name, const QString& RestorePath) const
{
  const bool logDatabase = !FLogDir.isEmpty() && !Name.contains(u'/') &&
                           QFileInfo(Name).suffix().compare(QStringLiteral("qzd2"), Qt::CaseInsensitive) == 0 &&
                           SameFolder(RestorePath, FWorkDir);
  return QDir::cleanPath(logDatabase ? FLogDir : RestorePath);
}

QString TBackupRestore::Destination(const QString& Name, const QString& RestorePath) const
{
  const QString relative = RelativeEntryName(Name);
  if (relative.isEmpty() || RestorePath.trimmed().isEmpty()) {
    return {};
  }
  const QString root = RootFor(relative, RestorePath);
  const QString dest = QDir::cleanPath(root + u'/' + relative);
  return dest.startsWith(IncludeTrailingSlash(root)) ? dest : QString();
}

bool TBackupRestore::IsSymbolicLink(qint64 Index) const
{
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  return zip_file_get_external_attributes(FZip, static_cast<zip_uint64_t>(Index), 0, &system, &attributes) == 0 &&
         system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The main program holds its instance mutex, named after its path, while it
// runs.
bool TBackupRestore::MainProgramRuns() const
{
  bool existed = false;
  try {
    CreateGlobalMutex(QDir(FProgramFolder).filePath(QStringLiteral("Zelqo3")), false, &existed);
  } catch (const EGlobalMutexError&) {
    return false;
  }
  return existed;
}

TRestoreResult TBackupRestore::Restore(const QString& RestorePath)
{
  struct TPlannedFile {
    const TArchiveFileRow* Row;
    QString Root;
    QString Dest;
  };
  std::vector<TPlannedFile> plan;
  QStringList refused;
  for (const TArchiveFileRow& row : FRows) {
    if (!row.Restore) {
      continue;
    }
    const QString dest = FZip != nullptr ? Destination(row.ArchivFileName, RestorePath) : QString();
    if (dest.isEmpty() || IsSymbolicLink(row.Index) || QFileInfo(dest).isSymLink()) {
      refused.append(row.ArchivFileName);
    } else {
      plan.push_back({&row, RootFor(RelativeEntryName(row.ArchivFileName), RestorePath), dest});
    }
  }
  if (plan.empty() && refused.isEmpty()) {
    MSG(QStringLiteral("No file is ticked: nothing was restored."), QStringLiteral("Restore"), mbOK | mbIconWarning);
    return rrNothing;
  }
  if (MainProgramRuns()) {
    MSG(QStringLiteral("Zelqo3 is running. Close it before restoring a backup."), ErrorCaption, mbOK | mbIconError);
    return rrRefused;
  }
  if (!refused.isEmpty()) {
    MSG(QStringLiteral("These entries lead outside the restore folder or are links, and are refused:\r\n") +
            refused.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nUntick them to restore the other files."),
        ErrorCaption, mbOK | mbIconError);
    return rrRefused;
  }
  QStringList replaced;
  QStringList inUse;
  for (const TPlannedFile& file : plan) {
    const QString& dest = file.Dest;
    if (QFileInfo(dest).isFile()) {
      replaced.append(dest);
      if (!WaitForFileAccess(dest)) {
        inUse.append(dest);
      }
    }
  }
  if (!inUse.isEmpty()) {
    MSG(QStringLiteral("In use by another program, close it first:\r\n") + inUse.join(QStringLiteral("\r\n")),
        ErrorCaption, mbOK | mbIconError);
    return rrRefused;
  }
  const QString keepFolder =
      MakeDatedFileName(IncludeTrailingSlash(RestorePath) + QStringLiteral("RestoreBackup_"), QString(), true);
  QString question = QStringLiteral("Restore %1 files into %2?").arg(plan.size()).arg(RestorePath);
  for (const TPlannedFile& file : plan) {
    if (!SameFolder(file.Root, RestorePath)) {
      question += QStringLiteral("\r\n%1 goes to %2.").arg(file.Row->ArchivFileName, file.Root);
    }
  }
  if (!replaced.isEmpty()) {
    question += QStringLiteral("\r\n%1 existing files are replaced; they are copied to %2 first.")
                    .arg(replaced.size())
                    .arg(keepFolder);
  }
  if (MSG(question, QStringLiteral("Restore backup"), mbOKCancel | mbIconQuestion) != idOK) {
    return rrCancelled;
  }
  for (const TPlannedFile& file : plan) {
    const QString kept = keepFolder + u'/' + RelativeEntryName(file.Row->ArchivFileName);
    if (QFileInfo(file.Dest).isFile() && (ForceFolder(QFileInfo(kept).path()) == 2 || !CopyFileTo(file.Dest, kept))) {
      MSG(QStringLiteral("Error copy file:\r\n") + file.Dest, ErrorCaption, mbOK | mbIconError);
      return rrFailed;
    }
  }
  for (const TPlannedFile& file : plan) {
    if (!ExtractEntry(*file.Row, file.Root, file.Dest)) {
      MSG(QStringLiteral("Error restore file:\r\n") + file.Row->ArchivFileName, ErrorCaption, mbOK | mbIconError);
      return rrFailed;
    }
  }
  MSG(QStringLiteral("Archiv successfully restored"), QStringLiteral("Successfully!"), mbOK);
  return rrRestored;
}

// Writes the entry to a temporary file beside Dest, which replaces Dest only
// when every byte was read and the checksum matched.
bool TBackupRestore::ExtractEntry(const TArchiveFileRow& Row, const QString& Root, const QString& Dest)
{
  const bool folderEntry = Row.ArchivFileName.endsWith(u'/');
  const QString folder = folderEntry ? Dest : QFileInfo(Dest).path();
  if (ForceFolder(Root) == 2 || !ExistingPartLiesInside(folder, Root) || ForceFolder(folder) == 2) {
    return false;
  }
  if (folderEntry) {
    return true;
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  const auto index = static_cast<zip_uint64_t>(Row.Index);
  zip_file_t* file = zip_stat_index(FZip, index, 0, &stat) == 0 ? zip_fopen_index(FZip, index, 0) : nullptr;
  if (file == nullptr) {
    return false;
  }
  QSaveFile out(Dest);
  bool good = out.open(QIODevice::WriteOnly);
  zip_uint64_t total = 0;
  char buffer[65536];
  while (good) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got <= 0) {
      good = got == 0;
      break;
    }
    total += static_cast<zip_uint64_t>(got);
    good = out.write(buffer, got) == got;
  }
  zip_fclose(file);
  return good && total == stat.size && out.commit();
}
