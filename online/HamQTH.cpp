#include "online/HamQTH.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/StringUtils.h"
#include "logstore/StateCounty.h"
#include "online/CallbookSettings.h"
#include "online/QRZcom.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"

namespace {

const QString cSection = QStringLiteral("HamQTH");
const QString cFormSection = QStringLiteral("HamQTHForm");

QString XmlAddress()
{
  return CallbookAddress(cSection, "XMLAddress", "https://www.hamqth.com") + QStringLiteral("/xml.php");
}

// The answer as text: UTF-8 with its character references decoded.
QString DecodeAnswer(const QByteArray& Answer)
{
  return DecodeHtmlEntities(QString::fromUtf8(Answer));
}

QString Between(const QString& Text, const QString& Open, const QString& Close)
{
  const qsizetype start = Text.indexOf(Open);
  if (start < 0) {
    return QString();
  }
  const qsizetype end = Text.indexOf(Close, start + Open.length());
  return end < 0 ? Text.mid(start + Open.length()) : Text.mid(start + Open.length(), end - start - Open.length());
}

}  // namespace

TCallbookService& HamQTHService()
{
  static TCallbookService service(QStringLiteral("HamQTHSearchInterval"));
  return service;
}

QString HamQTHLoginURL(const QString& Login, const QString& Password)
{
  return XmlAddress() + QStringLiteral("?u=") + QueryCall(Login) + QStringLiteral("&p=") +
         PercentEncodePassword(Password);
}

QString HamQTHLookupURL(const QString& SessionId, const QString& Call)
{
  return XmlAddress() + QStringLiteral("?id=") + QueryCall(SessionId) + QStringLiteral("&callsign=") + QueryCall(Call) +
         QStringLiteral("&prg=Zelqo3");
}

QString TagLineToNameValue(const QString& Line)
{
  QString text = Line;
  const qsizetype close = text.indexOf(QStringLiteral("</"));
  if (close >= 0) {
    text.truncate(close);
  }
  text.remove(u'<');
  text.replace(u'>', QStringLiteral(" = "));
  return text;
}

QStringList HamQTHSearchLines(const QString& Answer)
{
  QStringList lines;
  for (const QString& line : Between(Answer, QStringLiteral("<search>"), QStringLiteral("</search>")).split(u'\n')) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) {
      lines << TagLineToNameValue(trimmed);
    }
  }
  return lines;
}

TCallbookValues HamQTHValues(const QStringList& Lines, bool Location,
                             const std::function<void(QString& State, QString& County)>& NormalizeDistrict)
{
  TCallbookValues values;
  QString latitude, longitude;
  bool hasLatitude = false, hasLongitude = false;
  struct TPrefix {
    const char* Name;
    QString* Value;
    bool IsLocation;
  };
  const TPrefix prefixes[] = {
      {"nick", &values.Name, false},     {"qth", &values.QTH, true},         {"grid", &values.WWLoc, true},
      {"latitude", &latitude, true},     {"longitude", &longitude, true},    {"oblast", &values.State, true},
      {"us_state", &values.State, true}, {"district", &values.County, true}, {"us_county", &values.County, true},
      {"iota", &values.IOTA, false},     {"qsl_via", &values.Via, false},    {"email", &values.EMail, false},
  };
  for (const QString& line : Lines) {
    for (const TPrefix& prefix : prefixes) {
      const QString name = QLatin1String(prefix.Name) + QStringLiteral(" = ");
      if (!line.startsWith(name) || (prefix.IsLocation && !Location)) {
        continue;
      }
      *prefix.Value = line.mid(name.length());
      hasLatitude |= prefix.Value == &latitude;
      hasLongitude |= prefix.Value == &longitude;
      if (qstrcmp(prefix.Name, "district") == 0 && !values.County.isEmpty() && NormalizeDistrict) {
        NormalizeDistrict(values.State, values.County);
      }
      break;
    }
  }
  if (values.WWLoc.isEmpty() && hasLatitude && hasLongitude) {
    LatLonToLocator(6, values.WWLoc, StrToFloatLoose(latitude, 0), StrToFloatLoose(longitude, 0));
  }
  for (QString* text : {&values.Name, &values.QTH, &values.State, &values.County, &values.Via, &values.EMail}) {
    *text = DecodeHtmlEntities(*text);
  }
  return values;
}

