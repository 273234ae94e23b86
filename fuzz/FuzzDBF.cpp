// Feeds arbitrary bytes as a DBF table to the reader: opens it read-only and
// reads every field of every record in each of its typed forms. A damaged
// file must end in the reader's error report, never in a crash, an overread
// or a runaway allocation.

#include "fuzz/FuzzSupport.h"
#include "tables/vxDBF.h"

#include <cstddef>
#include <cstdint>

namespace {

// Each typed read of one field; a text that is not of the field's kind
// raises the reader's error.
void ReadField(TDBField& Field)
{
  Field.AsString();
  Field.IsNull();
  Field.AsBoolean();
  Field.AsDate();
  Field.AsTime();
  try {
    Field.AsInteger();
  } catch (const EDBFError&) {
  }
  try {
    Field.AsFloat();
    Field.AsCurrency();
  } catch (const EDBFError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  StartFuzzRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  TvxDBF dbf;
  QStringList reports;
  dbf.OnError = [&](TvxDBF*, const QString& Message) { reports << Message; };
  dbf.OnWarn = [&](TvxDBF*, const QString& Message) { reports << Message; };
  dbf.SetReadOnly(true);
  dbf.SetFileName(WriteScratchFile(QStringLiteral("table.dbf"), Data, Size));
  if (!dbf.Open()) {
    return 0;
  }
  dbf.GotoStart();
  for (qint32 record = 0; record < dbf.RecordsCount(); ++record) {
    dbf.CurrentRecDeleted();
    for (int index = 0; index < dbf.FieldsCount(); ++index) {
      ReadField(*dbf.Fields(index));
    }
    dbf.GotoNext();
  }
  dbf.Close();
  return 0;
}
