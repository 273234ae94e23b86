#pragma once
// `TValueInputForm`: the general modal dialog that asks for one number, one
// text (optionally from a pick list) or one file name. InputValue,
// InputString and InputFileName create it, run it and free it; only one
// exists at a time (ValueInputForm() while shown). Main thread only.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFloatSpinEditQZ;

class TValueInputForm : public QDialog {
public:
  explicit TValueInputForm(QWidget* Parent = nullptr);
  ~TValueInputForm() override;

  QLabel* InfoLabel;
  TFloatSpinEditQZ* ValueEdit;
  QComboBox* StringEdit;
  QLineEdit* FilenameEdit;
  QToolButton* FilenameBrowseButton;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  // Shows exactly one editor: ValueEdit, StringEdit or FilenameEdit.
  void ShowEditor(QWidget* Editor);
  // OK; refused while the number field holds no number.
  void accept() override;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  void WidenForStringText();
  void BrowseFileName();

  QWidget* FFilenamePanel;
  QWidget* FVisibleEditor = nullptr;
};

// The dialog while shown, or null.
TValueInputForm* ValueInputForm();

// Each returns the modal result (idOK or idCancel); on cancel the result is
// CancelValue or Default. MinValue = MaxValue = 0: no bounds.
int InputValue(const QString& Caption, const QString& Info, int Decimals, double Value, double CancelValue,
               double MinValue, double MaxValue, double Increment, double& Result);
// Items (may be null) are appended to the editor's pick list in order.
int InputString(const QString& Caption, const QString& Info, const QString& Default, const QStringList* Items,
                QString& Result);
int InputFileName(const QString& Caption, const QString& Info, const QString& Default, QString& Result);
