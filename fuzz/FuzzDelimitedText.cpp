// Feeds arbitrary bytes as a delimited-text file to the engine's text import
// into a table of every common field kind, then exports what was taken. The
// first byte picks the delimiter, the header flag and the date and time
// patterns. A bad text must end in dropped records and the engine's error,
// never in a crash, an overread or a runaway allocation.

#include "Utils/StringUtils.h"
#include "fuzz/FuzzSupport.h"
#include "tables/DelimitedText.h"
#include "tables/TableErrors.h"
#include "tables/VolgaTable.h"

#include <cstddef>
#include <cstdint>

namespace {

std::unique_ptr<TVolgaTable> NewTable()
{
  auto table = std::make_unique<TVolgaTable>();
  table->SetName(QStringLiteral("Log"));
  table->SetFieldDefs({{QStringLiteral("Call"), vftSmallStr, 10},
                       {QStringLiteral("Name"), vftString, 40},
                       {QStringLiteral("N"), vftInteger, 0},
                       {QStringLiteral("Big"), vftLargeInt, 0},
                       {QStringLiteral("F"), vftDouble, 0},
                       {QStringLiteral("D"), vftDate, 0},
                       {QStringLiteral("T"), vftTime, 0},
                       {QStringLiteral("DT"), vftDateTime, 0},
                       {QStringLiteral("B"), vftBoolean, 0},
                       {QStringLiteral("M"), vftMemo, 0},
                       {QStringLiteral("Id"), vftAutoInc, 0}});
  table->Open();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  StartFuzzRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  if (Size == 0) {
    return 0;
  }
  static const QChar delimiters[] = {u';', u',', u'\t', u' '};
  const QChar delimiter = delimiters[Data[0] & 3];
  const bool header = (Data[0] & 4) != 0;
  const QString datePattern = (Data[0] & 8) != 0 ? QStringLiteral("DD.MM.YYYY") : QString();
  const QString timePattern = (Data[0] & 16) != 0 ? QStringLiteral("HH:MM:SS") : QString();
  const QString file = WriteScratchFile(QStringLiteral("table.txt"), Data + 1, Size - 1);
  auto table = NewTable();
  // A value that its field refuses raises the engine's or the conversion's
  // error, after its record was dropped.
  try {
    ImportTableFromText(*table, file, delimiter, header, datePattern, timePattern);
  } catch (const EVolgaError&) {
  } catch (const EConvertError&) {
  }
  ExportTableToText(*table, ScratchPath(QStringLiteral("export.txt")), delimiter, header, datePattern, timePattern);
  return 0;
}