THamQTHOutcome HamQTHLookup(const QString& Login, const QString& Password, const QString& Call,
                            const std::atomic<bool>* BreakFlag, bool ShowError, QString& LoginAnswer,
                            QStringList& Lines)
{
  Lines.clear();
  LoginAnswer = DecodeAnswer(HTTPGetText(HamQTHLoginURL(Login, Password), 0, BreakFlag, ShowError));
  if (LoginAnswer.isEmpty()) {
    return hqEmptyLogin;
  }
  if (LoginAnswer.contains(QStringLiteral("<error>"))) {
    return hqLoginError;
  }
  if (!LoginAnswer.contains(QStringLiteral("<session_id>"))) {
    return hqNoSession;
  }
  const QString id = Between(LoginAnswer, QStringLiteral("<session_id>"), QStringLiteral("</session_id>"));
  const QString answer = DecodeAnswer(HTTPGetText(HamQTHLookupURL(id, Call), 0, BreakFlag, ShowError));
  if (answer.isEmpty() || answer.contains(QStringLiteral("<error>"))) {
    return hqNothing;
  }
  Lines = HamQTHSearchLines(answer);
  return hqFound;
}

bool FindCallDataInHamQTH(const QString& Login, const QString& Password, const QString& Call, TCallbookValues& Values)
{
  QString searchCall;
  bool itHomeCall = true;
  if (!BeginBlockingLookup(HamQTHService(), cFormSection, Call, Values, searchCall, itHomeCall)) {
    return false;
  }
  QString loginAnswer;
  QStringList lines;
  if (HamQTHLookup(Login, Password, searchCall, nullptr, true, loginAnswer, lines) != hqFound) {
    return false;
  }
  Values = HamQTHValues(lines, itHomeCall, {});
  return true;
}

// ---------------------------------------------------------------- thread

TGetCallDataFromHamQTHThread::TGetCallDataFromHamQTHThread(THamQTHWindow& Window, TCallbookEntry& Entry,
                                                           const QString& Login, bool ShowError_, const QString& Call,
                                                           const QString& Password)
    : TCallbookLookupThread(HamQTHService(), Window, Entry, Call, CallbookFindOnlyHome(cFormSection), ShowError_),
      HamQTHCall(Call),
      FServiceWindow(Window),
      FLogin(Login),
      FPassword(Password)
{
}

bool TGetCallDataFromHamQTHThread::LookUp()
{
  if (!BeginSearch()) {
    return false;
  }
  QString loginAnswer;
  const THamQTHOutcome outcome =
      HamQTHLookup(FLogin, FPassword, SearchCall, &BreakSearch, ShowError, loginAnswer, GetDataTxt);
  if (ClearWhenBroken()) {
    return false;
  }
  switch (outcome) {
    case hqFound:
      return true;
    case hqEmptyLogin:
      ShowMessage(SearchCall + QStringLiteral(": get empty info"));
      break;
    case hqLoginError:
      SaveCallbookError(QStringLiteral("Error_HamQTH.txt"), loginAnswer.toUtf8());
      ShowMessage(QStringLiteral("Error. See Error_HamQTH.txt"));
      break;
    case hqNoSession:
      ShowMessage(QStringLiteral("Error session Id"));
      break;
    case hqNothing:
      ShowMessage(SearchCall + QStringLiteral(": nothing"));
      break;
  }
  return false;
}

void TGetCallDataFromHamQTHThread::Execute()
{
  if (!LookUp()) {
    return;
  }
  // The district is normalised with the main prefix of the call's country.
  Values = HamQTHValues(GetDataTxt, true, [this](QString& State, QString& County) {
    TCountryData country;
    GetCountryDataForCall(SearchCall, TodayDayNumber(), country);
    NormalizeStateCounty(country.MainPref, State, County);
  });
  HandOffResult([this] { FServiceWindow.ShowResult(*this); }, QStringLiteral("InsertDataFromHamQTH"), Values);
}
