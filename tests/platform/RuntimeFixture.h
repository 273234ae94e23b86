#pragma once
// Gives each test its own runtime folder (through XDG_RUNTIME_DIR, which
// child processes inherit) and checks that the test left no runtime object
// behind: no lock or socket file there, no shared memory of this process.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

class TRuntimeFolderTest : public testing::Test {
protected:
  void SetUp() override
  {
    FOldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", FRuntime.path().toLocal8Bit());
  }

  void TearDown() override
  {
    EXPECT_EQ(QDir(FRuntime.path() + "/zelqo").entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList());
    EXPECT_EQ(OurShm(), QStringList());
    qputenv("XDG_RUNTIME_DIR", FOldRuntime);
  }

  // The shared memory blocks whose names hold this process's id: tests name
  // their objects with Unique, as other test programs may run at once.
  static QStringList OurShm()
  {
    return QDir(QStringLiteral("/dev/shm"))
        .entryList({QStringLiteral("zelqo-%1-*-%2-*").arg(geteuid()).arg(getpid())}, QDir::Files | QDir::System);
  }

  static QString Unique(const QString& Name) { return QStringLiteral("test-%1-%2").arg(getpid()).arg(Name); }

  QString RuntimePath() const { return FRuntime.path() + "/zelqo"; }

private:
  QTemporaryDir FRuntime;
  QByteArray FOldRuntime;
};
