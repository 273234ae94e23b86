#pragma once
// The spool of an intake (the log network, a decoder link): every QSO
// datagram the intake takes in is appended to its spool file in the data
// folder and synced before it is queued for the log, so a crash while it
// waits (behind an import, in the write queue) loses nothing; the next start
// writes what the log never took. An entry is marked done once its write into
// the log has run, stored, refused and reported, or found a duplicate; when
// every entry is done the file is emptied. An entry written into the log just
// before a crash that kept its mark from the file is taken again at the next
// start, and the duplicate rule of every intake keeps it from being stored
// twice. A damaged tail (a crash in the middle of an append) is skipped.
// Append runs on the listener's thread, everything else on the main thread.

#include <QByteArray>
#include <QString>

#include <mutex>
#include <set>
#include <vector>

struct TIntakeEntry {
  quint64 Id = 0;
  QString Sender;
  QByteArray Data;
};

class TIntakeSpool {
public:
  // DataFolder/DATA/<Name>.spool; what a run before left undone is read at
  // once and given by TakeUndone.
  TIntakeSpool(const QString& DataFolder, const QString& Name);
  ~TIntakeSpool();
  TIntakeSpool(const TIntakeSpool&) = delete;
  TIntakeSpool& operator=(const TIntakeSpool&) = delete;

  QString FileName() const { return FFileName; }
  // Appends Entries in one write and syncs it, setting their ids. False with
  // Error when the file could not be written: the entries then still go to
  // the log, only not safe from a crash.
  bool Append(std::vector<TIntakeEntry>& Entries, QString& Error);
  // The entries of Ids are in the log.
  void MarkDone(const std::vector<quint64>& Ids);
  // The entries a run before left undone, once; they stay undone until
  // MarkDone.
  std::vector<TIntakeEntry> TakeUndone();
  // Entries appended and not marked done.
  size_t Undone() const;

private:
  void ReadFile();
  bool WriteFrame(const QByteArray& Frame, QString& Error);
  void EmptyWhenAllDone();

  const QString FFileName;
  mutable std::mutex FLock;
  int FFile = -1;
  quint64 FNextId = 1;
  std::set<quint64> FUndone;
  std::vector<TIntakeEntry> FLeftOver;
};
