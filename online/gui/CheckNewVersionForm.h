#pragma once
// `TCheckNewVersionForm` ("Check new version"): the builds an update check
// found, with "Download" and "Download and install" for the release and the
// pre-release, and "Don't remind about this ver." kept in the main settings
// on "Close". Only a download whose signature verified is kept and handed to
// the restarter. `ShowCheckNewVersion` and `StartNewVersionCheck` run a
// check (TCheckNewVerThread) from the menu and at start-up. Main thread only.

#include "online/CheckNewVersion.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class TQZIniFile;

// What the window needs of the program around it.
struct TUpdateContext {
  TQZIniFile* MainIni = nullptr;
  QString ProgramFolder;  // with a trailing "/"
  QString DataFolder;     // with a trailing "/"
  quint32 RunningBuild = 0;
  // Asks the main form to close once the restarter runs.
  std::function<void()> CloseProgram;
};

class TCheckNewVersionForm : public QDialog {
public:
  explicit TCheckNewVersionForm(const TUpdateContext& Context, QWidget* Parent = nullptr);

  QLabel* InfoLabel;
  QLabel* ReleaseVersionLabel;
  QPushButton* DownloadInstallReleaseButton;
  QPushButton* DownloadReleaseButton;
  QCheckBox* NotRemindReleaseCheckBox;
  QLabel* PrereleaseVersionLabel;
  QPushButton* DownloadInstallPrereleaseButton;
  QPushButton* DownloadPrereleaseButton;
  QCheckBox* NotRemindPrereleaseCheckBox;
  QPushButton* CloseButton;
  QString LastRelease;
  QString LastPreRelease;

  // Shows what a check found.
  void ShowFindings(const TUpdateFindings& Findings);
  // Downloads the release or pre-release installer; with Install hands a
  // verified one to the restarter. False when nothing was started or kept.
  bool Download(bool PreRelease, bool Install);
  void CloseButtonClick();

private:
  TUpdateContext FContext;
  TUpdateSource FSource;
};

// The source of a check from the settings and folders of Context.
TUpdateSource UpdateSource(const TUpdateContext& Context);
// The menu's "Check new version": the window at once, filled when the check
// ends.
void ShowCheckNewVersion(const TUpdateContext& Context);
// The start-up check: the window only when there is news.
void StartNewVersionCheck(const TUpdateContext& Context);
// The program-wide window, or null.
TCheckNewVersionForm* CheckNewVersionForm();
