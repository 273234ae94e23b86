#include "logstore/ImportEngines.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "logstore/ADIFReader.h"
#include "logstore/ADIFWriter.h"
#include "logstore/LogWriteQueue.h"
#include "platform/CodePage.h"
#include "platform/XlsxReader.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <exception>
#include <optional>
#include <thread>

namespace {

const char* const TypeNames[] = {"ADIF",      "Cabrillo",     "Excel",     "Text",
                                 "SynchLoTW", "SynchClublog", "SyncheQSL", "SynchHamlog"};
const char* const SynchSections[] = {"ConvertFromLoTW", "ConvertFromClublog", "ConvertFromeQSL", "ConvertFromHamLog"};
const char* const CheckNewKeys[] = {"CheckNewCountry", "CheckNewBandCountry", "CheckNewModeCountry",
                                    "CheckNewState",   "CheckNewBandState",   "CheckNewModeState",
                                    "CheckNewCounty",  "CheckNewBandCounty",  "CheckNewModeCounty"};
const QString ConvertFrom = QStringLiteral("ConvertFrom");

// How often the main thread asks the window whether the operator aborted.
constexpr qint64 PollIntervalMs = 40;

// The line and row readers fill the calling thread's line record.
void ClearADIFValues()
{
  LineRecord().Clear();
}

void SetSlot(const char* FieldName, const QString& Value)
{
  LineRecord().SetByFieldName(QLatin1String(FieldName), Value);
}

// The text of a template column in Line, or a null string when the line is
// shorter than the column's first position.
QString ColumnText(const TTextTemplate& Template, char Letter, const QString& Line)
{
  const TTextTemplate::TColumn& column = Template.Of(Letter);
  if (column.First == 0 || Line.size() < column.First) {
    return QString();
  }
  return Line.mid(column.First - 1, std::min<qsizetype>(column.Last, Line.size()) - column.First + 1);
}

int DatePart(const QString& Text, const char* What)
{
  bool ok = false;
  const int value = Text.trimmed().toInt(&ok);
  if (!ok) {
    throw ETextImportError(std::string("'") + Text.toStdString() + "' is not a " + What);
  }
  return value;
}

int MonthOf(const QString& Text)
{
  const QString month = Text.trimmed();
  if (!month.isEmpty() && month[0].isDigit()) {
    return DatePart(month, "month");
  }
  static const QStringList names = {QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"),
                                    QStringLiteral("APR"), QStringLiteral("MAY"), QStringLiteral("JUN"),
                                    QStringLiteral("JUL"), QStringLiteral("AUG"), QStringLiteral("SEP"),
                                    QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
  const qsizetype index = names.indexOf(month.toUpper());
  return index < 0 ? 1 : static_cast<int>(index) + 1;
}

int FullYear(int Year)
{
  return Year > 99 ? Year : Year >= 80 ? 1900 + Year : 2000 + Year;
}

// A frequency text with "." or "," as decimal sign; later signs are dropped.
double LenientFrequency(const QString& Text)
{
  QString digits;
  bool hasPoint = false;
  for (const QChar c : Text.trimmed()) {
    if (c == u'.' || c == u',') {
      if (!hasPoint) {
        digits += u'.';
      }
      hasPoint = true;
    } else {
      digits += c;
    }
  }
  return digits.toDouble();
}

QString TrimRight(const QString& Text)
{
  qsizetype end = Text.size();
  while (end > 0 && Text[end - 1].unicode() <= u' ') {
    --end;
  }
  return Text.left(end);
}

TImportOptions MergeOptions(const TImportRunOptions& Run)
{
  const TImportSetup& setup = Run.Setup;
  const bool synch = IsSynchronisation(Run.Type);
  TImportOptions options;
  options.HasImportWindow = true;
  options.ImportType = Run.Type;
  options.SetDateFrom = Run.SetDateFrom;
  options.SetDateTo = Run.SetDateTo;
  options.SetContestName = synch ? QString() : Run.SetContestName;
  options.SetOperator = setup.SetOperator ? setup.Operator.trimmed() : QString();
  options.SetStationCallsign = setup.SetStationCallsign ? setup.StationCallsign.trimmed() : QString();
  options.CheckForDoubleQSO = !synch && setup.DoubleCheck;
  options.AddInfoForDupeQSO = setup.AddInfoForDupeQSO;
  options.ProfileData = !synch && setup.InsertProfile;
  options.IgnoreDXCC = setup.IgnoreDXCC;
  options.AddQSO = !synch || setup.AddNonExistentQSO;
  options.CheckNewItems = std::any_of(setup.CheckNew.begin(), setup.CheckNew.end(), [](bool On) { return On; });
  return options;
}

// Opens a line file of the Cabrillo and text engines; false after the
// engine's message when it cannot be read.
bool OpenLineFile(QFile& File, const QString& Caption)
{
  if (File.open(QIODevice::ReadOnly)) {
    return true;
  }
  MSG(QStringLiteral("Error open file!\r\n") + File.fileName(), Caption, mbOK | mbIconError);
  return false;
}

QByteArray NextLine(QFile& File)
{
  QByteArray line = File.readLine();
  while (line.endsWith('\n') || line.endsWith('\r')) {
    line.chop(1);
  }
  return line;
}

// The contest of a Cabrillo log: its CONTEST: tag, which may stand behind
// the first QSO lines. The file is read from its start again afterwards.
QString CabrilloContest(QFile& File)
{
  QString contest;
  while (!File.atEnd() && contest.isEmpty()) {
    const QByteArray line = NextLine(File).trimmed();
    if (line.startsWith("CONTEST:")) {
      contest = DecodeText8(line.mid(8)).trimmed();
    }
  }
  File.seek(0);
  return contest;
}

// At most this many unread lines are quoted in the message.
constexpr int QuotedBadLines = 10;

QString CabrilloBadLinesText(const QString& Contest, const QStringList& BadLines, qsizetype Count)
{
  const QString layout = Contest.isEmpty() ? QStringLiteral("the general Cabrillo layout")
                                           : QStringLiteral("the layout of %1").arg(Contest);
  QString text =
      (Count == 1 ? QStringLiteral("1 QSO line does not fit %1 and was not imported:\r\n").arg(layout)
                  : QStringLiteral("%1 QSO lines do not fit %2 and were not imported:\r\n").arg(Count).arg(layout));
  text += BadLines.join(QStringLiteral("\r\n"));
  if (Count > BadLines.size()) {
    text += QStringLiteral("\r\n... and %1 more").arg(Count - BadLines.size());
  }
  return text;
}

// Reads every QSO line by the layout of the log's contest. A QSO line that
// does not fit it is counted bad and quoted in the returned message, never
// stored with its words shifted.
std::optional<QString> ImportCabrilloLines(QFile& File, TImportMerge& Merge)
{
  const QString contest = CabrilloContest(File);
  const TCabrilloLayout layout = CabrilloLayout(contest);
  QStringList badLines;
  qsizetype badCount = 0;
  for (int lineNumber = 1; !File.atEnd(); ++lineNumber) {
    const QByteArray line = NextLine(File);
    const TCabrilloLineKind kind = ParseCabrilloLine(line, layout);
    if (kind == clBadQSO) {
      ++Merge.Counters.TotalRecords;
      Merge.CountImportRecord(ickBad, 0);
      if (++badCount <= QuotedBadLines) {
        badLines << QStringLiteral("Line %1: %2").arg(lineNumber).arg(DecodeText8(line).trimmed());
      }
    } else if (kind == clQSO && !Merge.AddImportedQSOToLog(LineRecord(), 0, nullptr, 0)) {
      break;
    }
  }
  if (badCount == 0) {
    return std::nullopt;
  }
  return CabrilloBadLinesText(contest, badLines, badCount);
}

void ImportTextLines(QFile& File, TImportMerge& Merge)
{
  const TTextTemplate columns = ParseTextTemplate(DecodeText8(NextLine(File)));
  for (int lineNumber = 2; !File.atEnd(); ++lineNumber) {
    const QString line = DecodeText8(NextLine(File));
    try {
      ParseTextLine(columns, line);
    } catch (const ETextImportError& E) {
      throw ETextImportError("Line " + std::to_string(lineNumber) + ": " + E.what() + "\r\n" + line.toStdString());
    }
    if (!Merge.AddImportedQSOToLog(LineRecord(), 0, nullptr, 0)) {
      return;
    }
  }
}

// The slot text of a cell for Field: dates as YYYYMMDD, times as HHMM.
QString ExcelSlotText(const TXlsxCell& Cell, const QString& Field, int Row)
{
  const bool date = Field == u"DateQSO";
  const bool time = Field == u"TimeQSO";
  if (!date && !time) {
    return Cell.AsText();
  }
  if (!Cell.IsNumber) {
    if (Cell.Text.isEmpty()) {
      return QString();
    }
    throw ETextImportError("Row " + std::to_string(Row) + ": '" + Cell.Text.toStdString() + "' is not a " +
                           (date ? "date" : "time"));
  }
  if (date) {
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(Cell.Number))).toString(u"yyyyMMdd");
  }
  const qint64 seconds = std::llround((Cell.Number - std::floor(Cell.Number)) * 86400.0) % 86400;
  return QString::asprintf("%02lld%02lld", seconds / 3600, seconds / 60 % 60);
}

