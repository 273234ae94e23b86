#include "tables/DBFIndex.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>

TDBFIndex::TDBFIndex(const QString& Path, int Width, const TDBFCodePage& CodePage)
    : FPath(Path), FWidth(Width), FCodePage(CodePage)
{
}

TDBFIndexRead TDBFIndex::Read()
{
  FEntries.clear();
  QFile file(FPath);
  if (!file.open(QIODevice::ReadOnly)) {
    return irCannotOpen;
  }
  const QByteArray bytes = file.readAll();
  const int entrySize = FWidth + 4;
  if (bytes.size() % entrySize != 0) {
    return irBadSize;
  }
  FEntries.reserve(bytes.size() / entrySize);
  for (qsizetype pos = 0; pos < bytes.size(); pos += entrySize) {
    TDBFIndexEntry entry;
    entry.Rec = qFromLittleEndian<qint32>(bytes.constData() + pos);
    entry.Key = bytes.mid(pos + 4, FWidth);
    FEntries.push_back(entry);
  }
  return irOK;
}

bool TDBFIndex::Write() const
{
  QByteArray bytes;
  bytes.reserve(qsizetype(FEntries.size()) * (FWidth + 4));
  for (const TDBFIndexEntry& entry : FEntries) {
    char number[4];
    qToLittleEndian(entry.Rec, number);
    bytes.append(number, 4);
    bytes.append(entry.Key.leftJustified(FWidth, ' ', true));
  }
  QSaveFile file(FPath);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString TDBFIndex::KeyText(const QByteArray& Key) const
{
  return FCodePage.Decode(Key).trimmed();
}

bool TDBFIndex::HoldsKey(const QByteArray& Key, qint32 Rec) const
{
  const QString text = KeyText(Key);
  return std::any_of(FEntries.begin(), FEntries.end(), [&](const TDBFIndexEntry& Entry) {
    return Entry.Rec != Rec && KeyText(Entry.Key).compare(text, Qt::CaseInsensitive) == 0;
  });
}

void TDBFIndex::Put(qint32 Rec, const QByteArray& Key)
{
  for (TDBFIndexEntry& entry : FEntries) {
    if (entry.Rec == Rec) {
      entry.Key = Key;
      return;
    }
  }
  FEntries.push_back({Rec, Key});
}

void TDBFIndex::Remove(qint32 Rec)
{
  std::erase_if(FEntries, [Rec](const TDBFIndexEntry& Entry) { return Entry.Rec == Rec; });
}

void TDBFIndex::Sort(TSortByIndex Order, const std::function<void(QStringList&)>& AltSort)
{
  if (Order == dbfAlternative && AltSort) {
    SortAlternative(AltSort);
    return;
  }
  // Keys in the user's locale without regard to case; equal keys by the
  // decimal text of their record numbers.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(FEntries.begin(), FEntries.end(), [&](const TDBFIndexEntry& A, const TDBFIndexEntry& B) {
    const int byKey = collator.compare(FCodePage.Decode(A.Key), FCodePage.Decode(B.Key));
    if (byKey != 0) {
      return byKey < 0;
    }
    return QString::number(A.Rec) < QString::number(B.Rec);
  });
  if (Order == dbfDescending) {
    std::reverse(FEntries.begin(), FEntries.end());
  }
}

void TDBFIndex::SortAlternative(const std::function<void(QStringList&)>& AltSort)
{
  QStringList items;
  QHash<qint32, QByteArray> keys;
  for (const TDBFIndexEntry& entry : FEntries) {
    items << QStringLiteral(" ") + FCodePage.Decode(entry.Key) + QChar(1) + QString::number(entry.Rec);
    keys.insert(entry.Rec, entry.Key);
  }
  AltSort(items);
  // The handler's list decides the order; items it made up are left out.
  FEntries.clear();
  for (const QString& item : items) {
    bool ok = false;
    const qint32 rec = item.mid(item.lastIndexOf(QChar(1)) + 1).toInt(&ok);
    if (ok && keys.contains(rec)) {
      FEntries.push_back({rec, keys.take(rec)});
    }
  }
}
