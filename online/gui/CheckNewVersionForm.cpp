/*
 * Looks up the newest release and prerelease builds, shows them in a dialog, and downloads or
 * installs the chosen one. ShowCheckNewVersion opens the dialog at once, while
 * StartNewVersionCheck works quietly and opens it only for news. Both go through StartCheck, which
 * allows one check at a time and passes the findings to a callback. The dialog pointer and the
 * thread are function-local statics shared by these paths.
 */
#include "online/gui/CheckNewVersionForm.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/RunUtils.h"
#include "Utils/gui/WaitForm.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

const QString MainSetup = QStringLiteral("MainSetup");
const QString Caption = QStringLiteral("Check new version");
const QString ReleaseText = QStringLiteral("Last Release version: ");
const QString PrereleaseText = QStringLiteral("Last Prerelease version: ");

QPointer<TCheckNewVersionForm>& FormPointer()
{
  // Closing the dialog deletes it and turns this pointer null, which is how the other functions
  // learn that it is gone.
  static QPointer<TCheckNewVersionForm> form;
  return form;
}

std::unique_ptr<TCheckNewVerThread>& CheckThread()
{
  // The static keeps the thread object alive after StartCheck returns; a finished one stays here
  // until the next check.
  static std::unique_ptr<TCheckNewVerThread> thread;
  return thread;
}

TUpdateFindings Findings(const TUpdateContext& Context, quint32 Release, quint32 PreRelease)
{
  TUpdateFindings f;
  f.RunningBuild = Context.RunningBuild;
  f.LastRelease = Release;
  f.LastPreRelease = PreRelease;
  // Read when the check has finished and not when it started, so a choice stored in between
  // counts. Zero means that no build was put aside.
  f.NotReminderRelease = quint32(Context.MainIni->ReadInteger(MainSetup, QStringLiteral("NotReminderRelease"), 0));
  f.NotReminderPreRelease =
      quint32(Context.MainIni->ReadInteger(MainSetup, QStringLiteral("NotReminderPreRelease"), 0));
  f.CheckPreRelease = Context.MainIni->ReadBool(MainSetup, QStringLiteral("CheckNewPrereleaseVersion"), false);
  return f;
}

// Starts a check unless one runs; OnDone gets its findings.
void StartCheck(const TUpdateContext& Context, std::function<void(const TUpdateFindings&)> OnDone)
{
  // While a check is still running the new request is dropped, and its OnDone is not called.
  if (!FreeThreadIfFinished(CheckThread())) {
    return;
  }
  // Context and OnDone are captured by value, because the callback runs after this function has
  // returned.
  CheckThread() = std::make_unique<TCheckNewVerThread>(UpdateSource(Context),
                                                       [Context, OnDone](quint32 Release, quint32 PreRelease) {
                                                         // Hidden before the results are handed on, so the
                                                         // wait window does not stay over the dialog.
                                                         HideWaitForm();
                                                         OnDone(Findings(Context, Release, PreRelease));
                                                       });
  CheckThread()->Start();
}

TCheckNewVersionForm* EnsureForm(const TUpdateContext& Context)
{
  if (FormPointer().isNull()) {
    FormPointer() = new TCheckNewVersionForm(Context);
    FormPointer()->setAttribute(Qt::WA_DeleteOnClose);
  }
  return FormPointer();
}

}  // namespace

TUpdateSource UpdateSource(const TUpdateContext& Context)
{
  TUpdateSource source;
  source.ReleaseFolderURL =
      Context.MainIni->ReadString(MainSetup, QStringLiteral("ReleaseFolderURL"), DefaultReleaseFolderURL());
  // A stored folder without a final slash gets one, so that names can be appended directly:
  // "updates" becomes "updates/".
  if (!source.ReleaseFolderURL.endsWith(u'/')) {
    source.ReleaseFolderURL += u'/';
  }
  source.CheckPreRelease = Context.MainIni->ReadBool(MainSetup, QStringLiteral("CheckNewPrereleaseVersion"), false);
  // The folders are joined without a separator, so DataFolder here and ProgramFolder below must
  // end with one.
  source.InstallerFolder = Context.DataFolder + QStringLiteral("Installer");
  source.PublicKeyFile = Context.ProgramFolder + UpdatePublicKeyName();
  return source;
}

