#include "tables/DelimitedText.h"

#include "Utils/FileUtils.h"
#include "Utils/StringUtils.h"
#include "platform/CodePage.h"
#include "tables/CsvText.h"
#include "tables/VolgaDataset.h"

#include <QLocale>

namespace {
// Shortest text that reads back as the same double, with "." as separator.
QString NumberText(double Value)
{
  return QLocale::c().toString(Value, 'g', QLocale::FloatingPointShortest);
}

bool IsDateKind(TVolgaFieldType Type)
{
  return Type == vftDate || Type == vftTime || Type == vftDateTime;
}

QString ExportValue(const TDataField& Field, const QString& DatePattern, const QString& TimePattern)
{
  const TVolgaFieldType Type = Field.DataType();
  if (Field.IsNull() || Type == vftBlob || Type == vftGraphic) {
    return QString();
  }
  switch (Type) {
    case vftSmallInt:
    case vftInteger:
    case vftAutoInc:
    case vftLargeInt:
      return QString::number(Field.AsInteger());
    case vftBoolean:
      return Field.AsBoolean() ? QStringLiteral("-1") : QStringLiteral("0");
    case vftDate:
      return DatePattern.isEmpty() ? NumberText(Field.AsFloat())
                                   : FormatDateByPattern(DatePattern, false, Field.Value().toDate());
    case vftTime:
      return TimePattern.isEmpty() ? NumberText(Field.AsFloat())
                                   : FormatTimeByPattern(TimePattern, false, Field.Value().toTime());
    case vftDouble:
    case vftCurrency:
    case vftDateTime:
      return NumberText(Field.AsFloat());
    default:
      return Field.AsString();
  }
}

void ImportValue(TDataField& Field, const QString& Value, const QString& DatePattern, const QString& TimePattern)
{
  const TVolgaFieldType Type = Field.DataType();
  if (Value.isEmpty()) {
    Field.Clear();
    return;
  }
  if (Type == vftDate && !DatePattern.isEmpty()) {
    Field.SetValue(ParseDateByPattern(Value, DatePattern, true));
    return;
  }
  if (Type == vftTime && !TimePattern.isEmpty()) {
    Field.SetValue(ParseTimeByPattern(Value, TimePattern));
    return;
  }
  bool IsNumber = false;
  const double Number = QLocale::c().toDouble(Value.trimmed(), &IsNumber);
  if (IsNumber && (IsDateKind(Type) || Type == vftBoolean)) {
    Field.SetAsFloat(Number);
    return;
  }
  Field.SetAsString(Value);
}

class TControlsOff {
public:
  explicit TControlsOff(TVolgaDataset& Table) : FTable(Table) { FTable.DisableControls(); }
  ~TControlsOff() { FTable.EnableControls(); }
  TControlsOff(const TControlsOff&) = delete;
  TControlsOff& operator=(const TControlsOff&) = delete;

private:
  TVolgaDataset& FTable;
};
}  // namespace

bool ExportTableToText(TVolgaDataset& Table, const QString& FileName, QChar Delimiter, bool WithHeader,
                       const QString& DatePattern, const QString& TimePattern)
{
  QString Text;
  {
    TControlsOff Controls(Table);
    Table.First();
    // Back at the first record whatever happens below.
    struct TBackToFirst {
      TVolgaDataset& Table;
      ~TBackToFirst()
      {
        try {
          Table.First();
        } catch (const EVolgaError&) {
          // The export's own error is the one the caller sees.
        }
      }
    } BackToFirst{Table};
    QStringList Values;
    if (WithHeader) {
      for (int I = 0; I < Table.FieldCount(); ++I) {
        Values << Table.Fields(I)->FieldName();
      }
      Text += CsvLine(Values, Delimiter, false);
    }
    for (; !Table.Eof(); Table.Next()) {
      Values.clear();
      for (int I = 0; I < Table.FieldCount(); ++I) {
        Values << ExportValue(*Table.Fields(I), DatePattern, TimePattern);
      }
      // A line that would be empty still stands for a record.
      Text += Values.size() == 1 && Values.first().isEmpty() ? QStringLiteral("\"\"\r\n")
                                                             : CsvLine(Values, Delimiter, false);
    }
  }
  return WriteToFile(FileName, EncodeText8(Text));
}

bool ImportTableFromText(TVolgaDataset& Table, const QString& FileName, QChar Delimiter, bool HasHeader,
                         const QString& DatePattern, const QString& TimePattern)
{
  QByteArray Bytes;
  if (!ReadFromFile(FileName, Bytes)) {
    return false;
  }
  const std::vector<QStringList> Lines = ParseCsvText(DecodeTextFile(Bytes), Delimiter);
  size_t First = 0;
  std::vector<TDataField*> Columns;
  if (HasHeader && !Lines.empty()) {
    for (const QString& Name : Lines.front()) {
      Columns.push_back(Table.FindField(Name));
    }
    First = 1;
  } else {
    for (int I = 0; I < Table.FieldCount(); ++I) {
      Columns.push_back(Table.Fields(I));
    }
  }
  TControlsOff Controls(Table);
  Table.CheckBrowseMode();
  for (size_t L = First; L < Lines.size(); ++L) {
    const QStringList& Values = Lines[L];
    Table.Append();
    try {
      for (size_t C = 0; C < Columns.size() && int(C) < Values.size(); ++C) {
        if (Columns[C]) {
          ImportValue(*Columns[C], Values[int(C)], DatePattern, TimePattern);
        }
      }
      Table.Post();
    } catch (...) {
      Table.Cancel();
      throw;
    }
  }
  return true;
}
