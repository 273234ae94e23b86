#include "ui/QSOEntryDialogs.h"

#include "station/bandplan/BandModeFunctionUnit.h"

#include <cmath>
#include <map>

namespace {

// A frequency text in either decimal notation.
bool ReadFreq(const QString& Text, double& Freq)
{
  QString text = Text.trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  Freq = text.toDouble(&ok);
  return ok;
}

bool IsFormatLetter(QChar Letter)
{
  return QStringView(u"dMyHhms").contains(Letter);
}

// One run of a format letter in a typed text: its number and its digits.
struct TFormatField {
  int Value = -1;
  qsizetype Digits = 0;
};

// The numbers of a text typed in Format, by the format letter over them;
// false when a digit is missing or a separator differs from Format's.
bool ReadFormatFields(const QString& Text, const QString& Format, std::map<char16_t, TFormatField>& Fields)
{
  if (Text.size() != Format.size()) {
    return false;
  }
  qsizetype i = 0;
  while (i < Format.size()) {
    const QChar letter = Format.at(i);
    if (!IsFormatLetter(letter)) {
      if (Text.at(i) != letter) {
        return false;
      }
      ++i;
      continue;
    }
    TFormatField field{0, 0};
    for (; i < Format.size() && Format.at(i) == letter; ++i, ++field.Digits) {
      const QChar digit = Text.at(i);
      if (digit < u'0' || digit > u'9') {
        return false;
      }
      field.Value = field.Value * 10 + digit.digitValue();
    }
    Fields[letter.unicode()] = field;
  }
  return true;
}

int FieldValue(const std::map<char16_t, TFormatField>& Fields, char16_t Letter, int Default = -1)
{
  const auto it = Fields.find(Letter);
  return it == Fields.end() ? Default : it->second.Value;
}

// A two-digit year as the year nearest to ThisYear; of two as near, the
// earlier one (a log holds past contacts).
int NearestYear(int TwoDigits, int ThisYear)
{
  int year = ThisYear / 100 * 100 + TwoDigits;
  if (year >= ThisYear + 50) {
    year -= 100;
  } else if (year < ThisYear - 50) {
    year += 100;
  }
  return year;
}

}  // namespace

QString EditMaskOf(const QString& Format)
{
  // Characters that mean something in a mask stand for themselves only
  // behind a backslash.
  static const QString MaskMeta = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");
  QString mask;
  for (const QChar c : Format) {
    if (IsFormatLetter(c)) {
      mask += u'9';
    } else {
      if (MaskMeta.contains(c)) {
        mask += u'\\';
      }
      mask += c;
    }
  }
  return mask + QStringLiteral(";_");
}

QDate ReadEditDate(const QString& Text, const QString& Format, const QDate& Today)
{
  std::map<char16_t, TFormatField> fields;
  if (!ReadFormatFields(Text, Format, fields) || !fields.count(u'd') || !fields.count(u'M') || !fields.count(u'y')) {
    return QDate();
  }
  int year = fields[u'y'].Value;
  if (fields[u'y'].Digits <= 2) {
    year = NearestYear(year, Today.year());
  }
  // QDate of a day that does not exist is invalid.
  return QDate(year, fields[u'M'].Value, fields[u'd'].Value);
}

QTime ReadEditTime(const QString& Text, const QString& Format)
{
  std::map<char16_t, TFormatField> fields;
  if (!ReadFormatFields(Text, Format, fields) || !fields.count(u'm')) {
    return QTime();
  }
  const int hour = FieldValue(fields, u'H', FieldValue(fields, u'h'));
  if (hour < 0) {
    return QTime();
  }
  // QTime of 25:99 is invalid.
  return QTime(hour, fields[u'm'].Value, FieldValue(fields, u's', 0));
}

TQSOEntryDateTimeValues InitialQSOEntryDateTime(const TQSOEntryDateTimeSource& Source, bool LastQSO,
                                                const QDateTime& NowUTC, int BandSize)
{
  TQSOEntryDateTimeValues values;
  if (LastQSO) {
    values.BeginDate = Source.LastQSODate;
    values.BeginTime = Source.LastQSOTime;
  } else {
    values.BeginDate = NowUTC.date();
    values.BeginTime = QTime(NowUTC.time().hour(), NowUTC.time().minute());
  }
  values.EndDate = values.BeginDate;
  values.EndTime = values.BeginTime;
  values.Freq = static_cast<double>(Source.FreqTxHz) / 1000000.0;
  values.Band = BandSize > 0 ? Source.BandDisplay.left(BandSize) : Source.BandDisplay;
  if (Source.DigitalWindowActive) {
    values.Mode = Source.DigitalMode;
    values.SubMode = Source.DigitalSubMode;
  } else if (Source.DecoderPresent) {
    values.Mode = Source.DecoderMode;
    values.SubMode = Source.DecoderSubMode;
  } else {
    values.Mode = Source.RadioMode;
  }
  return values;
}

QString BandAfterFreqChange(const QString& FreqText, const QString& CurrentBand)
{
  double freq = 0;
  if (FreqText.trimmed().isEmpty() || !ReadFreq(FreqText, freq)) {
    return CurrentBand;
  }
  return GetBandADIFFromFreq(freq);
}

int BandFreqListIndex(const QStringList& FreqList, double Freq)
{
  const double band = GetBandFromFreq(Freq);
  for (qsizetype i = 0; i < FreqList.size(); ++i) {
    double entry = 0;
    if (ReadFreq(FreqList.at(i), entry) && std::abs(entry - band) < 1e-9) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

QStringList ModesForModeFrom(int ModeFrom, const QStringList& AllModes)
{
  switch (ModeFrom) {
    case mfBandMap:
      return QStringList();
    case mfRadio:
      return {QStringLiteral("CW"),   QStringLiteral("CWR"),   QStringLiteral("USB"), QStringLiteral("LSB"),
              QStringLiteral("RTTY"), QStringLiteral("RTTYL"), QStringLiteral("AM"),  QStringLiteral("FM")};
    default:
      return AllModes;
  }
}

int TransverterFreqToStore(bool Checked, int Offset)
{
  return Checked && Offset > 0 ? Offset : 0;
}

quint64 FreqMHzToHz(double Freq)
{
  if (Freq <= 0) {
    return 0;
  }
  return static_cast<quint64>(std::llround(Freq * 1000000.0));
}
