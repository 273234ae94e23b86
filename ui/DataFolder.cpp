#include "ui/DataFolder.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "platform/StoredPath.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The settings files of the oldest layout, which lay in the data folder
// itself; a first run moves exactly these into INI/.
const QStringList OldRootSettingsFiles = {
    QStringLiteral("zelqo.ini"),        QStringLiteral("profile.ini"),       QStringLiteral("LastFreq.ini"),
    QStringLiteral("CWMachine.ini"),    QStringLiteral("DigitalMacros.ini"), QStringLiteral("VoiceMacros.ini"),
    QStringLiteral("HotKeys.ini"),      QStringLiteral("Messages.ini"),      QStringLiteral("GPS.ini"),
    QStringLiteral("ADIF.ini"),         QStringLiteral("Cabrillo.ini"),      QStringLiteral("EDI.ini"),
    QStringLiteral("NoRadio1.ini"),     QStringLiteral("NoRadio2.ini"),      QStringLiteral("Rig1.ini"),
    QStringLiteral("Rig2.ini"),         QStringLiteral("OmniRigSetup1.ini"), QStringLiteral("OmniRigSetup2.ini"),
    QStringLiteral("TCI1.ini"),         QStringLiteral("TCI2.ini"),          QStringLiteral("Hamlib1.ini"),
    QStringLiteral("Hamlib2.ini"),      QStringLiteral("Flrig1.ini"),        QStringLiteral("Flrig2.ini"),
    QStringLiteral("Winkey1.ini"),      QStringLiteral("Winkey2.ini"),       QStringLiteral("SpotMachine.ini"),
    QStringLiteral("WWWSpots.ini"),     QStringLiteral("TelnetSpots.ini"),   QStringLiteral("Telnet2Spots.ini"),
    QStringLiteral("Telnet3Spots.ini"),
};

// The layout files of the oldest layout, moved into Forms/.
const QStringList OldRootFormFiles = {QStringLiteral("ConvertToText.frm"), QStringLiteral("ConvertToExcel.frm")};

const QStringList RadioSettingsNames = {
    QStringLiteral("NoRadio1"), QStringLiteral("NoRadio2"),      QStringLiteral("Rig1"),
    QStringLiteral("Rig2"),     QStringLiteral("OmniRigSetup1"), QStringLiteral("OmniRigSetup2"),
    QStringLiteral("TCI1"),     QStringLiteral("TCI2"),          QStringLiteral("Hamlib1"),
    QStringLiteral("Hamlib2"),  QStringLiteral("Flrig1"),        QStringLiteral("Flrig2"),
    QStringLiteral("Winkey1"),  QStringLiteral("Winkey2"),
};

const QStringList SpotServerSettingsNames = {QStringLiteral("SpotMachine"), QStringLiteral("WWWSpots"),
                                             QStringLiteral("TelnetSpots"), QStringLiteral("Telnet2Spots"),
                                             QStringLiteral("Telnet3Spots")};

bool MakeFolders(const QString& DataFolder, const QStringList& Folders)
{
  for (const QString& folder : Folders) {
    if (ForceFolder(DataFolder + folder) == 2) {
      return false;
    }
  }
  return true;
}

// Renames Source to Dest when Source exists; a missing source is skipped.
void MoveIfExists(const QString& Source, const QString& Dest)
{
  if (QFileInfo(Source).isFile()) {
    MoveFileTo(Source, Dest);
  }
}

// Dest, or Dest with " (2)", " (3)", ... before its extension while a file of
// that name exists.
QString FreeNameFor(const QString& Dest)
{
  const QFileInfo info(Dest);
  QString name = Dest;
  for (int i = 2; QFileInfo::exists(name); ++i) {
    name =
        info.path() + QStringLiteral("/") + info.completeBaseName() + QStringLiteral(" (%1).").arg(i) + info.suffix();
  }
  return name;
}

