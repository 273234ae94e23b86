/*
 * Looks a call up through the Russian QRZ callbook API and turns the answer into TCallbookValues.
 * QRZruLookup logs in as needed, sends the request and sorts the answer into a TQRZruOutcome. The
 * blocking look-up accepts only qrFound, while the thread turns each other outcome into a message.
 * The session step, password encoding and photo handling come from the QRZ XML callbook's code,
 * used with this service's own object, addresses and folder.
 */
#include "online/QRZru.h"

#include "Utils/FileUtils.h"
#include "Utils/HTTPSendThread.h"
#include "Utils/MessageBox.h"
#include "refdata/Locator.h"
#include "Utils/ProgramSettings.h"
#include "Utils/StringUtils.h"
#include "online/CallbookSettings.h"
#include "online/QRZcom.h"

const QString cQRZruDisplayName = QStringLiteral("QRZ.ru");

namespace {

const QString cSection = QStringLiteral("QRZRU");
const QString cFormSection = QStringLiteral("QRZRUForm");
// Rounds of log-in and request that QRZruLookup makes before it gives up with qrRefused.
constexpr int cAttempts = 3;

QString ApiAddress()
{
  return CallbookAddress(cSection, "APIAddress", "https://api.qrz.ru");
}

bool ENameWanted()
{
  return CallbookViewFlag(cFormSection, QStringLiteral("ENameCheckBox_Checked"));
}

}  // namespace

TCallbookService& QRZruService()
{
  static TCallbookService service(QStringLiteral("QRZRUSearchInterval"));
  return service;
}

QString QRZruLoginURL(const QString& Login, const QString& Password)
{
  return ApiAddress() + QStringLiteral("/login?u=") + QueryCall(Login) + QStringLiteral("&p=") +
         PercentEncodePassword(Password) + QStringLiteral("&agent=Zelqo3");
}

QString QRZruLookupURL(const QString& SessionKey, const QString& Call)
{
  // The session id is encoded like the call, so characters with a meaning in a query cannot break
  // the address.
  return ApiAddress() + QStringLiteral("/callsign?id=") + QueryCall(SessionKey) + QStringLiteral("&callsign=") +
         QueryCall(Call);
}

QString QRZruStationPageURL(const QString& Call)
{
  return CallbookAddress(cSection, "WebAddress", "https://www.qrz.ru") + QStringLiteral("/db/") + QueryCall(Call);
}

void GetQRZruSessionKey(const QString& Login, const QString& Password, const QString& KeyElement, QString& SessionKey,
                        const std::atomic<bool>* BreakFlag, double MaxAge)
{
  GetCallbookSessionKey(QRZruService(), QRZruLoginURL(Login, Password), KeyElement, SessionKey, BreakFlag, MaxAge);
}

TQRZruOutcome QRZruLookup(const QString& Login, const QString& Password, const QString& Call,
                          const std::atomic<bool>* BreakFlag, bool ShowError, QString& Answer)
{
  // Only a 403 answer leads to another round; each other case returns at once. With three 403
  // answers in a row the key is dropped three times and the result is qrRefused.
  for (int attempt = 0; attempt < cAttempts; ++attempt) {
    QString key;
    GetQRZruSessionKey(Login, Password, QStringLiteral("session_id"), key, BreakFlag);
    if (key.isEmpty()) {
      return qrNoSession;
    }
    Answer = QString::fromUtf8(HTTPGetText(QRZruLookupURL(key, Call), 0, BreakFlag, ShowError));
    if (Answer.isEmpty()) {
      return qrEmpty;
    }
    if (!Answer.contains(QStringLiteral("<error>"))) {
      // The limit notice is looked for only in answers without an <error> element. It must be told
      // apart here, or it would be read as a found call with empty values.
      return Answer.contains(QStringLiteral("Превышен лимит")) ? qrLimit : qrFound;
    }
    // 404 means the call is not in the callbook, so a new session would not help.
    if (Answer.contains(QStringLiteral("<errorcode>404</errorcode>"))) {
      return qrNothing;
    }
    if (!Answer.contains(QStringLiteral("<errorcode>403</errorcode>"))) {
      return qrOtherError;
    }
    // Without this the next round could be given the same refused id again while it still counts
    // as fresh.
    QRZruService().DropSessionKey(key);
  }
  return qrRefused;
}

void SplitQRZruState(const QString& Value, QString& State, QString& County)
{
  // Only the first dash splits: "MO-05" has it at 2, giving "MO" and "05"; "A-B-C" gives "A" and
  // "B-C". Without a dash the whole value is the state and the county is empty. Value must not be
  // the same string as State, which is written before Value is read for the county.
  const qsizetype dash = Value.indexOf(u'-');
  State = dash < 0 ? Value : Value.left(dash);
  County = dash < 0 ? QString() : Value.mid(dash + 1);
}

