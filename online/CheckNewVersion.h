#pragma once
// The update check: the newest build in the maker's release folder and in
// its "prerelease/" folder, found by `TCheckNewVerThread` on a worker thread
// from the folders' HTML listings; what of it is news to the operator; and
// the download of an installer, kept only when its minisign signature
// verifies against the public key shipped in the program folder. Addresses
// must be HTTPS: a listing or installer from anywhere else is not fetched.
// The window is online/gui/CheckNewVersionForm.h.

#include "Utils/ThreadHelper.h"

#include <QString>

#include <atomic>
#include <functional>

// The settings and places of one check, read on the main thread.
struct TUpdateSource {
  QString ReleaseFolderURL;  // with a trailing "/"
  bool CheckPreRelease = false;
  QString InstallerFolder;  // the data folder's Installer/
  QString PublicKeyFile;    // the program folder's minisign key
};

// The release folder's address in [MainSetup] `ReleaseFolderURL`.
QString DefaultReleaseFolderURL();
// The program folder's minisign public key of the maker's builds.
QString UpdatePublicKeyName();

// The highest build of the "Zelqo3Setup_build_N.exe" links of an HTML
// listing; a link whose N is not a number counts 0; 0 when there is none.
quint32 HighestBuild(const QByteArray& Listing);
QString InstallerFileName(quint32 Build);
// Only HTTPS addresses are fetched.
bool IsHTTPSAddress(const QString& URL);

// What a finished check found, against the running build and the builds
// the operator asked not to be reminded of.
struct TUpdateFindings {
  quint32 RunningBuild = 0;
  quint32 LastRelease = 0;
  quint32 LastPreRelease = 0;
  quint32 NotReminderRelease = 0;
  quint32 NotReminderPreRelease = 0;
  bool CheckPreRelease = false;

  bool NewRelease() const { return RunningBuild < LastRelease; }
  bool NewPreRelease() const { return CheckPreRelease && RunningBuild < LastPreRelease; }
  // A start-up check shows its window only for such news.
  bool StartupNews() const
  {
    return (NewRelease() && NotReminderRelease < LastRelease) ||
           (NewPreRelease() && NotReminderPreRelease < LastPreRelease);
  }
};

// Fetches both listings on its own thread; OnDone runs on the main thread
// with the builds found, only while the program runs.
class TCheckNewVerThread : public TThread {
public:
  TCheckNewVerThread(const TUpdateSource& Source, std::function<void(quint32 Release, quint32 PreRelease)> OnDone);
  ~TCheckNewVerThread() override;

  quint32 LastRelease = 0;
  quint32 LastPreRelease = 0;

protected:
  void Execute() override;

private:
  const TUpdateSource FSource;
  std::function<void(quint32, quint32)> FOnDone;
};

// The address of an installer: the release folder or its "prerelease/".
QString InstallerURL(const TUpdateSource& Source, quint32 Build, bool PreRelease);

// Downloads the installer of Build with its signature into the installer
// folder. Returns the file's path when it verified; otherwise an empty text
// with the reason in Error (empty when the download was broken off or gave
// nothing), and no new file is left: an unverified download is deleted, a
// broken-off one never written. DoBreak: the caller's break flag, or null.
QString DownloadInstaller(const TUpdateSource& Source, quint32 Build, bool PreRelease, const std::atomic<bool>* DoBreak,
                          QString& Error);

// Starts the restarter Reload with the installer; true when it started.
bool StartReload(const QString& Reload, const QString& Installer);
