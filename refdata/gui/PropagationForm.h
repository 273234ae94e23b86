#pragma once
// `TPropagationForm`, "Propagation": a bare window with the solar indices
// ("SFI=166 A=10 K=2") and when and by whom they were updated as its hint.
// Its colour, the label's font and "Transparent" are kept per view; with
// "Transparent" only the text shows. Main thread; one window at a time.

#include "refdata/gui/BareToolForm.h"

class QAction;
class QLabel;

class TPropagationForm : public TBareToolForm {
public:
  explicit TPropagationForm(TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TPropagationForm() override;

  QLabel* SunIndexLabel;
  QAction* FontMenu;
  QAction* ColorMenu;
  QAction* TransparentMenu;
  QAction* CloseMenu;

  void ShowIndex(const QString& Text, const QString& Hint);
  // Applies the "Transparent" check.
  void ApplyTransparent();

protected:
  void showEvent(QShowEvent* Event) override;
};

TPropagationForm* PropagationForm();
// Shows the solar indices' record in the window, when one is open.
void ShowSolarIndex();
