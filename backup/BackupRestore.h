#pragma once
// The work of the backup restore tool: reads a backup archive (its entries
// and the path information "PathInfo.ini") and extracts the ticked entries.
// A restore never writes outside its folders, never replaces a file another
// program holds or while the main program of this program folder runs, asks
// once before it starts, keeps every file it replaces in a
// "RestoreBackup_YYYYMMDD_HHMMSS" folder, and writes each file under a
// temporary name that replaces the old file only once it is complete and its
// checksum matched. Main thread only; messages go through MSG.

#include <QString>

#include <vector>

struct zip;

// One row of the file list: an entry of the archive and its tick.
struct TArchiveFileRow {
  QString ArchivFileName;
  bool Restore = true;
  qint64 Index = -1;  // the entry's index in the archive
};

enum TArchiveOpenResult {
  aorNoFile,      // the name names no file: nothing happens
  aorOpened,      // the entries are listed
  aorNotArchive,  // not a readable ZIP archive; the list stays empty
};

enum TRestoreResult {
  rrRestored,   // every ticked file is in place
  rrNothing,    // nothing was ticked
  rrRefused,    // refused before anything was written
  rrCancelled,  // the operator did not confirm
  rrFailed,     // an extraction failed; files restored before it stay
};

class TBackupRestore {
public:
  // ProgramFolder is the folder whose main program must not run meanwhile.
  explicit TBackupRestore(const QString& ProgramFolder);
  ~TBackupRestore();
  TBackupRestore(const TBackupRestore&) = delete;
  TBackupRestore& operator=(const TBackupRestore&) = delete;

  // Empties the list and the path information, then reads FileName when it
  // names a file. A file that cannot be read shows "Error open archiv:"; an
  // archive without path information is listed and shows that it cannot be
  // restored.
  TArchiveOpenResult Open(const QString& FileName);
  void Close();

  std::vector<TArchiveFileRow>& Rows() { return FRows; }
  // The data folder that was backed up, and the folder of a log database
  // that lay outside it; each with a trailing "/", empty until read.
  const QString& WorkDir() const { return FWorkDir; }
  const QString& LogDir() const { return FLogDir; }
  // True when the archive holds its path information.
  bool CanRestore() const { return FZip != nullptr && !FWorkDir.isEmpty(); }

  // Where the entry Name goes when restored into RestorePath: the log
  // database of the "Log=" line (the one database at the archive's root) to
  // LogDir while RestorePath is still WorkDir; every other entry below
  // RestorePath with its relative path. Empty for a name that is absolute,
  // holds "..", or would lead outside its folder.
  QString Destination(const QString& Name, const QString& RestorePath) const;

  // Extracts the ticked rows into RestorePath (see the class comment).
  TRestoreResult Restore(const QString& RestorePath);

private:
  bool ReadPathInfo(qint64 Index);
  QString RootFor(const QString& Name, const QString& RestorePath) const;
  bool IsSymbolicLink(qint64 Index) const;
  bool MainProgramRuns() const;
  bool ExtractEntry(const TArchiveFileRow& Row, const QString& Root, const QString& Dest);

  QString FProgramFolder;
  zip* FZip = nullptr;
  std::vector<TArchiveFileRow> FRows;
  QString FWorkDir;
  QString FLogDir;
};
