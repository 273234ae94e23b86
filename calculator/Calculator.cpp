// Calculator, the locator, distance, azimuth and call-data calculator. Its
// settings lie in the main program's data folder, so both share the GPS
// settings.

#include "Utils/FileUtils.h"
#include "Utils/gui/QtMessageSink.h"
#include "Utils/gui/WindowPlacement.h"
#include "calculator/gui/LocLatLonForm.h"
#include "ui/DataFolder.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  KeepWindowsOnScreen(app);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  const QString programFolder = ProgramFolderPath() + u'/';
  TLocLatLonForm form(programFolder, ChooseDataFolder(QString(), programFolder));
  form.show();
  return app.exec();
}
