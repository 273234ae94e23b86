#include "ui/FileTypeRegistration.h"

#include "Utils/ShellHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {

bool WriteWhole(const QString& Path, const QString& Text)
{
  QDir().mkpath(QFileInfo(Path).absolutePath());
  QSaveFile file(Path);
  return file.open(QIODevice::WriteOnly) && file.write(Text.toUtf8()) >= 0 && file.commit();
}

QString MimePackageText(const QString& Extension)
{
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"%1\">\n"
             "    <comment>Zelqo log database</comment>\n"
             "    <glob pattern=\"*.%2\"/>\n"
             "  </mime-type>\n"
             "</mime-info>\n")
      .arg(FileTypeMimeName(Extension), Extension);
}

}  // namespace

QString FileTypeMimeName(const QString& Extension)
{
  return QStringLiteral("application/x-zelqo-") + Extension.toLower();
}

bool RegisterFileType(const QString& Extension, const QString& ProgramPath, const QString& DataHome)
{
  const QString name = QStringLiteral("zelqo-") + Extension.toLower();
  const QString mimeFolder = QDir(DataHome).filePath(QStringLiteral("mime"));
  QString entry =
      DesktopEntryText(QFileInfo(ProgramPath).completeBaseName(), ProgramPath, {QStringLiteral("%f")}, QString());
  // The field code must stay unquoted for the desktop to put the file there.
  entry.replace(QStringLiteral("\"%%f\""), QStringLiteral("%f"));
  entry += QStringLiteral("NoDisplay=true\nMimeType=") + FileTypeMimeName(Extension) + QStringLiteral(";\n");
  if (!WriteWhole(QDir(mimeFolder).filePath(QStringLiteral("packages/") + name + QStringLiteral(".xml")),
                  MimePackageText(Extension)) ||
      !WriteWhole(QDir(DataHome).filePath(QStringLiteral("applications/") + name + QStringLiteral(".desktop")),
                  entry)) {
    return false;
  }
  QProcess update;
  update.start(QStringLiteral("update-mime-database"), {mimeFolder});
  return update.waitForFinished() && update.exitStatus() == QProcess::NormalExit && update.exitCode() == 0;
}
