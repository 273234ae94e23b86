#pragma once
// `TFaultVfs`, a test file-system layer under SQLite in the spirit of SQLite's
// own test VFS: while it lives it is the default VFS of the process and
// passes every call on to the real one, counting the operations that make a
// change durable (writes, syncs, truncations, file deletions; in rollback
// mode a commit is the deletion of its journal). Armed with N, the N-th of
// them from then on fails as a full or failing disk would; with Persist every
// one after it fails as well (the disk stays full). Connections opened before
// the layer existed keep the real VFS. Any thread.
//
// Renames are the program's own, not SQLite's: the layer is also the
// TFileRenamer that the program's copies take (TStagingFolder), and counts
// and fails those renames with the other operations.

#include "platform/StagingFolder.h"

#include <atomic>

struct sqlite3_vfs;

class TFaultVfs : public TFileRenamer {
public:
  enum TKind : unsigned { fkWrite = 1, fkSync = 2, fkTruncate = 4, fkDelete = 8, fkRename = 16, fkAll = 31 };

  TFaultVfs();
  ~TFaultVfs() override;
  TFaultVfs(const TFaultVfs&) = delete;
  TFaultVfs& operator=(const TFaultVfs&) = delete;

  // Counts from 0 again; the N-th operation of Kinds (from 1) fails. N 0
  // only counts.
  void Arm(int N, unsigned Kinds = fkAll, bool Persist = false);
  void Disarm() { Arm(0); }
  // The operations of the armed kinds counted since Arm.
  int Count() const { return FCount.load(); }
  // Whether an operation has been failed since Arm.
  bool Failed() const { return FFailed.load(); }

  bool Rename(const QString& From, const QString& To) override;

  // True when the operation of Kind that is under way must fail (it is
  // counted here). For the file methods of the layer.
  bool FailNext(TKind Kind);

private:
  sqlite3_vfs* FReal = nullptr;
  sqlite3_vfs* FVfs = nullptr;
  std::atomic<int> FCount{0};
  std::atomic<int> FFailAt{0};
  std::atomic<unsigned> FKinds{0};
  std::atomic<bool> FPersist{false};
  std::atomic<bool> FFailed{false};
};