void MoveListedFiles(const QString& DataFolder, const QStringList& Names, const QString& Folder, bool RenameOnCollision)
{
  for (const QString& name : Names) {
    const QString dest = DataFolder + Folder + QStringLiteral("/") + name;
    MoveIfExists(DataFolder + name, RenameOnCollision ? FreeNameFor(dest) : dest);
  }
}

// The names of the files in Folder matching the wildcard Mask.
QStringList FilesIn(const QString& Folder, const QString& Mask)
{
  return QDir(Folder).entryList({Mask}, QDir::Files, QDir::Name);
}

void CopyShippedFiles(const QString& DataFolder, const QString& ProgramFolder)
{
  const QString program = IncludeTrailingSlash(ProgramFolder);
  const QList<QPair<QString, QString>> sources = {
      {QStringLiteral("INI"), QStringLiteral("*")},         {QStringLiteral("Log"), QStringLiteral("*.qzd2")},
      {QStringLiteral("Awards"), QStringLiteral("*")},      {QStringLiteral("DATA"), QStringLiteral("*.mdb")},
      {QStringLiteral("DATA"), QStringLiteral("*.qz")},     {QStringLiteral("Labels"), QStringLiteral("*.lxq")},
      {QStringLiteral("VoiceMacros"), QStringLiteral("*")},
  };
  for (const auto& [folder, mask] : sources) {
    if (FolderExists(program + folder)) {
      ShellCopyFiles(program + folder + QStringLiteral("/") + mask, DataFolder + folder);
    }
  }
}

// Maps/: the map pictures that the beacon monitor and the locator map read
// from the data folder. A missing one is copied at every start, so data
// folders made before a picture shipped get it too; a picture the operator
// replaced stays.
void CopyMissingMaps(const QString& DataFolder, const QString& ProgramFolder)
{
  const QString source = IncludeTrailingSlash(ProgramFolder) + QStringLiteral("Maps/");
  const QString dest = DataFolder + QStringLiteral("Maps/");
  for (const QString& name : FilesIn(source, QStringLiteral("*"))) {
    if (!QFileInfo::exists(dest + name)) {
      ShellCopyFiles(source + name, dest + name);
    }
  }
}

// INI/zelqo_view_<suffix>.ini: a profile's or a log's own view.
void MoveOwnViews(const QString& Ini)
{
  QStringList profiles;
  TQZIniFile(Ini + QStringLiteral("profile.ini")).GetSectionList(profiles);
  const QString prefix = QStringLiteral("zelqo_view_");
  for (const QString& file : FilesIn(Ini, prefix + QStringLiteral("*.ini"))) {
    const QString suffix = QFileInfo(file).completeBaseName().mid(prefix.size());
    if (!IsFileSafeName(suffix)) {
      continue;
    }
    const QString kind =
        profiles.contains(suffix, Qt::CaseInsensitive) ? QStringLiteral("ProfileViews") : QStringLiteral("LogViews");
    const QString folder = Ini + QStringLiteral("Views/") + kind + QStringLiteral("/") + suffix;
    ForceFolder(folder);
    MoveIfExists(Ini + file, folder + QStringLiteral("/zelqo_view.ini"));
  }
}

// Views/<name>.ini and Views/<view>_Programs.lst of the older layout.
void MoveOldViewsFolder(const QString& DataFolder, const QString& GeneralViews)
{
  const QString views = DataFolder + QStringLiteral("Views/");
  for (const QString& file : FilesIn(views, QStringLiteral("*.ini"))) {
    const QString name = QFileInfo(file).completeBaseName();
    ForceFolder(GeneralViews + name);
    MoveIfExists(views + file, GeneralViews + name + QStringLiteral("/zelqo_view.ini"));
  }
  const QString suffix = QStringLiteral("_Programs.lst");
  for (const QString& file : FilesIn(views, QStringLiteral("*.lst"))) {
    if (file == QStringLiteral("Programs.lst") || file == QStringLiteral("zelqo_view_Programs.lst")) {
      MoveIfExists(views + file, DataFolder + QStringLiteral("INI/Programs.lst"));
    } else if (file.endsWith(suffix)) {
      const QString view = file.left(file.size() - suffix.size());
      if (FolderExists(GeneralViews + view)) {
        MoveIfExists(views + file, GeneralViews + view + QStringLiteral("/Programs.lst"));
      }
    }
  }
}

