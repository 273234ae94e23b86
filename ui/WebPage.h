#pragma once
// Web pages the program shows open in the desktop's web browser. Main thread.

#include <QString>

// Opens Address through the desktop's opener (xdg-open); when there is no
// browser to open it, the operator reads so in a message.
void OpenWebPageOrTell(const QString& Address);
