// PrefixTableEditor, the country-table editor. Opens the file its command
// line names, else the user country file; Save makes that file when there
// is none yet.

#include "Utils/FileUtils.h"
#include "Utils/gui/QtMessageSink.h"
#include "Utils/gui/WindowPlacement.h"
#include "countrytable/gui/MainUnit.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  KeepWindowsOnScreen(app);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  TMainForm form(ProgramFolderPath());
  const QStringList arguments = QCoreApplication::arguments();
  const QString file = arguments.size() > 1 ? arguments.at(1) : form.UserCountryFile();
  form.show();
  if (arguments.size() > 1 || QFileInfo(file).isFile()) {
    form.OpenFile(file);
  } else {
    form.SetCurrentFile(file);
  }
  return app.exec();
}
