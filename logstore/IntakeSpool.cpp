#include "logstore/IntakeSpool.h"

#include "Utils/ProgramLog.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace {

// A frame: its payload's length, the payload, the payload's checksum. The
// payload is a kind, then an entry (id, sender, data) or a done mark (id).
enum TFrameKind : quint8 { fkEntry = 1, fkDone = 2 };
constexpr int FrameHeaderBytes = 4;
constexpr int FrameChecksumBytes = 2;

QByteArray Frame(const QByteArray& Payload)
{
  QByteArray frame;
  QDataStream stream(&frame, QIODevice::WriteOnly);
  stream << quint32(Payload.size());
  stream.writeRawData(Payload.constData(), int(Payload.size()));
  stream << quint16(qChecksum(QByteArrayView(Payload)));
  return frame;
}

QByteArray EntryFrame(const TIntakeEntry& Entry)
{
  QByteArray payload;
  QDataStream stream(&payload, QIODevice::WriteOnly);
  stream << quint8(fkEntry) << Entry.Id << Entry.Sender << Entry.Data;
  return Frame(payload);
}

QByteArray DoneFrame(quint64 Id)
{
  QByteArray payload;
  QDataStream stream(&payload, QIODevice::WriteOnly);
  stream << quint8(fkDone) << Id;
  return Frame(payload);
}

QString ErrorText()
{
  return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

TIntakeSpool::TIntakeSpool(const QString& DataFolder, const QString& Name)
    : FFileName(DataFolder + QStringLiteral("/DATA/") + Name + QStringLiteral(".spool"))
{
  QDir().mkpath(QFileInfo(FFileName).path());
  ReadFile();
  FFile = ::open(QFile::encodeName(FFileName).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (FFile < 0) {
    WriteProgramLog(QStringLiteral("Intake spool %1 cannot be opened: %2").arg(FFileName, ErrorText()));
  }
  EmptyWhenAllDone();
}

TIntakeSpool::~TIntakeSpool()
{
  if (FFile >= 0) {
    ::close(FFile);
  }
}

// The entries without a done mark; frames after a damaged one are the tail
// of an append a crash cut short.
void TIntakeSpool::ReadFile()
{
  QFile file(FFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return;
  }
  const QByteArray bytes = file.readAll();
  std::map<quint64, TIntakeEntry> entries;
  qsizetype at = 0;
  while (bytes.size() - at >= FrameHeaderBytes) {
    QDataStream header(bytes.mid(at, FrameHeaderBytes));
    quint32 length = 0;
    header >> length;
    if (bytes.size() - at < FrameHeaderBytes + qsizetype(length) + FrameChecksumBytes) {
      break;
    }
    const QByteArray payload = bytes.mid(at + FrameHeaderBytes, length);
    QDataStream tail(bytes.mid(at + FrameHeaderBytes + length, FrameChecksumBytes));
    quint16 checksum = 0;
    tail >> checksum;
    if (checksum != qChecksum(QByteArrayView(payload))) {
      break;
    }
    at += FrameHeaderBytes + length + FrameChecksumBytes;
    QDataStream stream(payload);
    quint8 kind = 0;
    TIntakeEntry entry;
    stream >> kind >> entry.Id;
    FNextId = std::max(FNextId, entry.Id + 1);
    if (kind == fkDone) {
      entries.erase(entry.Id);
    } else if (kind == fkEntry) {
      stream >> entry.Sender >> entry.Data;
      entries[entry.Id] = entry;
    }
  }
  if (at < bytes.size()) {
    WriteProgramLog(
        QStringLiteral("Intake spool %1: %2 damaged byte(s) at its end skipped").arg(FFileName).arg(bytes.size() - at));
  }
  for (auto& [id, entry] : entries) {
    FUndone.insert(id);
    FLeftOver.push_back(std::move(entry));
  }
}

bool TIntakeSpool::WriteFrame(const QByteArray& Frame, QString& Error)
{
  if (FFile < 0) {
    Error = QStringLiteral("the spool file %1 is not open").arg(FFileName);
    return false;
  }
  qsizetype written = 0;
  while (written < Frame.size()) {
    const ssize_t size = ::write(FFile, Frame.constData() + written, size_t(Frame.size() - written));
    if (size < 0 && errno == EINTR) {
      continue;
    }
    if (size <= 0) {
      Error = ErrorText();
      return false;
    }
    written += size;
  }
  return true;
}

bool TIntakeSpool::Append(std::vector<TIntakeEntry>& Entries, QString& Error)
{
  {
    std::lock_guard<std::mutex> lock(FLock);
    QByteArray frames;
    for (TIntakeEntry& entry : Entries) {
      entry.Id = FNextId++;
      FUndone.insert(entry.Id);
      frames += EntryFrame(entry);
    }
    if (!WriteFrame(frames, Error)) {
      return false;
    }
  }
  // Synced outside the lock, so the main thread marking entries done never
  // waits for the disk; the file is not emptied meanwhile, as these entries
  // are not done.
  if (::fdatasync(FFile) != 0) {
    Error = ErrorText();
    return false;
  }
  return true;
}

// A done mark is not synced: one lost in a crash only lets the duplicate
// rule meet its entry again.
void TIntakeSpool::MarkDone(const std::vector<quint64>& Ids)
{
  std::lock_guard<std::mutex> lock(FLock);
  QByteArray frames;
  for (const quint64 id : Ids) {
    if (FUndone.erase(id) > 0) {
      frames += DoneFrame(id);
    }
  }
  QString error;
  if (!FUndone.empty() && !frames.isEmpty() && !WriteFrame(frames, error)) {
    WriteProgramLog(QStringLiteral("Intake spool %1: %2").arg(FFileName, error));
  }
  EmptyWhenAllDone();
}

// Called with the lock held or before any other thread uses the spool.
void TIntakeSpool::EmptyWhenAllDone()
{
  if (FUndone.empty() && FFile >= 0 && ::ftruncate(FFile, 0) != 0) {
    WriteProgramLog(QStringLiteral("Intake spool %1 cannot be emptied: %2").arg(FFileName, ErrorText()));
  }
}

std::vector<TIntakeEntry> TIntakeSpool::TakeUndone()
{
  std::lock_guard<std::mutex> lock(FLock);
  return std::exchange(FLeftOver, {});
}

size_t TIntakeSpool::Undone() const
{
  std::lock_guard<std::mutex> lock(FLock);
  return FUndone.size();
}
