// Feeds arbitrary bytes to the ADIF reader: every record's slots are read
// and converted, and some records are rejected, so the reader's error path
// runs too. A bad text must end in counted records, never in a crash, an
// overread or a runaway allocation.

#include "fuzz/FuzzSupport.h"
#include "logstore/ADIFReader.h"
#include "logstore/FieldTags.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  StartFuzzRun();
  InitFieldTags(ScratchPath(QString()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QByteArray text = InputBytes(Data, Size);
  QByteArray errorLog;
  const TADIFRecordHandler handler = [](TADIFRecord& Record, int, const char* RecordText, int RecordLength) {
    qsizetype filled = 0;
    for (const QByteArray& value : Record.Values()) {
      filled += value.size();
      ADIFToDate(value);
      ADIFToTime(value);
    }
    // The record's text must lie inside the input: the sum touches each byte.
    int sum = 0;
    for (int i = 0; i < RecordLength; ++i) {
      sum += RecordText[i];
    }
    if ((filled + sum) % 5 == 0) {
      throw EADIFRecordRejected("rejected by the fuzz handler");
    }
    return true;
  };
  TADIFReadResult result;
  ParseADIFText(
      text.constData(), text.size(), handler, [&](const QByteArray& Text) { errorLog += Text; }, &result);
  return 0;
}
