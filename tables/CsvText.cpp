#include "tables/CsvText.h"

QString CsvQuote(const QString& Value, QChar Delimiter, bool Always)
{
  const bool Needed = Value.contains(Delimiter) || Value.contains(QLatin1Char('"')) ||
                      Value.contains(QLatin1Char('\r')) || Value.contains(QLatin1Char('\n'));
  if (!Always && !Needed) {
    return Value;
  }
  QString Inner = Value;
  Inner.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + Inner + QLatin1Char('"');
}

QString CsvLine(const QStringList& Values, QChar Delimiter, bool Always)
{
  QStringList Quoted;
  Quoted.reserve(Values.size());
  for (const QString& Value : Values) {
    Quoted << CsvQuote(Value, Delimiter, Always);
  }
  return Quoted.join(Delimiter) + QStringLiteral("\r\n");
}

namespace {
class TCsvReader {
public:
  TCsvReader(const QString& Text, QChar Delimiter) : FText(Text), FDelimiter(Delimiter) {}

  std::vector<QStringList> Read()
  {
    std::vector<QStringList> Records;
    while (FPos < FText.size()) {
      Records.push_back(ReadRecord());
    }
    return Records;
  }

private:
  QStringList ReadRecord()
  {
    QStringList Values;
    for (;;) {
      Values << ReadValue();
      if (FPos >= FText.size()) {
        return Values;
      }
      const QChar C = FText[FPos++];
      if (C == FDelimiter) {
        continue;
      }
      // A line break: CR LF counts once.
      if (C == QLatin1Char('\r') && FPos < FText.size() && FText[FPos] == QLatin1Char('\n')) {
        ++FPos;
      }
      return Values;
    }
  }

  QString ReadValue()
  {
    if (FPos < FText.size() && FText[FPos] == QLatin1Char('"')) {
      return ReadQuoted();
    }
    const qsizetype Start = FPos;
    while (FPos < FText.size() && !IsEnd(FText[FPos])) {
      ++FPos;
    }
    return FText.mid(Start, FPos - Start);
  }

  // A quoted value, then anything up to the next delimiter or line end is
  // kept as written (a lenient reading of text other programs made).
  QString ReadQuoted()
  {
    QString Value;
    ++FPos;
    while (FPos < FText.size()) {
      const QChar C = FText[FPos++];
      if (C != QLatin1Char('"')) {
        Value += C;
      } else if (FPos < FText.size() && FText[FPos] == QLatin1Char('"')) {
        Value += C;
        ++FPos;
      } else {
        break;
      }
    }
    while (FPos < FText.size() && !IsEnd(FText[FPos])) {
      Value += FText[FPos++];
    }
    return Value;
  }

  bool IsEnd(QChar C) const { return C == FDelimiter || C == QLatin1Char('\r') || C == QLatin1Char('\n'); }

  const QString& FText;
  QChar FDelimiter;
  qsizetype FPos = 0;
};
}  // namespace

std::vector<QStringList> ParseCsvText(const QString& Text, QChar Delimiter)
{
  return TCsvReader(Text, Delimiter).Read();
}
