#include "online/QslManagers.h"

#include "Utils/StringUtils.h"
#include "online/DXInfoPages.h"

const QString cManagerNotFound = QStringLiteral("Manager not found");

QString QslDirAddress()
{
  return InfoSiteAddress(QStringLiteral("QslDir"), QStringLiteral("https://www.ik3qar.it"));
}

QString QSLInfoDeAddress()
{
  return InfoSiteAddress(QStringLiteral("QSLInfoDe"), QStringLiteral("https://www.qslinfo.de"));
}

QString QslDirURL(const QString& Base, const QString& Call)
{
  return Base + QStringLiteral("/manager/man_result.php?call=") + EncodeQueryValue(Call);
}

namespace {

// The cell after Marker from From on, up to its "</td>", without "&nbsp;";
// From moves past the cell. False when there is no such cell.
bool NextCell(const QString& Page, const QString& Marker, int& From, QString& Cell)
{
  const int at = Page.indexOf(Marker, From);
  if (at < 0) {
    return false;
  }
  const int start = at + Marker.size();
  const int end = Page.indexOf(QStringLiteral("</td>"), start);
  QString raw = Page.mid(start, end < 0 ? -1 : end - start);
  Cell = CleanPageText(DecodeHtmlEntities(raw.remove(QStringLiteral("&nbsp;")))).remove(QChar(0xA0)).trimmed();
  From = end < 0 ? Page.size() : end;
  return true;
}

}  // namespace

bool ParseQslDirPage(const QString& Page, const QString& Call, std::vector<TQslDirManager>& Managers)
{
  Managers.clear();
  const QString heading = QStringLiteral("<h1><span class=\"rosso\">") + Call + QStringLiteral("</span> Qsl info</h1>");
  int from = Page.indexOf(heading);
  if (Call.isEmpty() || from < 0) {
    return false;
  }
  TQslDirManager row;
  while (NextCell(Page, QStringLiteral("<td height=25 class=\"rosso80b\">"), from, row.Manager)) {
    row.Year.clear();
    row.InfoBy.clear();
    NextCell(Page, QStringLiteral("<td height=25 class=\"blu80b\">"), from, row.Year);
    NextCell(Page, QStringLiteral("<td height=25 class=\"blu70b\">"), from, row.InfoBy);
    Managers.push_back(row);
  }
  return true;
}

bool IsInsertableManager(const QString& Manager)
{
  return !Manager.isEmpty() && Manager != QLatin1String("NOT FOUND") && Manager != cManagerNotFound;
}

QString QSLInfoDeURL(const QString& Base, const QString& Call)
{
  return Base + QStringLiteral("/directsearch/directsearch.aspx?call=") + EncodeQueryValue(Call);
}

QString ParseQSLInfoDeAnswer(const QString& Text)
{
  if (Text.isEmpty() || Text.contains(QStringLiteral("Nothing found!"))) {
    return QString();
  }
  QString line = Text.section(u'\n', 0, 0).trimmed().toUpper();
  line = line.section(u' ', 0, 0);
  if (line.endsWith(u':')) {
    line.chop(1);
  }
  return CleanPageText(line);
}

qint64 PeriodToExtend(const std::vector<TManagerPeriod>& Periods, const QString& Manager)
{
  const TManagerPeriod* last = nullptr;
  for (const TManagerPeriod& period : Periods) {
    if (last == nullptr || period.ToDate >= last->ToDate) {
      last = &period;
    }
  }
  return last != nullptr && last->Manager == Manager ? last->Key : -1;
}
