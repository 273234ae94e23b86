/*
 * Works out what the frequency window shows and carries out its controls' actions on a radio. The
 * first functions turn widths, heights, offsets and mode or VFO words into steps, sizes and texts.
 * The later ones act on the radio: a digit's step from FreqDigitStep is meant for TuneByStep,
 * which runs it through SteppedFreq and sends the result to the radio, updating the lock as well
 * when it is on. The caller owns that TFreqLock; ToggleFreqLock sets it and TuneByStep keeps it
 * current.
 */
#include "station/FreqWindow.h"

#include "Utils/GlobalVariable.h"
#include "station/Trx.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QLocale>

#include <cmath>
#include <utility>

namespace {

const QString DisplayPattern = QStringLiteral("0000 000.000");

quint64 PowerOfTen(int Exponent)
{
  quint64 value = 1;
  for (int i = 0; i < Exponent; ++i) {
    value *= 10;
  }
  return value;
}

// x rounded to three significant digits.
double ThreeSignificant(double X)
{
  // log10 of zero is minus infinity, which no int can hold, so zero leaves before the scale is
  // worked out.
  if (X == 0.0) {
    return 0.0;
  }
  // The scale brings the third significant digit to the units place: for 12.345 the logarithm
  // floors to 1, the scale is 10, 123.45 rounds to 123 and the result is 12.3.
  const double scale = std::pow(10.0, 2 - int(std::floor(std::log10(std::fabs(X)))));
  return std::round(X * scale) / scale;
}

// Rounds to three significant digits before printing two decimals in the default locale, so 12348
// Hz reads 12.30 and not 12.35.
QString OffsetKHz(qint32 OffsetHz)
{
  return QLocale().toString(ThreeSignificant(OffsetHz / 1000.0), 'f', 2);
}

}  // namespace

int FreqDigitsInRange(int Digits)
{
  return qBound(FreqMinDigits, Digits, FreqMaxDigits);
}

QString FreqDisplayFormat(int Digits)
{
  // The + 2 covers the space and the point: 8 digits give the ten characters "00 000.000", 10
  // digits the whole pattern.
  return DisplayPattern.right(FreqDigitsInRange(Digits) + 2);
}

// Splits the width into shares, 1 for a normal digit and 0.7 for a small one, then walks the
// digits from the left. With Width 243 and 9 digits there are 8.1 shares, so normal digits are 30
// wide and small ones 21; X = 185 falls in the seventh digit (180 to 200), whose step is 10^(9 -
// 7) = 100 Hz.
quint64 FreqDigitStep(int Width, int Digits, int X)
{
  const int n = FreqDigitsInRange(Digits);
  const double shares = FreqSmallDigits * FreqSmallDigitScale + (n - FreqSmallDigits);
  const int normal = int(std::lround(Width / shares));
  const int small = int(std::lround(FreqSmallDigitScale * normal));
  int start = 0;
  for (int position = 1; position <= n; ++position) {
    const int width = position > n - FreqSmallDigits ? small : normal;
    if (X >= start && X < start + width) {
      return PowerOfTen(n - position);
    }
    start += width;
  }
  // A negative X ends here too, as do pixels at the right edge that rounding left outside the
  // digits.
  return 0;
}

bool SteppedFreq(quint64 Freq, quint64 Step, bool Up, quint64& Result)
{
  if (Up) {
    Result = Freq + Step;
    return true;
  }
  // The values are unsigned, so a larger step would wrap round to a huge frequency; an equal one
  // is refused as well, which keeps 0 from being a result.
  if (Step >= Freq) {
    return false;
  }
  Result = Freq - Step;
  return true;
}

QString VfoText(quint32 Vfo)
{
  static const std::pair<quint32, const char*> names[] = {{ParamBit(pmVfoAA), "A=A"}, {ParamBit(pmVfoAB), "A=B"},
                                                          {ParamBit(pmVfoBA), "B=A"}, {ParamBit(pmVfoBB), "B=B"},
                                                          {ParamBit(pmVfoA), "A"},    {ParamBit(pmVfoB), "B"}};
  // The whole word is compared, so a word with further bits set matches no entry.
  for (const auto& [value, name] : names) {
    if (Vfo == value) {
      return QString::fromLatin1(name);
    }
  }
  return QString();
}

