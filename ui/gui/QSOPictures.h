#pragma once
// The picture of a QSO (its Photo field): either the path of an image file
// ("link") or the image bytes themselves. Reading, storing, exporting and
// turning pictures, and the folders scans and viewed pictures go to: the data
// folder's ScanFile/ for saved scans, and a folder of this process only for
// the temporary picture file. Main thread only.

#include <QByteArray>
#include <QImage>
#include <QString>

class TLogDataModule;

// A folder only this process uses (mode 0700), made on first use and removed
// when the program ends; empty when it cannot be made.
QString PrivatePictureFolder();
// PrivatePictureFolder() + "/QSOPic.jpg"; empty without the folder.
QString TempPictureFile();
// DataFolder + "/ScanFile", made when missing.
QString ScanFileFolder(const QString& DataFolder);

// The picture bytes of the QSO: the linked file's when Photo names an
// existing file (LinkedFile gets its path), else the stored bytes; empty for
// no picture.
QByteArray QSOPictureBytes(TLogDataModule& Module, qint64 KeyField, QString* LinkedFile = nullptr);
QImage QSOPicture(TLogDataModule& Module, qint64 KeyField);
// Stores FileName with the QSO: only its path with OnlyLink, else its bytes.
// False after a message when the file cannot be read.
bool StoreQSOPicture(TLogDataModule& Module, qint64 KeyField, const QString& FileName, bool OnlyLink);
// Writes the QSO's picture to FileName (a copy of the linked file, or the
// stored bytes); false after a message.
bool SaveQSOPictureAs(TLogDataModule& Module, qint64 KeyField, const QString& FileName);
// Saves Image as JPEG into TempPictureFile() and stores its bytes with the
// QSO; false after a message ("Can not create temp file ...").
bool SaveImageToQSO(TLogDataModule& Module, qint64 KeyField, const QImage& Image);

// Image turned a quarter clockwise (or anticlockwise); width and height swap.
QImage TurnQuarter(const QImage& Image, bool Clockwise);
