#include "countrytable/CountryTableFile.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "platform/CodePage.h"
#include "tables/VolgaTable.h"

#include <QFileInfo>
#include <QSet>

#include <array>
#include <optional>

namespace {

enum TFieldTag { ftText, ftInteger, ftNumber };

struct TCountryField {
  const char* Name;
  TVolgaFieldType Type;
  int Size;
  TFieldTag Tag;
  int Column;    // the written field starts behind this many characters
  int Decimals;  // of a number as written
};

// The fields of a record line, in file order; the prefix list follows them.
// The order is that of the main program's district files, whose twelfth
// field is the P-150-C code.
const std::array<TCountryField, 12> CountryFields = {{
    {"Name", vftString, 150, ftText, 0, 0},
    {"WAZ", vftInteger, 0, ftInteger, 27, 0},
    {"ITU", vftInteger, 0, ftInteger, 32, 0},
    {"Continent", vftString, 2, ftText, 37, 0},
    {"Latitude", vftDouble, 0, ftNumber, 43, 2},
    {"Longitude", vftDouble, 0, ftNumber, 52, 2},
    {"DiffrentUTC", vftDouble, 0, ftNumber, 62, 1},
    {"MainPrefix", vftString, 10, ftText, 70, 0},
    {"Flag", vftInteger, 0, ftInteger, 78, 0},
    {"ADIF", vftInteger, 0, ftInteger, 84, 0},
    {"State", vftString, 100, ftText, 90, 0},
    {"P150C", vftString, 20, ftText, 96, 0},
}};
enum { fiName = 0, fiLongitude = 5, fiMainPrefix = 7, fiFlag = 8, fiADIF = 9, fiState = 10, fiP150C = 11 };
const QString PrefixListField = QStringLiteral("PrefixList");
const QString MainIndex = QStringLiteral("MainPrefix; Name");
constexpr int OneLinePrefixList = 66;
constexpr int PrefixLineLength = 64;

QString FieldName(int Index)
{
  return QString::fromLatin1(CountryFields[size_t(Index)].Name);
}

bool IsNumberText(const QString& Text, TFieldTag Tag)
{
  bool ok = true;
  if (Tag == ftInteger && !Text.isEmpty()) {
    Text.toInt(&ok);
  } else if (Tag == ftNumber && !Text.isEmpty()) {
    Text.toDouble(&ok);
  }
  return ok;
}

bool ValidFieldCount(int Count, bool CtyDat)
{
  return CtyDat ? Count == 8 || Count == 10 : Count >= 10 && Count <= 12;
}

// The fields of a record line; empty when its field count or a number is
// wrong.
QStringList RecordFields(const QString& Line, bool CtyDat)
{
  QString body = Line.trimmed();
  if (body.endsWith(u':')) {
    body.chop(1);
  }
  QStringList fields = body.split(u':');
  if (!ValidFieldCount(int(fields.size()), CtyDat)) {
    return {};
  }
  for (int i = 0; i < fields.size(); ++i) {
    fields[i] = fields[i].trimmed();
    if (!IsNumberText(fields[i], CountryFields[size_t(i)].Tag)) {
      return {};
    }
  }
  return fields;
}

void SetFieldText(TVolgaTable& Table, int Index, const QString& Text)
{
  TDataField* field = Table.FieldByName(FieldName(Index));
  if (Text.isEmpty()) {
    field->Clear();
    return;
  }
  switch (CountryFields[size_t(Index)].Tag) {
    case ftInteger:
      field->SetAsInteger(Text.toInt());
      break;
    case ftNumber:
      field->SetAsFloat(Text.toDouble());
      break;
    case ftText:
      field->SetAsString(Text);
      break;
  }
}

// Fields 0 to LastField of Fields into the record being edited, the main
// prefix in capitals and a public file's westward longitude turned east.
void SetRecordFields(TVolgaTable& Table, const QStringList& Fields, int FirstField, int LastField, bool Westward)
{
  for (int i = FirstField; i <= LastField && i < Fields.size(); ++i) {
    SetFieldText(Table, i, Fields.at(i));
  }
  TDataField* prefix = Table.FieldByName(FieldName(fiMainPrefix));
  prefix->SetAsString(prefix->AsString().toUpper());
  if (Westward) {
    TDataField* longitude = Table.FieldByName(FieldName(fiLongitude));
    longitude->SetAsFloat(-longitude->AsFloat());
  }
}

QString WrittenFieldText(const TVolgaTable& Table, int Index)
{
  const TCountryField& info = CountryFields[size_t(Index)];
  const TDataField* field = Table.FieldByName(FieldName(Index));
  switch (info.Tag) {
    case ftInteger:
      return QString::number(field->AsInteger());
    case ftNumber:
      return QString::number(field->AsFloat(), 'f', info.Decimals);
    case ftText:
      break;
  }
  return field->AsString();
}

QStringList SplitPrefixList(QString List)
{
  List.remove(u';');
  QStringList prefixes;
  for (const QString& prefix : List.split(u',', Qt::SkipEmptyParts)) {
    if (!prefix.trimmed().isEmpty()) {
      prefixes.append(prefix.trimmed());
    }
  }
  return prefixes;
}

// Runs Change on every record whose name Change alters, then commits.
void RenameRecords(TVolgaTable& Table, const std::function<QString(const QString&)>& Change)
{
  std::vector<std::pair<TBookmark, QString>> renames;
  Table.DisableControls();
  for (Table.First(); !Table.Eof(); Table.Next()) {
    const QString name = Table.FieldByName(FieldName(fiName))->AsString();
    const QString changed = Change(name);
    if (changed != name) {
      renames.emplace_back(Table.GetBookmark(), changed);
    }
  }
  for (const auto& [bookmark, name] : renames) {
    Table.GotoBookmark(bookmark);
    Table.Edit();
    Table.FieldByName(FieldName(fiName))->SetAsString(name);
    Table.Post();
  }
  Table.CommitUpdates();
  Table.EnableControls();
}

}  // namespace

