#include "Utils/ProgramSettings.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramLog.h"
#include "platform/StoredPath.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <mutex>

namespace {

std::mutex FolderLock;
QString DataFolderPath;
std::atomic<TQZIniFile*> MainStore{nullptr};
std::atomic<TQZIniFile*> ViewStore{nullptr};
std::atomic<TQZIniFile*> ProfileStore{nullptr};

}  // namespace

void SetDataFolder(const QString& Folder)
{
  std::lock_guard lock(FolderLock);
  DataFolderPath = Folder.isEmpty() ? QString() : IncludeTrailingSlash(Folder);
}

QString DataFolder()
{
  std::lock_guard lock(FolderLock);
  return DataFolderPath;
}

// The folder DataPath gives while no data folder is set: one of this
// process's own in the temporary folder, told once in the program log. A
// path relative to the working folder would share the files with every other
// program started there and write them into foreign folders.
QString MissingDataFolder()
{
  static const QString folder = [] {
    const QString path = QDir::tempPath() + QStringLiteral("/zelqo-no-data-folder-") +
                         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('/');
    WriteProgramLog(QStringLiteral("Program error: no data folder is set; its files go to ") + path);
    return path;
  }();
  return folder;
}

QString DataPath(const QString& Relative)
{
  const QString folder = DataFolder();
  return (folder.isEmpty() ? MissingDataFolder() : folder) + Relative;
}

void SetMainIniFile(TQZIniFile* IniFile)
{
  MainStore.store(IniFile);
}

TQZIniFile* MainIniFile()
{
  return MainStore.load();
}

void SetViewIniFile(TQZIniFile* IniFile)
{
  ViewStore.store(IniFile);
}

TQZIniFile* ViewIniFile()
{
  return ViewStore.load();
}

void SetProfileIniFile(TQZIniFile* IniFile)
{
  ProfileStore.store(IniFile);
}

TQZIniFile* ProfileIniFile()
{
  return ProfileStore.load();
}

TQZIniFile* ServiceIniFile()
{
  TQZIniFile* main = MainIniFile();
  if (main && main->ReadBool(QStringLiteral("QSLService"), QStringLiteral("SaveInView"), false)) {
    return ViewIniFile();
  }
  return main;
}

QString GetLastOpenPath()
{
  const TQZIniFile* main = MainIniFile();
  const QString programFolder = ProgramFolderPath();
  return main != nullptr ? main->ReadString(QStringLiteral("MainSetup"), QStringLiteral("LastOpenPath"), programFolder)
                         : programFolder;
}

void SetLastOpenPath(const QString& Path)
{
  if (TQZIniFile* main = MainIniFile()) {
    main->WriteString(QStringLiteral("MainSetup"), QStringLiteral("LastOpenPath"), Path);
  }
}