// INI/<Prefix><view>.ini: a view's own spot-server settings.
void MoveViewSpotServerFiles(const QString& Ini, const QString& GeneralViews)
{
  for (const QString& prefix : {QStringLiteral("WWWSpots_"), QStringLiteral("TelnetSpots_"),
                                QStringLiteral("Telnet2Spots_"), QStringLiteral("Telnet3Spots_")}) {
    for (const QString& file : FilesIn(Ini, prefix + QStringLiteral("*.ini"))) {
      const QString view = QFileInfo(file).completeBaseName().mid(prefix.size());
      if (view.isEmpty() || !FolderExists(GeneralViews + view)) {
        continue;
      }
      const QString folder = GeneralViews + view + QStringLiteral("/SpotServer");
      ForceFolder(folder);
      MoveIfExists(Ini + file, folder + QStringLiteral("/") + prefix.chopped(1) + QStringLiteral(".ini"));
    }
  }
}

}  // namespace

bool PrepareDataFolder(const QString& DataFolder, const QString& ProgramFolder)
{
  if (!MakeFolders(DataFolder, {QString(), QStringLiteral("Log"), QStringLiteral("INI")})) {
    return false;
  }
  const QString mainIni = DataFolder + QStringLiteral("INI/zelqo.ini");
  if (!QFileInfo::exists(mainIni)) {
    MoveListedFiles(DataFolder, OldRootSettingsFiles, QStringLiteral("INI"), false);
  }
  if (!MakeFolders(
          DataFolder,
          {QStringLiteral("Labels"), QStringLiteral("VoiceMacros"), QStringLiteral("Awards"), QStringLiteral("DATA"),
           QStringLiteral("QRZCOMUploads"), QStringLiteral("ClublogUploads"), QStringLiteral("HamlogUploads"),
           QStringLiteral("eQSLUploads"), QStringLiteral("LoTWUploads"), QStringLiteral("Downloads"),
           QStringLiteral("Filters"), QStringLiteral("Forms"), QStringLiteral("Maps")})) {
    return false;
  }
  MoveListedFiles(DataFolder, OldRootFormFiles, QStringLiteral("Forms"), true);
  if (!MakeFolders(DataFolder, {QStringLiteral("Temp"), QStringLiteral("Debug"), QStringLiteral("Errors")})) {
    return false;
  }
  const bool otherFolder = QDir(DataFolder).canonicalPath() != QDir(ProgramFolder).canonicalPath();
  if (otherFolder && !QFileInfo::exists(mainIni)) {
    CopyShippedFiles(DataFolder, ProgramFolder);
  }
  if (otherFolder) {
    CopyMissingMaps(DataFolder, ProgramFolder);
  }
  return true;
}

void MoveOlderLayoutFiles(const QString& DataFolder)
{
  const QString ini = DataFolder + QStringLiteral("INI/");
  ForceFolder(ini + QStringLiteral("CAT"));
  for (const QString& name : RadioSettingsNames) {
    MoveIfExists(ini + name + QStringLiteral(".ini"), ini + QStringLiteral("CAT/") + name + QStringLiteral(".ini"));
  }
  const QString generalViews = ini + QStringLiteral("Views/GeneralViews/");
  ForceFolder(generalViews);
  ForceFolder(ini + QStringLiteral("Views/LogViews"));
  ForceFolder(ini + QStringLiteral("Views/ProfileViews"));
  MoveOldViewsFolder(DataFolder, generalViews);
  MoveOwnViews(ini);
  ForceFolder(ini + QStringLiteral("SpotServer"));
  for (const QString& name : SpotServerSettingsNames) {
    MoveIfExists(ini + name + QStringLiteral(".ini"),
                 ini + QStringLiteral("SpotServer/") + name + QStringLiteral(".ini"));
  }
  MoveViewSpotServerFiles(ini, generalViews);
}
