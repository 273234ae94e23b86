// ArchiveRestore, the backup restore tool: lists the files of a backup
// archive and restores the ticked ones. Opens the file dialog at once.

#include "Utils/FileUtils.h"
#include "Utils/gui/QtMessageSink.h"
#include "Utils/gui/WidgetProperties.h"
#include "backup/gui/ArchiveRestoreForm.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  RegisterWidgetProperties();
  TArchiveRestoreForm form(ProgramFolderPath());
  form.show();
  QTimer::singleShot(0, &form, &TArchiveRestoreForm::OpenBackup);
  return app.exec();
}
