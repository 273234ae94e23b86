/*
 * Exercises the file helpers against real files in a temporary folder: reading and writing, text
 * encodings, lines, mapping, listing, copying, moving, path texts and waiting for locked files.
 * Each test puts its files in place through the fixture, calls a helper and compares the result
 * with what is on disk. Failures are checked twice where a message is due, by the return value and
 * by the boxes that the recording sink collected.
 */
#include "Utils/FileUtils.h"

#include "Utils/MessageBox.h"

#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace {

// Gives each test its own empty folder, which is removed with the fixture.
class FileUtilsTest : public ::testing::Test {
protected:
  QString Path(const QString& Name) const { return FDir.filePath(Name); }

  QByteArray Content(const QString& Name) const
  {
    QFile file(Path(Name));
    // The marker text keeps a file that can't be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  void Put(const QString& Name, const QByteArray& Bytes) const
  {
    // Names may contain folders, such as "src/sub/b.txt", so the parent folders are created first.
    QDir().mkpath(QFileInfo(Path(Name)).absolutePath());
    QFile file(Path(Name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
  }

  QStringList Names() const
  {
    // Hidden entries are listed too, so a leftover temporary file would show up even under a dot
    // name.
    return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QTemporaryDir FDir;
};

// A folder this process can't create files in: a folder made read-only, or,
// where permissions don't bind (running as root), the kernel's /sys.
QString UnwritableFolder(const QString& Folder)
{
  QDir().mkpath(Folder);
  QFile::setPermissions(Folder, QFile::ReadOwner | QFile::ExeOwner);
  // Asks the system for the real answer, because root can write to the folder whatever its mode
  // bits say.
  return ::access(QFile::encodeName(Folder).constData(), W_OK) == 0 ? QStringLiteral("/sys") : Folder;
}

}  // namespace

TEST_F(FileUtilsTest, ReadMissingFileIsEmptyNotAnError)
{
  // Starts with content, so the check below proves that the buffer is emptied.
  QByteArray bytes = "x";
  EXPECT_TRUE(ReadFromFile(Path("none"), bytes));
  EXPECT_TRUE(bytes.isEmpty());
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(FileUtilsTest, ReadErrorShowsTheBoxAndReturnsFalse)
{
  QByteArray bytes;
  EXPECT_FALSE(ReadFromFile(FDir.path(), bytes));  // a folder can't be read as a file
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, u"Error!");
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("Error read from file: ") + FDir.path() +
                                                QStringLiteral("\r\n")));
}

TEST_F(FileUtilsTest, ReadTextByByteOrderMark)
{
  const QString text = QStringLiteral("Grüße ✓\r\nzwei");
  struct TCase {
    QByteArray Bytes;
    TTextEncoding Encoding;
  };
  // utf16() gives the machine's own byte order, so these bytes are little-endian only on a
  // little-endian machine.
  const QByteArray le(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  QByteArray be;
  for (QChar c : text) {
    // High byte first: the check mark U+2713 becomes 27 13.
    be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  // With teNone a byte order mark decides the encoding, and text without one is read as UTF-8.
  // With teUtf16LE the mark is optional. In no case does the mark become part of the text.
  const TCase cases[] = {
      {QByteArray("\xFF\xFE") + le, teNone},
      {QByteArray("\xFE\xFF") + be, teNone},
      {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), teNone},
      {text.toUtf8(), teNone},
      {le, teUtf16LE},
      {QByteArray("\xFF\xFE") + le, teUtf16LE},
  };
  for (const TCase& c : cases) {
    Put("t.txt", c.Bytes);
    QString read;
    EXPECT_TRUE(ReadTextFromFile(Path("t.txt"), c.Encoding, read));
    EXPECT_EQ(read, text) << c.Bytes.toHex().toStdString();
  }
  QString read = "x";
  EXPECT_TRUE(ReadTextFromFile(Path("missing.txt"), teNone, read));
  EXPECT_TRUE(read.isEmpty());
}

TEST_F(FileUtilsTest, WriteReplacesAppendsAndAddsLineEnds)
{
  EXPECT_TRUE(WriteToFile(Path("w.txt"), "old old old"));
  // The third argument appends, the fourth adds a line end after the bytes.
  EXPECT_TRUE(WriteToFile(Path("w.txt"), "new", false, true));
  EXPECT_EQ(Content("w.txt"), "new\r\n");
  EXPECT_TRUE(WriteToFile(Path("w.txt"), "more", true));
  EXPECT_EQ(Content("w.txt"), "new\r\nmore");
  // Appending to a file that doesn't exist creates it.
  EXPECT_TRUE(WriteToFile(Path("fresh.txt"), "a", true, true));
  EXPECT_EQ(Content("fresh.txt"), "a\r\n");
  EXPECT_EQ(Names(), QStringList({"fresh.txt", "w.txt"}));  // no temporary file stays behind
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(FileUtilsTest, WriteTextEncodesWithoutMarkAndEmptyTextWritesNothing)
{
  EXPECT_TRUE(WriteTextToFile(Path("t.txt"), QStringLiteral("ä"), teUtf16LE));
  // The length is given because the second byte is zero and would otherwise end the literal:
  // U+00E4 is E4 00 in little-endian order.
  EXPECT_EQ(Content("t.txt"), QByteArray("\xE4\x00", 2));
  EXPECT_TRUE(WriteTextToFile(Path("t.txt"), QStringLiteral("ä")));
  EXPECT_EQ(Content("t.txt"), "\xC3\xA4");
  // Empty text leaves an existing file untouched instead of emptying it, and below it does not
  // create a new one.
  EXPECT_TRUE(WriteTextToFile(Path("t.txt"), QString()));
  EXPECT_EQ(Content("t.txt"), "\xC3\xA4");
  EXPECT_TRUE(WriteTextToFile(Path("none.txt"), QString()));
  EXPECT_FALSE(QFile::exists(Path("none.txt")));
}

TEST_F(FileUtilsTest, WriteErrorsShowTheBoxAndReturnFalse)
{
  // The three failures are an empty name, a folder without write permission and a folder that
  // doesn't exist. The boxes are checked in this order. A write does not create missing folders.
  EXPECT_FALSE(WriteToFile(QString(), "x"));
  EXPECT_FALSE(WriteToFile(UnwritableFolder(Path("ro")) + "/x.txt", "x"));
  EXPECT_FALSE(WriteToFile(Path("no/such/folder/x.txt"), "x", true));
  const std::vector<TRecordedMessage> boxes = TestMessages().Messages();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Text, MessageBoxText(QStringLiteral("WriteToFile: File name is empty!")));
  EXPECT_TRUE(boxes[1].Text.contains(u"Error write to file: "));
  EXPECT_TRUE(boxes[2].Text.contains(QStringLiteral("Error write to file: ") + Path("no/such/folder/x.txt") +
                                     QStringLiteral("\r\n")));
  for (const TRecordedMessage& box : boxes) {
    EXPECT_EQ(box.Caption, u"Error!");
    EXPECT_EQ(box.Flags, unsigned(mbIconError));
  }
}

// A write that runs out of room (here: the file-size limit of the process)
// leaves the old file as it was and no temporary file behind.
TEST_F(FileUtilsTest, FailedRewriteKeepsTheOldContent)
{
  Put("keep.txt", "old content");
  // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error that the helper can handle.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again afterwards. The 64 KiB written below
  // are far above these 4096 bytes.
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The limit holds for the whole process, so this is the only call made under it and the checks
  // wait until it is restored.
  const bool written = WriteToFile(Path("keep.txt"), QByteArray(64 * 1024, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(Content("keep.txt"), "old content");
  EXPECT_EQ(Names(), QStringList({"keep.txt"}));
  EXPECT_EQ(TestMessages().Count(), 1u);
}

TEST_F(FileUtilsTest, ForEachFileLineSkipsEmptyLines)
{
  Put("l.txt", "a\r\n\r\nb");
  QStringList lines;
  // The last line counts although no line end follows it.
  EXPECT_TRUE(ForEachFileLine(Path("l.txt"),
                              [&](const char* text, int length) { lines << QString::fromLatin1(text, length); }));
  EXPECT_EQ(lines, QStringList({"a", "b"}));
  Put("empty.txt", "");
  // An empty file gives false just like one that doesn't exist, so the result alone can't tell
  // them apart.
  EXPECT_FALSE(ForEachFileLine(Path("empty.txt"), [](const char*, int) {}));
  EXPECT_FALSE(ForEachFileLine(Path("missing.txt"), [](const char*, int) {}));
}

TEST_F(FileUtilsTest, MappedFile)
{
  TMappedFile missing(Path("missing"));
  // A failed mapping is seen by the null pointer and size 0, the same state that UnMapFile leaves
  // behind.
  EXPECT_EQ(missing.Content(), nullptr);
  EXPECT_EQ(missing.Size(), 0);

  Put("m.bin", "mapped");
  TMappedFile mapped(Path("m.bin"));
  ASSERT_NE(mapped.Content(), nullptr);
  EXPECT_EQ(QByteArray(mapped.Content(), mapped.Size()), "mapped");
  mapped.UnMapFile();
  EXPECT_EQ(mapped.Content(), nullptr);
  EXPECT_EQ(mapped.Size(), 0);
}

TEST_F(FileUtilsTest, LinesOnOpenFiles)
{
  QFile file(Path("h.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  EXPECT_TRUE(FileWriteLn(file, QStringLiteral("ä")));
  EXPECT_TRUE(FileWriteLnAnsi(file, "x\ry"));
  file.write("\nlast");
  // "ä" is two bytes plus CR LF, 4 in all; "x", CR, "y" plus CR LF are 5; and "\nlast" is 5 more,
  // giving 14.
  EXPECT_EQ(GetHandleFileSize(file), 14);
  EXPECT_TRUE(IsHandleAtEof(file));
  // Reading and writing share one position, so it has to go back to the start.
  file.seek(0);
  QString line;
  FileReadLn(file, line);
  EXPECT_EQ(line, u"ä");
  // The position stands right after the first line's 4 bytes, so line reads can be mixed with
  // other access to the same file.
  EXPECT_EQ(GetHandleFilePos(file), 4);
  QByteArray bytes;
  FileReadLnAnsi(file, bytes);
  EXPECT_EQ(bytes, "xy");  // every CR is dropped
  FileReadLnAnsi(file, bytes);
  // The lone LF written before "last" is a line of its own and is returned as empty, not skipped
  // as in ForEachFileLine.
  EXPECT_EQ(bytes, "");
  FileReadLnAnsi(file, bytes);
  EXPECT_EQ(bytes, "last");
  EXPECT_TRUE(IsHandleAtEof(file));
}

TEST_F(FileUtilsTest, FoldersAndQueries)
{
  Put("file.txt", "12345");
  // The result is 0 when there is nothing to create, 1 when the folder was created, with its
  // parents, and 2 when that failed, here because a file stands in the way.
  EXPECT_EQ(ForceFolder(QString()), 0);
  EXPECT_EQ(ForceFolder(FDir.path()), 0);
  EXPECT_EQ(ForceFolder(Path("a/b/c")), 1);
  EXPECT_EQ(ForceFolder(Path("file.txt/sub")), 2);
  EXPECT_TRUE(FolderExists(Path("a/b/")));
  EXPECT_FALSE(FolderExists(Path("file.txt")));
  EXPECT_FALSE(FolderExists(QString()));
  bool isFolder = false;
  EXPECT_TRUE(FileOrFolderExists(Path("a/"), isFolder));
  EXPECT_TRUE(isFolder);
  EXPECT_TRUE(FileOrFolderExists(Path("file.txt"), isFolder));
  EXPECT_FALSE(isFolder);
  EXPECT_FALSE(FileOrFolderExists(Path("none"), isFolder));
  EXPECT_EQ(GetFileSize64(Path("file.txt")), 5);
  // -1 marks a file that can't be found, since 0 is a valid size.
  EXPECT_EQ(GetFileSize64(Path("none")), -1);
  qint64 size = 0;
  QDateTime time;
  EXPECT_TRUE(GetFileSizeAndTime(Path("file.txt"), size, time));
  EXPECT_EQ(size, 5);
  // Allows a minute between writing the file and this check; secsTo compares moments, whatever
  // time zone each value is in.
  EXPECT_LE(qAbs(time.secsTo(QDateTime::currentDateTimeUtc())), 60);
  EXPECT_FALSE(GetFileSizeAndTime(Path("none"), size, time));
  EXPECT_FALSE(GetFileModifiedTime(Path("none")).isValid());
  EXPECT_EQ(GetFileModifiedTime(Path("file.txt")).timeSpec(), Qt::LocalTime);
}

TEST_F(FileUtilsTest, ListsByMask)
{
  Put("b.lng", "x");
  Put("A.LNG", "x");
  Put("empty.lng", "");
  Put("other.txt", "x");
  QDir().mkpath(Path("dir.lng"));
  QStringList names;
  // The fifth argument cuts off the extension, the sixth leaves out folders and empty files.
  // Extensions match in either letter case, so A.LNG is found.
  AddFileNamesByMask(names, FDir.path(), "*", "lng", true, false);
  EXPECT_EQ(names, QStringList({"A", "b", "dir", "empty"}));
  names.clear();
  AddFileNamesByMask(names, FDir.path(), "*", "lng", false, true);
  EXPECT_EQ(names, QStringList({"A.LNG", "b.lng"}));
  EXPECT_EQ(FindFirstFileIn(FDir.path(), "*.lng"), Path("A.LNG"));
  EXPECT_EQ(FindFirstFileIn(FDir.path(), "*.zip"), QString());
  names.clear();
  AddFileNamesByMask(names, FDir.path(), "*", "*", false, false);
  // The four files and the folder: with the last argument false, "dir.lng" and the empty file
  // count too.
  EXPECT_EQ(names.size(), 5);
  QStringList folders;
  // The last argument leaves out the "." and ".." entries.
  GetSubFolderList(folders, FDir.path(), true);
  EXPECT_EQ(folders, QStringList({"dir.lng"}));
  folders.clear();
  GetSubFolderList(folders, FDir.path(), false);
  EXPECT_EQ(folders, QStringList({".", "..", "dir.lng"}));
}

TEST_F(FileUtilsTest, CopyMoveDeleteAndRenameToOld)
{
  Put("s.txt", "source");
  Put("d.txt", "dest");
  EXPECT_TRUE(CopyFileTo(Path("s.txt"), Path("d.txt")));
  EXPECT_EQ(Content("d.txt"), "source");
  EXPECT_FALSE(CopyFileTo(Path("none"), Path("x.txt")));
  EXPECT_FALSE(MoveFileTo(Path("s.txt"), Path("d.txt")));  // a move never replaces
  // Works only because the refused move above left s.txt where it was.
  EXPECT_TRUE(MoveFileTo(Path("s.txt"), Path("m.txt")));
  EXPECT_TRUE(DeleteFileEx(Path("m.txt")));
  EXPECT_FALSE(DeleteFileEx(Path("m.txt")));

  Put("x.ini", "new");
  Put("x.old.ini", "earlier");
  // "old" goes before the extension, and an earlier old file is replaced. A name without extension
  // gets ".old" at the end, and a file that doesn't exist counts as success.
  EXPECT_TRUE(RenameToOld(Path("x.ini")));
  EXPECT_EQ(Content("x.old.ini"), "new");
  EXPECT_FALSE(QFile::exists(Path("x.ini")));
  Put("noext", "n");
  EXPECT_TRUE(RenameToOld(Path("noext")));
  EXPECT_EQ(Content("noext.old"), "n");
  EXPECT_TRUE(RenameToOld(Path("none.ini")));
}

TEST_F(FileUtilsTest, ShellCopyAndMoveWholeFolders)
{
  Put("src/a.txt", "a");
  Put("src/sub/b.txt", "b");
  Put("dst/a.txt", "old");
  // "*.*" means every name, as on Windows: the folder "sub" has no dot and is copied as well.
  EXPECT_TRUE(ShellCopyFiles(Path("src/*.*"), Path("dst")));
  EXPECT_EQ(Content("dst/a.txt"), "a");
  EXPECT_EQ(Content("dst/sub/b.txt"), "b");
  // The target doesn't exist, so the folder is copied under the new name, giving copy/sub and not
  // copy/src/sub.
  EXPECT_TRUE(ShellCopyFiles(Path("src"), Path("copy")));  // a single source to a new name
  EXPECT_EQ(Content("copy/sub/b.txt"), "b");
  EXPECT_FALSE(ShellCopyFiles(Path("src"), Path("src/sub")));  // never into itself
  EXPECT_FALSE(ShellCopyFiles(Path("none/*.txt"), Path("dst")));

  EXPECT_TRUE(ShellMoveFiles(Path("src/*"), Path("moved")));
  EXPECT_EQ(Content("moved/sub/b.txt"), "b");
  // The mask moves what is in the folder; the folder itself stays, empty.
  EXPECT_TRUE(QDir(Path("src")).isEmpty());
  Put("src/a.txt", "again");
  // Unlike MoveFileTo, this replaces a file of the same name in the target folder.
  EXPECT_TRUE(ShellMoveFiles(Path("src/a.txt"), Path("moved")));  // replaces within a folder
  EXPECT_EQ(Content("moved/a.txt"), "again");
}

TEST_F(FileUtilsTest, PathTexts)
{
  struct TCase {
    QString Got;
    QString Expected;
  };
  // A folder is added only to a bare name, and an empty name stays empty. Only a dot in the last
  // part of a path counts as an extension, so "/a.b/log" still gets one. The folder is cut off
  // only when the file lies directly in it, not in a subfolder.
  const TCase cases[] = {
      {AddFolderIfMissing("log.qzd2", "/data/"), "/data/log.qzd2"},
      {AddFolderIfMissing("log.qzd2", "/data"), "/data/log.qzd2"},
      {AddFolderIfMissing("/x/log.qzd2", "/data/"), "/x/log.qzd2"},
      {AddFolderIfMissing("", "/data/"), ""},
      {AddExtIfMissing("log", "adi"), "log.adi"},
      {AddExtIfMissing("log.txt", "adi"), "log.txt"},
      {AddExtIfMissing("/a.b/log", "adi"), "/a.b/log.adi"},
      {AddExtIfMissing("", "adi"), ""},
      {StripFolderIfSame("/data/log.qzd2", "/data/"), "log.qzd2"},
      {StripFolderIfSame("/data/log.qzd2", "/data"), "log.qzd2"},
      {StripFolderIfSame("/data/sub/log.qzd2", "/data"), "/data/sub/log.qzd2"},
      {StripFolderIfSame("", "/data"), ""},
      {GetFolderOf("/data/log.qzd2"), "/data/"},
      {GetFolderOf("log.qzd2"), ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Got, c.Expected);
  }
}

TEST_F(FileUtilsTest, DatedFileNameIsMadeUnique)
{
  const QString folder = FDir.path() + u'/';
  // The extension is used only to look for existing files; the returned name has none.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(folder) + QStringLiteral("\\d{8}_\\d{6}$"))
          .match(MakeDatedFileName(folder, ".zip", false))
          .hasMatch());
  // Retried in case the clock passes a second boundary between the calls.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const QString plain = MakeDatedFileName(folder, "zip", false);
    // Takes the name, so the calls with the last argument true must move on to "_1", whether the
    // extension comes with a dot or not.
    Put(QFileInfo(plain).fileName() + ".zip", "x");
    const QString dotted = MakeDatedFileName(folder, ".zip", true);
    const QString bare = MakeDatedFileName(folder, "zip", true);
    // Both names must carry the same second as the plain one. Otherwise the taken name was not in
    // question and the round proves nothing.
    if (dotted.startsWith(plain) && bare.startsWith(plain)) {
      EXPECT_EQ(dotted, plain + "_1");
      EXPECT_EQ(bare, plain + "_1");
      return;
    }
  }
  ADD_FAILURE() << "the clock kept moving";
}

// Another process holding the file, with either kind of lock Linux programs
// take (flock, or a POSIX record lock as SQLite takes), keeps it busy.
TEST_F(FileUtilsTest, WaitForFileAccessSeesLocksOfOtherProcesses)
{
  // A second process is needed because POSIX record locks never conflict within one process.
  Put("db.qzd2", "data");
  EXPECT_TRUE(WaitForFileAccess(Path("db.qzd2")));
  for (const bool recordLock : {false, true}) {
    int locked[2];
    int release[2];
    // Through one pipe the child reports that it has tried to lock; the other keeps it waiting,
    // and holding the lock, until the parent lets go.
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    // Encoded before the fork, since this allocates memory, which the child must not do.
    const QByteArray name = QFile::encodeName(Path("db.qzd2"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child closes its copy of the release pipe's write end. While it held one, its read would
    // not end when the parent closes the other.
    if (child == 0) {
      // Only async-signal-safe calls in the child.
      ::close(release[1]);
      const int fd = ::open(name.constData(), O_RDWR);
      // With start and length zero the record lock covers the whole file.
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const bool ok = recordLock ? ::fcntl(fd, F_SETLK, &lock) == 0 : ::flock(fd, LOCK_EX) == 0;
      char c = ok ? '1' : '0';
      (void)!::write(locked[1], &c, 1);
      (void)!::read(release[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has reported, so the check below can't run before the lock is taken.
    ASSERT_EQ(::read(locked[0], &c, 1), 1);
    EXPECT_EQ(c, '1');
    // The child still holds the lock here. Closing the release pipe then ends its read and the
    // process, and waitpid makes sure that the lock is gone before access is tried again.
    EXPECT_FALSE(WaitForFileAccess(Path("db.qzd2"))) << "record lock " << recordLock;
    ::close(release[1]);
    ::waitpid(child, nullptr, 0);
    ::close(release[0]);
    ::close(locked[0]);
    ::close(locked[1]);
    EXPECT_TRUE(WaitForFileAccess(Path("db.qzd2")));
  }
  EXPECT_FALSE(WaitForFileAccess(Path("missing")));
}
