// The DX Summit request and reply: query keys by the choices made, the day
// span in seconds, and a JSON reply read whole, comments holding "}" and
// escaped quotes included.

#include "spots/DXSummit.h"

#include <gtest/gtest.h>

namespace {

TDXSummitQuery Query(const char* Call)
{
  TDXSummitQuery query;
  query.Call = QLatin1String(Call);
  query.From = QDate(1995, 12, 31);
  query.To = QDate(1996, 1, 1);
  return query;
}

TEST(DXSummit, RequestCarriesOnlyTheChosenKeys)
{
  TDXSummitQuery query = Query("DL1");
  EXPECT_TRUE(IsSearchableCall(query.Call));
  EXPECT_FALSE(IsSearchableCall(QStringLiteral("DL")));
  EXPECT_EQ(DXSummitRequestUrl(QStringLiteral("http://127.0.0.1:8080/"), query).toString(),
            QStringLiteral("http://127.0.0.1:8080/api/v1/spots?dx_calls=DL1&limit=10&from_time=820368000"
                           "&to_time=820540799"));
  query.AsSpotter = true;
  query.Bands = QStringList{QStringLiteral("HF"), QStringLiteral("1.8Mhz")};
  query.Modes = QStringList{QStringLiteral("CW")};
  query.Count = 500;
  const QString url = DXSummitRequestUrl(QStringLiteral("http://h"), query).toString();
  EXPECT_TRUE(url.contains(QStringLiteral("include=HF,1.8Mhz&include_modes=CW&de_calls=DL1&limit=500")))
      << url.toStdString();
}

TEST(DXSummit, ReplyIsReadAsJson)
{
  const QByteArray reply = R"([
    {"info": "tnx } \"QSO\"", "de_call": "G4ABC", "frequency": 14025.5, "time": "2024-05-06T07:08:09", "dx_call": "VP8LP"},
    {"info": "", "de_call": "K1AA", "time": "2024-05-06T07:10:00", "dx_call": "ZS1X"},
    7
  ])";
  const auto rows = ParseDXSummitReply(reply);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(rows->at(0).Info, QStringLiteral("tnx } \"QSO\""));
  EXPECT_EQ(rows->at(0).SpotterCall, QStringLiteral("G4ABC"));
  EXPECT_EQ(rows->at(0).FreqKHz, 14025.5);
  EXPECT_EQ(rows->at(0).DXCall, QStringLiteral("VP8LP"));
  EXPECT_EQ(rows->at(0).Time, QTime(7, 8, 9));
  EXPECT_EQ(rows->at(0).Date, QDate(2024, 5, 6));
  // A row without frequency keeps it empty.
  EXPECT_FALSE(rows->at(1).FreqKHz.has_value());
  EXPECT_EQ(rows->at(1).DXCall, QStringLiteral("ZS1X"));

  EXPECT_TRUE(ParseDXSummitReply("[]")->empty());
  EXPECT_FALSE(ParseDXSummitReply("<html>Not found</html>").has_value());
  EXPECT_FALSE(ParseDXSummitReply("").has_value());
}

}  // namespace