void ImportExcelRows(const TXlsxSheet& Sheet, const TExcelColumnMap& Map, TImportMerge& Merge)
{
  for (int row = 2; row <= Sheet.LastRow(); ++row) {
    ClearADIFValues();
    for (const TConvertFromExcelFields& field : Map) {
      LineRecord().SetByFieldName(field.FieldName, ExcelSlotText(Sheet.Cell(row, field.Column), field.FieldName, row));
    }
    if (!Merge.AddImportedQSOToLog(LineRecord(), 0, nullptr, 0)) {
      return;
    }
  }
}

}  // namespace

QString ImportTypeName(TImportType Type)
{
  return QLatin1String(TypeNames[Type]);
}

QString ImportSetupSection(TImportType Type)
{
  return IsSynchronisation(Type) ? QLatin1String(SynchSections[Type - synchLoTW]) : ConvertFrom;
}

QString ImportDupesFileName(const QString& DataFolder, TImportType Type, const QDateTime& Started)
{
  if (IsSynchronisation(Type)) {
    return QString();
  }
  return DataFolder + QStringLiteral("/Errors/ConvertFrom") + ImportTypeName(Type) + QStringLiteral("_Duplicates_") +
         Started.toUTC().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".adi");
}

QString ImportErrorFileName(const QString& DataFolder, TImportType Type)
{
  if (Type == importADIF) {
    return DataFolder + QStringLiteral("/Errors/ConvertFromADIF_BadRecords.adi");
  }
  if (IsSynchronisation(Type)) {
    return DataFolder + QStringLiteral("/Downloads/NotFoundRecords_") + ImportTypeName(Type) + QStringLiteral(".adi");
  }
  return QString();
}

