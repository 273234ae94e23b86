#pragma once
// `THelpForm`, "Help": the prefix-list symbols with examples. Escape closes
// it. Main thread only.

#include <QDialog>

class THelpForm : public QDialog {
public:
  explicit THelpForm(QWidget* Parent);
};
