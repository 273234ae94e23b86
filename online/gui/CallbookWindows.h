#pragma once
// The window a look-up result goes to, shared by the callbook windows.
// Main thread only.

#include <QString>

#include <functional>

class TOnlineWindowHost;
class TSearchInInternetForm;

// In automatic mode (view settings Section/AutoShowHideMenu_Checked) the
// window Name ("QRZCOM") is opened without focus through Host's main form,
// or by Create when that cannot, shown and marked (Tag 1). The open window
// (Current), null when none.
TSearchInInternetForm* CallbookWindowForResult(TOnlineWindowHost& Host, const QString& Name, const QString& Section,
                                               const std::function<TSearchInInternetForm*()>& Current,
                                               const std::function<TSearchInInternetForm*()>& Create);