TImportSetup LoadImportSetup(const TQZIniFile* Settings, TImportType Type, const QString& OwnCall,
                             const QString& OwnOperator)
{
  TImportSetup setup;
  setup.StationCallsign = OwnCall;
  setup.Operator = OwnOperator;
  const bool synch = IsSynchronisation(Type);
  setup.IgnoreDXCC = !synch;
  setup.AddInfoForDupeQSO = !synch;
  if (Settings == nullptr) {
    return setup;
  }
  const QString section = ImportSetupSection(Type);
  for (size_t i = 0; i < setup.CheckNew.size(); ++i) {
    setup.CheckNew[i] = Settings->ReadBool(section, QLatin1String(CheckNewKeys[i]), false);
  }
  setup.IgnoreDXCC = Settings->ReadBool(section, QStringLiteral("IgnoreDXCC"), setup.IgnoreDXCC);
  setup.AddInfoForDupeQSO = Settings->ReadBool(section, QStringLiteral("AddInfoForDupeQSO"), setup.AddInfoForDupeQSO);
  setup.SetStationCallsign = Settings->ReadBool(ConvertFrom, QStringLiteral("SetStationCallsign"), false);
  setup.SetOperator = Settings->ReadBool(ConvertFrom, QStringLiteral("SetOperator"), false);
  setup.StationCallsign = Settings->ReadString(ConvertFrom, QStringLiteral("StationCallsign"), OwnCall);
  setup.Operator = Settings->ReadString(ConvertFrom, QStringLiteral("Operator"), OwnOperator);
  if (synch) {
    setup.AddNonExistentQSO = Settings->ReadBool(section, QStringLiteral("AddNonExistentQSO"), false);
  } else {
    setup.DoubleCheck = Settings->ReadBool(section, QStringLiteral("DoubleCheck"), false);
    setup.InsertProfile = Settings->ReadBool(section, QStringLiteral("InsertProfile"), false);
  }
  return setup;
}

