/*
 * Reads and writes whole files, lists folders, copies and moves trees, and works out where the
 * program's data lives. The helpers in the unnamed namespace do the shared work: rewrites and
 * copies go through QSaveFile, and listings by mask go through EntriesByMask. ShellCopyFiles and
 * ShellMoveFiles first expand Source to a list of paths, then run CopyTree or MoveTree on each
 * until one fails. ReadFromFile and WriteToFile show an error box on failure, while the folder,
 * copy and move functions only report through their return value.
 */
#include "Utils/FileUtils.h"

#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"
#include "platform/StoredPath.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString ErrorCaption = QStringLiteral("Error!");
const QByteArray CRLF = QByteArrayLiteral("\r\n");

void ShowFileError(const QString& What, const QString& FileName, const QString& Reason)
{
  MSG(What + FileName + QStringLiteral("\r\n") + Reason, ErrorCaption, mbOK | mbIconError);
}

// The size check keeps the root: "/" stays "/", while "/a/b//" becomes "/a/b".
QString WithoutTrailingSlash(QString Path)
{
  while (Path.size() > 1 && Path.endsWith(u'/')) {
    Path.chop(1);
  }
  return Path;
}

// The file-name part of a path: everything after the last "/".
QString NamePart(const QString& Path)
{
  return Path.mid(Path.lastIndexOf(u'/') + 1);
}

// A wildcard mask as the old platform's file search read it: "*.*" names
// every entry, also those without a dot.
QString NativeMask(const QString& Mask)
{
  return Mask == QStringLiteral("*.*") ? QStringLiteral("*") : Mask;
}

// Only * and ? make a name a mask; ExpandSources looks up a name such as "a[1].txt" literally.
bool HasWildcard(const QString& Name)
{
  return Name.contains(u'*') || Name.contains(u'?');
}

// The entries of Folder matching Mask, in name order (case ignored, as the
// masks are), hidden ones included.
QFileInfoList EntriesByMask(const QString& Folder, const QString& Mask, QDir::Filters Kinds)
{
  QDir dir(Folder.isEmpty() ? QStringLiteral(".") : Folder);
  return dir.entryInfoList({NativeMask(Mask)}, Kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name | QDir::IgnoreCase);
}

// A short write and an error (-1) both differ from the size asked for, so one comparison catches
// both.
bool WriteAll(QFileDevice& File, const QByteArray& Bytes, bool AddCRLF)
{
  if (File.write(Bytes) != Bytes.size()) {
    return false;
  }
  return !AddCRLF || File.write(CRLF) == CRLF.size();
}

bool AppendToFile(const QString& FileName, const QByteArray& Bytes, bool AddCRLF)
{
  QFile file(FileName);
  // QFile buffers what it is given, so an error such as a full disk may show up only in flush().
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || !WriteAll(file, Bytes, AddCRLF) || !file.flush()) {
    ShowFileError(QStringLiteral("Error write to file: "), FileName, file.errorString());
    return false;
  }
  return true;
}

// The whole file goes to a temporary file beside it that replaces the old
// one only when written completely.
bool ReplaceFile(const QString& FileName, const QByteArray& Bytes, bool AddCRLF)
{
  QSaveFile file(FileName);
  // commit() renames the temporary file over FileName. After an earlier failure it is not reached,
  // and QSaveFile's destructor discards the temporary file.
  if (!file.open(QIODevice::WriteOnly) || !WriteAll(file, Bytes, AddCRLF) || !file.commit()) {
    ShowFileError(QStringLiteral("Error write to file: "), FileName, file.errorString());
    return false;
  }
  return true;
}

// Copies one file whole or not at all, keeping its permissions and
// last-write time as a system copy does.
bool CopyOneFile(const QString& Source, const QString& Dest)
{
  QFile in(Source);
  if (!in.open(QIODevice::ReadOnly)) {
    return false;
  }
  QSaveFile out(Dest);
  if (!out.open(QIODevice::WriteOnly)) {
    return false;
  }
  QByteArray chunk;
  // Chunks of 1 MiB (1 << 20) keep memory use flat for large files. read() gives an empty array at
  // the end and on an error alike, so the error is checked after the loop.
  while (!(chunk = in.read(1 << 20)).isEmpty()) {
    if (out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      return false;
    }
  }
  if (in.error() != QFileDevice::NoError) {
    out.cancelWriting();
    return false;
  }
  out.setPermissions(in.permissions());
  // The buffer must be written out before the time is set, because a later write would set the
  // modification time to now again.
  out.flush();
  out.setFileTime(QFileInfo(Source).lastModified(), QFileDevice::FileModificationTime);
  return out.commit();
}

