#pragma once
// Small real SQLite files for the database tests: a log-shaped table filled
// with rows, a row count read on a fresh connection, and the two kinds of
// damage the recovery paths must handle (a file cut short, a page of garbage).

#include "platform/SqliteDatabase.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Creates FileName with table Log (key, Call, Freq, Note) holding Rows rows.
inline void MakeSampleDatabase(const QString& FileName, int Rows, const QString& Table = QStringLiteral("Log"))
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(FileName, somCreate));
  db.Execute(QStringLiteral("CREATE TABLE %1 (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "Call TEXT COLLATE NOCASE, Freq REAL, Note TEXT)")
                 .arg(QuoteSqlName(Table)));
  TSqlTransaction transaction(db);
  TSqlStatement insert =
      db.Prepare(QStringLiteral("INSERT INTO %1 (Call, Freq, Note) VALUES (?, ?, ?)").arg(QuoteSqlName(Table)));
  for (int i = 0; i < Rows; ++i) {
    insert.Bind(1, QStringLiteral("DL%1ABC").arg(i));
    insert.Bind(2, 14.0 + i * 0.001);
    insert.Bind(3, QString(40, QLatin1Char('a' + i % 26)));
    insert.Execute();
    insert.Reset();
  }
  transaction.Commit();
}

// Rows of Table on a connection of its own; -1 when the file does not open
// or cannot be read.
inline qint64 CountRows(const QString& FileName, const QString& Table = QStringLiteral("Log"))
{
  TSqlConnection db;
  if (!db.Open(FileName, somExisting)) {
    return -1;
  }
  try {
    return db.QueryValue(QStringLiteral("SELECT count(*) FROM ") + QuoteSqlName(Table)).toLongLong();
  } catch (const TSqlError&) {
    return -1;
  }
}

inline QByteArray FileBytes(const QString& FileName)
{
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(Bytes);
}

// Cuts the file to half its size.
inline void TruncateFile(const QString& FileName)
{
  ASSERT_TRUE(QFile::resize(FileName, QFile(FileName).size() / 2));
}

// Overwrites a page in the middle of the file with garbage; the header and
// schema stay readable.
inline void DamageMiddlePage(const QString& FileName)
{
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const qint64 pages = file.size() / 4096;
  ASSERT_GT(pages, 4);
  file.seek((pages / 2) * 4096);
  file.write(QByteArray(4096, '\x5A'));
}
