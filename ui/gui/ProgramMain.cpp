#include "ui/gui/ProgramMain.h"

#include "Utils/CommandLine.h"
#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramVersion.h"
#include "Utils/gui/WidgetProperties.h"
#include "Utils/gui/WindowPlacement.h"
#include "controls/gui/EditQZ.h"
#include "platform/MessageBus.h"
#include "platform/TerminationSignals.h"
#include "ui/gui/MainForm.h"

#include <QPointer>

TZelqoApplication::TZelqoApplication(int& Argc, char** Argv) : QApplication(Argc, Argv)
{
  setApplicationName(QStringLiteral("Zelqo3"));
  KeepWindowsOnScreen(*this);
}

bool TZelqoApplication::notify(QObject* Receiver, QEvent* Event)
{
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& E) {
    ShowExceptionInfo(Receiver, E);
  }
  return false;
}

int RunMainBlock(const std::function<void(TMainForm&)>& OnCreated, const TProgramLinks& Links)
{
  MessageBus::RegisterWindowMessage(QStringLiteral("MyMessageToFlash"));
  if (CheckAlreadyRunning(0, false)) {
    MSG(QString::fromLatin1(AnotherCopyRunningText), QStringLiteral("Error!"), mbOK);
    ReleaseInstanceMutex();
    return 0;
  }
  ReadProgramVersion();
  RegisterWidgetProperties();
  RegisterEditQZProperties();
  // The main form closes the program; the tool windows it owns never keep
  // it running.
  QApplication::setQuitOnLastWindowClosed(false);
  int exitCode = 1;
  {
    TMainForm mainForm(QCoreApplication::arguments(), ProgramFolderPath(), Links);
    if (!mainForm.StartupFailed()) {
      QPointer<TMainForm> form(&mainForm);
      // Log-out or kill: close as the close button does, so nothing is lost.
      InstallTerminationHandler([form] {
        if (form != nullptr) {
          form->close();
        }
      });
      // The event loop ends without closing the tool windows (as quit would):
      // the shutdown closes them itself, after the view has kept which of
      // them are open.
      QObject::connect(
          &mainForm, &TMainForm::Closed, &mainForm, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
      if (OnCreated) {
        OnCreated(mainForm);
      }
      exitCode = QApplication::exec();
    }
    mainForm.FormDestroy();
  }
  ReleaseInstanceMutex();
  return exitCode;
}
