#include "ui/QSOEntryDialogs.h"

#include "station/bandplan/BandModeFunctionUnit.h"

#include <cmath>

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

}  // namespace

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
