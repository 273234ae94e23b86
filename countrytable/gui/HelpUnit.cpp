/*
 * Shows a fixed English and Russian legend in a read-only text box; the dialog owns the box and
 * its layout through Qt parenting, so nothing is freed by hand.
 */
#include "countrytable/gui/HelpUnit.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The Russian half is written as escapes, which keeps the source plain ASCII. The constructor
// decodes these bytes with fromUtf8; a Latin-1 conversion there would garble that half.
const char* const HelpText =
    "For prefix list symbols:\n"
    "$ - any namber (0-9)\n"
    "* - any letter  (A-Z)\n"
    "{..} - except these nambers and letters\n"
    "\n"
    "\u0421\u0438\u043c\u0432\u043e\u043b\u044b \u0432 \u0441\u043f\u0438\u0441\u043a\u0435 "
    "\u043f\u0440\u0435\u0444\u0438\u043a\u0441\u043e\u0432:\n"
    "$ - \u043b\u044e\u0431\u0430\u044f \u0446\u0438\u0444\u0440\u0430 (0-9)\n"
    "* - \u043b\u044e\u0431\u0430\u044f \u0431\u0443\u043a\u0432\u0430 (A-Z)\n"
    "{..} - \u043a\u0440\u043e\u043c\u0435 \u044d\u0442\u0438\u0445 \u0446\u0438\u0444\u0440 "
    "\u0438 \u0431\u0443\u043a\u0432\n"
    "\n"
    "Examples:\n"
    "UA$*  matches UA1A, UA9X; not UA1, UAA1\n"
    "R{89}*  matches R1A, R7Z; not R8A, R9A\n"
    "4K$  matches 4K0, 4K9; not 4KA\n";

}  // namespace

THelpForm::THelpForm(QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("HelpForm"));
  setWindowTitle(QStringLiteral("Help"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QPlainTextEdit(QString::fromUtf8(HelpText), this);
  text->setReadOnly(true);
  layout->addWidget(text);
  resize(420, 360);
}
