// Build-time generator of the shipped databases DATA/DataBase.mdb,
// DATA/MasterDat.mdb and Awards/AwardsBase.mdb: runs a schema file (<Name>.sql) on a new SQLite file,
// then loads each table's rows from <Table>.txt beside the schema (UTF-8, TAB separated, "#" lines are comments, the
// first other line names the columns). The file is written in a temporary file beside the target and renamed over it
// only when complete, so a failed build leaves no half database behind.
//
// Usage: zelqo_refdb_gen <schema file> <output file>

#include "platform/SqliteDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

QStringList ReadLines(const QString& FileName)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    throw std::runtime_error("cannot read " + FileName.toStdString());
  }
  QStringList lines;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
      lines.append(line);
    }
  }
  return lines;
}

// Loads the rows of one table; an empty field is stored as NULL.
void LoadTable(TSqlConnection& Db, const QString& Table, const QString& FileName)
{
  const QStringList lines = ReadLines(FileName);
  if (lines.isEmpty()) {
    return;
  }
  const QStringList columns = lines.first().split(QLatin1Char('\t'));
  QStringList quoted;
  QStringList params;
  for (const QString& column : columns) {
    quoted.append(QuoteSqlName(column));
    params.append(QStringLiteral("?"));
  }
  TSqlStatement insert = Db.Prepare(QStringLiteral("INSERT INTO ") + QuoteSqlName(Table) + QStringLiteral(" (") +
                                    quoted.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                    params.join(QLatin1Char(',')) + QStringLiteral(")"));
  for (qsizetype row = 1; row < lines.size(); ++row) {
    const QStringList values = lines[row].split(QLatin1Char('\t'));
    if (values.size() != columns.size()) {
      throw std::runtime_error(FileName.toStdString() + ": wrong number of fields in: " + lines[row].toStdString());
    }
    insert.Reset();
    for (qsizetype i = 0; i < values.size(); ++i) {
      insert.Bind(int(i + 1), values[i].isEmpty() ? QString() : values[i]);
    }
    insert.Execute();
  }
}

void Generate(const QString& SchemaFile, const QString& OutputFile)
{
  const QString temporary = OutputFile + QStringLiteral(".tmp");
  QFile::remove(temporary);
  {
    TSqlConnection db;
    QString error;
    if (!db.Open(temporary, somCreate, &error)) {
      throw std::runtime_error(error.toStdString());
    }
    TSqlTransaction transaction(db);
    db.Execute(ReadLines(SchemaFile).join(QLatin1Char('\n')));
    const QString folder = QFileInfo(SchemaFile).absolutePath();
    for (const QString& table : db.TableNames()) {
      const QString rows = folder + QLatin1Char('/') + table + QStringLiteral(".txt");
      if (QFileInfo::exists(rows)) {
        LoadTable(db, table, rows);
      }
    }
    transaction.Commit();
  }
  QFile::remove(OutputFile);
  if (!QFile::rename(temporary, OutputFile)) {
    throw std::runtime_error("cannot write " + OutputFile.toStdString());
  }
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: zelqo_refdb_gen <schema file> <output file>\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[2]);
  try {
    QDir().mkpath(QFileInfo(output).absolutePath());
    Generate(QString::fromLocal8Bit(argv[1]), output);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelqo_refdb_gen: %s\n", e.what());
    QFile::remove(output + QStringLiteral(".tmp"));
    return 1;
  }
  return 0;
}