QString RadioModeText(quint32 ModeTrx)
{
  static const std::pair<TRigParam, const char*> names[] = {{pmCW_U, "CW_U"},   {pmCW_L, "CW_L"},   {pmSSB_U, "SSB_U"},
                                                            {pmSSB_L, "SSB_L"}, {pmDIG_U, "DIG_U"}, {pmDIG_L, "DIG_L"},
                                                            {pmAM, "AM"},       {pmFM, "FM"}};
  for (const auto& [param, name] : names) {
    if (ModeTrx == ParamBit(param)) {
      return QString::fromLatin1(name);
    }
  }
  return QStringLiteral("UNKNOWN");
}

QString ModeLabelText(const TTrxData& Radio)
{
  QString mode = Radio.TrxModeName();
  if (mode == QLatin1String("CW") && Radio.CWReverse()) {
    mode = QStringLiteral("CW R");
  }
  return mode + u'\n' + RadioModeText(Radio.TrxMode());
}

QString RitXitText(bool RitOn, qint32 RitOffsetHz, bool XitOn, qint32 XitOffsetHz)
{
  QString text;
  if (RitOn) {
    text = OffsetKHz(RitOffsetHz);
    if (XitOn) {
      text += u'/';
    }
  }
  if (XitOn) {
    text += OffsetKHz(XitOffsetHz);
  }
  return text;
}

int FreqGroupRows(TFreqButtonGroup Group)
{
  return Group == fbgModes ? 1 : Group == fbgBands ? 2 : 3;
}

// With all three groups and a height of 200, captions take 39 and the 161 left over 6 rows round
// to 27 each: the heights are 40, 67 and 93, the last absorbing the rounding.
std::vector<int> FreqGroupHeights(int PanelHeight, const std::vector<TFreqButtonGroup>& Visible)
{
  std::vector<int> heights;
  // Without this exit the row height would be divided by zero rows and one height returned for no
  // group.
  if (Visible.empty()) {
    return heights;
  }
  int rows = 0;
  for (TFreqButtonGroup group : Visible) {
    rows += FreqGroupRows(group);
  }
  const int captions = FreqGroupCaptionHeight * int(Visible.size());
  const int rowHeight = int(std::lround(double(PanelHeight - captions) / rows));
  int used = 0;
  for (size_t i = 0; i + 1 < Visible.size(); ++i) {
    heights.push_back(FreqGroupRows(Visible[i]) * rowHeight + FreqGroupCaptionHeight);
    used += heights.back();
  }
  heights.push_back(PanelHeight - used);
  return heights;
}

std::vector<int> FreqColumnWidths(int PanelWidth)
{
  // For a width of 400 a column is 67, five of them take 335 and the sixth gets 400 - 335 - 2 =
  // 63.
  const int column = int(std::lround(PanelWidth / double(FreqButtonColumns)));
  std::vector<int> widths(FreqButtonColumns - 1, column);
  widths.push_back(PanelWidth - column * (FreqButtonColumns - 1) - 2);
  return widths;
}

int FreqFormMinHeight(bool Modes, bool Bands, bool Macros)
{
  if (!Modes && !Bands && !Macros) {
    return 80;
  }
  return (Bands ? 100 : 80) + (Modes ? 10 : 0) + (Macros ? 30 : 0);
}

// Built once on the first call and then shared, so the reference stays valid. Each group holds six
// buttons per row of FreqGroupRows: 6, 12 and 18.
const std::vector<TFreqButtonDefault>& FreqButtonDefaults()
{
  static const std::vector<TFreqButtonDefault> buttons = [] {
    std::vector<TFreqButtonDefault> list;
    const QStringList modes = {"CW", "SSB", "RTTY", "JT65", "SSTV", "BM"};
    const QStringList bands = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "2M", "70CM", "23CM"};
    for (int i = 0; i < modes.size(); ++i) {
      list.push_back({QStringLiteral("ModeButton_%1").arg(i + 1), modes[i], fbgModes});
    }
    for (int i = 0; i < bands.size(); ++i) {
      list.push_back({QStringLiteral("BandButton_%1").arg(i + 1), bands[i], fbgBands});
    }
    for (int i = 1; i <= 18; ++i) {
      list.push_back({QStringLiteral("MacrosButton_%1").arg(i), QString(), fbgMacros});
    }
    return list;
  }();
  return buttons;
}

