#include "online/DXNews.h"

#include "Utils/StringUtils.h"
#include "online/DXInfoPages.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

QString DXNewsAddress()
{
  return InfoSiteAddress(QStringLiteral("425DXN"), QStringLiteral("https://www.425dxn.org"));
}

QString ADXOAddress()
{
  return InfoSiteAddress(QStringLiteral("ADXO"), QStringLiteral("https://www.ng3k.com"));
}

// ---------------------------------------------------------------- search

bool Search425CallSearchable(const QString& Call)
{
  return Call.trimmed().size() >= 3;
}

QString Search425URL(const QString& Base, const QString& Call)
{
  return Base + QStringLiteral("/index.php?op=wsearch&query=") + EncodeQueryValue(Call.trimmed());
}

QString Search425Result(const QString& Page, const QString& Call)
{
  const int at = Page.indexOf(QStringLiteral("Search results for:"));
  return at < 0 ? QStringLiteral("No results for: ") + Call : Page.mid(at);
}

// ---------------------------------------------------------------- calendar

namespace {

const QString cCalendarHeader = QStringLiteral(
    "<b>Period</b></td><td width=80% align=center><b>Operation</b></td><td width=5% align=center><b>Bulletin</b>"
    "</td></tr>");
const QString cCalendarFooter = QStringLiteral("<!-- Footer -->");

// One row's text as its lines: cells and bold runs end lines, the other
// markup goes.
QStringList CalendarRowLines(QString Row)
{
  static const QRegularExpression otherTags(QStringLiteral("<[^>]*>"));
  Row.replace(QStringLiteral("</td>"), QStringLiteral("\n"));
  for (const char* tag : {"<tr>", "<td>", "<code>", "</code>", "<b>", "<p>", "</p>"}) {
    Row.remove(QLatin1String(tag));
  }
  Row.replace(QStringLiteral("</b>"), QStringLiteral("\n"));
  Row.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
  // Cells with attributes keep their tags above; they carry no text.
  Row.remove(otherTags);
  QStringList lines;
  for (const QString& line : Row.split(u'\n')) {
    const QString value = CleanPageText(line).trimmed();
    if (!(lines.isEmpty() && value.isEmpty())) {
      lines.append(value);
    }
  }
  return lines;
}

}  // namespace

QString DXCalendarURL(const QString& Base)
{
  return Base + QStringLiteral("/index.php?op=wcal");
}

bool ParseDXCalendar(const QString& Page, std::vector<TDXCalendarEntry>& Entries)
{
  Entries.clear();
  const int headerAt = Page.indexOf(cCalendarHeader);
  const int footerAt = headerAt < 0 ? -1 : Page.indexOf(cCalendarFooter, headerAt);
  if (footerAt < 0) {
    return false;
  }
  const int start = headerAt + cCalendarHeader.size();
  QString text = DecodeHtmlEntities(Page.mid(start, footerAt - start));
  text.replace(QStringLiteral("<br>"), QStringLiteral(" "));
  const QString rowEnd = QStringLiteral("</tr>");
  for (int at = 0, end = text.indexOf(rowEnd); end >= 0; at = end + rowEnd.size(), end = text.indexOf(rowEnd, at)) {
    const QStringList lines = CalendarRowLines(text.mid(at, end - at));
    if (lines.size() < 2 || lines[1].isEmpty()) {
      continue;  // a layout row without an operation
    }
    TDXCalendarEntry entry;
    entry.TimePeriod = lines[0];
    entry.Call = lines[1];
    entry.Expedition = lines.value(2);
    entry.Ref = lines.value(3).toInt();
    Entries.push_back(entry);
  }
  return true;
}

QString LeadingCallRun(const QString& Text)
{
  int length = 0;
  while (length < Text.size()) {
    const QChar c = Text[length];
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'/')) {
      break;
    }
    ++length;
  }
  return Text.left(length);
}

QStringList CalendarLookupCalls(const TDXCalendarEntry& Entry)
{
  QStringList calls;
  for (const QString& call : {LeadingCallRun(Entry.Call), LeadingCallRun(Entry.Expedition)}) {
    if (!call.isEmpty()) {
      calls.append(call);
    }
  }
  return calls;
}

// ---------------------------------------------------------------- ADXO

