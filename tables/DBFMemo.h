#pragma once
// The memo store beside a DBF table (".DBT"): whole files kept as numbered
// blocks, each a 20-byte header (number, extension, in-use flag, length,
// last-write time) and the file's bytes. `TvxDBF` calls it from the table's
// thread. It never trusts a block length that runs past the store, and writes
// a memo out only to the path its caller names, with a safe extension.

#include <QDateTime>
#include <QString>

#include <functional>

enum TDBFMemoResult { mrOK, mrNotFound, mrIOError };

class TDBFMemoStore {
public:
  static constexpr int BlockHeaderSize = 20;

  explicit TDBFMemoStore(const QString& Path) : FPath(Path) {}

  // The highest block number + 1, erased blocks included; 0 for no store.
  qint32 LastNo() const;
  // Appends FileName's bytes as block No; creates the store when missing.
  TDBFMemoResult Append(qint32 No, const QString& FileName) const;
  // Writes block No's bytes to FileName with its extension replaced by the
  // stored one, and gives the stored last-write time to that file.
  TDBFMemoResult Load(qint32 No, QString& FileName) const;
  // Marks block No as no longer in use; its space stays.
  TDBFMemoResult Erase(qint32 No) const;

  // Days since 30 December 1899, local time, and back.
  static double ToDayNumber(const QDateTime& Time);
  static QDateTime FromDayNumber(double Days);

private:
  struct TBlock {
    qint64 Position = 0;
    qint32 No = 0;
    QByteArray Extension;
    bool InUse = false;
    qint64 Length = 0;
    double Time = 0;
  };
  // Calls Visit for each whole block in file order until it gives false; gives
  // false when the store cannot be read.
  bool ForEachBlock(const std::function<bool(const TBlock&)>& Visit) const;
  bool FindBlock(qint32 No, TBlock& Block) const;

  QString FPath;
};
