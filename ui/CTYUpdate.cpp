#include "ui/CTYUpdate.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"
#include "refdata/CountryLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int MinimumPageSize = 1000;
const QString EndMarker = QStringLiteral("\">[download]</a>");

struct TZipCloser {
  void operator()(zip_t* Archive) const { zip_discard(Archive); }
};
struct TZipFileCloser {
  void operator()(zip_file_t* File) const { zip_fclose(File); }
};

// Copies the entry Name of Archive into Target (written whole or not at
// all); false with Error.
bool ExtractEntry(zip_t* Archive, const char* Name, const QString& Target, QString& Error)
{
  std::unique_ptr<zip_file_t, TZipFileCloser> entry(zip_fopen(Archive, Name, ZIP_FL_NOCASE));
  if (!entry) {
    Error = QStringLiteral("No ") + QLatin1String(Name) + QStringLiteral(" in the archive: ") +
            QString::fromUtf8(zip_strerror(Archive));
    return false;
  }
  QSaveFile file(Target);
  if (!file.open(QIODevice::WriteOnly)) {
    Error = QStringLiteral("Can not write ") + Target + QStringLiteral(": ") + file.errorString();
    return false;
  }
  char buffer[65536];
  zip_int64_t read = 0;
  while ((read = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
    file.write(buffer, read);
  }
  if (read < 0) {
    Error = QStringLiteral("Damaged archive: ") + QString::fromUtf8(zip_file_strerror(entry.get()));
    return false;
  }
  if (!file.commit()) {
    Error = QStringLiteral("Can not write ") + Target + QStringLiteral(": ") + file.errorString();
    return false;
  }
  return true;
}

// Moves Source over Target in one step (the old file stays until then).
bool ReplaceFile(const QString& Source, const QString& Target, QString& Error)
{
  if (std::rename(QFile::encodeName(Source).constData(), QFile::encodeName(Target).constData()) != 0) {
    Error =
        QStringLiteral("Can not replace ") + Target + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
    QFile::remove(Source);
    return false;
  }
  return true;
}

// GET of URL; false with Error when no good answer came.
bool Fetch(const QString& URL, QByteArray& Body, QString& Error)
{
  THTTPSendThread request(0, nullptr);
  request.ReadTimeout = cHTTPReadTimeout;
  request.Method = QStringLiteral("GET");
  request.SetURL(URL);
  request.Start();
  request.Wait();
  if (request.IsBreaking) {
    Error = QStringLiteral("Download broken off");
    return false;
  }
  if (request.LastError() != 0) {
    Error = URL + QStringLiteral(": ") + request.LastErrorDesc();
    return false;
  }
  if (request.ResultCode() >= 400) {
    Error = URL + QStringLiteral(": HTTP status ") + QString::number(request.ResultCode());
    return false;
  }
  Body = request.GetString();
  return true;
}

bool WriteWholeFile(const QString& FileName, const QByteArray& Bytes, QString& Error)
{
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit()) {
    Error = QStringLiteral("Can not write ") + FileName + QStringLiteral(": ") + file.errorString();
    return false;
  }
  return true;
}

}  // namespace

TCTYLinkResult FindCTYLink(const QString& Page, const QString& PageURL, TCTYLink& Link, QString& Error)
{
  if (Page.size() <= MinimumPageSize) {
    Error = QStringLiteral("Received data too small");
    return clTooSmall;
  }
  const QString startMarker = QStringLiteral("<p><a href=\"") + PageURL + QStringLiteral("bigcty/download/");
  const qsizetype start = Page.indexOf(startMarker);
  if (start < 0) {
    Error = QStringLiteral("Not found: ") + startMarker;
    return clNoStart;
  }
  const qsizetype linkStart = start + qsizetype(QStringLiteral("<p><a href=\"").size());
  const qsizetype end = Page.indexOf(EndMarker, start + startMarker.size());
  if (end < 0) {
    Error = QStringLiteral("Not found: ") + EndMarker;
    return clNoEnd;
  }
  Link.URL = Page.mid(linkStart, end - linkStart);
  const qsizetype slash = Link.URL.lastIndexOf(u'/');
  Link.FileName = slash < 0 ? QString() : Link.URL.mid(slash + 1);
  if (Link.FileName.isEmpty()) {
    Error = QStringLiteral("Can not get cty.zip file name!");
    return clNoFileName;
  }
  return clFound;
}

