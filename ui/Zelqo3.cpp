// Zelqo3, the main program: creates the main window and runs the event loop.

#include "Utils/gui/QtMessageSink.h"
#include "Utils/gui/WidgetProperties.h"
#include "ui/MainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zelqo3"));
  SetMessageSink(std::make_shared<TQtMessageSink>());
  RegisterWidgetProperties();
  TMainForm mainForm(DefaultDataFolder());
  mainForm.show();
  return app.exec();
}
