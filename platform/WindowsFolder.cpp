#include "platform/WindowsFolder.h"

QString WindowsFolder(QString& Error)
{
  return WindowsFolderSource()(Error);
}

TWindowsFolderSource& WindowsFolderSource()
{
  static TWindowsFolderSource source = [](QString& Error) {
    Error = QStringLiteral("The Windows folder is not available on this system.");
    return QString();
  };
  return source;
}
