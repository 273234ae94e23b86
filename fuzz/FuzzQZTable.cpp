// Feeds arbitrary bytes to the ".qzd" reader of TQZTable. A bad image must end
// in EQZTableError, never in a crash, an overread or a runaway allocation.

#include "tables/QZTable.h"
#include "tables/TableErrors.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
  TQZTable Table;
  try {
    Table.LoadFromBytes(Bytes);
    Table.SetActive(true);
    for (Table.First(); !Table.Eof(); Table.Next()) {
      for (int I = 0; I < Table.Fields().Count(); ++I) {
        Table.Fields().Fields(I)->AsString();
      }
    }
    Table.SaveToBytes();
  } catch (const EQZTableError&) {
  }
  return 0;
}
