#pragma once
// The DX Summit spot search: the request for the recent spots of one call,
// as DX station or as spotter, optionally limited to bands and modes and to
// a span of days, and the reading of the reply, a JSON list of spot objects.
// Any thread; no I/O here (the window fetches the reply).

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QUrl>

#include <optional>
#include <vector>

// The service address the request goes to when the settings name none.
QString DefaultDXSummitAddress();

struct TDXSummitQuery {
  QString Call;
  // True: spots of the call as spotter (de_calls), else as DX (dx_calls).
  bool AsSpotter = false;
  // The ticked items, sent as they are written; none leaves the key out.
  QStringList Bands;
  QStringList Modes;
  int Count = 10;
  QDate From;
  QDate To;
};

// A call of 2 characters or fewer is not searched.
bool IsSearchableCall(const QString& Call);
// Seconds from 1970-01-01 00:00 UTC to the start of Day.
qint64 DayStartSeconds(const QDate& Day);
// Address + "/api/v1/spots" with the query of Query; the To day is taken to
// its end.
QUrl DXSummitRequestUrl(const QString& Address, const TDXSummitQuery& Query);

// One spot of the reply; a key the object lacks leaves its field empty.
struct TDXSummitRow {
  QString SpotterCall;
  std::optional<double> FreqKHz;
  QString DXCall;
  QString Info;
  QTime Time;
  QDate Date;
};
// The spots of a reply; no value when the reply is not a JSON list.
// Elements that are no objects are dropped.
std::optional<std::vector<TDXSummitRow>> ParseDXSummitReply(const QByteArray& Reply);
