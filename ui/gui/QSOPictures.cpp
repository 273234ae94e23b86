#include "ui/gui/QSOPictures.h"

#include "Utils/MessageBox.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogDataModule.h"
#include "ui/LogGridCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTransform>

#include <memory>

namespace {

const QString PhotoField = QStringLiteral("Photo");

// The stored Photo value as bytes (a link's text as its UTF-8 path).
QByteArray StoredPhoto(TLogDataModule& Module, qint64 KeyField)
{
  TSqlStatement select =
      Module.LogConnection.Prepare(QStringLiteral("SELECT \"Photo\" FROM ") + QuoteSqlName(Module.LogName()) +
                                   QStringLiteral(" WHERE \"KeyField\" = ?1"));
  select.Bind(1, KeyField);
  return select.Step() ? select.ColumnBlob(0) : QByteArray();
}

// The linked file a stored value names; empty when it names none. A path
// is short text; image bytes never name a file.
QString LinkedFileOf(const QByteArray& Stored)
{
  if (Stored.isEmpty() || Stored.size() > 4096 || Stored.contains('\0')) {
    return QString();
  }
  const QString path = QString::fromUtf8(Stored);
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

QString PrivatePictureFolder()
{
  static std::unique_ptr<QTemporaryDir> folder;
  if (!folder) {
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Zelqo-XXXXXX"));
  }
  return folder->isValid() ? folder->path() : QString();
}

QString TempPictureFile()
{
  const QString folder = PrivatePictureFolder();
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/QSOPic.jpg");
}

QString ScanFileFolder(const QString& DataFolder)
{
  const QString folder = QDir(DataFolder).filePath(QStringLiteral("ScanFile"));
  QDir().mkpath(folder);
  return folder;
}

QByteArray QSOPictureBytes(TLogDataModule& Module, qint64 KeyField, QString* LinkedFile)
{
  const QByteArray stored = StoredPhoto(Module, KeyField);
  const QString linked = LinkedFileOf(stored);
  if (LinkedFile) {
    *LinkedFile = linked;
  }
  if (linked.isEmpty()) {
    return stored;
  }
  QFile file(linked);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage QSOPicture(TLogDataModule& Module, qint64 KeyField)
{
  return QImage::fromData(QSOPictureBytes(Module, KeyField));
}

bool StoreQSOPicture(TLogDataModule& Module, qint64 KeyField, const QString& FileName, bool OnlyLink)
{
  if (!OnlyLink) {
    return LoadFileForQSO(Module, KeyField, FileName);
  }
  if (!QFileInfo(FileName).isFile()) {
    MSG(QStringLiteral("File not found: ") + FileName, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  SetQSOFields(Module, KeyField, {{PhotoField, QFileInfo(FileName).absoluteFilePath()}});
  return true;
}

bool SaveQSOPictureAs(TLogDataModule& Module, qint64 KeyField, const QString& FileName)
{
  return SaveFileFromBlob(QSOPictureBytes(Module, KeyField), FileName);
}

bool SaveImageToQSO(TLogDataModule& Module, qint64 KeyField, const QImage& Image)
{
  const QString file = TempPictureFile();
  if (file.isEmpty() || !Image.save(file, "JPG")) {
    MSG(QStringLiteral("Can not create temp file ") + QDir::tempPath() + QStringLiteral("/QSOPic.jpg"),
        QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  return LoadFileForQSO(Module, KeyField, file);
}

QImage TurnQuarter(const QImage& Image, bool Clockwise)
{
  return Image.convertToFormat(QImage::Format_RGB32).transformed(QTransform().rotate(Clockwise ? 90 : -90));
}
