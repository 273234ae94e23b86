#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// The root of this process's environment; empty while there is none.
QString RootPath;

[[noreturn]] void Fail(const QString& What)
{
  std::fprintf(stderr, "test environment: %s\n", qPrintable(What));
  std::abort();
}

// Makes Folder (owner-only where Private) and points the variable Name at it.
void SetFolderVariable(const char* Name, const QString& Folder, bool Private = false)
{
  if (!QDir().mkpath(Folder)) {
    Fail(QStringLiteral("cannot make ") + Folder);
  }
  if (Private) {
    QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  qputenv(Name, QFile::encodeName(Folder));
}

// Copies the files and folders under Source into Dest.
bool CopyTree(const QString& Source, const QString& Dest)
{
  bool copied = QDir().mkpath(Dest);
  QDirIterator entries(Source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QString path = entries.next();
    const QString target = Dest + path.mid(Source.size());
    copied = (entries.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target)) && copied;
  }
  return copied;
}

}  // namespace

TTestEnvironment::TTestEnvironment()
    : FRoot(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zelqo-test-XXXXXX")))
{
  if (!FRoot->isValid()) {
    Fail(QStringLiteral("cannot make a temporary folder: ") + FRoot->errorString());
  }
  RootPath = FRoot->path();
  const QString home = RootPath + QStringLiteral("/home");
  SetFolderVariable("HOME", home);
  SetFolderVariable("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
  SetFolderVariable("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
  SetFolderVariable("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
  SetFolderVariable("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
  SetFolderVariable("XDG_RUNTIME_DIR", RootPath + QStringLiteral("/runtime"), true);
  SetFolderVariable("TMPDIR", RootPath + QStringLiteral("/tmp"));
}

TTestEnvironment::~TTestEnvironment()
{
  RootPath.clear();
}

QString TestProgramFolder()
{
  static std::once_flag once;
  static QString folder;
  std::call_once(once, [] {
    if (RootPath.isEmpty()) {
      Fail(QStringLiteral("TestProgramFolder() outside the tests' main"));
    }
    folder = RootPath + QStringLiteral("/program");
    const QString shipped = QStringLiteral(ZELQO_SHIPPED_DIR);
    if (!QFileInfo(shipped).isDir() || !CopyTree(shipped, folder)) {
      Fail(QStringLiteral("cannot copy the shipped data of " ZELQO_SHIPPED_DIR " (build the target zelqo_refdb)"));
    }
  });
  return folder;
}
