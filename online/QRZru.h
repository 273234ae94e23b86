#pragma once
// The Russian QRZ callbook API: a session id kept for at most 0.02 days on
// one UTC day (held with the last-request time under the service's mutex),
// look-ups tried up to three times when the service refuses the session
// (403), the request-limit notice, and the values and photo address of an
// answer. Addresses are main settings ([QRZRU] APIAddress, WebAddress)
// defaulting to the service's HTTPS hosts. Request addresses carry the
// password or the session id, so they never go into a message, a log or a
// file. The window is reached through the TQRZruWindow the thread is built
// with.

#include "online/QRZcom.h"

#include <QByteArray>
#include <QString>

#include <atomic>

// The name the service is shown under (captions, messages, look-up order).
extern const QString cQRZruDisplayName;

TCallbookService& QRZruService();

QString QRZruLoginURL(const QString& Login, const QString& Password);
QString QRZruLookupURL(const QString& SessionKey, const QString& Call);
QString QRZruStationPageURL(const QString& Call);

// Makes sure a fresh session id is held; logs in otherwise. SessionKey gets
// the id, empty when the log-in gave none.
void GetQRZruSessionKey(const QString& Login, const QString& Password, const QString& KeyElement, QString& SessionKey,
                        const std::atomic<bool>* BreakFlag, double MaxAge = 0.02);

// How a look-up went.
enum TQRZruOutcome { qrFound, qrNoSession, qrEmpty, qrNothing, qrOtherError, qrLimit, qrRefused };

// Up to three attempts of log-in (as needed) and look-up of Call; a refused
// session (403) is forgotten before the next attempt. Answer gets the last
// answer, decoded as UTF-8.
TQRZruOutcome QRZruLookup(const QString& Login, const QString& Password, const QString& Call,
                          const std::atomic<bool>* BreakFlag, bool ShowError, QString& Answer);

// The values of an answer. EName: the name is ename, else name. The state
// "MO-05" splits into state and county at its first "-". The locator is
// qthloc, else the 6-character locator of latitude and longitude.
TCallbookValues QRZruValues(const QString& Answer, bool EName);
// A state value split at its first "-" into state and county.
void SplitQRZruState(const QString& Value, QString& State, QString& County);

// Downloads/Picture/QRZ_RU/ of the data folder.
QString QRZruPictureFolder();

// The blocking look-up of the manual editor and the export fill: false and
// Values all empty when nothing was found. Main thread.
bool FindCallDataInQRZru(const QString& Login, const QString& Password, const QString& Call, TCallbookValues& Values);

class TGetCallDataFromQRZruThread;

// The window as the thread sees it; the window layer implements it, called
// on the main thread only.
class TQRZruWindow : public TCallbookPhotoWindow {
public:
  virtual void ShowResult(const TGetCallDataFromQRZruThread& Thread) = 0;
};

class TGetCallDataFromQRZruThread : public TCallbookPhotoThread {
public:
  TGetCallDataFromQRZruThread(TQRZruWindow& Window, TCallbookEntry& Entry, const QString& Login, bool ShowError,
                              const QString& Call, const QString& Password);

  QString GetCallInfo;
  TCallbookValues Values;

protected:
  void Execute() override;

private:
  bool LookUp();

  TQRZruWindow& FServiceWindow;
  const QString FLogin;
  const QString FPassword;
  const bool FEName;
};