void SaveImportSetup(TQZIniFile& Settings, TImportType Type, const TImportSetup& Setup)
{
  const QString section = ImportSetupSection(Type);
  for (size_t i = 0; i < Setup.CheckNew.size(); ++i) {
    Settings.WriteBool(section, QLatin1String(CheckNewKeys[i]), Setup.CheckNew[i]);
  }
  Settings.WriteBool(section, QStringLiteral("IgnoreDXCC"), Setup.IgnoreDXCC);
  Settings.WriteBool(section, QStringLiteral("AddInfoForDupeQSO"), Setup.AddInfoForDupeQSO);
  Settings.WriteBool(ConvertFrom, QStringLiteral("SetStationCallsign"), Setup.SetStationCallsign);
  Settings.WriteBool(ConvertFrom, QStringLiteral("SetOperator"), Setup.SetOperator);
  Settings.WriteString(ConvertFrom, QStringLiteral("StationCallsign"), Setup.StationCallsign);
  Settings.WriteString(ConvertFrom, QStringLiteral("Operator"), Setup.Operator);
  if (IsSynchronisation(Type)) {
    Settings.WriteBool(section, QStringLiteral("AddNonExistentQSO"), Setup.AddNonExistentQSO);
  } else {
    Settings.WriteBool(section, QStringLiteral("DoubleCheck"), Setup.DoubleCheck);
    Settings.WriteBool(section, QStringLiteral("InsertProfile"), Setup.InsertProfile);
  }
}

TADIFRecord& LineRecord()
{
  thread_local TADIFRecord record;
  return record;
}

QByteArray FreqSlotText(double MHz)
{
  QByteArray text = QByteArray::number(std::round(MHz * 10000.0) / 10000.0, 'f', 4);
  while (text.endsWith('0')) {
    text.chop(1);
  }
  if (text.endsWith('.')) {
    text.chop(1);
  }
  return text;
}

TCabrilloLineKind ParseCabrilloLine(const QByteArray& Line, const TCabrilloLayout& Layout)
{
  ClearADIFValues();
  if (!Line.startsWith("QSO:")) {
    return clOther;
  }
  QStringList words = DecodeText8(Line.mid(4)).simplified().split(u' ', Qt::SkipEmptyParts);
  const std::optional<double> MHz = CabrilloFieldMHz(words.value(0));
  const QDate date = QDate::fromString(words.value(2), u"yyyy-MM-dd");
  const QString time = words.value(3);
  static const QRegularExpression hhmm(QStringLiteral("^([01][0-9]|2[0-3])[0-5][0-9]$"));
  const std::optional<TCabrilloExchange> exchange = SplitCabrilloExchange(Layout, words.mid(5));
  if (words.size() < 6 || !MHz || !date.isValid() || !hhmm.match(time).hasMatch() || !exchange) {
    return clBadQSO;
  }
  const QString& mode = words[1];
  SetSlot("Freq", QString::fromLatin1(FreqSlotText(*MHz)));
  SetSlot("Mode", mode == u"PH" ? QStringLiteral("SSB") : mode == u"RY" ? QStringLiteral("RTTY") : mode);
  SetSlot("DateQSO", date.toString(u"yyyyMMdd"));
  SetSlot("TimeQSO", time);
  SetSlot("Operator", words[4]);
  SetSlot("RSTS", exchange->RSTS);
  SetSlot("ContestNrSend", exchange->Sent);
  SetSlot("Call", exchange->Call);
  SetSlot("RSTR", exchange->RSTR);
  SetSlot("ContestNrReceive", exchange->Received);
  return clQSO;
}

