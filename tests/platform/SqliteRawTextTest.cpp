#include "platform/SqliteDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SqliteRawTextTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDb.Open(FDir.path() + QStringLiteral("/raw.qzd2"), somCreate));
    FDb.Execute(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT)"));
  }

  // Binds Text (static or copied) into a new row and reads the row back.
  QByteArray RoundTrip(const char* Text, qsizetype Length, bool Static, bool* IsNull)
  {
    TSqlStatement insert = FDb.Prepare(QStringLiteral("INSERT INTO T (V) VALUES (?)"));
    insert.BindText(1, Text, Length, Static);
    insert.Execute();
    TSqlStatement select = FDb.Prepare(QStringLiteral("SELECT V FROM T WHERE K = ?"));
    select.Bind(1, FDb.LastInsertRowId());
    EXPECT_TRUE(select.Step());
    const QByteArrayView bytes = select.ColumnBytes(0);
    *IsNull = bytes.isNull();
    EXPECT_EQ(select.IsNull(0), bytes.isNull());
    return bytes.toByteArray();
  }

  QTemporaryDir FDir;
  TSqlConnection FDb;
};

TEST_F(SqliteRawTextTest, BytesGoInAndComeOutUnchanged)
{
  const QByteArray cases[] = {
      "DL1ABC",
      QByteArray("J\xc3\xbcrgen \xe2\x82\xac \xf0\x9f\x93\xbb"),  // UTF-8 of two, three and four bytes
      QByteArray("J\xfcrgen \x80\x81\x8d\x8f\x90\x9d"),           // Windows-1252, and bytes it leaves undefined
      QByteArray("a\0b", 3),                                      // an inner zero byte is part of the text
  };
  for (const bool isStatic : {false, true}) {
    for (const QByteArray& text : cases) {
      bool isNull = true;
      EXPECT_EQ(RoundTrip(text.constData(), text.size(), isStatic, &isNull), text) << text.toHex().constData();
      EXPECT_FALSE(isNull);
    }
  }
}

TEST_F(SqliteRawTextTest, EmptyTextStaysApartFromNull)
{
  bool isNull = true;
  EXPECT_EQ(RoundTrip("", 0, true, &isNull), QByteArray());
  EXPECT_FALSE(isNull);
  EXPECT_EQ(FDb.QueryValue(QStringLiteral("SELECT typeof(V) FROM T")).toString(), QStringLiteral("text"));

  EXPECT_EQ(RoundTrip(nullptr, 0, false, &isNull), QByteArray());
  EXPECT_TRUE(isNull);
  EXPECT_EQ(FDb.QueryValue(QStringLiteral("SELECT count(*) FROM T WHERE V IS NULL")).toInt(), 1);
}

TEST_F(SqliteRawTextTest, RawBytesMatchTheQStringRoads)
{
  // What the raw bind stores reads back as the same QString, and what the
  // QString bind stores gives the same raw bytes.
  const QString text = QStringLiteral("J\u00fcrgen \u20ac");
  const QByteArray utf8 = text.toUtf8();
  TSqlStatement insert = FDb.Prepare(QStringLiteral("INSERT INTO T (K, V) VALUES (?, ?)"));
  insert.Bind(1, 1);
  insert.BindText(2, utf8.constData(), utf8.size());
  insert.Execute();
  insert.Reset();
  insert.Bind(1, 2);
  insert.Bind(2, text);
  insert.Execute();

  TSqlStatement select = FDb.Prepare(QStringLiteral("SELECT V FROM T ORDER BY K"));
  for (int row = 0; row < 2; ++row) {
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(select.ColumnBytes(0), QByteArrayView(utf8));
    EXPECT_EQ(select.ColumnText(0), text);
  }
  EXPECT_FALSE(select.Step());
}

}  // namespace
