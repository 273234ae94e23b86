// PhraseBookEditor, the translation editor: edits the language files
// Language/*.lng of the program folder.

#include "Utils/FileUtils.h"
#include "Utils/gui/QtMessageSink.h"
#include "translationeditor/gui/PhraseBookForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  TPhraseBookForm form(ProgramFolderPath());
  form.show();
  return app.exec();
}
