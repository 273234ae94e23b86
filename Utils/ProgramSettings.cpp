#include "Utils/ProgramSettings.h"

#include "Utils/IniFile.h"
#include "platform/StoredPath.h"

#include <QCoreApplication>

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

QString DataPath(const QString& Relative)
{
  return DataFolder() + Relative;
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
  const QString programFolder = QCoreApplication::applicationDirPath();
  return main != nullptr ? main->ReadString(QStringLiteral("MainSetup"), QStringLiteral("LastOpenPath"), programFolder)
                         : programFolder;
}

void SetLastOpenPath(const QString& Path)
{
  if (TQZIniFile* main = MainIniFile()) {
    main->WriteString(QStringLiteral("MainSetup"), QStringLiteral("LastOpenPath"), Path);
  }
}
