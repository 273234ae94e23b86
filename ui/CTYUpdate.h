#pragma once
// The country-file update: reads the download page of the country files,
// finds the link of the newest archive, downloads it into the data folder's
// Temp/ and puts its cty.dat (and HISTORY.TXT) into the program folder's
// CountryData/. The new cty.dat is extracted beside the old one under a
// temporary name, checked to load, and only then renamed over the old file,
// so a broken download, a damaged archive or a file that does not load
// leaves the old country file in place. Main thread; the web requests keep
// the event loop running (and show in the wait window).

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

// The settings key (section MainSetup) of the download page and its default.
inline constexpr const char* CTYPageKey = "CTYDownloadPage";
inline constexpr const char* DefaultCTYPage = "https://www.country-files.com/";

// The archive link of the download page: after the start marker
// "<p><a href=\"" + PageURL + "bigcty/download/" up to the end marker
// "\">[download]</a>".
struct TCTYLink {
  QString URL;
  QString FileName;  // the text after the link's last "/"
};
enum TCTYLinkResult { clFound, clTooSmall, clNoStart, clNoEnd, clNoFileName };
TCTYLinkResult FindCTYLink(const QString& Page, const QString& PageURL, TCTYLink& Link, QString& Error);

// The archive's date (YYYYMMDD from its 8th character) is later than the
// country file's time plus one day. A name without a date is not newer.
bool IsCTYArchiveNewer(const QString& ArchiveName, const QDateTime& CountryFileTime);

// Extracts cty.dat and, when the archive has one, HISTORY.TXT of ZipFile
// into CountryFolder through temporary files; the new cty.dat replaces the
// old one only when it loads. False with Error otherwise, the old files
// untouched.
bool InstallCTYArchive(const QString& ZipFile, const QString& CountryFolder, QString& Error);

struct TCTYUpdateParams {
  QString PageURL;
  QString ProgramFolder;  // holds CountryData/
  QString DataFolder;     // holds Temp/
  bool AtStartup = false;
};
enum TCTYUpdateResult {
  cuUpdated,
  cuNothingToDo,  // at start-up: no newer archive, or no usable page
  cuFailed,       // Error tells why
};
// Steps: fetch the page, find the link, (at start-up: compare dates),
// download into Temp/, install. Reports the steps through Progress.
TCTYUpdateResult UpdateCountryFile(const TCTYUpdateParams& Params, QString& Error,
                                   const std::function<void(const QString&)>& Progress = nullptr);

// The same, a failure shown as "Error update CTY.dat:" with its reason
// (caption "Error!"); Done runs when the work ends, before any box (it
// closes the wait window).
TCTYUpdateResult UpdateCountryFileAndReport(const TCTYUpdateParams& Params,
                                            const std::function<void(const QString&)>& Progress = nullptr,
                                            const std::function<void()>& Done = nullptr);
