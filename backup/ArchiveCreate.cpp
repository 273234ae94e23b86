// ArchiveCreate, the backup creation tool: writes the backup archive of a
// data folder outside the main program. Exits with 1 when the archive failed
// or a database in use by another program was left out of it.

#include "Utils/FileUtils.h"
#include "Utils/gui/QtMessageSink.h"
#include "Utils/gui/WidgetProperties.h"
#include "backup/gui/ArchiveCreateForm.h"

#include <QApplication>

#include <algorithm>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  RegisterWidgetProperties();
  int exitCode = 0;
  {
    TArchiveCreateForm form(ProgramFolderPath());
    form.show();
    exitCode = app.exec();
    exitCode = std::max(exitCode, form.ExitCode());
  }
  return exitCode;
}
