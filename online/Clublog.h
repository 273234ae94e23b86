#pragma once
// The Club Log log search: the public log-search page of a DX station's log
// for one own call, read into a table of QSOs, with the QSL-request link the
// page may offer. `TGetCallDataFromClublogThread` fetches and reads the page
// on a worker and hands the result to the TClublogWindow it is built with. The browser logs in on the service's own
// log-in page: no credential of the operator is ever written anywhere by this program.

#include "Utils/ThreadHelper.h"
#include "platform/MessageBus.h"

#include <QString>
#include <QStringList>

#include <vector>

enum TClublogCallState { clQSOFound, clQSONotFound, clCallNotRegistered };

// What one log-search page says.
struct TClublogPage {
  TClublogCallState State = clQSONotFound;
  // The page's QSL-request address; empty when it offers none.
  QString QSLRequestLink;
  // Row 0: the header cells; then one row of cells per QSO.
  std::vector<QStringList> Rows;
};

// The service's base address ([ClubLog] ServiceAddress).
QString ClublogAddress();
// The log-search page of DXCall's log for MyCall (both encoded); IFrame asks
// for the bare page the window reads.
QString ClublogSearchURL(const QString& Base, const QString& DXCall, const QString& MyCall, bool IFrame);
// The service's log-in page.
QString ClublogLoginURL(const QString& Base);

// Reads a log-search page; Base is the address its charts links start with.
TClublogPage ParseClublogPage(const QString& Page, const QString& Base);

// The program-wide QSL-request link of the last look-up; empty when none.
// Any thread.
QString ClublogQSLRequestLink();
void SetClublogQSLRequestLink(const QString& Link);

class TGetCallDataFromClublogThread;

// The Club Log window as the thread sees it; the window layer implements it,
// called on the main thread only.
class TClublogWindow {
public:
  virtual ~TClublogWindow() = default;
  // The window's handle for progress, 0 when it is not open.
  virtual TWindowHandle ProgressWindow() = 0;
  // The completion step (while the program runs).
  virtual void ShowResult(const TGetCallDataFromClublogThread& Thread) = 0;
};

class TGetCallDataFromClublogThread : public TThread {
public:
  // Window outlives the thread.
  TGetCallDataFromClublogThread(TClublogWindow& Window, const QString& inDXCall, const QString& inMyCall,
                                bool ShowError = true);
  ~TGetCallDataFromClublogThread() override;

  const QString DXCall;
  const QString MyCall;
  // Written by the worker, read in the completion step.
  TClublogPage Result;

protected:
  void Execute() override;

private:
  TClublogWindow& FWindow;
  const bool FShowError;
};
