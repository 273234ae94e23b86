#include "tests/support/ModalDialogs.h"

#include <QDialog>
#include <QWidget>

void CloseModalWindows()
{
  // Nested loops close from the innermost out; the bound stops a window that
  // keeps coming back from looping for ever.
  for (int i = 0; i < 16; ++i) {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr) {
      return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
      dialog->reject();
    } else {
      window->close();
    }
    window->hide();
  }
}