bool IsCTYArchiveNewer(const QString& ArchiveName, const QDateTime& CountryFileTime)
{
  QDate date;
  try {
    date = ParseDateByPattern(ArchiveName.mid(7, 8), QStringLiteral("YYYYMMDD"), true);
  } catch (const EConvertError&) {
    return false;
  }
  return date.isValid() && QDateTime(date, QTime(0, 0)) > CountryFileTime.addDays(1);
}

bool InstallCTYArchive(const QString& ZipFile, const QString& CountryFolder, QString& Error)
{
  int zipError = 0;
  std::unique_ptr<zip_t, TZipCloser> archive(zip_open(QFile::encodeName(ZipFile).constData(), ZIP_RDONLY, &zipError));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, zipError);
    Error = QStringLiteral("Can not open ") + ZipFile + QStringLiteral(": ") +
            QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return false;
  }
  const QDir folder(CountryFolder);
  const QString newCty = folder.filePath(QStringLiteral("cty.dat.new"));
  if (!ExtractEntry(archive.get(), "cty.dat", newCty, Error)) {
    return false;
  }
  QStringList problems;
  if (!CheckCountryFile(newCty, problems)) {
    QFile::remove(newCty);
    Error = QStringLiteral("The new cty.dat does not load: ") + problems.join(QStringLiteral("; "));
    return false;
  }
  const QString newHistory = folder.filePath(QStringLiteral("HISTORY.TXT.new"));
  QString historyError;
  const bool hasHistory = zip_name_locate(archive.get(), "HISTORY.TXT", ZIP_FL_NOCASE) >= 0 &&
                          ExtractEntry(archive.get(), "HISTORY.TXT", newHistory, historyError);
  if (!ReplaceFile(newCty, folder.filePath(QStringLiteral("cty.dat")), Error)) {
    QFile::remove(newHistory);
    return false;
  }
  // The history is a note beside the data: a failure to replace it is no
  // failure of the update.
  if (hasHistory) {
    ReplaceFile(newHistory, folder.filePath(QStringLiteral("HISTORY.TXT")), historyError);
  }
  return true;
}

TCTYUpdateResult UpdateCountryFile(const TCTYUpdateParams& Params, QString& Error,
                                   const std::function<void(const QString&)>& Progress)
{
  const auto report = [&](const QString& Text) {
    if (Progress) {
      Progress(Text);
    }
  };
  report(Params.AtStartup ? QStringLiteral("Check for new cty.dat") : QStringLiteral("Download cty.dat"));
  QByteArray pageBytes;
  if (!Fetch(Params.PageURL, pageBytes, Error)) {
    return Params.AtStartup ? cuNothingToDo : cuFailed;
  }
  const QString page = QString::fromUtf8(pageBytes);
  TCTYLink link;
  switch (FindCTYLink(page, Params.PageURL, link, Error)) {
    case clFound:
      break;
    case clTooSmall:
    case clNoEnd:
      // At start-up an unusable page (no network) is no reason for a box.
      return Params.AtStartup ? cuNothingToDo : cuFailed;
    default:
      return cuFailed;
  }
  const QString countryFolder = QDir(Params.ProgramFolder).filePath(QStringLiteral("CountryData"));
  if (Params.AtStartup &&
      !IsCTYArchiveNewer(link.FileName,
                         QFileInfo(QDir(countryFolder).filePath(QStringLiteral("cty.dat"))).lastModified())) {
    return cuNothingToDo;
  }
  const QString tempFolder = QDir(Params.DataFolder).filePath(QStringLiteral("Temp"));
  QDir().mkpath(tempFolder);
  const QString zipFile = QDir(tempFolder).filePath(link.FileName);
  QFile::remove(zipFile);
  QByteArray archive;
  if (!Fetch(link.URL, archive, Error) || !WriteWholeFile(zipFile, archive, Error)) {
    return cuFailed;
  }
  const bool installed = InstallCTYArchive(zipFile, countryFolder, Error);
  QFile::remove(zipFile);
  return installed ? cuUpdated : cuFailed;
}

TCTYUpdateResult UpdateCountryFileAndReport(const TCTYUpdateParams& Params,
                                            const std::function<void(const QString&)>& Progress,
                                            const std::function<void()>& Done)
{
  QString error;
  const TCTYUpdateResult result = UpdateCountryFile(Params, error, Progress);
  if (Done) {
    Done();
  }
  if (result == cuFailed) {
    MSG(QStringLiteral("Error update CTY.dat:\r\n") + error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
  return result;
}
