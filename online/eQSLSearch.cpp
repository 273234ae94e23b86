#include "online/eQSLSearch.h"

#include "Utils/HTTPSendThread.h"
#include "refdata/CountryLookup.h"
#include "Utils/StringUtils.h"
#include "online/CallbookSettings.h"

namespace {

const QString cFormSection = QStringLiteral("eQSLSearchForm");
const QString cAddressCell = QStringLiteral("<TD CLASS=\"clsTD\" WIDTH=\"390\">");
const QString cBreak = QStringLiteral("<BR>");

// The text from From up to the next Close, trimmed; End gets the position of
// Close, -1 (and an empty text) when there is none.
QString TextUpTo(const QString& Page, qsizetype From, const QString& Close, qsizetype& End)
{
  End = Page.indexOf(Close, From);
  return End < 0 ? QString() : Page.mid(From, End - From).trimmed();
}

QString MainPrefOf(const QString& Call)
{
  TCountryData country;
  GetCountryDataForCall(Call.toUpper(), TodayDayNumber(), country);
  return country.MainPref;
}

QString MemberPage(const QString& Call, const std::atomic<bool>* BreakFlag, bool ShowError)
{
  return QString::fromUtf8(HTTPGetText(eQSLMemberPageURL(Call), 0, BreakFlag, ShowError));
}

const char* const cMemoLabels[] = {"Name:   ", "QTH:    ", "State:  ", "County: ", "WWLoc:  "};

}  // namespace

TCallbookService& eQSLSearchService()
{
  static TCallbookService service(QStringLiteral("eQSLSearchInterval"));
  return service;
}

QString eQSLMemberPageURL(const QString& Call)
{
  return CallbookAddress(QStringLiteral("eQSLSearch"), "MemberAddress", "https://www.eqsl.cc") +
         QStringLiteral("/Member.cfm?") + QueryCall(Call);
}

bool eQSLNotRegistered(const QString& Page, const QString& Call)
{
  return Page.contains(Call + QStringLiteral(" is not registered yet"));
}

TCallbookValues ReadeQSLMemberPage(const QString& Page, const QString& MainPref, bool Location)
{
  TCallbookValues values;
  qsizetype nameEnd = -1;
  const qsizetype nameStart = Page.indexOf(QStringLiteral("<H2>"));
  if (nameStart >= 0) {
    values.Name = TextUpTo(Page, nameStart + 4, QStringLiteral("</H2>"), nameEnd);
  }
  qsizetype searchFrom = nameEnd >= 0 ? nameEnd + 5 : 0;
  const qsizetype cell = Page.indexOf(cAddressCell, nameEnd >= 0 ? nameEnd : 0);
  qsizetype lineEnd = -1;
  QString qth;
  if (cell >= 0) {
    qth = TextUpTo(Page, cell + cAddressCell.length(), cBreak, lineEnd);
    if (lineEnd >= 0) {
      searchFrom = lineEnd + cBreak.length();
    }
  }
  if (!Location) {
    return values;
  }
  const qsizetype comma = qth.indexOf(u',');
  if (comma >= 0) {
    if (MainPref == QStringLiteral("K")) {
      values.State = qth.mid(comma + 2, 2);
      qsizetype countyEnd = -1;
      values.County = TextUpTo(Page, lineEnd + cBreak.length(), cBreak, countyEnd);
    }
    qth = qth.left(comma).trimmed();
  }
  values.QTH = qth;
  const qsizetype grid = Page.indexOf(QStringLiteral("Grid Square "), searchFrom);
  if (grid >= 0) {
    qsizetype gridEnd = -1;
    values.WWLoc = TextUpTo(Page, grid + 12, QStringLiteral(" (see map below)"), gridEnd);
  }
  return values;
}

QString eQSLMemoText(const TCallbookValues& Values)
{
  const QString* texts[] = {&Values.Name, &Values.QTH, &Values.State, &Values.County, &Values.WWLoc};
  QStringList lines;
  for (int i = 0; i < 5; ++i) {
    lines << QLatin1String(cMemoLabels[i]) + *texts[i];
  }
  return lines.join(QStringLiteral("\r\n"));
}

TCallbookValues eQSLMemoValues(const QString& Text)
{
  TCallbookValues values;
  QString* texts[] = {&values.Name, &values.QTH, &values.State, &values.County, &values.WWLoc};
  const QStringList lines = Text.split(QStringLiteral("\n"));
  for (int i = 0; i < 5 && i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(u':');
    *texts[i] = colon < 0 ? QString() : lines[i].mid(colon + 1).trimmed();
  }
  return values;
}

bool FindCallDataIneQSL(const QString& Call, TCallbookValues& Values)
{
  QString searchCall;
  bool itHomeCall = true;
  if (!BeginBlockingLookup(eQSLSearchService(), cFormSection, Call, Values, searchCall, itHomeCall)) {
    return false;
  }
  const QString page = MemberPage(searchCall, nullptr, true);
  if (page.isEmpty() || eQSLNotRegistered(page, searchCall)) {
    return false;
  }
  Values = ReadeQSLMemberPage(DecodeHtmlEntities(page), MainPrefOf(searchCall), itHomeCall);
  return true;
}

// ---------------------------------------------------------------- thread

TGetCallDataFromeQSLSearchThread::TGetCallDataFromeQSLSearchThread(TeQSLSearchWindow& Window, TCallbookEntry& Entry,
                                                                   const QString& Call, bool ShowError_)
    : TCallbookLookupThread(eQSLSearchService(), Window, Entry, Call, CallbookFindOnlyHome(cFormSection), ShowError_),
      eQSLSearchCall(Call),
      FServiceWindow(Window)
{
}

void TGetCallDataFromeQSLSearchThread::Execute()
{
  if (!BeginSearch()) {
    return;
  }
  GetText = DecodeHtmlEntities(MemberPage(SearchCall, &BreakSearch, ShowError));
  if (ClearWhenBroken()) {
    return;
  }
  if (GetText.isEmpty()) {
    ShowMessage(SearchCall + QStringLiteral(": get empty info"));
    return;
  }
  if (eQSLNotRegistered(GetText, SearchCall)) {
    ShowMessage(SearchCall + QStringLiteral(" is not registered yet"));
    return;
  }
  Values = ReadeQSLMemberPage(GetText, MainPrefOf(SearchCall), true);
  HandOffResult([this] { FServiceWindow.ShowResult(*this); }, QStringLiteral("InsertDataFromeQSLSearch"), Values);
}
