#pragma once
// The system's file layer: whole-file reads and writes with the system's error
// boxes, text files by byte-order mark, a read-only mapped file, line I/O on
// open files, folder and file queries, copy/move/delete and dated file names.
// Stateless free functions, safe on any thread (error boxes go through MSG,
// which shows them on the main thread). A rewrite never leaves half a file.

#include "platform/CodePage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;

// A whole file mapped read-only into memory. Belongs to one thread at a time.
class TMappedFile {
public:
  TMappedFile() = default;
  explicit TMappedFile(const QString& AFileName);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  // Maps the whole file read-only (unmapping what was mapped before). An empty
  // or missing file leaves Content null and Size 0; other processes may go on
  // reading and writing the file.
  void MapFile(const QString& AFileName);
  void UnMapFile();

  const char* Content() const { return FContent; }
  qint64 Size() const { return FSize; }

private:
  const char* FContent = nullptr;
  qint64 FSize = 0;
};

// --- Whole files and text ---------------------------------------------------

// All bytes of the file; a missing file gives empty bytes and true. On a read
// error the error box is shown, Bytes holds what was read, and false returned.
bool ReadFromFile(const QString& FileName, QByteArray& Bytes);

// ReadFromFile, then decoded: with Encoding teNone the byte-order mark decides
// (and is skipped), else the 8-bit code page; a given Encoding is used as is,
// its own mark skipped. False on a read error.
bool ReadTextFromFile(const QString& FileName, TTextEncoding Encoding, QString& Text);

// Writes Bytes (then CR LF with AddCRLF). Without Append, or when the file is
// missing, the file is replaced whole: the bytes go to a temporary file in the
// same folder that replaces the old file only when complete, so a failed write
// keeps the old content. Append adds in place. Errors show the error box and
// return false.
bool WriteToFile(const QString& FileName, const QByteArray& Bytes, bool Append = false, bool AddCRLF = false);

// Text encoded without a byte-order mark (teNone: the 8-bit code page) and
// written by WriteToFile without CR LF. An empty text writes nothing and
// leaves the file as it is (true).
bool WriteTextToFile(const QString& FileName, const QString& Text, TTextEncoding Encoding = teNone,
                     bool Append = false);

// Calls LineProc(text, length) for each line of the mapped file: a line ends at
// CR or LF and the runs of CR and LF between lines are passed over, so empty
// lines are never reported. False when the file is missing, empty or can't be
// mapped.
bool ForEachFileLine(const QString& FileName, const std::function<void(const char* Text, int Length)>& LineProc);

// --- Lines on files opened by the caller (QFile, opened in the needed mode) -

qint64 GetHandleFileSize(const QFile& File);
qint64 GetHandleFilePos(const QFile& File);
// True when the position is at or behind the end.
bool IsHandleAtEof(const QFile& File);
// Writes Text then CR LF; the wide form writes the 8-bit code page. False on
// a write error.
bool FileWriteLnAnsi(QFile& File, const QByteArray& Text);
bool FileWriteLn(QFile& File, const QString& Text);
// Reads up to LF or the end of the file. Every CR is dropped wherever it
// stands; the LF is not part of the line. The wide form decodes the 8-bit
// code page.
void FileReadLnAnsi(QFile& File, QByteArray& Line);
void FileReadLn(QFile& File, QString& Line);

// --- Folders and files --------------------------------------------------------

// 0 when the folder exists or Folder is empty, 1 when it was created with all
// missing parents, 2 when it could not be created.
int ForceFolder(const QString& Folder);
// True when Path names an existing folder; a trailing "/" is ignored.
bool FolderExists(const QString& Path);
// True when Path exists; IsFolder tells whether it is a folder.
bool FileOrFolderExists(const QString& Path, bool& IsFolder);
// The size in bytes; -1 when the file is missing.
qint64 GetFileSize64(const QString& FileName);
// Size and last-write time (UTC); false when the file is missing.
bool GetFileSizeAndTime(const QString& FileName, qint64& Size, QDateTime& LastWrite);
// The last-write time in local time; invalid when the file is missing.
QDateTime GetFileModifiedTime(const QString& FileName);