TTextTemplate ParseTextTemplate(const QString& Line)
{
  static const QString letters = QStringLiteral("DMYhmFfOSRCNQVsci+-");
  TTextTemplate result;
  for (qsizetype i = 0; i < Line.size();) {
    const QChar letter = Line[i];
    qsizetype end = i + 1;
    while (end < Line.size() && Line[end] == letter) {
      ++end;
    }
    if (letters.contains(letter)) {
      result.Columns[letter.unicode()] = {static_cast<int>(i) + 1, static_cast<int>(end)};
    }
    i = end;
  }
  return result;
}

void ParseTextLine(const TTextTemplate& Template, const QString& Line)
{
  ClearADIFValues();
  const QString day = ColumnText(Template, 'D', Line);
  const QString month = ColumnText(Template, 'M', Line);
  const QString year = ColumnText(Template, 'Y', Line);
  const int dayValue = day.isNull() ? 1 : DatePart(day, "day");
  const int monthValue = month.isNull() ? 1 : MonthOf(month);
  const int yearValue = year.isNull() ? 1980 : FullYear(DatePart(year, "year"));
  SetSlot("DateQSO", QString::asprintf("%d%02d%02d", yearValue, monthValue, dayValue));
  SetSlot("TimeQSO", ColumnText(Template, 'h', Line) + ColumnText(Template, 'm', Line));
  const bool kHz = Template.Of('F').First == 0 && Template.Of('f').First != 0;
  const QString freq = ColumnText(Template, kHz ? 'f' : 'F', Line);
  if (!freq.isNull()) {
    SetSlot("Freq", QString::fromLatin1(FreqSlotText(LenientFrequency(freq) / (kHz ? 1000.0 : 1.0))));
  }
  QString mode = ColumnText(Template, 'O', Line).trimmed();
  static const QStringList phone = {QStringLiteral("SB"), QStringLiteral("PH"), QStringLiteral("PHONE"),
                                    QStringLiteral("USB"), QStringLiteral("LSB")};
  SetSlot("Mode", phone.contains(mode.toUpper()) ? QStringLiteral("SSB") : mode);
  const std::pair<char, const char*> texts[] = {{'S', "RSTS"},  {'R', "RSTR"},   {'C', "Call"},
                                                {'N', "Name"},  {'Q', "QTH"},    {'V', "Via"},
                                                {'s', "State"}, {'c', "County"}, {'i', "Info"}};
  for (const auto& [letter, field] : texts) {
    SetSlot(field, TrimRight(ColumnText(Template, letter, Line)));
  }
  for (const auto& [letter, field] : {std::pair{'+', "QSLR"}, std::pair{'-', "QSLS"}}) {
    SetSlot(field, ColumnText(Template, letter, Line).left(1));
  }
}

TExcelColumnMap ReadExcelColumnMap(const QString& FileName)
{
  TExcelColumnMap map;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return map;
  }
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QStringList parts = DecodeText8(line.trimmed()).split(u';');
    bool ok = false;
    const int column = parts.size() >= 2 ? parts[1].trimmed().toInt(&ok) : 0;
    if (ok && column > 0 && !parts[0].trimmed().isEmpty()) {
      map.push_back({parts[0].trimmed(), column});
    }
  }
  return map;
}

