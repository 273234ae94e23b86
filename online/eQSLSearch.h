#pragma once
// The eQSL member look-up: the service's public member page of a call, and
// the member's name, QTH, state, county and locator read from it. No
// credentials. The address is the main setting [eQSLSearch] MemberAddress,
// defaulting to the service's HTTPS host. The window is reached through the
// TeQSLSearchWindow the thread is built with.

#include "online/CallbookLookup.h"

#include <QString>

TCallbookService& eQSLSearchService();

// The member page of Call; the call is percent-encoded (the stroke of a
// portable call too).
QString eQSLMemberPageURL(const QString& Call);

// The page's note that Call is no member.
bool eQSLNotRegistered(const QString& Page, const QString& Call);

// Reads a member page (character references decoded): the name always;
// QTH, state, county and locator with Location. MainPref is the main prefix
// of the call's country: "K" splits "City, ST" into QTH and state and takes
// the next line as county; others keep the text before the comma.
TCallbookValues ReadeQSLMemberPage(const QString& Page, const QString& MainPref, bool Location);

// The five memo lines of a result ("Name:   ", "QTH:    ", "State:  ",
// "County: ", "WWLoc:  "), joined by CR LF, and the values read back from
// them (the trimmed text after each line's first ":").
QString eQSLMemoText(const TCallbookValues& Values);
TCallbookValues eQSLMemoValues(const QString& Text);

// The blocking look-up of the manual editor and the export fill: false and
// Values all empty when the call is no member or nothing came. Main thread.
bool FindCallDataIneQSL(const QString& Call, TCallbookValues& Values);

class TGetCallDataFromeQSLSearchThread;

// The window as the thread sees it; the window layer implements it, called
// on the main thread only.
class TeQSLSearchWindow : public TCallbookLookupWindow {
public:
  virtual void ShowResult(const TGetCallDataFromeQSLSearchThread& Thread) = 0;
};

class TGetCallDataFromeQSLSearchThread : public TCallbookLookupThread {
public:
  TGetCallDataFromeQSLSearchThread(TeQSLSearchWindow& Window, TCallbookEntry& Entry, const QString& Call,
                                   bool ShowError);

  QString GetText;
  const QString eQSLSearchCall;
  TCallbookValues Values;

protected:
  void Execute() override;

private:
  TeQSLSearchWindow& FServiceWindow;
};