// True for Folder itself too. The added "/" ends the match at a name border, so "/a/bc" is not
// inside "/a/b". Only the absolute path texts are compared, so Path need not exist yet.
bool IsInside(const QString& Path, const QString& Folder)
{
  const QString path = QFileInfo(Path).absoluteFilePath();
  const QString folder = QFileInfo(Folder).absoluteFilePath();
  return path == folder || path.startsWith(WithoutTrailingSlash(folder) + u'/');
}

bool CopyTree(const QString& Source, const QString& Dest)
{
  const QFileInfo info(Source);
  if (!info.isDir() || info.isSymLink()) {
    return CopyOneFile(Source, Dest);
  }
  // A folder copied into itself would meet its own copy again and again, so "/a" to "/a/b" is
  // refused before anything is created. An existing Dest gives 0 from ForceFolder, and the tree is
  // merged into it.
  if (IsInside(Dest, Source) || ForceFolder(Dest) == 2) {
    return false;
  }
  for (const QFileInfo& entry : EntriesByMask(Source, QStringLiteral("*"), QDir::AllEntries)) {
    if (!CopyTree(entry.filePath(), Dest + u'/' + entry.fileName())) {
      return false;
    }
  }
  return true;
}

// A link to a folder is removed as a link and its target stays; only a real folder is emptied.
bool RemoveTree(const QString& Path)
{
  const QFileInfo info(Path);
  if (info.isDir() && !info.isSymLink()) {
    return QDir(Path).removeRecursively();
  }
  return QFile::remove(Path);
}

// Moves by renaming when the target is free (same file system), else by
// copying and removing the source.
bool MoveTree(const QString& Source, const QString& Dest)
{
  // rename() would silently replace an existing file, so it is tried only on a free target. Across
  // file systems it fails, and the copy below takes over; the source is removed only after
  // CopyTree has succeeded.
  if (!QFileInfo::exists(Dest) &&
      ::rename(QFile::encodeName(Source).constData(), QFile::encodeName(Dest).constData()) == 0) {
    return true;
  }
  return CopyTree(Source, Dest) && RemoveTree(Source);
}

// The paths Source names: NUL-separated items, each a path or a folder with
// a wildcard mask. Empty when an item names nothing.
QStringList ExpandSources(const QString& Source, bool& Masked)
{
  QStringList paths;
  const QStringList items = Source.split(QChar(0), Qt::SkipEmptyParts);
  // Several items count as masked even when each is a plain path, so the caller treats Dest as a
  // folder. The empty parts left by NULs at the end are skipped and don't count.
  Masked = items.size() > 1;
  for (const QString& item : items) {
    const QString name = NamePart(item);
    if (HasWildcard(name)) {
      // Set whatever the search finds, so "*.txt" goes into the folder Dest even when it matches a
      // single file.
      Masked = true;
      for (const QFileInfo& entry : EntriesByMask(GetFolderOf(item), name, QDir::AllEntries)) {
        paths << entry.filePath();
      }
    } else if (QFileInfo::exists(item)) {
      // NamePart of "/a/b/" is empty, which would leave the target without a name; cut to "/a/b"
      // it gives "b".
      paths << WithoutTrailingSlash(item);
    } else {
      // One missing path empties the whole list, so the operation ends before it touches anything.
      // A mask without matches just adds nothing.
      return {};
    }
  }
  return paths;
}

// Apply takes a source and a target path and returns success. The list of sources is complete
// before the first call, so entries that Apply creates or removes don't change what a mask
// matched. The first failure ends the run, and what was done before it stays done.
template <typename Operation>
bool ShellFileOperation(const QString& Source, const QString& Dest, Operation Apply)
{
  bool masked = false;
  const QStringList sources = ExpandSources(Source, masked);
  if (sources.isEmpty() || Dest.isEmpty()) {
    return false;
  }
  // Several sources, or a mask, go into the folder Dest; a single source
  // goes into Dest when it is a folder, else becomes Dest.
  const bool intoFolder = masked || FolderExists(Dest);
  if (intoFolder && ForceFolder(Dest) == 2) {
    return false;
  }
  for (const QString& source : sources) {
    // "/a/x.txt" into the folder "/b" or "/b/" gives "/b/x.txt"; a single source with a new name
    // uses Dest as it stands.
    const QString target = intoFolder ? WithoutTrailingSlash(Dest) + u'/' + NamePart(source) : Dest;
    if (!Apply(source, target)) {
      return false;
    }
  }
  return true;
}

