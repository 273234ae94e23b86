#pragma once
// The QRZ XML callbook: log-in with a session key kept for the whole run
// (shared by the look-up thread and the blocking look-up under the
// service's mutex), the look-up request, the values taken from its answer,
// and the station web page with the photo address and the biography. The
// addresses are main settings ([QRZCOM] XMLAddress, WebAddress,
// PictureAddress) defaulting to the service's HTTPS hosts. Request addresses
// carry the password or key in their query, so they never go into a message,
// a log or a file. The window is reached through the TQRZcomWindow the thread
// is built with.

#include "online/CallbookLookup.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

// The name the service is shown under (captions, messages, look-up order).
extern const QString cQRZcomDisplayName;

TCallbookService& QRZcomService();

// The request addresses (scheme and host from the settings).
QString QRZcomLoginURL(const QString& Login, const QString& Password);
QString QRZcomLookupURL(const QString& SessionKey, const QString& Call);
QString QRZcomStationPageURL(const QString& Call);
QString QRZcomPictureAddress();

// The password as the log-in query carries it: every byte of its 8-bit text
// other than a letter, a digit or ! $ ' ( ) * , - . _ ~ as "%XX".
QString PercentEncodePassword(const QString& Password);

// Makes sure Service holds a fresh session key (at most MaxAge days old and
// of today, UTC); otherwise sends the log-in LoginURL and holds the answer's
// KeyElement (a non-empty answer without one holds none). SessionKey gets
// the key, empty when there is none.
void GetCallbookSessionKey(TCallbookService& Service, const QString& LoginURL, const QString& KeyElement,
                           QString& SessionKey, const std::atomic<bool>* BreakFlag, double MaxAge);

// Makes sure a fresh session key is held (at most MaxAge days old and of
// today, UTC); logs in otherwise. SessionKey gets the key, empty when the
// log-in gave none.
void GetQRZcomSessionKey(const QString& Login, const QString& Password, const QString& KeyElement, QString& SessionKey,
                         const std::atomic<bool>* BreakFlag, double MaxAge = 0.04);

// The look-up answer for Call, logging in as needed. A key the server has
// dropped ("Session Timeout", "Invalid session key") is given up and the
// look-up sent once more with a new one. False when no key was had.
bool QRZcomLookup(const QString& Login, const QString& Password, const QString& Call,
                  const std::atomic<bool>* BreakFlag, bool ShowError, QByteArray& Answer);

// The values of a look-up answer. FullName: name_fmt, else first and last
// name; otherwise the first name, else the last. ThreadQTH: "addr1, addr2"
// (the thread's form); otherwise addr2, else addr1. The locator is grid,
// else the 6-character locator of lat/lon when both are given.
TCallbookValues QRZcomValues(const QString& Answer, bool FullName, bool ThreadQTH);

// The photo address on the station page: the href of the first link that
// begins with PictureAddress, up to its closing quote; empty when none.
QString FindQRZcomPhotoUrl(const QString& Page, const QString& PictureAddress);
// The first paragraph of the biography, tags removed; empty without the
// page's biography markers.
QString QRZcomBiography(const QString& Page);
// The extension a photo at Url is saved with (".jpg", ".jpeg", ".png",
// ".gif"), empty for anything else.
QString PhotoFileExtension(const QString& Url);
// Downloads/Picture/QRZ_COM/ of the data folder.
QString QRZcomPictureFolder();
// A photo saved earlier in Folder for the call in the call box, empty when
// none.
QString FindSavedCallPhoto(const QString& Folder, const QString& CallBoxText);
QString FindSavedQRZcomPhoto(const QString& CallBoxText);
// Stores Data in Folder for the call box's call with Url's extension; false
// (nothing written) for an extension that is not a picture's.
bool SaveCallPhoto(const QString& Folder, const QString& CallBoxText, const QString& Url, const QByteArray& Data);
bool SaveQRZcomPhoto(const QString& CallBoxText, const QString& Url, const QByteArray& Data);

// The blocking look-up of the manual editor and the export fill: Values all
// empty when nothing was found. Main thread.
bool FindCallDataInQRZcom(const QString& Login, const QString& Password, const QString& Call, TCallbookValues& Values);

// A grid-and-photo window as the photo steps see it; called on the main
// thread only.
class TCallbookPhotoWindow : public TCallbookLookupWindow {
public:
  virtual bool PhotoPanelVisible() = 0;
  virtual bool AutoSavePicture() = 0;
  virtual QString CallBoxText() = 0;
  // Shows a picture (file or downloaded data); false when it did not load.
  virtual bool ShowPhoto(const QByteArray& Data, const QString& Source) = 0;
  virtual void ClearPicture() = 0;
};

// The look-up thread of a service whose window shows the station's photo
// (the QRZ XML and the Russian QRZ callbooks).
class TCallbookPhotoThread : public TCallbookLookupThread {
public:
  TCallbookPhotoThread(TCallbookService& Service, TCallbookPhotoWindow& Window, TCallbookEntry& Entry,
                       const QString& Call, bool FindOnlyHome, bool ShowError);

  QString PhotoUrl;

protected:
  // When the photo panel shows: with "Auto save picture for call" the photo
  // saved earlier in Folder for the call box's call; else the address
  // FindUrl gives (run on this thread), fetched and shown, and saved in
  // Folder when auto save is checked then. No photo clears the picture.
  // Files and requests stay on this thread; the window is asked and shown
  // only in hand-offs.
  void GetPhoto(const QString& Folder, const std::function<QString()>& FindUrl);

private:
  TCallbookPhotoWindow& FPhotoWindow;
};

class TGetCallDataFromQRZcomThread;

// The window as the thread sees it; the window layer implements it, called
// on the main thread only.
class TQRZcomWindow : public TCallbookPhotoWindow {
public:
  // Fills the window from the thread's answer (the common result hand-off).
  virtual void ShowResult(const TGetCallDataFromQRZcomThread& Thread) = 0;
  virtual bool SavePageCode() = 0;
  virtual bool InfoMemoVisible() = 0;
  virtual void ShowBiography(const QString& Text) = 0;
};

class TGetCallDataFromQRZcomThread : public TCallbookPhotoThread {
public:
  TGetCallDataFromQRZcomThread(TQRZcomWindow& Window, TCallbookEntry& Entry, const QString& Login, bool ShowError,
                               const QString& Call, const QString& Password);

  QString GetCallInfo;
  TCallbookValues Values;
  QString QRZCOMInfo;

protected:
  void Execute() override;

private:
  // The look-up; false when it ended with a message or a clear.
  bool LookUp();
  void SavePageCode(bool Append);
  void ShowBiography();

  TQRZcomWindow& FServiceWindow;
  const QString FLogin;
  const QString FPassword;
  const bool FFullName;
};
