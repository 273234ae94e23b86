#include "tables/DBFMemo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr int InUseByte = 7;
constexpr qint64 CopyPiece = 1024;
const QDate DayZero(1899, 12, 30);

// A stored extension becomes part of a file name only with letters and digits.
QString SafeExtension(const QByteArray& Stored)
{
  QString extension;
  for (char c : Stored) {
    if (c == '\0') {
      break;
    }
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      return {};
    }
    extension += QLatin1Char(c);
  }
  return extension;
}

QString WithExtension(const QString& FileName, const QString& Extension)
{
  const qsizetype slash = FileName.lastIndexOf('/');
  const qsizetype dot = FileName.lastIndexOf('.');
  const QString base = dot > slash ? FileName.left(dot) : FileName;
  return Extension.isEmpty() ? base : base + '.' + Extension;
}

}  // namespace

double TDBFMemoStore::ToDayNumber(const QDateTime& Time)
{
  const QDateTime local = Time.toLocalTime();
  return double(DayZero.daysTo(local.date())) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime TDBFMemoStore::FromDayNumber(double Days)
{
  if (!std::isfinite(Days) || std::fabs(Days) > 3e6) {
    return {};
  }
  const double whole = std::floor(Days);
  const int msecs = int(std::lround((Days - whole) * 86400000.0));
  return QDateTime(DayZero.addDays(qint64(whole)), QTime(0, 0)).addMSecs(msecs);
}

bool TDBFMemoStore::ForEachBlock(const std::function<bool(const TBlock&)>& Visit) const
{
  QFile file(FPath);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const qint64 size = file.size();
  qint64 position = 0;
  while (position + BlockHeaderSize <= size && file.seek(position)) {
    const QByteArray header = file.read(BlockHeaderSize);
    if (header.size() != BlockHeaderSize) {
      return false;
    }
    TBlock block;
    block.Position = position;
    block.No = qFromLittleEndian<qint32>(header.constData());
    block.Extension = header.mid(4, 3);
    block.InUse = header[InUseByte] != '\0';
    block.Length = qFromLittleEndian<quint32>(header.constData() + 8);
    std::memcpy(&block.Time, header.constData() + 12, sizeof(double));
    // A length past the end of the store marks the rest as damaged.
    if (position + BlockHeaderSize + block.Length > size || !Visit(block)) {
      break;
    }
    position += BlockHeaderSize + block.Length;
  }
  return true;
}

bool TDBFMemoStore::FindBlock(qint32 No, TBlock& Block) const
{
  bool found = false;
  ForEachBlock([&](const TBlock& Candidate) {
    if (Candidate.No == No) {
      Block = Candidate;
      found = true;
    }
    return !found;
  });
  return found;
}

qint32 TDBFMemoStore::LastNo() const
{
  qint32 last = 0;
  ForEachBlock([&](const TBlock& Block) {
    last = std::max(last, Block.No + 1);
    return true;
  });
  return last;
}

TDBFMemoResult TDBFMemoStore::Append(qint32 No, const QString& FileName) const
{
  QFile source(FileName);
  QFile store(FPath);
  if (!source.open(QIODevice::ReadOnly) || source.size() > 0xFFFFFFFFLL || !store.open(QIODevice::ReadWrite)) {
    return mrIOError;
  }
  const qint64 start = store.size();
  const QFileInfo info(FileName);
  QByteArray header(BlockHeaderSize, '\0');
  qToLittleEndian(No, header.data());
  const QByteArray extension = info.suffix().toLatin1();
  if (extension.size() <= 3) {
    std::copy(extension.begin(), extension.end(), header.begin() + 4);
  }
  header[InUseByte] = 1;
  qToLittleEndian(quint32(source.size()), header.data() + 8);
  const double time = ToDayNumber(info.lastModified());
  std::memcpy(header.data() + 12, &time, sizeof(double));
  bool ok = store.seek(start) && store.write(header) == header.size();
  while (ok && !source.atEnd()) {
    const QByteArray piece = source.read(CopyPiece);
    ok = store.write(piece) == piece.size();
  }
  if (!ok) {
    // A half-written block would hide every block after it.
    store.resize(start);
    return mrIOError;
  }
  return mrOK;
}

TDBFMemoResult TDBFMemoStore::Load(qint32 No, QString& FileName) const
{
  if (!QFileInfo(FPath).isFile()) {
    return mrNotFound;
  }
  TBlock block;
  if (!FindBlock(No, block)) {
    return mrNotFound;
  }
  QFile store(FPath);
  if (!store.open(QIODevice::ReadOnly) || !store.seek(block.Position + BlockHeaderSize)) {
    return mrIOError;
  }
  const QByteArray content = store.read(block.Length);
  FileName = WithExtension(FileName, SafeExtension(block.Extension));
  QSaveFile target(FileName);
  if (content.size() != block.Length || !target.open(QIODevice::WriteOnly) || target.write(content) != content.size() ||
      !target.commit()) {
    return mrIOError;
  }
  const QDateTime time = FromDayNumber(block.Time);
  if (time.isValid()) {
    QFile written(FileName);
    if (written.open(QIODevice::ReadWrite)) {
      written.setFileTime(time, QFileDevice::FileModificationTime);
    }
  }
  return mrOK;
}

TDBFMemoResult TDBFMemoStore::Erase(qint32 No) const
{
  if (!QFileInfo(FPath).isFile()) {
    return mrIOError;
  }
  TBlock block;
  if (!FindBlock(No, block)) {
    return mrNotFound;
  }
  QFile store(FPath);
  if (!store.open(QIODevice::ReadWrite) || !store.seek(block.Position + InUseByte) ||
      store.write(QByteArray(1, '\0')) != 1) {
    return mrIOError;
  }
  return mrOK;
}
