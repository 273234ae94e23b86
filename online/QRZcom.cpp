/*
 * Looks a call up in the QRZ XML callbook, turns the answer into TCallbookValues and, for the
 * window, adds a photo and biography from the station page. The blocking look-up and the thread
 * both go through QRZcomLookup, which takes the session key from the one shared service object and
 * logs in when no fresh key is held. The thread does its requests and file work itself and reaches
 * the window only through hand-offs to the main thread. The key, saved-photo and GetPhoto steps
 * take the service or folder as a parameter, so another callbook can use them with its own.
 */
#include "online/QRZcom.h"

#include "Utils/FileUtils.h"
#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "refdata/Locator.h"
#include "Utils/ProgramSettings.h"
#include "Utils/StringUtils.h"
#include "online/CallbookSettings.h"
#include "platform/CodePage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QUrl>

#include <cctype>

const QString cQRZcomDisplayName = QStringLiteral("QRZ.com");

namespace {

// Addresses are read from cSection; the view flags and the home-call option come from
// cFormSection.
const QString cSection = QStringLiteral("QRZCOM");
const QString cFormSection = QStringLiteral("QRZCOMForm");
const QString cXmlPath = QStringLiteral("/xml/current/");

QString Address(const char* Key, const char* Default)
{
  return CallbookAddress(cSection, Key, Default);
}

bool ViewFlag(const QString& Key)
{
  return CallbookViewFlag(cFormSection, Key);
}

// A call as typed may hold characters that would end or extend the query
// ("?", "%", ";"); all but the stroke are percent-encoded.
QString UrlCall(const QString& Call)
{
  return QString::fromLatin1(QUrl::toPercentEncoding(Call, "/"));
}

// The server no longer knows the key it was sent.
bool SessionDropped(const QByteArray& Answer)
{
  // The first text must follow its tag directly, the second may stand anywhere in the answer. Any
  // other <Error> does not count as a dropped key, so it causes no new log-in and is left to the
  // callers.
  return Answer.contains("<Error>Session Timeout") || Answer.contains("Invalid session key");
}

// Lower case and with the dot, as PhotoFileExtension compares them. The order also decides which
// file FindSavedCallPhoto returns when a call has several: .jpg comes first.
const QString cPhotoExtensions[] = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                    QStringLiteral(".gif")};

}  // namespace

TCallbookService& QRZcomService()
{
  // Built on the first call and then shared, so a key obtained by one look-up can serve the next.
  // C++ runs this initialisation once even when two threads arrive together.
  static TCallbookService service(QStringLiteral("QRZCOMSearchInterval"));
  return service;
}

// ---------------------------------------------------------------- requests

QString QRZcomLoginURL(const QString& Login, const QString& Password)
{
  return Address("XMLAddress", "https://xmldata.qrz.com") + cXmlPath + QStringLiteral("?username=") + Login +
         QStringLiteral(";password=") + PercentEncodePassword(Password) + QStringLiteral(";agent=q5.0");
}

QString QRZcomLookupURL(const QString& SessionKey, const QString& Call)
{
  return Address("XMLAddress", "https://xmldata.qrz.com") + cXmlPath + QStringLiteral("?s=") + SessionKey +
         QStringLiteral(";callsign=") + UrlCall(Call);
}

QString QRZcomStationPageURL(const QString& Call)
{
  return Address("WebAddress", "https://www.qrz.com") + QStringLiteral("/db/") + UrlCall(Call);
}

QString QRZcomPictureAddress()
{
  return Address("PictureAddress", "https://cdn-bio.qrz.com");
}

