#pragma once
// The HamQTH XML callbook: a log-in for every look-up (the service's session
// id is not kept), the look-up request, and the answer's elements turned
// into "name = value" lines, from which the values are read. The address is
// the main setting [HamQTH] XMLAddress, defaulting to the service's HTTPS
// host. Request addresses carry the password or the session id, so they
// never go into a message, a log or a file. The window is reached through the
// THamQTHWindow the thread is built with.

#include "online/CallbookLookup.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

TCallbookService& HamQTHService();

QString HamQTHLoginURL(const QString& Login, const QString& Password);
QString HamQTHLookupURL(const QString& SessionId, const QString& Call);

// One answer line ("<nick>Joe</nick>") as "nick = Joe": cut before the
// first "</", every "<" removed, every ">" turned into " = ".
QString TagLineToNameValue(const QString& Line);
// The lines between <search> and </search>, trimmed, empty ones dropped,
// each converted with TagLineToNameValue.
QStringList HamQTHSearchLines(const QString& Answer);

// The values of the converted lines; a later line of the same value wins.
// Location: QTH, locator, state and county are taken (the blocking look-up
// takes them for a home call only). The locator comes from latitude and
// longitude when no grid was given. NormalizeDistrict, when set, is called
// after a non-empty district was taken.
TCallbookValues HamQTHValues(const QStringList& Lines, bool Location,
                             const std::function<void(QString& State, QString& County)>& NormalizeDistrict);

// How a look-up went.
enum THamQTHOutcome { hqFound, hqEmptyLogin, hqLoginError, hqNoSession, hqNothing };

// Log-in and look-up of Call. LoginAnswer gets the decoded log-in answer,
// Lines the converted lines of a found record.
THamQTHOutcome HamQTHLookup(const QString& Login, const QString& Password, const QString& Call,
                            const std::atomic<bool>* BreakFlag, bool ShowError, QString& LoginAnswer,
                            QStringList& Lines);

// The blocking look-up of the manual editor and the export fill: false and
// Values all empty when nothing was found. Main thread.
bool FindCallDataInHamQTH(const QString& Login, const QString& Password, const QString& Call, TCallbookValues& Values);

class TGetCallDataFromHamQTHThread;

// The window as the thread sees it; the window layer implements it, called
// on the main thread only.
class THamQTHWindow : public TCallbookLookupWindow {
public:
  // Fills the window from the thread's answer (the common result hand-off).
  virtual void ShowResult(const TGetCallDataFromHamQTHThread& Thread) = 0;
};

class TGetCallDataFromHamQTHThread : public TCallbookLookupThread {
public:
  TGetCallDataFromHamQTHThread(THamQTHWindow& Window, TCallbookEntry& Entry, const QString& Login, bool ShowError,
                               const QString& Call, const QString& Password);

  // The converted element lines of the answer.
  QStringList GetDataTxt;
  const QString HamQTHCall;
  TCallbookValues Values;

protected:
  void Execute() override;

private:
  bool LookUp();

  THamQTHWindow& FServiceWindow;
  const QString FLogin;
  const QString FPassword;
};
