/*
 * Finds the window for a look-up result, opening or unhiding one only in automatic mode. Current
 * is asked again after each attempt, since ShowFormNoFocus and Create can change what is open.
 */
#include "online/gui/CallbookWindows.h"

#include "online/CallbookSettings.h"
#include "online/gui/SearchInInternetForm.h"

TSearchInInternetForm* CallbookWindowForResult(TOnlineWindowHost& Host, const QString& Name, const QString& Section,
                                               const std::function<TSearchInInternetForm*()>& Current,
                                               const std::function<TSearchInInternetForm*()>& Create)
{
  if (CallbookViewFlag(Section, QStringLiteral("AutoShowHideMenu_Checked"))) {
    if (!Host.ShowFormNoFocus(Name) && Current() == nullptr) {
      TSearchInInternetForm* form = Create();
      // Must be set before show, or the new window would take the focus.
      form->setAttribute(Qt::WA_ShowWithoutActivating);
      form->show();
    }
    if (TSearchInInternetForm* form = Current()) {
      form->Tag = 1;
      if (form->isHidden()) {
        form->setAttribute(Qt::WA_ShowWithoutActivating);
        form->show();
      }
    }
  }
  return Current();
}