// True when no other process holds a lock on the open file: an exclusive
// flock() succeeds and no POSIX record lock of another process conflicts
// with a write lock. Open-file-description locks are used for the query, so
// closing the descriptor never drops a lock this process holds itself.
bool TryExclusiveAccess(int Fd)
{
  // On Linux flock() locks and fcntl() record locks don't see each other on a local file, so both
  // kinds are tested. LOCK_NB makes the call fail at once instead of waiting.
  if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
    return false;
  }
  struct flock query = {};
  // Start and length stay 0, which covers the whole file however long it grows. The zeroed l_pid
  // is required by the open-file-description query, and the kernel sets l_type to F_UNLCK when
  // nothing conflicts.
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  const bool free = ::fcntl(Fd, F_OFD_GETLK, &query) == 0 && query.l_type == F_UNLCK;
  ::flock(Fd, LOCK_UN);
  return free;
}

}  // namespace

// --- TMappedFile -------------------------------------------------------------

TMappedFile::TMappedFile(const QString& AFileName)
{
  MapFile(AFileName);
}

TMappedFile::~TMappedFile()
{
  UnMapFile();
}

// Our writers replace files by renaming a new file over the old one, so a
// mapped file keeps its old content and never shrinks under a reader.
void TMappedFile::MapFile(const QString& AFileName)
{
  // Done first so that each way out below without a new mapping leaves the object empty.
  UnMapFile();
  const int fd = ::open(QFile::encodeName(AFileName).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  struct stat st = {};
  // mmap() rejects a length of 0, so an empty file stays unmapped. open() also accepts folders
  // read-only, and the regular-file test keeps them out.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* view = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (view != MAP_FAILED) {
      FContent = static_cast<const char*>(view);
      FSize = st.st_size;
    }
  }
  ::close(fd);  // the mapping keeps the file open
}

void TMappedFile::UnMapFile()
{
  if (FContent) {
    ::munmap(const_cast<char*>(FContent), size_t(FSize));
  }
  // With both fields reset, a second call does nothing, as when the destructor follows an explicit
  // UnMapFile.
  FContent = nullptr;
  FSize = 0;
}

// --- Whole files and text ------------------------------------------------------

bool ReadFromFile(const QString& FileName, QByteArray& Bytes)
{
  Bytes.clear();
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    // Asked only after open() has failed: a missing file counts as empty, while one that exists
    // but can't be opened is an error.
    if (!QFileInfo::exists(FileName)) {
      return true;
    }
    ShowFileError(QStringLiteral("Error read from file: "), FileName, file.errorString());
    return false;
  }
  Bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    ShowFileError(QStringLiteral("Error read from file: "), FileName, file.errorString());
    return false;
  }
  return true;
}

bool ReadTextFromFile(const QString& FileName, TTextEncoding Encoding, QString& Text)
{
  QByteArray bytes;
  const bool ok = ReadFromFile(FileName, bytes);
  // Decoded after a failed read as well, so Text holds what could be read and not the caller's
  // former content.
  Text = DecodeTextFile(bytes, Encoding);
  return ok;
}

bool WriteToFile(const QString& FileName, const QByteArray& Bytes, bool Append, bool AddCRLF)
{
  if (FileName.isEmpty()) {
    MSG(QStringLiteral("WriteToFile: File name is empty!"), ErrorCaption, mbOK | mbIconError);
    return false;
  }
  if (Append && QFileInfo::exists(FileName)) {
    return AppendToFile(FileName, Bytes, AddCRLF);
  }
  return ReplaceFile(FileName, Bytes, AddCRLF);
}

bool WriteTextToFile(const QString& FileName, const QString& Text, TTextEncoding Encoding, bool Append)
{
  if (Text.isEmpty()) {
    return true;
  }
  return WriteToFile(FileName, EncodeText(Text, Encoding), Append, false);
}