bool WriteExcelColumnMap(const QString& FileName, const TExcelColumnMap& Map)
{
  QByteArray text;
  for (const TConvertFromExcelFields& field : Map) {
    if (!field.FieldName.isEmpty()) {
      text += EncodeText8(field.FieldName) + ';' + QByteArray::number(field.Column) + "\r\n";
    }
  }
  // Replaced whole or not at all: a failed write keeps the previous map.
  QSaveFile file(FileName);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

namespace {

// What the import thread is given: where the log is, and all it needs of
// the program's own state, copied before it starts.
struct TImportJob {
  QString DatabaseFile;
  QString LogName;
  QString DataFolder;
  QString FileName;
  TImportRunOptions Options;
  TImportContext Context;
  TExcelColumnMap ExcelMap;
};

// The counters as the import goes; runs on the import thread.

// A file an import writes its entries to. It is opened at the first entry,
// with Opening written ahead of it, so an import without entries leaves the
// file as it was.
class TImportOutputFile : public TImportFileSink {
public:
  TImportOutputFile(const QString& Name, QIODevice::OpenMode Mode, QByteArray Opening)
      : FFile(Name), FMode(Mode), FOpening(std::move(Opening))
  {
  }

  bool IsSet() const { return !FFile.fileName().isEmpty(); }

  void Write(const QByteArray& Text) override
  {
    if (!FTried) {
      FTried = true;
      QDir().mkpath(QFileInfo(FFile.fileName()).absolutePath());
      if (FFile.open(FMode)) {
        FFile.write(FOpening);
      }
    }
    if (FFile.isOpen()) {
      FFile.write(Text);
    }
  }

  // The file's name once something has gone into it.
  QString Written() const { return FFile.isOpen() ? FFile.fileName() : QString(); }

private:
  QFile FFile;
  QIODevice::OpenMode FMode;
  QByteArray FOpening;
  bool FTried = false;
};

// The error file of the type: the ADIF import's keeps the entries of the
// imports before, this import's following a heading line; a
// synchronisation's lists only its last download, so it is emptied at once.
std::unique_ptr<TImportOutputFile> ImportErrorFile(const TImportJob& Job, const QDateTime& Started)
{
  const TImportType type = Job.Options.Type;
  if (IsSynchronisation(type)) {
    auto file = std::make_unique<TImportOutputFile>(ImportErrorFileName(Job.DataFolder, type),
                                                    QIODevice::WriteOnly | QIODevice::Truncate, QByteArray());
    file->Write(QByteArray());
    return file;
  }
  const QByteArray heading = "Import of " + EncodeText8(QDir::toNativeSeparators(Job.FileName)) + " at " +
                             Started.toString(Qt::ISODate).toLatin1() + "\r\n";
  return std::make_unique<TImportOutputFile>(ImportErrorFileName(Job.DataFolder, type),
                                             QIODevice::WriteOnly | QIODevice::Append, heading);
}

// The duplicates file: an ADIF file of its own for each import that meets
// a duplicate.
std::unique_ptr<TImportOutputFile> ImportDupesFile(const TImportJob& Job, const QDateTime& Started)
{
  QString name = ImportDupesFileName(Job.DataFolder, Job.Options.Type, Started);
  for (int n = 2; !name.isEmpty() && QFileInfo::exists(name); ++n) {
    name = ImportDupesFileName(Job.DataFolder, Job.Options.Type, Started).chopped(4) + u'_' + QString::number(n) +
           QStringLiteral(".adi");
  }
  QByteArray header;
  GetADIFHeader(header);
  return std::make_unique<TImportOutputFile>(name, QIODevice::WriteOnly | QIODevice::NewOnly, header + "\r\n");
}

QString EngineErrorCaption(TImportType Type)
{
  return Type == importExcel      ? QStringLiteral("Error import from Excel")
         : Type == importCabrillo ? QStringLiteral("Error import from Cabrillo")
                                  : QStringLiteral("Error import from text file");
}

// Opens the line file or reads the sheet the engine of the type walks;
// false after the engine's message when that fails.
bool OpenImportSource(const TImportJob& Job, QFile& Lines, TXlsxSheet& Sheet)
{
  const TImportType type = Job.Options.Type;
  if (type == importCabrillo || type == importText) {
    Lines.setFileName(Job.FileName);
    return OpenLineFile(Lines, EngineErrorCaption(type));
  }
  QString error;
  if (type == importExcel && !ReadFirstXlsxSheet(Job.FileName, Sheet, error)) {
    MSG(error, EngineErrorCaption(type), mbOK | mbIconError);
    return false;
  }
  return true;
}

// The records the reader did not hand over (damaged, cut off by the end of
// the file) are in the file and bad, as the records the handler refused.
void CountRecordsTheReaderRefused(const TADIFReadResult& Read, TImportCounters& Counters)
{
  Counters.TotalRecords += Read.Bad;
  Counters.BadRecords += Read.Bad;
}

// Walks the source with the engine of the type; the message of a line or
// row that stopped it, or of the Cabrillo lines that did not read.
std::optional<QString> RunImportEngine(const TImportJob& Job, QFile& Lines, const TXlsxSheet& Sheet,
                                       TImportMerge& Merge, TImportRunResult& Result)
{
  const TImportType type = Job.Options.Type;
  try {
    switch (type) {
      case importCabrillo:
        return ImportCabrilloLines(Lines, Merge);
      case importText:
        ImportTextLines(Lines, Merge);
        return std::nullopt;
      case importExcel:
        ImportExcelRows(Sheet, Job.ExcelMap, Merge);
        return std::nullopt;
      default: {
        const auto handler = [&Merge, type](TADIFRecord& Record, int Percent, const char* Text, int Length) {
          return IsSynchronisation(type) ? Merge.ConfirmQSOFromServiceRecord(Record, Percent, Text, Length)
                                         : Merge.AddImportedQSOToLog(Record, Percent, Text, Length);
        };
        TADIFReadResult read;
        ImportADIFFile(Job.FileName, handler, Merge.ReaderErrorLog(), &read);
        Result.FileRead = read.FileRead;
        Result.LastRecordCut = read.LastRecordCut;
        CountRecordsTheReaderRefused(read, Merge.Counters);
        return std::nullopt;
      }
    }
  } catch (const ETextImportError& E) {
    return QString::fromStdString(E.what());
  }
}

// The whole import on the calling thread over a connection of its own to
// the log's database. Messages go to the main thread through MSG.
TImportRunResult RunImportJob(const TImportJob& Job, const TImportProgress& Progress)
{
  TImportRunResult result;
  const TImportRunOptions& options = Job.Options;
  TSqlConnection connection;
  QString openError;
  if (!connection.Open(Job.DatabaseFile, somExisting, &openError)) {
    MSG(QStringLiteral("Can not open the log for the import:\r\n") + openError, QStringLiteral("Error import!"),
        mbOK | mbIconError);
    result.FileRead = false;
    return result;
  }
  QFile lines;
  TXlsxSheet sheet;
  if (!OpenImportSource(Job, lines, sheet)) {
    result.FileRead = false;
    return result;
  }
  const QDateTime started = QDateTime::currentDateTimeUtc();
  const std::unique_ptr<TImportOutputFile> errorFile = ImportErrorFile(Job, started);
  const std::unique_ptr<TImportOutputFile> dupesFile = ImportDupesFile(Job, started);
  const TImportOptions mergeOptions = MergeOptions(options);
  result.DupeCheck = mergeOptions.CheckForDoubleQSO;
  TImportMerge merge(connection, Job.LogName, mergeOptions, Job.Context, Progress);
  if (errorFile->IsSet()) {
    merge.Errors = errorFile.get();
  }
  if (dupesFile->IsSet()) {
    merge.Dupes = dupesFile.get();
  }
  std::unique_ptr<TNewItemsCheck> newItems;
  if (mergeOptions.CheckNewItems) {
    newItems = std::make_unique<TNewItemsCheck>(connection, Job.LogName, options.Setup.CheckNew, options.Type,
                                                Job.Context.Separators);
    merge.NewItems = newItems.get();
  }
  const std::optional<QString> badLine = RunImportEngine(Job, lines, sheet, merge, result);
  // After a bad line the rows before it stay imported.
  merge.Commit();
  if (badLine) {
    result.Stopped = true;
    MSG(*badLine, EngineErrorCaption(options.Type), mbOK | mbIconError);
  }
  result.Counters = merge.Counters;
  result.ErrorFile = errorFile->Written();
  result.DupesFile = dupesFile->Written();
  if (newItems) {
    result.NewItems = newItems->Rows();
  }
  return result;
}

// Runs the job on a thread of its own and waits for its end in an event
// loop, so this (the main) thread goes on answering: the window, "Abort",
// the intakes. The thread's reports are queued to it and run in order, the
// end last. An exception that ends the job is thrown here.
TImportRunResult RunImportThread(const TImportJob& Job, const TImportProgress& Progress)
{
  QEventLoop loop;
  std::atomic<bool> abort{false};
  QTimer poll;
  poll.setInterval(int(PollIntervalMs));
  QObject::connect(&poll, &QTimer::timeout, &loop, [&abort, &Progress] {
    if (!abort && Progress.Aborted && Progress.Aborted()) {
      abort = true;
    }
  });
  poll.start();
  // The worker's side: the abort as the poll saw it, the counters queued to
  // this thread.
  TImportProgress workerProgress;
  workerProgress.Aborted = [&abort] { return abort.load(std::memory_order_relaxed); };
  workerProgress.ShowCounters = [&loop, &Progress](int Percent, const TImportCounters& Counters) {
    QMetaObject::invokeMethod(
        &loop,
        [&Progress, Percent, Counters] {
          if (Progress.ShowCounters) {
            Progress.ShowCounters(Percent, Counters);
          }
        },
        Qt::QueuedConnection);
  };
  TImportRunResult result;
  std::exception_ptr failure;
  bool done = false;
  std::thread worker([&] {
    try {
      result = RunImportJob(Job, workerProgress);
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(
        &loop,
        [&done, &loop] {
          done = true;
          loop.quit();
        },
        Qt::QueuedConnection);
  });
  while (!done) {
    loop.exec();
  }
  worker.join();
  if (failure) {
    std::rethrow_exception(failure);
  }
  return result;
}

}  // namespace

TImportRunResult RunImport(TLogDataModule& Module, const QString& FileName, const TImportRunOptions& Options,
                           const TImportProgress& Progress, const TExcelColumnMap& ExcelMap)
{
  // QSOs that arrive while the import's transaction runs wait for its end,
  // and then go in through the main thread's connection as always.
  const TLogWriteHold hold;
  const TImportJob job{Module.LogConnection.FileName(), Module.LogName(), Module.DataFolder(), FileName, Options,
                       CurrentImportContext(),          ExcelMap};
  Module.DisableLogFunction(false);
  const auto enable = qScopeGuard([&Module] { Module.EnableLogFunction(); });
  return RunImportThread(job, Progress);
}

bool ImportHadErrors(const TImportRunResult& Result)
{
  return !Result.FileRead || Result.Stopped || Result.LastRecordCut || Result.Counters.BadRecords > 0;
}

QString DupeCheckText(bool DupeCheck)
{
  return DupeCheck ? QString() : QStringLiteral("Dupe check off");
}

QString ImportResultText(const TImportRunResult& Result)
{
  const TImportCounters& counters = Result.Counters;
  const QString dupeCheck = DupeCheckText(Result.DupeCheck);
  QString text = QStringLiteral(
                     "Total records : %1\r\nImport records: %2\r\nDupe records  : %3%4\r\nBad records   : "
                     "%5\r\nAdd records   : %6")
                     .arg(counters.TotalRecords)
                     .arg(counters.ImportRecords)
                     .arg(counters.DupeRecords)
                     .arg(dupeCheck.isEmpty() ? QString() : QStringLiteral(" (") + dupeCheck + u')')
                     .arg(counters.BadRecords)
                     .arg(counters.AddRecords);
  if (Result.LastRecordCut) {
    text += QStringLiteral("\r\n\r\nThe file ends inside its last record: that record was cut off and not imported.");
  }
  if (!Result.ErrorFile.isEmpty()) {
    text += QStringLiteral("\r\n\r\nBad records written to:\r\n") + QDir::toNativeSeparators(Result.ErrorFile);
  }
  if (!Result.DupesFile.isEmpty()) {
    text += QStringLiteral("\r\n\r\n%1 duplicate records written to:\r\n").arg(counters.DupeRecords) +
            QDir::toNativeSeparators(Result.DupesFile);
  }
  return text;
}
