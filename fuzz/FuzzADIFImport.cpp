// Feeds arbitrary bytes as an ADIF file to the whole import into a real log
// (a SQLite log database with the shipped band plan and a real country
// file): reader, record checks, dupe search, inserts and the confirmation
// matching of the service downloads. The import options come from the
// input's first byte (the header before <EOH> is not read as records). Each
// import is rolled back, so every input meets the same small log.

#include "Utils/IniFile.h"
#include "fuzz/FuzzSupport.h"
#include "logstore/ADIFReader.h"
#include "logstore/ImportMerge.h"
#include "logstore/LogDataModule.h"
#include "refdata/CountryLoader.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<TQZIniFile> Settings;
std::unique_ptr<TQZIniFile> View;
std::unique_ptr<TLogDataModule> Module;

// QSOs the log holds before any input, so that dupes and confirmations find
// something.
const QByteArray LoggedQSOs =
    "<EOH>"
    "<CALL:6>K1ABC/<QSO_DATE:8>20240315<TIME_ON:4>1234<BAND:3>20M<MODE:2>CW<EOR>"
    "<CALL:5>DL1AA<QSO_DATE:8>20240316<TIME_ON:6>010203<FREQ:6>14.025<MODE:3>SSB<SUBMODE:3>USB<EOR>"
    "<CALL:4>JA1X<QSO_DATE:8>20230101<TIME_ON:4>0000<BAND:3>40M<MODE:3>FT8<GRIDSQUARE:4>PM95<EOR>";

// The import error file: every entry written, none read back.
class TErrorEntries final : public TImportFileSink {
public:
  void Write(const QByteArray& Entry) override { Text += Entry; }
  QByteArray Text;
};

// Imports Text with the options given: every record through the handler of
// that import type. Committed only when Commit is set.
void ImportText(const QByteArray& Text, const TImportOptions& Options, bool Commit)
{
  TImportMerge merge(*Module, Options);
  TErrorEntries errors;
  merge.Errors = &errors;
  const bool confirmations = Options.ImportType >= 4;
  ParseADIFText(
      Text.constData(), Text.size(),
      [&](TADIFRecord& Record, int Percent, const char* RecordText, int RecordLength) {
        return confirmations ? merge.ConfirmQSOFromServiceRecord(Record, Percent, RecordText, RecordLength)
                             : merge.AddImportedQSOToLog(Record, Percent, RecordText, RecordLength);
      },
      merge.ReaderErrorLog());
  if (Commit) {
    merge.Commit();
  }
}

TImportOptions OptionsOf(std::uint8_t Bits)
{
  TImportOptions options;
  options.HasImportWindow = (Bits & 1) != 0;
  options.CheckForDoubleQSO = (Bits & 2) != 0;
  options.AddInfoForDupeQSO = (Bits & 4) != 0;
  options.IgnoreDXCC = (Bits & 8) != 0;
  options.CheckNewItems = (Bits & 16) != 0;
  if ((Bits & 32) != 0) {
    options.SetContestName = QStringLiteral("CQ-WW-CW");
    options.SetOperator = QStringLiteral("DL1ABC");
  }
  if ((Bits & 64) != 0) {
    options.SetDateFrom = 40000;
    options.SetDateTo = 50000;
  }
  if ((Bits & 128) != 0) {
    options.ImportType = 4 + (Bits & 3);  // LoTW, Club Log, eQSL, Hamlog
    options.AddQSO = (Bits & 4) != 0;
  }
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  StartFuzzRun();
  const QString data = ScratchPath(QStringLiteral("data"));
  QDir().mkpath(data + QStringLiteral("/INI"));
  SetBandModeFolders(QStringLiteral(ZELQO_SOURCE_DIR "/data/"), data);
  Settings = std::make_unique<TQZIniFile>(data + QStringLiteral("/INI/zelqo.ini"));
  View = std::make_unique<TQZIniFile>(data + QStringLiteral("/INI/view.ini"));
  Module = std::make_unique<TLogDataModule>(data, Settings.get(), View.get());
  if (!OpenDefaultLog(*Module, QString(), QString())) {
    qFatal("The fuzz log can not be opened");
  }
  Module->CreateTable(QStringLiteral("Log1"));
  QStringList problems;
  if (!Module->SetLogName(QStringLiteral("Log1")) ||
      !LoadCountryTables(QStringLiteral(ZELQO_SOURCE_DIR "/tests/refdata/fixtures/country/cty.dat"), 0, problems)) {
    qFatal("The fuzz log or its country file is not there");
  }
  ImportText(LoggedQSOs, TImportOptions(), true);
  Module->LogDataSetOpenAndSort(false);
  if (Module->RecordCount() != 3) {
    qFatal("The fuzz log holds %d QSOs, not 3", Module->RecordCount());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  ImportText(InputBytes(Data, Size), OptionsOf(Size > 0 ? Data[0] : 0), false);
  return 0;
}