QString RecordPrefixList(const TVolgaTable& Table)
{
  return DecodeText8(Table.FieldByName(PrefixListField)->AsBytes());
}

void SetRecordPrefixList(TVolgaTable& Table, const QString& List)
{
  Table.FieldByName(PrefixListField)->SetAsBytes(EncodeText8(List));
}

void OpenCountryTable(TVolgaTable& Table)
{
  Table.Close();
  Table.SetLoadMode(lmClear);
  std::vector<TFieldDef> defs;
  for (const TCountryField& field : CountryFields) {
    defs.push_back({QString::fromLatin1(field.Name), field.Type, field.Size});
  }
  defs.push_back({PrefixListField, vftMemo, 0});
  Table.SetFieldDefs(defs);
  Table.SetSaveOptions(savSortOnIndex);
  Table.SetSortOptions(vsoInsertInOrder);
  Table.Open();
  Table.SetIndexFieldNames(MainIndex);
}

TCountryFileContent ParseCountryText(const QString& Text, bool CtyDat, QStringList& Problems,
                                     const TCountryProgress& Progress)
{
  TCountryFileContent content;
  std::vector<TCountryFileRecord>& records = content.Records;
  bool skipping = false;
  const QStringList lines = Text.split(u'\n');
  for (int index = 0; index < lines.size(); ++index) {
    QString line = lines.at(index);
    if (line.endsWith(u'\r')) {
      line.chop(1);
    }
    if (Progress) {
      Progress(QStringLiteral("Load coutry records: ") + QString::number(index));
    }
    if (line.trimmed().isEmpty()) {
      continue;
    }
    if (line.at(0).isSpace()) {
      if (!skipping && !records.empty()) {
        records.back().PrefixList += line.trimmed();
      } else {
        content.KeptLines.append(line);
      }
      continue;
    }
    if (line.startsWith(u';')) {
      content.KeptLines.append(line);
      continue;
    }
    const QStringList fields = RecordFields(line, CtyDat);
    skipping = fields.isEmpty();
    if (skipping) {
      Problems.append(line);
      content.KeptLines.append(line);
    } else {
      records.push_back({fields, QString()});
    }
  }
  return content;
}

namespace {

// The content of the country file FileName; none when it cannot be read.
std::optional<TCountryFileContent> ReadCountryFile(const QString& FileName, bool CtyDat, QStringList& Problems,
                                                   const TCountryProgress& Progress)
{
  QByteArray bytes;
  if (!QFileInfo(FileName).isFile() || !ReadFromFile(FileName, bytes)) {
    return std::nullopt;
  }
  return ParseCountryText(DecodeText8(bytes), CtyDat, Problems, Progress);
}

}  // namespace

bool LoadCountryFile(TVolgaTable& Table, const QString& FileName, QStringList& Problems, QStringList& KeptLines,
                     const TCountryProgress& Progress)
{
  const std::optional<TCountryFileContent> content = ReadCountryFile(FileName, false, Problems, Progress);
  if (!content) {
    return false;
  }
  KeptLines.append(content->KeptLines);
  Table.DisableControls();
  for (const TCountryFileRecord& record : content->Records) {
    Table.Append();
    SetRecordFields(Table, record.Fields, 0, int(record.Fields.size()) - 1, false);
    SetRecordPrefixList(Table, record.PrefixList);
    Table.Post();
  }
  Table.CommitUpdates();
  Table.EnableControls();
  Table.First();
  return true;
}

QString CountryRecordLine(const TVolgaTable& Table, int LastField)
{
  QString line = WrittenFieldText(Table, 0) + u':';
  for (int i = 1; i <= LastField; ++i) {
    line = line.leftJustified(CountryFields[size_t(i)].Column, u' ');
    line += WrittenFieldText(Table, i) + u':';
  }
  return line;
}

QStringList PrefixLines(const QString& PrefixList)
{
  const QString indent = QStringLiteral("    ");
  if (PrefixList.size() < OneLinePrefixList) {
    return {indent + PrefixList};
  }
  const QStringList prefixes = PrefixList.split(u',');
  QStringList lines;
  QString line;
  for (int i = 0; i + 1 < prefixes.size(); ++i) {
    line += prefixes.at(i) + u',';
    if (line.size() > PrefixLineLength) {
      lines.append(indent + line);
      line.clear();
    }
  }
  lines.append(indent + line + prefixes.last());
  return lines;
}