namespace {

const QString cADXOItem = QStringLiteral("<tr class=\"adxoitem\"");

// Reads the values of one row in order; each find starts after the last.
class TADXORowReader {
public:
  explicit TADXORowReader(const QString& Row) : FRow(Row) {}

  // Moves past Marker; false when the row lacks it.
  bool Skip(const QString& Marker)
  {
    const int at = FRow.indexOf(Marker, FPos);
    if (at < 0) {
      return false;
    }
    FPos = at + Marker.size();
    return true;
  }
  // The text after Marker up to the next "<", decoded and cleaned.
  std::optional<QString> Value(const QString& Marker)
  {
    if (!Skip(Marker)) {
      return std::nullopt;
    }
    return UpToTag();
  }
  // Like Value, passing over a leading link; Link gets its address.
  std::optional<QString> LinkedValue(const QString& Marker, QString* Link)
  {
    if (!Skip(Marker)) {
      return std::nullopt;
    }
    const QString anchor = QStringLiteral("<a href=\"");
    if (FRow.mid(FPos, 8) == QLatin1String("<a href=")) {
      if (FRow.mid(FPos, anchor.size()) == anchor && Link != nullptr) {
        const int start = FPos + anchor.size();
        const int quote = FRow.indexOf(u'"', start);
        *Link = WebLinkOnly(DecodeHtmlEntities(FRow.mid(start, quote < 0 ? -1 : quote - start)));
      }
      if (!Skip(QStringLiteral(">"))) {
        return std::nullopt;
      }
    }
    return UpToTag();
  }

private:
  QString UpToTag()
  {
    const int end = FRow.indexOf(u'<', FPos);
    const QString raw = FRow.mid(FPos, end < 0 ? -1 : end - FPos);
    FPos = end < 0 ? FRow.size() : end;
    // "&nbsp;" alone decodes to a blank and so empties the value.
    return CleanPageText(DecodeHtmlEntities(raw)).trimmed();
  }

  const QString& FRow;
  int FPos = 0;
};

std::optional<TADXOEntry> ParseADXORow(const QString& Row)
{
  TADXORowReader reader(Row);
  const QString date = QStringLiteral("<td class=\"date\">");
  TADXOEntry entry;
  QString* const fields[] = {&entry.BeginDate, &entry.EndDate,    &entry.DXCCName, &entry.DXCall,
                             &entry.QSLVia,    &entry.ReportedBy, &entry.Info};
  const std::optional<QString> values[] = {
      reader.Value(date),
      reader.Value(date),
      reader.Value(QStringLiteral("<td class=\"cty\">")),
      reader.LinkedValue(QStringLiteral("<span class=\"call\">"), &entry.Link),
      reader.Value(QStringLiteral("<td class=\"qsl\">")),
      reader.LinkedValue(QStringLiteral("<td class=\"rep\">"), nullptr),
      reader.Value(QStringLiteral("<td class=\"info\">")),
  };
  for (size_t i = 0; i < std::size(values); ++i) {
    if (!values[i]) {
      return std::nullopt;
    }
    *fields[i] = *values[i];
  }
  return entry;
}

}  // namespace

QString ADXOURL(const QString& Base)
{
  return Base + QStringLiteral("/Misc/adxo.html");
}

std::vector<TADXOEntry> ParseADXOPage(const QString& Page)
{
  std::vector<TADXOEntry> entries;
  const int headerAt = Page.indexOf(QStringLiteral("<tr align=\"center\"><td class=\"month\""));
  const int headerEnd = headerAt < 0 ? -1 : Page.indexOf(QStringLiteral("</tr>"), headerAt);
  if (headerEnd < 0) {
    return entries;
  }
  const QString rowEnd = QStringLiteral("</tr>");
  for (int at = Page.indexOf(cADXOItem, headerEnd); at >= 0;) {
    const int end = Page.indexOf(rowEnd, at);
    const QString row = Page.mid(at, end < 0 ? -1 : end - at);
    if (std::optional<TADXOEntry> entry = ParseADXORow(row)) {
      entries.push_back(*entry);
    }
    if (end < 0) {
      break;
    }
    at = Page.indexOf(cADXOItem, end + rowEnd.size());
  }
  return entries;
}
