// Feeds arbitrary bytes as a country file to the loader, under each kind of
// file it reads (plain, district, user merged by name, deleted entities),
// then looks up calls in what was loaded. A broken file must end in skipped
// entries and problem texts, never in a crash, an overread or a runaway
// allocation.

#include "fuzz/FuzzSupport.h"
#include "refdata/CountryLoader.h"
#include "refdata/CountryLookup.h"

#include <cstddef>
#include <cstdint>

namespace {

// Calls of several shapes, and the input's first bytes as one more call.
void LookUpCalls(const QByteArray& Input)
{
  const qint32 today = TodayDayNumber();
  const QString inputCall = QString::fromLatin1(Input.left(12)).toUpper();
  for (const QString& call : {QStringLiteral("K1ABC"), QStringLiteral("DL/G4ABC/P"), QStringLiteral("VP2E/W1AW"),
                              QStringLiteral("4U1ITU"), QStringLiteral("R1FJ"), inputCall}) {
    TCountryData data;
    GetCountryDataForCall(call, today, data);
    GetCountryDataForCall(call, 0, data);
    TCallData parts;
    ParseCall(call, today, true, parts);
  }
  for (int index = 0; index <= LastCountryIndex(); ++index) {
    TCountryData data;
    GetCountryDataByIndex(index, data);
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
  const QString file = WriteScratchFile(QStringLiteral("cty.dat"), Data, Size);
  for (const quint8 flags : {quint8(0), quint8(clfDistrict), quint8(clfMergeByName), quint8(clfDeleted)}) {
    FreeCountryTables();
    QStringList problems;
    LoadCountryTables(file, flags, problems);
    CountryLoadWarningText(problems);
    LookUpCalls(InputBytes(Data, Size));
  }
  FreeCountryTables();
  return 0;
}
