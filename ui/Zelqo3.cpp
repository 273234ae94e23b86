// Zelqo3, the main program: creates the main window and runs the event loop.

#include "platform/TerminationSignals.h"
#include "Utils/gui/QtMessageSink.h"
#include "Utils/gui/WidgetProperties.h"
#include "refdata/CountryLoader.h"
#include "ui/MainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zelqo3"));
  SetMessageSink(std::make_shared<TQtMessageSink>());
  RegisterWidgetProperties();
  // The country tables are loaded once, before any thread looks calls up.
  LoadCountryDataFiles(QCoreApplication::applicationDirPath());
  TMainForm mainForm(DefaultDataFolder());
  mainForm.show();
  // Log-out or kill: close as the close button does, so nothing is lost.
  InstallTerminationHandler([] { QApplication::closeAllWindows(); });
  const int exitCode = app.exec();
  FreeCountryTables();
  return exitCode;
}