QString PercentEncodePassword(const QString& Password)
{
  static const QByteArray kept = "!$'()*,-._~";
  QString encoded;
  for (const char byte : EncodeText8(Password)) {
    // std::isalnum is undefined for negative values other than EOF, so a byte above 127 must
    // become unsigned first. The c < 128 test keeps a locale from passing accented letters through
    // unencoded.
    const auto c = static_cast<unsigned char>(byte);
    if (std::isalnum(c) != 0 && c < 128) {
      encoded += QChar(c);
    } else if (kept.contains(byte)) {
      encoded += QChar(c);
    } else {
      // Only %1 is the placeholder; the % before it stays as the escape sign. Two hex digits,
      // padded with 0 and put in upper case: a space (0x20) gives %20, & (0x26) gives %26 and /
      // (0x2F) gives %2F.
      encoded += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
  }
  return encoded;
}

void GetCallbookSessionKey(TCallbookService& Service, const QString& LoginURL, const QString& KeyElement,
                           QString& SessionKey, const std::atomic<bool>* BreakFlag, double MaxAge)
{
  // This also empties SessionKey when no fresh key is held, so a log-in without an answer leaves
  // it empty.
  SessionKey = Service.FreshSessionKey(MaxAge);
  if (!SessionKey.isEmpty()) {
    return;
  }
  // Whether a failed log-in shows its error follows the general setting, not the ShowError of the
  // look-up that needed the key.
  const QByteArray answer = HTTPGetText(LoginURL, 0, BreakFlag, ShowInternetErrors());
  if (!answer.isEmpty()) {
    GetXmlTagValue(DecodeText8(answer), KeyElement, false, SessionKey);
  }
  // Runs after a failed log-in too, so the service is then given an empty key.
  Service.SetSessionKey(SessionKey);
}

void GetQRZcomSessionKey(const QString& Login, const QString& Password, const QString& KeyElement, QString& SessionKey,
                         const std::atomic<bool>* BreakFlag, double MaxAge)
{
  GetCallbookSessionKey(QRZcomService(), QRZcomLoginURL(Login, Password), KeyElement, SessionKey, BreakFlag, MaxAge);
}

bool QRZcomLookup(const QString& Login, const QString& Password, const QString& Call,
                  const std::atomic<bool>* BreakFlag, bool ShowError, QByteArray& Answer)
{
  Answer.clear();
  // Two rounds: if the first answer says the key was dropped, that key is given up, so the second
  // round has to log in afresh. A second refusal ends the loop, which keeps a server that rejects
  // each new key from causing endless log-ins.
  for (int attempt = 0; attempt < 2; ++attempt) {
    QString key;
    GetQRZcomSessionKey(Login, Password, QStringLiteral("Key"), key, BreakFlag);
    if (key.isEmpty()) {
      return false;
    }
    Answer = HTTPGetText(QRZcomLookupURL(key, Call), 0, BreakFlag, ShowError);
    if (!SessionDropped(Answer)) {
      return true;
    }
    QRZcomService().DropSessionKey(key);
  }
  // Both keys were refused. True means only that keys were had; Answer still holds the server's
  // error text, so callers must check it for <Error> before taking values.
  return true;
}

// ---------------------------------------------------------------- answers

TCallbookValues QRZcomValues(const QString& Answer, bool FullName, bool ThreadQTH)
{
  TCallbookValues values;
  const QString fname = AnswerElement(Answer, "fname");
  const QString name = AnswerElement(Answer, "name");
  if (FullName) {
    values.Name = AnswerElement(Answer, "name_fmt");
    if (values.Name.isEmpty()) {
      values.Name = (fname + u' ' + name).trimmed();
    }
  } else {
    values.Name = fname.isEmpty() ? name : fname;
  }
  const QString addr1 = AnswerElement(Answer, "addr1");
  const QString addr2 = AnswerElement(Answer, "addr2");
  // With addr1 "12 Main St" and addr2 "Springfield", the thread's form gives "12 Main St,
  // Springfield" and the other form "Springfield".
  if (ThreadQTH) {
    values.QTH = addr1.isEmpty() ? addr2 : addr1 + QStringLiteral(", ") + addr2;
  } else {
    values.QTH = addr2.isEmpty() ? addr1 : addr2;
  }
  values.Via = AnswerElement(Answer, "qslmgr");
  values.State = AnswerElement(Answer, "state");
  values.County = AnswerElement(Answer, "county");
  values.EMail = AnswerElement(Answer, "email");
  values.WWLoc = AnswerElement(Answer, "grid");
  // Both elements must be present: a missing coordinate read as 0 would yield a locator on the
  // equator or the Greenwich meridian.
  if (values.WWLoc.isEmpty() && HasAnswerElement(Answer, "lat") && HasAnswerElement(Answer, "lon")) {
    LatLonToLocator(6, values.WWLoc, StrToFloatLoose(AnswerElement(Answer, "lat"), 0),
                    StrToFloatLoose(AnswerElement(Answer, "lon"), 0));
  }
  return values;
}

QString FindQRZcomPhotoUrl(const QString& Page, const QString& PictureAddress)
{
  qsizetype from = 0;
  while ((from = Page.indexOf(QStringLiteral("<a "), from, Qt::CaseInsensitive)) >= 0) {
    const qsizetype end = Page.indexOf(u'>', from);
    const qsizetype href = Page.indexOf(QStringLiteral("href=\""), from, Qt::CaseInsensitive);
    // Steps past the "<a " just matched, so that each continue below searches on from the next
    // link instead of finding this one again.
    from += 3;
    // The href was found beyond this tag's closing >, so it belongs to a later tag. When no >
    // follows at all, the href is accepted.
    if (href < 0 || (end >= 0 && href > end)) {
      continue;
    }
    // Skips the six characters of href=" to the first character of the address.
    const qsizetype start = href + 6;
    if (Page.mid(start, PictureAddress.length()).compare(PictureAddress, Qt::CaseInsensitive) != 0) {
      continue;
    }
    const qsizetype quote = Page.indexOf(u'"', start);
    return quote < 0 ? QString() : Page.mid(start, quote - start);
  }
  return QString();
}

QString QRZcomBiography(const QString& Page)
{
  if (!Page.contains(QStringLiteral("<!-- begin calldata -->")) ||
      !Page.contains(QStringLiteral("<!-- end biodata -->"))) {
    return QString();
  }
  const qsizetype open = Page.indexOf(QStringLiteral("<p>"), 0, Qt::CaseInsensitive);
  const qsizetype close = open < 0 ? -1 : Page.indexOf(QStringLiteral("</p>"), open, Qt::CaseInsensitive);
  // The 3 is the length of <p>: in "<p>Hi</p>" open is 0 and close is 5, so two characters are
  // taken from position 3. A paragraph that is never closed gives an empty result.
  return close < 0 ? QString() : StripHtmlTags(Page.mid(open + 3, close - open - 3));
}

// ---------------------------------------------------------------- photos

QString PhotoFileExtension(const QString& Url)
{
  // Query and fragment are cut first, so "photo.JPG?v=2" gives ".jpg". If the last dot lies before
  // the file name, the text after it matches no allowed extension and the result is empty.
  const QString path = Url.section(u'?', 0, 0).section(u'#', 0, 0);
  const qsizetype dot = path.lastIndexOf(u'.');
  const QString extension = dot < 0 ? QString() : path.mid(dot).toLower();
  for (const QString& allowed : cPhotoExtensions) {
    if (extension == allowed) {
      return extension;
    }
  }
  return QString();
}

QString QRZcomPictureFolder()
{
  return DataPath(QStringLiteral("Downloads/Picture/QRZ_COM/"));
}

QString FindSavedCallPhoto(const QString& Folder, const QString& CallBoxText)
{
  const QString base = FileSafeCall(CallBoxText);
  if (base.isEmpty()) {
    return QString();
  }
  for (const QString& extension : cPhotoExtensions) {
    // Plain joining, so Folder must end with its separator. The name is built as in SaveCallPhoto;
    // change both together or saved photos are no longer found.
    const QString file = Folder + base + extension;
    if (QFileInfo::exists(file)) {
      return file;
    }
  }
  return QString();
}

QString FindSavedQRZcomPhoto(const QString& CallBoxText)
{
  return FindSavedCallPhoto(QRZcomPictureFolder(), CallBoxText);
}

bool SaveCallPhoto(const QString& Folder, const QString& CallBoxText, const QString& Url, const QByteArray& Data)
{
  const QString extension = PhotoFileExtension(Url);
  if (extension.isEmpty() || FileSafeCall(CallBoxText).isEmpty()) {
    return false;
  }
  ForceFolder(Folder);
  return WriteToFile(Folder + FileSafeCall(CallBoxText) + extension, Data);
}

bool SaveQRZcomPhoto(const QString& CallBoxText, const QString& Url, const QByteArray& Data)
{
  return SaveCallPhoto(QRZcomPictureFolder(), CallBoxText, Url, Data);
}

// ---------------------------------------------------------------- blocking

bool FindCallDataInQRZcom(const QString& Login, const QString& Password, const QString& Call, TCallbookValues& Values)
{
  QString searchCall;
  bool itHomeCall = true;
  if (!BeginBlockingLookup(QRZcomService(), cFormSection, Call, Values, searchCall, itHomeCall)) {
    return false;
  }
  QByteArray answer;
  // Without a break flag this look-up cannot be cancelled. An empty answer and any <Error>,
  // including a key refused twice, count as nothing found.
  if (!QRZcomLookup(Login, Password, searchCall, nullptr, true, answer) || answer.isEmpty() ||
      answer.contains("<Error>")) {
    return false;
  }
  Values = QRZcomValues(DecodeText8(answer), ViewFlag(QStringLiteral("FullNameCheckBox_Checked")), false);
  // The location fields are blanked when the call is not the home call; name, Via and EMail stay.
  if (!itHomeCall) {
    Values.QTH.clear();
    Values.State.clear();
    Values.County.clear();
    Values.WWLoc.clear();
  }
  return true;
}

// ---------------------------------------------------------------- thread

TCallbookPhotoThread::TCallbookPhotoThread(TCallbookService& Service, TCallbookPhotoWindow& Window,
                                           TCallbookEntry& Entry, const QString& Call, bool FindOnlyHome,
                                           bool ShowError_)
    : TCallbookLookupThread(Service, Window, Entry, Call, FindOnlyHome, ShowError_), FPhotoWindow(Window)
{
}

TGetCallDataFromQRZcomThread::TGetCallDataFromQRZcomThread(TQRZcomWindow& Window, TCallbookEntry& Entry,
                                                           const QString& Login, bool ShowError_, const QString& Call,
                                                           const QString& Password)
    : TCallbookPhotoThread(QRZcomService(), Window, Entry, Call, CallbookFindOnlyHome(cFormSection), ShowError_),
      FServiceWindow(Window),
      FLogin(Login),
      FPassword(Password),
      FFullName(ViewFlag(QStringLiteral("FullNameCheckBox_Checked")))
{
}

void TGetCallDataFromQRZcomThread::SavePageCode(bool Append)
{
  // The window may be asked only on the main thread, while the file is written on this one. LookUp
  // starts the file with the XML answer, and Execute appends the station page to it.
  if (!SynchronizeBoolOf([this] { return FServiceWindow.SavePageCode(); })) {
    return;
  }
  const QString folder = DataPath(QStringLiteral("Downloads/"));
  ForceFolder(folder);
  WriteToFile(folder + QStringLiteral("QRZCOM_") + FileSafeCall(SearchCall) + QStringLiteral(".txt"),
              EncodeText8(GetCallInfo), Append);
}

bool TGetCallDataFromQRZcomThread::LookUp()
{
  if (!BeginSearch()) {
    return false;
  }
  QByteArray answer;
  const bool keyed = QRZcomLookup(FLogin, FPassword, SearchCall, &BreakSearch, ShowError, answer);
  // Tested before keyed, so a search broken off during log-in is not reported as a session key
  // error.
  if (ClearWhenBroken()) {
    return false;
  }
  if (!keyed) {
    ShowMessage(QStringLiteral("Error get session key!"));
    return false;
  }
  GetCallInfo = DecodeText8(answer);
  SavePageCode(false);
  if (GetCallInfo.isEmpty()) {
    ShowMessage(SearchCall + QStringLiteral(": get empty info"));
    return false;
  }
  if (GetCallInfo.contains(QStringLiteral("<Error>"))) {
    if (GetCallInfo.contains(QStringLiteral("<Error>Not found"))) {
      ShowMessage(SearchCall + QStringLiteral(": nothing"));
    } else {
      SaveCallbookError(QStringLiteral("Error_QRZCOM.txt"), answer);
      ShowMessage(QStringLiteral("Error. See Error_QRZCOM.txt"));
    }
    return false;
  }
  Values = QRZcomValues(GetCallInfo, FFullName, true);
  return true;
}

void TGetCallDataFromQRZcomThread::Execute()
{
  if (!LookUp()) {
    return;
  }
  // Must come before GetPhoto: ShowResult is given this thread, and the photo step may replace
  // GetCallInfo with the station page, which ShowBiography reads afterwards.
  HandOffResult([this] { FServiceWindow.ShowResult(*this); }, QStringLiteral("InsertDataFromQRZCOM"), Values);
  GetPhoto(QRZcomPictureFolder(), [this] {
    GetCallInfo = DecodeText8(HTTPGetText(QRZcomStationPageURL(SearchCall), 0, &BreakSearch, ShowError));
    SavePageCode(true);
    return FindQRZcomPhotoUrl(GetCallInfo, QRZcomPictureAddress());
  });
  ShowBiography();
}

void TCallbookPhotoThread::GetPhoto(const QString& Folder, const std::function<QString()>& FindUrl)
{
  if (Broken() || !SynchronizeBoolOf([this] { return FPhotoWindow.PhotoPanelVisible(); })) {
    return;
  }
  // The call box is read once here, and the photo is looked for and saved under that text even if
  // the user types another call meanwhile.
  QString callBox = InputCall;
  bool autoSave = false;
  HandOff([&] {
    callBox = FPhotoWindow.CallBoxText();
    autoSave = FPhotoWindow.AutoSavePicture();
  });
  bool loaded = false;
  // loaded is set inside the hand-off and tested right after it, as are the other locals captured
  // by reference, so these hand-offs must finish before returning.
  const auto show = [&](const QByteArray& Data, const QString& Source) {
    HandOff([&] { loaded = FPhotoWindow.ShowPhoto(Data, Source); });
  };
  QByteArray data;
  const QString saved = autoSave ? FindSavedCallPhoto(Folder, callBox) : QString();
  if (!saved.isEmpty() && ReadFromFile(saved, data)) {
    show(data, saved);
  }
  // Reached also when a saved file could not be read or the window could not show it; the photo is
  // then fetched anew.
  if (!loaded && !Broken()) {
    PhotoUrl = FindUrl();
  }
  if (!loaded && !PhotoUrl.isEmpty() && !Broken()) {
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    HTTPGetStream(stream, PhotoUrl, 0, &BreakSearch, false);
    data = stream.data();
    // Asked again because the user may have changed the check box during the download. Only a
    // picture the window managed to show is saved.
    autoSave = SynchronizeBoolOf([this] { return FPhotoWindow.AutoSavePicture(); });
    if (!Broken() && !data.isEmpty()) {
      show(data, PhotoUrl);
      if (loaded && autoSave) {
        SaveCallPhoto(Folder, callBox, PhotoUrl, data);
      }
    }
  }
  // Clearing waits until the saved file and the download have both been tried, so the earlier
  // picture stays until then.
  HandOff([&] {
    if (!loaded) {
      FPhotoWindow.ClearPicture();
    }
  });
}

void TGetCallDataFromQRZcomThread::ShowBiography()
{
  HandOff([this] {
    if (FServiceWindow.InfoMemoVisible()) {
      QRZCOMInfo = QRZcomBiography(GetCallInfo);
      FServiceWindow.ShowBiography(QRZCOMInfo);
    }
  });
}
