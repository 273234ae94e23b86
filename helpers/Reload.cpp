// Reload, the restarter: started by the main program just before it ends.
// Without arguments it restarts the main program of its own folder; with
// arguments it runs the first with the others as its arguments.

#include "Utils/gui/QtMessageSink.h"
#include "helpers/ReloadForm.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  const QString mainProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Zelqo3"));
  TReloadForm form(QCoreApplication::arguments().mid(1), mainProgram);
  form.show();
  return app.exec();
}