// Folder + "/" + name of the first entry matching the wildcard Mask that is
// not a folder; empty when none.
QString FindFirstFileIn(const QString& Folder, const QString& Mask);
// Adds the names of the entries of Folder matching NameMask + "." + Ext, in
// directory order (matching folders included). NonEmptyOnly skips entries of
// size 0, folders among them; StripExt cuts "." + Ext off each name.
void AddFileNamesByMask(QStringList& Strings, const QString& Folder, const QString& NameMask, const QString& Ext,
                        bool StripExt, bool NonEmptyOnly);
// Adds the names of the sub-folders of Folder; "." and ".." only without
// SkipDots.
void GetSubFolderList(QStringList& Strings, const QString& Folder, bool SkipDots);

// Copy (overwriting Dest), move/rename and delete; true on success.
bool CopyFileTo(const QString& Source, const QString& Dest);
bool MoveFileTo(const QString& Source, const QString& Dest);
bool DeleteFileEx(const QString& FileName);

// Copies or moves the files and folders that Source names (a path, or a folder
// and a wildcard file mask) into the folder Dest, folders recursively,
// replacing files of the same name. A single source may also be copied to a new
// name when Dest is not an existing folder. Flags are the shell's dialog and
// confirmation options, which have no meaning here. True on success.
bool ShellCopyFiles(const QString& Source, const QString& Dest, quint16 Flags = 0);
bool ShellMoveFiles(const QString& Source, const QString& Dest, quint16 Flags = 0);

// The ".old" name of a file: log.qzd2 gives log.old.qzd2.
QString OldFileName(const QString& FileName);
// log.qzd2 becomes log.old.qzd2, replacing an earlier one; nothing happens
// (true) when the file is missing. False when the rename failed.
bool RenameToOld(const QString& FileName);

// Folder + local "YYYYMMDD_HHMMSS"; with Unique, "_1", "_2" ... is added until
// no file of that name + Ext exists. Ext ("zip" or ".zip") is not part of the
// result.
QString MakeDatedFileName(const QString& Folder, const QString& Ext, bool Unique);

// Tries 10 times, 100 ms apart, to take the file for exclusive use (no other
// process holds a lock on it) and lets it go again. True when it could.
bool WaitForFileAccess(const QString& FileName);

// Opens a file, folder or web address with the desktop's associated program;
// an executable file with Parameters is started with them.
bool ShellOpen(const QString& FileName, const QString& Parameters = QString());
// Opens the file manager on the file's folder.
bool OpenFolderAndSelect(const QString& FileName);

// FileName when it has a folder; else Folder + "/" + FileName; empty for an
// empty FileName.
QString AddFolderIfMissing(const QString& FileName, const QString& Folder);
// FileName when it has an extension; else FileName + "." + Ext; empty for an
// empty FileName.
QString AddExtIfMissing(const QString& FileName, const QString& Ext);
// Only the file name when the file lies directly in Folder, else FileName
// unchanged; empty for an empty FileName. Stores paths relative to a folder.
QString StripFolderIfSame(const QString& FileName, const QString& Folder);
// The folder part of FileName with its trailing "/".
QString GetFolderOf(const QString& FileName);

// The per-user data folder: ~/.local/share/Zelqo/.
QString PerUserDataFolder();

// The program folder, without a trailing "/": the running program's own
// folder when it holds the shipped data (a build tree, or the programs
// unpacked into one folder), else the installed one beside it,
// <prefix>/share/zelqo for a program in <prefix>/bin.
QString ProgramFolderPath();
// True for the installed program folder <prefix>/share/zelqo of the running
// program: it is read only even where the user could write it, so it is
// never the data folder.
bool IsInstalledProgramFolder(const QString& Folder);

// The data folder, with a trailing "/": DSwitch (the D switch's value) when
// given, taken under the base folder when relative; the base folder
// otherwise. The base folder is ProgramFolder when it is writable and not an
// installed program folder, else the per-user data folder. The main program and its companions share the rule.
QString ChooseDataFolder(const QString& DSwitch, const QString& ProgramFolder);
// The data folder of a companion program (the keying server, the recorder):
// the same rule for its own program folder; created when missing.
QString CompanionDataFolder();