TCallbookValues QRZruValues(const QString& Answer, bool EName)
{
  TCallbookValues values;
  values.Name = AnswerElement(Answer, EName ? "ename" : "name");
  values.QTH = AnswerElement(Answer, "city");
  SplitQRZruState(AnswerElement(Answer, "state"), values.State, values.County);
  values.WWLoc = AnswerElement(Answer, "qthloc");
  // Both coordinates are required, since a missing one read as 0 would give a false locator.
  if (values.WWLoc.isEmpty() && HasAnswerElement(Answer, "latitude") && HasAnswerElement(Answer, "longitude")) {
    LatLonToLocator(6, values.WWLoc, StrToFloatLoose(AnswerElement(Answer, "latitude"), 0),
                    StrToFloatLoose(AnswerElement(Answer, "longitude"), 0));
  }
  return values;
}

QString QRZruPictureFolder()
{
  return DataPath(QStringLiteral("Downloads/Picture/QRZ_RU/"));
}

bool FindCallDataInQRZru(const QString& Login, const QString& Password, const QString& Call, TCallbookValues& Values)
{
  QString searchCall;
  bool itHomeCall = true;
  if (!BeginBlockingLookup(QRZruService(), cFormSection, Call, Values, searchCall, itHomeCall)) {
    return false;
  }
  QString answer;
  if (QRZruLookup(Login, Password, searchCall, nullptr, true, answer) != qrFound) {
    return false;
  }
  Values = QRZruValues(answer, ENameWanted());
  if (!itHomeCall) {
    // When the call is not the home call only the name is kept. The list is positional with Name
    // first, so it must follow the member order of TCallbookValues.
    Values = TCallbookValues{Values.Name, {}, {}, {}, {}, {}, {}, {}};
  }
  return true;
}

// ---------------------------------------------------------------- thread

TGetCallDataFromQRZruThread::TGetCallDataFromQRZruThread(TQRZruWindow& Window, TCallbookEntry& Entry,
                                                         const QString& Login, bool ShowError_, const QString& Call,
                                                         const QString& Password)
    : TCallbookPhotoThread(QRZruService(), Window, Entry, Call, CallbookFindOnlyHome(cFormSection), ShowError_),
      FServiceWindow(Window),
      FLogin(Login),
      FPassword(Password),
      FEName(ENameWanted())
{
}

bool TGetCallDataFromQRZruThread::LookUp()
{
  if (!BeginSearch()) {
    return false;
  }
  // The answer goes straight into GetCallInfo, where Execute later finds the photo address.
  const TQRZruOutcome outcome = QRZruLookup(FLogin, FPassword, SearchCall, &BreakSearch, ShowError, GetCallInfo);
  // A search broken off ends here whatever its outcome, so no error message follows it.
  if (ClearWhenBroken()) {
    return false;
  }
  switch (outcome) {
    case qrFound:
      Values = QRZruValues(GetCallInfo, FEName);
      return true;
    case qrNoSession:
      ShowMessage(QStringLiteral("Error get session key!"));
      break;
    case qrEmpty:
      ShowMessage(SearchCall + QStringLiteral(": get empty info"));
      break;
    case qrNothing:
      ShowMessage(SearchCall + QStringLiteral(": nothing"));
      break;
    case qrOtherError:
      // GetCallInfo was decoded from UTF-8, so it is encoded back before it is saved.
      SaveCallbookError(QStringLiteral("Error_QRZRU.txt"), GetCallInfo.toUtf8());
      ShowMessage(QStringLiteral("Error. See Error_QRZRU.txt"));
      break;
    case qrLimit:
      ShowMessage(QStringLiteral("Превышен лимит запросов к серверу"));
      break;
    case qrRefused:
      ShowMessage(QString());
      // The box belongs to the main thread, hence the hand-off; the window's own message is set to
      // empty first.
      HandOff([] {
        MSG(QStringLiteral("Can not get session key!"), cQRZruDisplayName + QStringLiteral(" Error!"),
            mbOK | mbIconError, false);
      });
      break;
  }
  return false;
}

void TGetCallDataFromQRZruThread::Execute()
{
  if (!LookUp()) {
    return;
  }
  HandOffResult([this] { FServiceWindow.ShowResult(*this); }, QStringLiteral("InsertDataFromQRZRU"), Values);
  // The photo address is in the look-up answer itself, so unlike QRZ.com no station page is
  // requested. An empty file element means no download, and the picture is cleared unless a saved
  // one was shown.
  GetPhoto(QRZruPictureFolder(), [this] { return AnswerElement(GetCallInfo, "file"); });
}
