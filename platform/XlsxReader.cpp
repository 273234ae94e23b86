#include "platform/XlsxReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <vector>

namespace {

struct TZipCloser {
  void operator()(zip_t* Archive) const { zip_discard(Archive); }
};
using TZipArchive = std::unique_ptr<zip_t, TZipCloser>;

// The whole member Name of the archive; false when it is missing or damaged.
bool ReadMember(zip_t* Archive, const QString& Name, QByteArray& Bytes)
{
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(Archive, Name.toUtf8().constData(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    return false;
  }
  zip_file_t* file = zip_fopen(Archive, Name.toUtf8().constData(), 0);
  if (file == nullptr) {
    return false;
  }
  Bytes.resize(static_cast<qsizetype>(stat.size));
  const zip_int64_t read = zip_fread(file, Bytes.data(), stat.size);
  zip_fclose(file);
  return read == static_cast<zip_int64_t>(stat.size);
}

// The text of the current element up to its end, joining its <t> parts (rich
// text runs) and leaving out phonetic runs.
QString ReadStringItem(QXmlStreamReader& Xml)
{
  QString text;
  int depth = 1;
  while (depth > 0 && !Xml.atEnd()) {
    const QXmlStreamReader::TokenType token = Xml.readNext();
    if (token == QXmlStreamReader::EndElement) {
      --depth;
    } else if (token != QXmlStreamReader::StartElement) {
      continue;
    } else if (Xml.name() == u"t") {
      text += Xml.readElementText();
    } else if (Xml.name() == u"rPh") {
      Xml.skipCurrentElement();
    } else {
      ++depth;
    }
  }
  return text;
}

std::vector<QString> ReadSharedStrings(const QByteArray& Bytes)
{
  std::vector<QString> strings;
  QXmlStreamReader xml(Bytes);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
      strings.push_back(ReadStringItem(xml));
    }
  }
  return strings;
}

// The path inside the archive of the first sheet of the workbook.
QString FirstSheetPath(zip_t* Archive)
{
  QByteArray workbook, relations;
  if (!ReadMember(Archive, QStringLiteral("xl/workbook.xml"), workbook) ||
      !ReadMember(Archive, QStringLiteral("xl/_rels/workbook.xml.rels"), relations)) {
    return QString();
  }
  QString relation;
  for (QXmlStreamReader xml(workbook); !xml.atEnd() && relation.isEmpty();) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
      for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        if (attribute.name() == u"id") {
          relation = attribute.value().toString();
        }
      }
    }
  }
  for (QXmlStreamReader xml(relations); !xml.atEnd();) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
        xml.attributes().value(QLatin1String("Id")) == relation) {
      const QString target = xml.attributes().value(QLatin1String("Target")).toString();
      return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    }
  }
  return QString();
}

TXlsxCell ReadCell(QXmlStreamReader& Xml, const std::vector<QString>& Shared)
{
  const QString type = Xml.attributes().value(QLatin1String("t")).toString();
  QString value;
  bool hasValue = false;
  while (Xml.readNextStartElement()) {
    if (Xml.name() == u"v") {
      value = Xml.readElementText();
      hasValue = true;
    } else if (Xml.name() == u"is") {
      value = ReadStringItem(Xml);
      hasValue = true;
    } else {
      Xml.skipCurrentElement();
    }
  }
  TXlsxCell cell;
  if (!hasValue) {
    return cell;
  }
  if (type == u"s") {
    const qsizetype index = value.toLongLong();
    cell.Text = index >= 0 && index < static_cast<qsizetype>(Shared.size()) ? Shared[index] : QString();
  } else if (type == u"str" || type == u"inlineStr" || type == u"e") {
    cell.Text = value;
  } else {
    cell.Number = value.toDouble(&cell.IsNumber);
    cell.Text = cell.IsNumber ? QString() : value;
  }
  return cell;
}

}  // namespace

QString TXlsxCell::AsText() const
{
  if (!IsNumber) {
    return Text;
  }
  return QString::number(Number, 'g', 15);
}

TXlsxCell TXlsxSheet::Cell(int Row, int Column) const
{
  const auto row = FCells.find(Row);
  if (row == FCells.end()) {
    return TXlsxCell();
  }
  const auto cell = row->second.find(Column);
  return cell != row->second.end() ? cell->second : TXlsxCell();
}

bool ParseCellReference(QStringView Reference, int& Row, int& Column)
{
  Column = 0;
  qsizetype i = 0;
  for (; i < Reference.size() && Reference[i].isLetter(); ++i) {
    Column = Column * 26 + (Reference[i].toUpper().unicode() - u'A' + 1);
    if (Column > 16384) {
      return false;
    }
  }
  bool ok = false;
  Row = Reference.mid(i).toInt(&ok);
  return i > 0 && ok && Row > 0 && Column > 0;
}

bool ReadFirstXlsxSheet(const QString& FileName, TXlsxSheet& Sheet, QString& Error)
{
  int zipError = 0;
  TZipArchive archive(zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &zipError));
  if (!archive) {
    Error = QStringLiteral("Can not open workbook: ") + FileName;
    return false;
  }
  const QString sheetPath = FirstSheetPath(archive.get());
  QByteArray sheetBytes, sharedBytes;
  if (sheetPath.isEmpty() || !ReadMember(archive.get(), sheetPath, sheetBytes)) {
    Error = QStringLiteral("No worksheet in workbook: ") + FileName;
    return false;
  }
  std::vector<QString> shared;
  if (ReadMember(archive.get(), QStringLiteral("xl/sharedStrings.xml"), sharedBytes)) {
    shared = ReadSharedStrings(sharedBytes);
  }
  QXmlStreamReader xml(sheetBytes);
  int row = 0;
  int column = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) {
      continue;
    }
    if (xml.name() == u"row") {
      const int number = xml.attributes().value(QLatin1String("r")).toInt();
      row = number > 0 ? number : row + 1;
      column = 0;
    } else if (xml.name() == u"c") {
      int cellRow = row;
      const QStringView reference = xml.attributes().value(QLatin1String("r"));
      if (reference.isEmpty() || !ParseCellReference(reference, cellRow, column)) {
        ++column;
      }
      const TXlsxCell cell = ReadCell(xml, shared);
      if (cell.IsNumber || !cell.Text.isEmpty()) {
        Sheet.SetCell(cellRow, column, cell);
      }
    }
  }
  if (xml.hasError()) {
    Error = QStringLiteral("Damaged worksheet in workbook: ") + FileName + QStringLiteral(" (") + xml.errorString() +
            QStringLiteral(")");
    return false;
  }
  return true;
}