void TuneByStep(TTrxData& Radio, bool TxDisplay, quint64 Step, bool Up, TFreqLock* Lock)
{
  quint64 freq = 0;
  if (TxDisplay) {
    if (SteppedFreq(Radio.TrxFreqTx(), Step, Up, freq)) {
      Radio.SetTrxFreqTx(freq);
    }
    return;
  }
  // This test uses the receive frequency and comes before the lock is looked at, so a refused step
  // leaves a locked panorama unmoved too.
  if (!SteppedFreq(Radio.TrxFreqRx(), Step, Up, freq)) {
    return;
  }
  quint64 dds = 0;
  qint32 offset = 0;
  if (Lock == nullptr || !Lock->Locked) {
    Radio.SetTrxFreqRx(freq);
  } else if (Radio.BackEnd().ReadDDS(dds, offset)) {
    // A locked radio with a panorama keeps its tuned frequency and moves
    // the panorama's centre.
    quint64 stepped = 0;
    if (SteppedFreq(dds, Step, Up, stepped)) {
      // The lock takes the new centre and the offset just read along with the radio, so the next
      // step and the lock agree on them.
      Lock->DDS = stepped;
      Lock->IF = offset;
      Radio.BackEnd().SetDDS(Lock->DDS);
    }
  } else {
    Lock->Freq = freq;
    Radio.SetTrxFreqRx(freq);
  }
}

void ToggleFreqLock(TTrxData& Radio, TFreqLock& Lock)
{
  quint64 dds = 0;
  qint32 offset = 0;
  if (Lock.Locked) {
    SetFreqLocked(Lock, false);
  } else if (Radio.BackEnd().ReadDDS(dds, offset)) {
    // Note the argument order: ReadDDS fills the centre first, LockFreqTCI takes the offset first.
    LockFreqTCI(Lock, offset, dds);
  } else {
    LockFreq(Lock, Radio.TrxFreqRx());
  }
}

void TuneToBand(TTrxData& Radio, const QString& BandADIF)
{
  quint64 freq = 0;
  QString mode;
  GetLastFreqAndMode(BandADIF, freq, mode, true);
  // Zero means no frequency was found and leaves the radio as it is; the mode looked up with it is
  // not applied.
  if (freq != 0) {
    Radio.SetTrxFreqRx(freq);
  }
}

void SetBandMapMode(TTrxData& Radio)
{
  const QStringList contestModes = Radio.ContestModes();
  QString mode;
  quint32 radioMode = StateUnknown;
  // The lookup takes MHz, so 14074000 Hz goes in as 14.074. An empty contest list is passed as
  // null, and of the two modes returned just the radio mode is used.
  GetModeDataFromFreq(mode, radioMode, contestModes.isEmpty() ? nullptr : &contestModes,
                      double(Radio.TrxFreqTx()) / 1000000.0);
  Radio.SetModeFrom(mfBandMap);
  Radio.SetTrxMode(radioMode);
}

void ModeButtonClick(TTrxData& Radio, const QString& Caption)
{
  if (Caption == QLatin1String("BM")) {
    SetBandMapMode(Radio);
  } else {
    Radio.SetModeName(Caption, Radio.TrxFreqTx());
  }
}

// An empty line does not begin with "[" and so goes to the radio as well. KeyCommand must be
// callable once a "[" line occurs, since calling an empty std::function throws.
void RunFreqMacro(TTrxData& Radio, const QStringList& Lines, const std::function<void(const QString&)>& KeyCommand)
{
  for (const QString& line : Lines) {
    if (line.startsWith(u'[')) {
      KeyCommand(line);
    } else {
      Radio.SendCustomCommand(line.toUtf8(), QByteArrayLiteral("|"));
    }
  }
}
