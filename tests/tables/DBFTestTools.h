#pragma once
// Helpers of the DBF tests: the independent DBF tools of Debian (python3-dbf,
// python3-dbfread, shapelib) run through QProcess, and small file helpers.
// A missing tool fails the test with the package to install.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Debian's own interpreter: the python3-dbf and python3-dbfread packages install there.
inline const QString DebianPython = QStringLiteral("/usr/bin/python3");

inline QString DbfScript(const QString& Name)
{
  return QStringLiteral(ZELQO_SOURCE_DIR "/tests/tables/dbf/") + Name;
}

inline QString DbfFixture(const QString& Name)
{
  return DbfScript(Name);
}

// Runs a tool; fails the test (with its output) when it cannot run or fails.
inline QByteArray RunTool(const QString& Program, const QStringList& Arguments, const QString& Package)
{
  QProcess process;
  process.start(Program, Arguments);
  if (!process.waitForStarted(10000)) {
    ADD_FAILURE() << Program.toStdString() << " cannot run: install the Debian package " << Package.toStdString();
    return {};
  }
  process.waitForFinished(60000);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    ADD_FAILURE() << Program.toStdString() << " " << Arguments.join(' ').toStdString()
                  << " failed (is the Debian package " << Package.toStdString() << " installed?):\n"
                  << process.readAllStandardError().toStdString();
    return {};
  }
  return process.readAllStandardOutput();
}

// The table as python3-dbfread reads it: fields, records (values as text),
// deleted count and encoding.
inline QJsonObject ReadWithDbfread(const QString& Table, const QString& Encoding = QString())
{
  QStringList arguments{DbfScript("read_dbfread.py"), Table};
  if (!Encoding.isEmpty()) {
    arguments << Encoding;
  }
  return QJsonDocument::fromJson(RunTool(DebianPython, arguments, "python3-dbfread")).object();
}

inline QByteArray FileBytes(const QString& Path)
{
  QFile file(Path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFileBytes(const QString& Path, const QByteArray& Bytes)
{
  QFile file(Path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(Bytes), Bytes.size());
}

// Changes bytes of a file in place.
inline void PatchFile(const QString& Path, qint64 Position, const QByteArray& Bytes)
{
  QFile file(Path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.seek(Position));
  ASSERT_EQ(file.write(Bytes), Bytes.size());
}
