#include "online/Clublog.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/StringUtils.h"
#include "online/DXInfoPages.h"
#include "online/QSLServices.h"
#include "platform/CodePage.h"

#include <mutex>

namespace {

std::mutex GLinkLock;
QString GQSLRequestLink;

// The cells of one table row: Tag's values, control characters removed.
QStringList RowCells(const QString& Row, const QString& Tag)
{
  QStringList cells;
  GetXmlTagValues(Row, Tag, cells, false);
  for (QString& cell : cells) {
    cell = CleanPageText(cell);
  }
  return cells;
}

}  // namespace

QString ClublogAddress()
{
  return QSLServiceAddress(qslClublog);
}

QString ClublogSearchURL(const QString& Base, const QString& DXCall, const QString& MyCall, bool IFrame)
{
  QString url = Base + QStringLiteral("/logsearch.php?log=") + EncodeQueryValue(DXCall) + QStringLiteral("&call=") +
                EncodeQueryValue(MyCall);
  return IFrame ? url + QStringLiteral("&iframe=1") : url;
}

QString ClublogLoginURL(const QString& Base)
{
  return Base + QStringLiteral("/login.php");
}

TClublogPage ParseClublogPage(const QString& Page, const QString& Base)
{
  TClublogPage result;
  const QString formEnd = QStringLiteral("</form>");
  const int formAt = Page.indexOf(formEnd);
  if (formAt < 0) {
    return result;
  }
  const QString text = Page.mid(formAt + formEnd.size());
  if (text.contains(QStringLiteral(" is not registered in Club Log."))) {
    result.State = clCallNotRegistered;
    return result;
  }
  const QString charts = Base + QStringLiteral("/charts/");
  const int chartsAt = text.indexOf(charts);
  if (chartsAt >= 0) {
    const int quote = text.indexOf(u'\'', chartsAt);
    result.QSLRequestLink = CleanPageText(quote < 0 ? text.mid(chartsAt) : text.mid(chartsAt, quote - chartsAt));
  }
  QString table;
  FindXmlTagValue(text, QStringLiteral("table"), table, true);
  QStringList rows;
  GetXmlTagValues(table, QStringLiteral("tr"), rows, false);
  for (int i = 0; i < rows.size(); ++i) {
    result.Rows.push_back(RowCells(rows[i], i == 0 ? QStringLiteral("th") : QStringLiteral("td")));
    if (i > 0) {
      result.State = clQSOFound;
    }
  }
  return result;
}

QString ClublogQSLRequestLink()
{
  std::lock_guard<std::mutex> guard(GLinkLock);
  return GQSLRequestLink;
}

void SetClublogQSLRequestLink(const QString& Link)
{
  std::lock_guard<std::mutex> guard(GLinkLock);
  GQSLRequestLink = Link;
}

TGetCallDataFromClublogThread::TGetCallDataFromClublogThread(TClublogWindow& Window, const QString& inDXCall,
                                                             const QString& inMyCall, bool ShowError)
    : DXCall(inDXCall), MyCall(inMyCall), FWindow(Window), FShowError(ShowError)
{
}

TGetCallDataFromClublogThread::~TGetCallDataFromClublogThread()
{
  TerminateAndWait();
}

void TGetCallDataFromClublogThread::Execute()
{
  TWindowHandle window = 0;
  TThreadHelper::SynchronizeSafe(this, [this, &window] { window = FWindow.ProgressWindow(); });
  SetClublogQSLRequestLink(QString());
  const QString base = ClublogAddress();
  const QString page =
      DecodeText8(HTTPGetText(ClublogSearchURL(base, DXCall, MyCall, true), window, nullptr, FShowError));
  Result = ParseClublogPage(page, base);
  SetClublogQSLRequestLink(Result.QSLRequestLink);
  TThreadHelper::SynchronizeSafe(this, [this] { FWindow.ShowResult(*this); });
}