bool ForEachFileLine(const QString& FileName, const std::function<void(const char* Text, int Length)>& LineProc)
{
  // The mapping ends when this function returns, so LineProc must copy what it wants to keep. The
  // text it gets points into the file and has no NUL at its end; only Length bounds it.
  const TMappedFile file(FileName);
  if (!file.Content()) {
    return false;
  }
  const char* p = file.Content();
  const char* const end = p + file.Size();
  while (p < end) {
    // "a\r\n\r\nb" gives the two lines "a" and "b", as the whole run of four breaks is passed over
    // here.
    while (p < end && (*p == '\r' || *p == '\n')) {
      ++p;
    }
    const char* start = p;
    while (p < end && *p != '\r' && *p != '\n') {
      ++p;
    }
    // When the file ends in line breaks, start has reached the end and there is no last line to
    // report.
    if (p > start) {
      LineProc(start, int(p - start));
    }
  }
  return true;
}

// --- Lines on open files ---------------------------------------------------------

qint64 GetHandleFileSize(const QFile& File)
{
  return File.size();
}

qint64 GetHandleFilePos(const QFile& File)
{
  return File.pos();
}

bool IsHandleAtEof(const QFile& File)
{
  // Compares positions instead of waiting for a failed read, so it is true right after the last
  // byte was read.
  return File.pos() >= File.size();
}

bool FileWriteLnAnsi(QFile& File, const QByteArray& Text)
{
  return WriteAll(File, Text, true);
}

bool FileWriteLn(QFile& File, const QString& Text)
{
  return FileWriteLnAnsi(File, EncodeText8(Text));
}

void FileReadLnAnsi(QFile& File, QByteArray& Line)
{
  Line.clear();
  char c = 0;
  // An empty line and the end of the file both give an empty Line; IsHandleAtEof, asked before the
  // read, tells them apart.
  while (File.getChar(&c) && c != '\n') {
    if (c != '\r') {
      Line.append(c);
    }
  }
}

void FileReadLn(QFile& File, QString& Line)
{
  QByteArray bytes;
  FileReadLnAnsi(File, bytes);
  Line = DecodeText8(bytes);
}

// --- Folders and files -----------------------------------------------------------

int ForceFolder(const QString& Folder)
{
  if (Folder.isEmpty() || QFileInfo(Folder).isDir()) {
    return 0;
  }
  // The result is not a truth value: 1 is success and 2 is failure, so callers compare with 2. A
  // file of the same name makes mkpath fail and gives 2.
  return QDir().mkpath(Folder) ? 1 : 2;
}

bool FolderExists(const QString& Path)
{
  return !Path.isEmpty() && QFileInfo(Path).isDir();
}

bool FileOrFolderExists(const QString& Path, bool& IsFolder)
{
  // The system finds no file under "/a/x.txt/", so the slash is cut before asking.
  const QFileInfo info(WithoutTrailingSlash(Path));
  IsFolder = info.isDir();
  return !Path.isEmpty() && info.exists();
}

qint64 GetFileSize64(const QString& FileName)
{
  const QFileInfo info(FileName);
  if (!info.exists()) {
    return -1;
  }
  // A folder counts as 0 bytes, since size() would give the size of its directory record.
  return info.isDir() ? 0 : info.size();
}

bool GetFileSizeAndTime(const QString& FileName, qint64& Size, QDateTime& LastWrite)
{
  const QFileInfo info(FileName);
  if (!info.exists()) {
    // Size and LastWrite keep the caller's values here.
    return false;
  }
  Size = info.isDir() ? 0 : info.size();
  LastWrite = info.lastModified().toUTC();
  return true;
}

QDateTime GetFileModifiedTime(const QString& FileName)
{
  const QFileInfo info(FileName);
  return info.exists() ? info.lastModified().toLocalTime() : QDateTime();
}

QString FindFirstFileIn(const QString& Folder, const QString& Mask)
{
  const QFileInfoList entries = EntriesByMask(Folder, Mask, QDir::Files);
  return entries.isEmpty() ? QString() : WithoutTrailingSlash(Folder) + u'/' + entries.first().fileName();
}