QString CountryFileText(TVolgaTable& Table, TSaveOptions Options, const QStringList& KeptLines)
{
  QStringList lines = Options == soAll ? KeptLines : QStringList();
  Table.DisableControls();
  Table.SetIndexFieldNames(MainIndex);
  for (Table.First(); !Table.Eof(); Table.Next()) {
    const bool district = Table.FieldByName(FieldName(fiName))->AsString().contains(u'(');
    if (Options == soAddonData) {
      if (!district) {
        lines.append(Table.FieldByName(FieldName(fiMainPrefix))->AsString() + u'=' + WrittenFieldText(Table, fiFlag) +
                     u':' + WrittenFieldText(Table, fiADIF));
      }
      continue;
    }
    if (Options == soDistrict && !district) {
      continue;
    }
    const bool hasP150C = !Table.FieldByName(FieldName(fiP150C))->AsString().isEmpty();
    lines.append(CountryRecordLine(Table, hasP150C ? fiP150C : fiState));
    lines.append(PrefixLines(RecordPrefixList(Table)));
  }
  Table.First();
  Table.EnableControls();
  return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool SaveCountryFile(TVolgaTable& Table, const QString& FileName, TSaveOptions Options, const QStringList& KeptLines)
{
  const QByteArray bytes = EncodeText8(CountryFileText(Table, Options, KeptLines));
  const QString backup = FileName + QStringLiteral(".bak");
  if (QFileInfo(FileName).isFile() && !CopyFileTo(FileName, backup)) {
    MSG(QStringLiteral("Can not keep the backup ") + backup + QStringLiteral("; the file was not saved."),
        QStringLiteral("Error"), mbOK | mbIconError);
    return false;
  }
  return WriteToFile(FileName, bytes);
}

QString MergePrefixLists(const QString& Existing, const QString& Added)
{
  QStringList prefixes = SplitPrefixList(Existing);
  prefixes.sort();
  QSet<QString> known;
  for (const QString& prefix : prefixes) {
    known.insert(prefix.toUpper());
  }
  for (const QString& prefix : SplitPrefixList(Added)) {
    if (!known.contains(prefix.toUpper())) {
      known.insert(prefix.toUpper());
      prefixes.append(prefix);
    }
  }
  return prefixes.join(u',') + u';';
}

bool MergeCtyFile(TVolgaTable& Table, const QString& FileName, QStringList& NewCountries, QStringList& Problems,
                  const TCountryProgress& Progress)
{
  const std::optional<TCountryFileContent> content = ReadCountryFile(FileName, true, Problems, Progress);
  if (!content) {
    return false;
  }
  Table.DisableControls();
  Table.SetIndexFieldNames(FieldName(fiName));
  int number = 0;
  for (const TCountryFileRecord& record : content->Records) {
    if (Progress) {
      Progress(QStringLiteral("Synchronize records: ") + QString::number(++number));
    }
    const bool ownLayout = record.Fields.size() == 10;
    const int lastField = ownLayout ? fiADIF : fiMainPrefix;
    const bool found = Table.Locate(FieldName(fiName), record.Fields.at(fiName), 0);
    const QString existing = found ? RecordPrefixList(Table) : QString();
    if (found) {
      Table.Edit();
    } else {
      Table.Append();
    }
    SetRecordFields(Table, record.Fields, found ? 1 : 0, lastField, !ownLayout);
    SetRecordPrefixList(Table, MergePrefixLists(existing, record.PrefixList));
    Table.Post();
    if (!found) {
      NewCountries.append(CountryRecordLine(Table, fiADIF));
    }
  }
  Table.CommitUpdates();
  Table.SetIndexFieldNames(MainIndex);
  Table.First();
  Table.EnableControls();
  return true;
}

QString SwappedCountryName(const QString& Name)
{
  const qsizetype open = Name.indexOf(u'(');
  const qsizetype close = open < 0 ? -1 : Name.indexOf(u')', open);
  if (close < 0) {
    return Name;
  }
  const QString outer = Name.left(open).trimmed();
  const QString inner = Name.mid(open + 1, close - open - 1).trimmed();
  const qsizetype slash = Name.indexOf(u'/', close);
  QString swapped = inner + QStringLiteral(" (") + outer + u')';
  if (slash >= 0) {
    swapped += u' ' + Name.mid(slash).trimmed();
  }
  return swapped;
}

void SwapDistrictNames(TVolgaTable& Table)
{
  RenameRecords(Table, [](const QString& Name) { return SwappedCountryName(Name); });
}

void ExpandRussiaNames(TVolgaTable& Table)
{
  RenameRecords(Table, [](QString Name) {
    return Name.replace(QStringLiteral("Eu. Russia"), QStringLiteral("European Russia"))
        .replace(QStringLiteral("As. Russia"), QStringLiteral("Asiatic Russia"));
  });
}
