// ClusterRelay, the spot server: started by the main program with the data
// folder as its one argument, it runs hidden (a tray icon where the desktop
// has one) until the main program asks it to close, "Exit" is chosen in the
// tray menu, or the session ends.

#include "Utils/CommandLine.h"
#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/QtMessageSink.h"
#include "platform/StoredPath.h"
#include "platform/TerminationSignals.h"
#include "spotserver/ProgramLogSink.h"
#include "spotserver/SpotServerMainForm.h"
#include "spotserver/gui/SpotServerTray.h"
#include "spotserver/gui/SpotterCollectorForm.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// The single-instance check shows nothing itself.
constexpr int SilentInstanceCheck = 2;

// A helper without a window must also start where no display is reachable.
void UseOffscreenWithoutDisplay()
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

// The first argument, taken literally (the main program quotes it), else the
// data folder the main program would choose; always absolute and ending with "/".
QString DataFolderArgument(const QStringList& Arguments)
{
  QString folder = Arguments.value(1);
  if (folder.size() >= 2 && folder.startsWith(u'"') && folder.endsWith(u'"')) {
    folder = folder.mid(1, folder.size() - 2);
  }
  if (folder.isEmpty()) {
    folder = ChooseDataFolder(QString(), ProgramFolderPath());
  }
  return IncludeTrailingSlash(QFileInfo(folder).absoluteFilePath());
}

}  // namespace

int main(int argc, char** argv)
{
  UseOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ClusterRelay"));
  QApplication::setQuitOnLastWindowClosed(false);
  SetAppState(AppState, asStarting);
  SetDataFolder(DataFolderArgument(QCoreApplication::arguments()));
  if (CheckAlreadyRunning(SilentInstanceCheck, false)) {
    SetMessageSink(std::make_shared<TQtMessageSink>());
    MSG(QStringLiteral("Another copy ZeroZeduvuZI running!\r\nClose ZeroZeduvuZI!"), QStringLiteral("Error!"));
    return 1;
  }
  SetMessageSink(std::make_shared<TProgramLogMessageSink>());
  InstallTerminationHandler([] { QCoreApplication::quit(); });
  std::unique_ptr<TSpotServerMainForm> form;
  try {
    // Its path in the program folder, where its country files are.
    const QString self = ProgramFolderPath() + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    form = std::make_unique<TSpotServerMainForm>(self, DataFolder());
  } catch (const std::exception& E) {
    WriteProgramLog(QStringLiteral("ClusterRelay cannot start: ") + QString::fromUtf8(E.what()));
    ReleaseInstanceMutex();
    return 1;
  }
  form->OnCloseRequest = [] { QCoreApplication::quit(); };
  const auto showSpotterCollector = [&form] { TSpotterCollectorForm::ShowSpotterCollector(*form); };
  form->OnSetup = showSpotterCollector;
  const TSpotServerTray tray(showSpotterCollector, [] { QCoreApplication::quit(); });
  SetAppState(AppState, asRunning);
  const int result = QApplication::exec();
  SetAppState(AppState, asClosing);
  TSpotterCollectorForm::FreeSpotterCollector();
  form.reset();
  ReleaseInstanceMutex();
  return result;
}
