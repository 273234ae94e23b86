#include "spots/DXSummit.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

QString DefaultDXSummitAddress()
{
  return QStringLiteral("http://www.dxsummit.fi");
}

bool IsSearchableCall(const QString& Call)
{
  return Call.size() > 2;
}

qint64 DayStartSeconds(const QDate& Day)
{
  return QDateTime(Day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

QUrl DXSummitRequestUrl(const QString& Address, const TDXSummitQuery& Query)
{
  constexpr qint64 DaySeconds = 86400;
  QUrlQuery query;
  if (!Query.Bands.isEmpty()) {
    query.addQueryItem(QStringLiteral("include"), Query.Bands.join(u','));
  }
  if (!Query.Modes.isEmpty()) {
    query.addQueryItem(QStringLiteral("include_modes"), Query.Modes.join(u','));
  }
  query.addQueryItem(Query.AsSpotter ? QStringLiteral("de_calls") : QStringLiteral("dx_calls"), Query.Call);
  query.addQueryItem(QStringLiteral("limit"), QString::number(Query.Count));
  query.addQueryItem(QStringLiteral("from_time"), QString::number(DayStartSeconds(Query.From)));
  // The end of the To day, its last whole second.
  query.addQueryItem(QStringLiteral("to_time"), QString::number(DayStartSeconds(Query.To) + DaySeconds - 1));
  QUrl url(Address.endsWith(u'/') ? Address.chopped(1) + QStringLiteral("/api/v1/spots")
                                  : Address + QStringLiteral("/api/v1/spots"));
  url.setQuery(query);
  return url;
}

namespace {

QString Text(const QJsonObject& Object, const char* Key)
{
  return Object.value(QLatin1String(Key)).toString().trimmed();
}

TDXSummitRow RowOf(const QJsonObject& Object)
{
  TDXSummitRow row;
  row.Info = Text(Object, "info");
  row.SpotterCall = Text(Object, "de_call");
  row.DXCall = Text(Object, "dx_call");
  const QJsonValue freq = Object.value(QLatin1String("frequency"));
  if (freq.isDouble()) {
    row.FreqKHz = freq.toDouble();
  }
  const QDateTime time = QDateTime::fromString(Text(Object, "time"), Qt::ISODate);
  if (time.isValid()) {
    row.Time = time.time();
    row.Date = time.date();
  }
  return row;
}

}  // namespace

std::optional<std::vector<TDXSummitRow>> ParseDXSummitReply(const QByteArray& Reply)
{
  const QJsonDocument document = QJsonDocument::fromJson(Reply);
  if (!document.isArray()) {
    return std::nullopt;
  }
  std::vector<TDXSummitRow> rows;
  for (const QJsonValue& value : document.array()) {
    if (value.isObject()) {
      rows.push_back(RowOf(value.toObject()));
    }
  }
  return rows;
}
