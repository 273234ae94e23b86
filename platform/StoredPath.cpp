#include "platform/StoredPath.h"

#include <QDir>

namespace {

bool HasDriveLetter(const QString& Path)
{
  return Path.size() >= 2 && Path[1] == u':' && Path[0].isLetter();
}

bool IsUnsafeChar(QChar Char)
{
  return Char.unicode() < 32 || Char == u'/' || Char == u'\\' || Char == u':';
}

}  // namespace

QString NativeStoredPath(const QString& StoredPath, const QString& BaseFolder)
{
  if (StoredPath.isEmpty()) {
    return {};
  }
  QString path = StoredPath;
  path.replace(u'\\', u'/');
  if (HasDriveLetter(path)) {
    path = path.mid(2);
    if (!path.startsWith(u'/')) {
      path.prepend(u'/');
    }
    return QDir::cleanPath(path);
  }
  if (QDir::isAbsolutePath(path)) {
    return QDir::cleanPath(path);
  }
  return QDir::cleanPath(QDir(BaseFolder).filePath(path));
}

bool IsFileSafeName(const QString& Name)
{
  if (Name.isEmpty() || Name == u"." || Name == u"..") {
    return false;
  }
  for (QChar c : Name) {
    if (IsUnsafeChar(c)) {
      return false;
    }
  }
  return true;
}

QString MakeFileSafeName(const QString& Name)
{
  if (Name.isEmpty() || Name == u"." || Name == u"..") {
    return QStringLiteral("_");
  }
  QString safe = Name;
  for (QChar& c : safe) {
    if (IsUnsafeChar(c)) {
      c = u'_';
    }
  }
  return safe;
}

QString SafeChildPath(const QString& Folder, const QString& Name)
{
  if (!IsFileSafeName(Name)) {
    return {};
  }
  return IncludeTrailingSlash(Folder) + Name;
}

QString IncludeTrailingSlash(const QString& Folder)
{
  QString folder = Folder;
  while (folder.endsWith(u'/') && folder.size() > 1) {
    folder.chop(1);
  }
  if (!folder.endsWith(u'/')) {
    folder += u'/';
  }
  return folder;
}