void AddFileNamesByMask(QStringList& Strings, const QString& Folder, const QString& NameMask, const QString& Ext,
                        bool StripExt, bool NonEmptyOnly)
{
  for (const QFileInfo& entry : EntriesByMask(Folder, NameMask + u'.' + Ext, QDir::AllEntries)) {
    if (NonEmptyOnly && (entry.isDir() || entry.size() <= 0)) {
      continue;
    }
    QString name = entry.fileName();
    if (StripExt) {
      // Cut by length and not by text, because the mask ignores case: with Ext "txt", "A.TXT"
      // loses four characters and gives "A".
      name.chop(Ext.size() + 1);
    }
    Strings << name;
  }
}

void GetSubFolderList(QStringList& Strings, const QString& Folder, bool SkipDots)
{
  QDir::Filters kinds = QDir::Dirs | QDir::Hidden | QDir::System;
  if (SkipDots) {
    kinds |= QDir::NoDotAndDotDot;
  }
  Strings << QDir(Folder).entryList(kinds, QDir::Name | QDir::IgnoreCase);
}

bool CopyFileTo(const QString& Source, const QString& Dest)
{
  return !FolderExists(Source) && CopyOneFile(Source, Dest);
}

bool MoveFileTo(const QString& Source, const QString& Dest)
{
  if (QFileInfo(Source).isDir()) {
    // A folder is only renamed, which works within one file system. QFile::rename falls back to
    // copying and removing a file when the plain rename fails. Neither replaces an existing Dest.
    return !QFileInfo::exists(Dest) && QDir().rename(Source, Dest);
  }
  return QFile::rename(Source, Dest);
}

bool DeleteFileEx(const QString& FileName)
{
  return !FolderExists(FileName) && QFile::remove(FileName);
}

bool ShellCopyFiles(const QString& Source, const QString& Dest, quint16 Flags)
{
  return ShellFileOperation(Source, Dest, CopyTree);
}

bool ShellMoveFiles(const QString& Source, const QString& Dest, quint16 Flags)
{
  return ShellFileOperation(Source, Dest, MoveTree);
}

QString OldFileName(const QString& FileName)
{
  const QString name = NamePart(FileName);
  const int dot = name.lastIndexOf(u'.');
  // The dot is sought in the name part alone, then turned into a position in the full path. For
  // "/l/log.qzd2" that is 11 - 8 + 3 = 6, giving "/l/log.old.qzd2"; "/a.b/log" has no dot in its
  // name and gives "/a.b/log.old".
  const int at = dot < 0 ? FileName.size() : FileName.size() - name.size() + dot;
  return FileName.left(at) + QStringLiteral(".old") + FileName.mid(at);
}

bool RenameToOld(const QString& FileName)
{
  if (!QFileInfo(FileName).isFile()) {
    return true;
  }
  const QString oldName = OldFileName(FileName);
  // QFile::rename does not replace an existing file, so the earlier one must go first. If it can't
  // be removed, the rename fails and reports it.
  QFile::remove(oldName);
  return QFile::rename(FileName, oldName);
}

QString MakeDatedFileName(const QString& Folder, const QString& Ext, bool Unique)
{
  const QDateTime now = QDateTime::currentDateTime();
  // Folder is put in front as it stands, so it must already end in "/".
  const QString base = Folder + FormatDateByPattern(QStringLiteral("YYYYMMDD"), false, now.date()) + u'_' +
                       FormatTimeByPattern(QStringLiteral("HHMMSS"), false, now.time());
  const QString ext = Ext.isEmpty() || Ext.startsWith(u'.') ? Ext : u'.' + Ext;
  QString name = base;
  // Each number is added to base, not to the last try: with base.zip and base_1.zip taken, the
  // result is base_2. No file is created, so the name is not reserved.
  for (int n = 1; Unique && QFileInfo::exists(name + ext); ++n) {
    name = base + u'_' + QString::number(n);
  }
  return name;
}

bool WaitForFileAccess(const QString& FileName)
{
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      const bool free = TryExclusiveAccess(fd);
      ::close(fd);
      if (free) {
        return true;
      }
    }
    // A file that can't be opened yet is retried as well. When all tries fail, the calling thread
    // has been blocked for at least a second.
    QThread::msleep(100);
  }
  return false;
}