// FSource is worked out once, when the dialog is created; changed settings reach Download only
// through a new dialog.
TCheckNewVersionForm::TCheckNewVersionForm(const TUpdateContext& Context, QWidget* Parent)
    : QDialog(Parent), FContext(Context), FSource(UpdateSource(Context))
{
  setObjectName(QStringLiteral("CheckNewVersionForm"));
  setWindowTitle(Caption);
  // The widgets are made without a parent; adding them to the grid layout makes them children of
  // the dialog, which then deletes them.
  InfoLabel = new QLabel;
  ReleaseVersionLabel = new QLabel(ReleaseText);
  PrereleaseVersionLabel = new QLabel(PrereleaseText);
  const auto button = [](const char* Name, const char* Text) {
    auto* b = new QPushButton(QLatin1String(Text));
    b->setObjectName(QLatin1String(Name));
    return b;
  };
  DownloadInstallReleaseButton = button("DownloadInstallReleaseButton", "Download and install");
  DownloadReleaseButton = button("DownloadReleaseButton", "Download");
  DownloadInstallPrereleaseButton = button("DownloadInstallPrereleaseButton", "Download and install");
  DownloadPrereleaseButton = button("DownloadPrereleaseButton", "Download");
  NotRemindReleaseCheckBox = new QCheckBox(QStringLiteral("Don't remind about this ver."));
  NotRemindPrereleaseCheckBox = new QCheckBox(QStringLiteral("Don't remind about this ver."));
  CloseButton = button("CloseButton", "Close");

  auto* grid = new QGridLayout(this);
  grid->addWidget(InfoLabel, 0, 0, 1, 3);
  grid->addWidget(ReleaseVersionLabel, 1, 0, 1, 3);
  grid->addWidget(DownloadInstallReleaseButton, 2, 0);
  grid->addWidget(DownloadReleaseButton, 2, 1);
  grid->addWidget(NotRemindReleaseCheckBox, 2, 2);
  grid->addWidget(PrereleaseVersionLabel, 3, 0, 1, 3);
  grid->addWidget(DownloadInstallPrereleaseButton, 4, 0);
  grid->addWidget(DownloadPrereleaseButton, 4, 1);
  grid->addWidget(NotRemindPrereleaseCheckBox, 4, 2);
  grid->addWidget(CloseButton, 5, 2);

  // The first argument selects the prerelease, the second asks for installing after the download.
  connect(DownloadInstallReleaseButton, &QPushButton::clicked, this, [this] { Download(false, true); });
  connect(DownloadReleaseButton, &QPushButton::clicked, this, [this] { Download(false, false); });
  connect(DownloadInstallPrereleaseButton, &QPushButton::clicked, this, [this] { Download(true, true); });
  connect(DownloadPrereleaseButton, &QPushButton::clicked, this, [this] { Download(true, false); });
  connect(CloseButton, &QPushButton::clicked, this, &TCheckNewVersionForm::CloseButtonClick);
}

void TCheckNewVersionForm::ShowFindings(const TUpdateFindings& Findings)
{
  // A release goes before a prerelease: when both are new, only the release is announced. When
  // neither is, the label and title stay as they are, and just the version lines below are filled.
  if (Findings.NewRelease()) {
    InfoLabel->setText(QStringLiteral("New Release available"));
    InfoLabel->setStyleSheet(QStringLiteral("color: red"));
    setWindowTitle(Caption + QStringLiteral(" - available!"));
  } else if (Findings.NewPreRelease()) {
    InfoLabel->setText(QStringLiteral("New PreRelease available"));
    InfoLabel->setStyleSheet(QStringLiteral("color: blue"));
    setWindowTitle(Caption + QStringLiteral(" - available!"));
  }
  // Kept as text for the labels; Download and CloseButtonClick turn it back into a number.
  LastRelease = QString::number(Findings.LastRelease);
  LastPreRelease = QString::number(Findings.LastPreRelease);
  ReleaseVersionLabel->setText(ReleaseText + LastRelease);
  PrereleaseVersionLabel->setText(PrereleaseText + LastPreRelease);
  show();
}

bool TCheckNewVersionForm::Download(bool PreRelease, bool Install)
{
  const quint32 build = (PreRelease ? LastPreRelease : LastRelease).toUInt();
  ShowWaitForm(QStringLiteral("Download: ") + InstallerFileName(build), true);
  std::atomic<bool> broken{false};
  QString error;
  const QString file = DownloadInstaller(FSource, build, PreRelease, &broken, error);
  HideWaitForm();
  // An empty path means there is no installer. A message appears only when the download gave a
  // reason.
  if (file.isEmpty()) {
    if (!error.isEmpty()) {
      MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
    }
    return false;
  }
  if (!Install) {
    OpenFolderAndSelect(file);
    return true;
  }
  // The path is made absolute, because the started process may resolve a relative one against
  // another folder.
  if (!StartReload(FContext.ProgramFolder + QStringLiteral("Reload"), QFileInfo(file).absoluteFilePath())) {
    MSG(QStringLiteral("Can not run Reload.exe!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  // The program is closed only after Reload has started, so a failed start leaves it running. The
  // callback is optional.
  if (FContext.CloseProgram) {
    FContext.CloseProgram();
  }
  return true;
}

void TCheckNewVersionForm::CloseButtonClick()
{
  // The build is stored only through this button; closing the dialog by its frame leaves the
  // former choice in force.
  if (NotRemindReleaseCheckBox->isChecked()) {
    FContext.MainIni->WriteInteger(MainSetup, QStringLiteral("NotReminderRelease"), LastRelease.toInt());
  }
  if (NotRemindPrereleaseCheckBox->isChecked()) {
    FContext.MainIni->WriteInteger(MainSetup, QStringLiteral("NotReminderPreRelease"), LastPreRelease.toInt());
  }
  close();
}

void ShowCheckNewVersion(const TUpdateContext& Context)
{
  ShowWaitForm(QStringLiteral("Check for new version"), false);
  TCheckNewVersionForm* form = EnsureForm(Context);
  StartCheck(Context, [](const TUpdateFindings& Found) {
    // The dialog is looked up again when the answer arrives, since the operator may have closed it
    // in the meantime.
    if (TCheckNewVersionForm* shown = CheckNewVersionForm()) {
      shown->ShowFindings(Found);
    }
  });
  // Shown without waiting for the check; the version lines carry no numbers until ShowFindings
  // fills them.
  form->show();
}

void StartNewVersionCheck(const TUpdateContext& Context)
{
  StartCheck(Context, [Context](const TUpdateFindings& Found) {
    // An open dialog is refreshed even when there is no news; without one, the check ends
    // unnoticed unless StartupNews reports something.
    if (CheckNewVersionForm() == nullptr && !Found.StartupNews()) {
      return;
    }
    EnsureForm(Context)->ShowFindings(Found);
  });
}

TCheckNewVersionForm* CheckNewVersionForm()
{
  return FormPointer();
}
