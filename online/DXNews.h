#pragma once
// The DX news pages: the 425 DX News call search, its weekly DX calendar
// and the list of announced DX operations (ADXO), each read from the page
// text into records. The readers take the text and return the records, so
// they know nothing of windows or the network.

#include <QString>
#include <QStringList>

#include <vector>

// The sites' base addresses ([425DXN] and [ADXO] ServiceAddress).
QString DXNewsAddress();
QString ADXOAddress();

// ---- 425 DX News search

// A call the search asks for: 3 characters or more, trimmed.
bool Search425CallSearchable(const QString& Call);
QString Search425URL(const QString& Base, const QString& Call);
// The page from its "Search results for:" on, or "No results for: " + Call.
QString Search425Result(const QString& Page, const QString& Call);

// ---- DX calendar

QString DXCalendarURL(const QString& Base);

struct TDXCalendarEntry {
  QString TimePeriod, Call, Expedition;
  int Ref = 0;
};

// The calendar rows of the page; false when the page lacks the table's
// header or footer markers (the page is not the calendar).
bool ParseDXCalendar(const QString& Page, std::vector<TDXCalendarEntry>& Entries);
// The leading run of Text made of digits, "/" and capital letters.
QString LeadingCallRun(const QString& Text);
// The calls whose country an entry is looked up by, in order: the call's
// leading run, then the expedition's.
QStringList CalendarLookupCalls(const TDXCalendarEntry& Entry);

// ---- Announced DX operations

QString ADXOURL(const QString& Base);

struct TADXOEntry {
  QString BeginDate, EndDate, DXCCName, DXCall, Link, QSLVia, ReportedBy, Info;
};

// The announced operations of the page; a row that cannot be read is left
// out, the others stay.
std::vector<TADXOEntry> ParseADXOPage(const QString& Page);
