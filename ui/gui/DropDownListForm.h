#pragma once
// `TDropDownListForm`: a borderless list that opens under (or above) any
// field, lets the operator pick one entry and closes again, like the
// drop-down part of a combo box. ShowDropDownList creates, runs and frees it;
// only one exists at a time (DropDownListForm() while shown). Main thread.

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QEventLoop;
class QListWidget;

class TDropDownListForm : public QWidget {
public:
  explicit TDropDownListForm(QWidget* Parent = nullptr);
  ~TDropDownListForm() override;

  QListWidget* DropDownListBox;

  // Shows the window without making it modal, runs the event loop until a
  // modal result is set, closes the window and returns the result (idOK or
  // idCancel).
  int ShowAndWaitModulResult();
  // OK: a double click or Enter. Cancel: Esc, losing the activation or the
  // application going inactive.
  void SetModalResult(int Result);
  int ModalResult() const { return FModalResult; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  void Deactivated();

  int FModalResult = 0;
  QEventLoop* FLoop = nullptr;
  bool FWasActive = false;
  bool FCancelOnDeactivate = true;
};

// The window while shown, or null.
TDropDownListForm* DropDownListForm();

// Opens the list at the field FieldRect (screen coordinates), Height pixels
// high, with Items and CurrentText preselected (else the first entry), and
// returns the chosen entry, or CurrentText when nothing was chosen.
void ShowDropDownList(const QRect& FieldRect, int Height, const QString& CurrentText, const QStringList* Items,
                      QString& Result);
