/*
 * Works on the windows of other subsystems without keeping any state. A look-up goes from the menu
 * item name through a small table to the accessor of the callbook window, and a deactivation finds
 * out by a cast whether its window is a worked/confirmed one. An unknown menu name, a null window
 * or a window of another class leaves everything untouched.
 */
#include "ui/gui/MainFormSubsystems.h"

#include "Utils/GlobalTypes.h"
#include "contest/gui/WorkedConfirmedForm.h"
#include "online/gui/HamQTHForm.h"
#include "online/gui/QRZCOMForm.h"
#include "online/gui/QRZRUForm.h"

#include <QLineEdit>
#include <QString>
#include <QTableView>

#include <utility>

namespace {

// Unmarked (no look-up brought it up), the active call in its call box and,
// when there is one, searched.
template <class TForm>
void SearchActiveCallIn(TForm* Form)
{
  if (Form == nullptr) {
    return;
  }
  Form->Tag = 0;
  Form->CallEdit->setText(ActiveCall().Call());
  if (!Form->CallEdit->text().isEmpty()) {
    Form->SearchButtonClick();
  }
}

}  // namespace

void SearchActiveCallInCallbookWindow(const QString& MenuName)
{
  // Each entry asks for its window only when it is run, so just the matching callbook form is
  // fetched.
  const std::pair<const char*, void (*)()> windows[] = {
      {"QRZCOMMenu", [] { SearchActiveCallIn(QRZCOMForm()); }},
      {"QRZRUMenu", [] { SearchActiveCallIn(QRZRUForm()); }},
      {"HamQTHMenu", [] { SearchActiveCallIn(HamQTHForm()); }},
  };
  for (const auto& [menuName, search] : windows) {
    if (MenuName.compare(QLatin1String(menuName), Qt::CaseInsensitive) == 0) {
      search();
    }
  }
}

void FormDeactivated(QWidget* Form)
{
  if (auto* workedConfirmed = dynamic_cast<TWorkedConfirmedForm*>(Form)) {
    for (QWidget* frame : workedConfirmed->Frames()) {
      for (QTableView* table : frame->findChildren<QTableView*>()) {
        table->clearSelection();
      }
    }
  }
}
