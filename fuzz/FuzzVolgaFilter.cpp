// Feeds arbitrary texts to the filter and SELECT parsers and the LIKE masks.

#include "tables/TableErrors.h"
#include "tables/VolgaMask.h"
#include "tables/VolgaParser.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QByteArray Text(reinterpret_cast<const char*>(Data), qsizetype(Size));
  TVolgaParser Parser;
  try {
    Parser.ParseText(Text);
    std::vector<TVolgaCField> List;
    Parser.PrepareFilterExpr(List, 0);
  } catch (const EVolgaError&) {
  }
  // The same parser object takes the SELECT text even after a filter error, so it also runs with
  // whatever a failed parse left.
  try {
    Parser.PrepareSQLText(Text);
  } catch (const EVolgaError&) {
  }
  try {
    // Ten bytes give a mask of 5 and a text of 5; the text stops at 64 bytes.
    const int Split = int(Size / 2);
    TVolgaMask Mask(QString::fromLatin1(Text.left(Split)));
    Mask.Matches(QString::fromLatin1(Text.mid(Split, 64)));
  } catch (const EVolgaError&) {
  }
  return 0;
}
