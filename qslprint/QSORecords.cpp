#include "qslprint/QSORecords.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The offset just past the header's "<EOH>", or 0 for a file without one.
qsizetype RecordsStart(const QByteArray& Text)
{
  const qsizetype end = Text.indexOf("<EOH>") >= 0 ? Text.indexOf("<EOH>") : Text.toUpper().indexOf("<EOH>");
  return end < 0 ? 0 : end + 5;
}

// Reads one "<NAME:length[:type]>value" at At; false at a tag without a
// length (such as "<EOR>"), which Name then holds.
bool ReadField(const QByteArray& Text, qsizetype& At, QByteArray& Name, QByteArray& Value)
{
  const qsizetype close = Text.indexOf('>', At);
  if (close < 0) {
    At = Text.size();
    Name.clear();
    return false;
  }
  const QByteArray tag = Text.mid(At + 1, close - At - 1);
  const QList<QByteArray> parts = tag.split(':');
  Name = parts.first().trimmed().toUpper();
  At = close + 1;
  bool ok = false;
  const qsizetype length = parts.size() > 1 ? parts[1].trimmed().toLongLong(&ok) : 0;
  if (!ok || length < 0) {
    return false;
  }
  Value = Text.mid(At, length);
  At += length;
  return true;
}

QString ReadableValue(const QString& Name, const QString& Value)
{
  if (Name.startsWith(QLatin1String("QSO_DATE")) || Name == QLatin1String("QSLSDATE") ||
      Name == QLatin1String("QSLRDATE")) {
    if (Value.size() == 8) {
      return Value.left(4) + QLatin1Char('-') + Value.mid(4, 2) + QLatin1Char('-') + Value.mid(6, 2);
    }
  } else if (Name.startsWith(QLatin1String("TIME_")) && Value.size() >= 4) {
    return Value.left(2) + QLatin1Char(':') + Value.mid(2, 2);
  }
  return Value;
}

}  // namespace

bool ReadADIFQSOs(const QString& FileName, QList<TQSOFields>& QSOs, QString& Error)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    Error = QStringLiteral("Can not read file:\r\n") + FileName;
    return false;
  }
  const QByteArray text = file.readAll();
  QSOs.clear();
  TQSOFields record;
  QByteArray name;
  QByteArray value;
  for (qsizetype at = text.indexOf('<', RecordsStart(text)); at >= 0; at = text.indexOf('<', at)) {
    if (ReadField(text, at, name, value)) {
      record.insert(QString::fromLatin1(name), DecodeText8(value).trimmed());
    } else if (name == "EOR") {
      if (!record.isEmpty()) {
        QSOs.append(record);
      }
      record.clear();
    }
  }
  return true;
}

QString FillQSOFields(const QString& Text, const TQSOFields& QSO, bool* Filled)
{
  static const QRegularExpression field(QStringLiteral("<([A-Za-z0-9_]+)>"));
  QString result;
  bool named = false;
  bool any = false;
  qsizetype last = 0;
  for (auto match = field.globalMatch(Text); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    const QString name = found.captured(1).toUpper();
    const QString value = ReadableValue(name, QSO.value(name));
    named = true;
    any = any || !value.isEmpty();
    result += Text.mid(last, found.capturedStart() - last) + value;
    last = found.capturedEnd();
  }
  result += Text.mid(last);
  if (Filled != nullptr) {
    *Filled = !named || any;
  }
  return result;
}

QList<QList<TQSOFields>> GroupQSOsByCall(const QList<TQSOFields>& QSOs, int PerGroup)
{
  QList<QString> calls;
  QHash<QString, QList<TQSOFields>> byCall;
  for (const TQSOFields& qso : QSOs) {
    const QString call = qso.value(QStringLiteral("CALL")).toUpper();
    if (!byCall.contains(call)) {
      calls.append(call);
    }
    byCall[call].append(qso);
  }
  const int perGroup = qMax(1, PerGroup);
  QList<QList<TQSOFields>> groups;
  for (const QString& call : calls) {
    const QList<TQSOFields>& all = byCall[call];
    for (qsizetype i = 0; i < all.size(); i += perGroup) {
      groups.append(all.mid(i, perGroup));
    }
  }
  return groups;
}
