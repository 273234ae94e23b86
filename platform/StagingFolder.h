#pragma once
// `TStagingFolder`: a private folder beside a file that is about to be
// replaced (Target.XXXXXX<Suffix>), where the new file is made whole before
// it takes Target's name. The folder is locked (flock) while the object
// lives, so that another run tells it from the leftover of a killed one;
// making one first removes such leftovers of Target. The folder goes, with
// whatever is still in it, when the object does. Any thread; shows no box.

#include <QString>

// How a finished file takes its target's name: rename(2). Tests hand in one
// that fails.
class TFileRenamer {
public:
  virtual ~TFileRenamer() = default;
  // False, errno set, when the rename failed.
  virtual bool Rename(const QString& From, const QString& To);
};

class TStagingFolder {
public:
  TStagingFolder() = default;
  ~TStagingFolder();
  TStagingFolder(const TStagingFolder&) = delete;
  TStagingFolder& operator=(const TStagingFolder&) = delete;

  // Removes the leftovers of killed runs for Target, then makes the folder.
  // False with Error set when it cannot be made.
  bool Create(const QString& Target, const QString& Suffix, QString* Error = nullptr);
  // The path of Name inside the folder.
  QString FilePath(const QString& Name) const;
  // Puts the file Name of the folder in Target's place: its bytes reach the
  // disk, then it is renamed over Target and the rename is made durable.
  // False with Error set; Target then stays as it was. Renamer, when
  // given, does the rename.
  bool MoveIntoPlace(const QString& Name, QString* Error = nullptr, TFileRenamer* Renamer = nullptr);

private:
  QString FTarget;
  QString FPath;
  int FLock = -1;
};

// Removes what runs that were killed while writing Target left beside it:
// every entry named Target.XXXXXX<Suffix> (or with more after it, like the
// journal of a database) that no living run holds locked.
void RemoveStagingLeftovers(const QString& Target, const QString& Suffix);
