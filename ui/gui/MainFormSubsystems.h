#pragma once
// What the main form asks of the windows of lower subsystems when its own
// windows change: a callbook window opened from the "Windows" menu looks the
// active call up, and a worked/confirmed window that lost activation drops
// the selection of its tables. Main thread only.

class QString;
class QWidget;

// After the window menu opened or showed a window: the QRZ.com, QRZ.ru and
// HamQTH windows take the active call and search it (other menu items are
// left alone).
void SearchActiveCallInCallbookWindow(const QString& MenuName);

// A window of the program lost activation.
void FormDeactivated(QWidget* Form);