bool ShellOpen(const QString& FileName, const QString& Parameters)
{
  const QFileInfo info(FileName);
  // Parameters count only for an executable file; for other targets they are ignored and the
  // desktop decides how to open them.
  if (!Parameters.isEmpty() && info.isFile() && info.isExecutable()) {
    return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(Parameters));
  }
  // Opening through the desktop needs the GUI application of the program.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    return false;
  }
  // A text with a scheme such as http stays a web address; a relative name becomes a local file
  // under the current folder.
  return QDesktopServices::openUrl(QUrl::fromUserInput(FileName, QDir::currentPath(), QUrl::AssumeLocalFile));
}

bool OpenFolderAndSelect(const QString& FileName)
{
  const QString folder = QFileInfo(FileName).absolutePath();
  if (!FolderExists(folder)) {
    return false;
  }
  return ShellOpen(folder);
}

QString AddFolderIfMissing(const QString& FileName, const QString& Folder)
{
  if (FileName.isEmpty() || FileName.contains(u'/') || Folder.isEmpty()) {
    return FileName;
  }
  return WithoutTrailingSlash(Folder) + u'/' + FileName;
}

QString AddExtIfMissing(const QString& FileName, const QString& Ext)
{
  // Any dot in the name counts as an extension, but one in a folder does not: "/a.b/c" with Ext
  // "txt" gives "/a.b/c.txt".
  if (FileName.isEmpty() || NamePart(FileName).contains(u'.')) {
    return FileName;
  }
  return FileName + u'.' + Ext;
}

QString StripFolderIfSame(const QString& FileName, const QString& Folder)
{
  if (FileName.isEmpty()) {
    return FileName;
  }
  const QString folder = GetFolderOf(FileName);
  // "/d/a.txt" gives "a.txt" for the Folder "/d" as well as "/d/", and AddFolderIfMissing with the
  // same Folder restores the path.
  if (!folder.isEmpty() && WithoutTrailingSlash(folder) == WithoutTrailingSlash(Folder)) {
    return NamePart(FileName);
  }
  return FileName;
}

QString GetFolderOf(const QString& FileName)
{
  // Without a "/" lastIndexOf gives -1, so left(0) returns an empty folder.
  return FileName.left(FileName.lastIndexOf(u'/') + 1);
}

QString PerUserDataFolder()
{
  return QDir::homePath() + QStringLiteral("/.local/share/Zelqo/");
}

namespace {

// Where `cmake --install` puts the shipped data: beside bin/ for the main
// program, two folders up from lib/zelqo/ for the companion programs.
QString InstalledProgramFolder()
{
  const QString own = QCoreApplication::applicationDirPath();
  const QString fromBin = QDir::cleanPath(own + QStringLiteral("/../share/zelqo"));
  const QString fromLib = QDir::cleanPath(own + QStringLiteral("/../../share/zelqo"));
  // A program in /usr/bin and a companion in /usr/lib/zelqo both arrive at /usr/share/zelqo.
  return own.endsWith(QStringLiteral("/lib/zelqo")) ? fromLib : fromBin;
}

}  // namespace

QString ProgramFolderPath()
{
  const QString own = QCoreApplication::applicationDirPath();
  const QString installed = InstalledProgramFolder();
  // The program's own folder is also the answer when neither place has the data.
  return !FolderExists(own + QStringLiteral("/DATA")) && FolderExists(installed) ? installed : own;
}

bool IsInstalledProgramFolder(const QString& Folder)
{
  // cleanPath drops a trailing "/", so both spellings of the folder compare equal.
  return QDir::cleanPath(Folder) == InstalledProgramFolder() && FolderExists(Folder);
}

QString ChooseDataFolder(const QString& DSwitch, const QString& ProgramFolder)
{
  const bool ownFolder = QFileInfo(ProgramFolder).isWritable() && !IsInstalledProgramFolder(ProgramFolder);
  const QString base = ownFolder ? IncludeTrailingSlash(ProgramFolder) : PerUserDataFolder();
  if (DSwitch.isEmpty()) {
    return base;
  }
  QString folder = DSwitch;
  while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) {
    folder.chop(1);
  }
  folder = NativeStoredPath(folder, base);
  // cleanPath removes a trailing "/", so it has to be added last.
  return IncludeTrailingSlash(QDir::cleanPath(folder));
}

QString CompanionDataFolder()
{
  const QString folder = ChooseDataFolder(QString(), ProgramFolderPath());
  QDir().mkpath(folder);
  return folder;
}
