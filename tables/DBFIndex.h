#pragma once
// One key index file of a DBF table: entries of a 32-bit record number and the
// field's stored bytes, with no header, kept in the index's order. `TvxDBF`
// reads, changes and rewrites it whole (temporary file and rename). Used from
// the table's thread; it never trusts a file whose size is not whole entries.

#include "tables/DBFCodePage.h"
#include "tables/vxDBF.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TDBFIndexEntry {
  qint32 Rec = 0;
  QByteArray Key;  // the field's stored bytes, blanks included
};

enum TDBFIndexRead { irOK, irCannotOpen, irBadSize };

class TDBFIndex {
public:
  TDBFIndex(const QString& Path, int Width, const TDBFCodePage& CodePage);

  const QString& Path() const { return FPath; }
  std::vector<TDBFIndexEntry>& Entries() { return FEntries; }
  const std::vector<TDBFIndexEntry>& Entries() const { return FEntries; }

  TDBFIndexRead Read();
  bool Write() const;

  // The key as text, trimmed, in the table's code page.
  QString KeyText(const QByteArray& Key) const;
  // True when another record than Rec already holds Key (letter case aside).
  bool HoldsKey(const QByteArray& Key, qint32 Rec = -1) const;
  // Sets the key of Rec's entry, adding the entry when Rec has none.
  void Put(qint32 Rec, const QByteArray& Key);
  void Remove(qint32 Rec);
  // Puts the entries in the index's order. dbfAlternative hands the list of
  // " " + key + 0x01 + record number to AltSort and takes the order it leaves.
  void Sort(TSortByIndex Order, const std::function<void(QStringList&)>& AltSort);

private:
  void SortAlternative(const std::function<void(QStringList&)>& AltSort);

  QString FPath;
  int FWidth;
  TDBFCodePage FCodePage;
  std::vector<TDBFIndexEntry> FEntries;
};
