#pragma once
// Small dialogs used by other windows: the mode and sub-mode pair of the log
// correction (`TEditModeSubModeForm`), the operator change
// (`TChangeOperatorForm`) and the about window (`TAboutForm`). Each is
// created by its caller and freed after use. Main thread only.

#include <QDialog>

class QComboBox;
class QLabel;

class TEditModeSubModeForm : public QDialog {
public:
  // The four lists start at Mode and SubMode.
  TEditModeSubModeForm(const QString& Mode, const QString& SubMode, QWidget* Parent = nullptr);

  QComboBox* OldModeComboBox;
  QComboBox* OldSubModeComboBox;
  QComboBox* NewModeComboBox;
  QComboBox* NewSubModeComboBox;
};

class TChangeOperatorForm : public QDialog {
public:
  explicit TChangeOperatorForm(QWidget* Parent = nullptr);

  QComboBox* OperatorComboBox;

  // Makes the list's text the operator of the station data and closes.
  void OKButtonClick();
};

class TAboutForm : public QDialog {
public:
  // MainWindowHandle is shown and copied by a click on its line.
  TAboutForm(quint64 MainWindowHandle, QWidget* Parent = nullptr);

  QLabel* HandleLabel;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  quint64 FHandle;
};

// "Available Windows Memory : " and the machine's physical memory in KB with
// thousands separators, from a /proc/meminfo text.
QString MemoryLine(const QString& MemInfo);
