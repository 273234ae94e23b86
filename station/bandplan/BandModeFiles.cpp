/*
 * Parses semicolon-separated records into band, mode and sub-mode rows. Each reader gives one
 * shared line walker the field count it expects and a callback that turns the fields into a row,
 * so the three formats differ only in those two things. For a band row the callback also converts
 * the edges from kHz to MHz and looks up the colour by mode. The radio mode stays text in the row,
 * and StrToTrxMode makes a bit value of it when the segments are built.
 */
#include "station/bandplan/BandModeFiles.h"

#include "Utils/FileUtils.h"
#include "Utils/StringUtils.h"

#include <QFileInfo>

#include <functional>
#include <utility>

namespace {

struct TTrxModeText {
  const char* Text;
  quint32 Value;
};

constexpr TTrxModeText TrxModeTexts[] = {
    {"CW", TrxModeCW},       {"CW_R", TrxModeCW_R},   {"USB", TrxModeUSB}, {"LSB", TrxModeLSB},
    {"DIG_U", TrxModeDIG_U}, {"DIG_L", TrxModeDIG_L}, {"AM", TrxModeAM},   {"FM", TrxModeFM},
};

struct TModeColor {
  const char* Mode;
  qint32 Color;
};

constexpr TModeColor ModeColors[] = {
    {"CW", 0xFEFDD6}, {"SSB", 0xC6FDFC}, {"RTTY", 0xD2FFD8}, {"FT8", 0xFFCDE4}, {"FT4", 0xFFD1FF},
};
constexpr qint32 OtherModeColor = 0xCEC8D4;

// Calls RecordProc with the fields of every line that has FieldCount fields.
bool ForEachRecord(const QString& FileName, int FieldCount, const std::function<void(const QStringList&)>& RecordProc)
{
  if (!QFileInfo(FileName).isFile()) {
    return false;
  }
  QString text;
  if (!ReadTextFromFile(FileName, teNone, text)) {
    return false;
  }
  bool endedByLF = false;
  int count = 0;
  QStringList lines;
  TextToLines(text, endedByLF, count, lines);
  for (const QString& line : std::as_const(lines)) {
    const QStringList fields = SplitBandModeLine(line);
    if (fields.size() == FieldCount) {
      RecordProc(fields);
    }
  }
  return true;
}

// A band edge: an integer number of kHz, as MHz.
double EdgeToMHz(const QString& Text)
{
  qint64 kHz = 0;
  if (!TryStrToInt64Strict(Text, kHz)) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text).toStdString());
  }
  // The divisor is a double, so 14350 becomes 14.35; an integer divisor would cut it to 14.
  return kHz / 1000.0;
}

}  // namespace

quint32 StrToTrxMode(const QString& Text)
{
  for (const TTrxModeText& item : TrxModeTexts) {
    if (Text == QLatin1String(item.Text)) {
      return item.Value;
    }
  }
  return TrxModeUnknown;
}

qint32 BandModeColor(const QString& Mode)
{
  for (const TModeColor& item : ModeColors) {
    if (Mode == QLatin1String(item.Mode)) {
      return item.Color;
    }
  }
  return OtherModeColor;
}

QStringList SplitBandModeLine(const QString& Line)
{
  // Splitting an empty text would give one empty field, so an empty line is answered with no
  // fields at all.
  if (Line.isEmpty()) {
    return {};
  }
  QStringList fields = Line.split(QLatin1Char(';'));
  // "A;B;" splits into "A", "B" and an empty text, and the last is dropped; "A;;" keeps one empty
  // field after "A".
  if (Line.endsWith(QLatin1Char(';'))) {
    fields.removeLast();
  }
  return fields;
}

bool ReadBandPlanRows(const QString& FileName, std::vector<TBandRow>& Rows)
{
  // Filled apart from Rows, so an exception from EdgeToMHz leaves the caller's rows as they were.
  std::vector<TBandRow> rows;
  const bool read = ForEachRecord(FileName, 6, [&rows](const QStringList& Fields) {
    TBandRow row;
    row.BandName = StrToFloatLoose(Fields[0], 0);
    row.BandADIF = Fields[1];
    row.LowFreq = EdgeToMHz(Fields[2]);
    row.HighFreq = EdgeToMHz(Fields[3]);
    row.Mode = Fields[4];
    row.Color = BandModeColor(row.Mode);
    row.TrxMode = Fields[5];
    rows.push_back(std::move(row));
  });
  Rows = std::move(rows);
  return read;
}

bool ReadModeRows(const QString& FileName, std::vector<TModeRow>& Rows)
{
  Rows.clear();
  return ForEachRecord(FileName, 3, [&Rows](const QStringList& Fields) {
    Rows.push_back({Fields[0], Fields[1], Fields[2], true});
  });
}

bool ReadSubModeRows(const QString& FileName, std::vector<TSubModeRow>& Rows)
{
  Rows.clear();
  return ForEachRecord(FileName, 2, [&Rows](const QStringList& Fields) {
    Rows.push_back({Fields[0].trimmed(), Fields[1].trimmed()});
  });
}
