#pragma once
// Small dialogs used by other windows: the mode and sub-mode pair of the log
// correction (`TEditModeSubModeForm`), the operator change
// (`TChangeOperatorForm`), a check list whose items can be reordered by
// dragging (`TSelectForm`) and the about window (`TAboutForm`). Each is
// created by its caller and freed after use. Main thread only.

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class TQZIniFile;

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

class TSelectForm : public QDialog {
public:
  // Items are checked as the keys of their texts in Section of Settings say
  // (default checked); OK writes them back.
  TSelectForm(const QStringList& Items, TQZIniFile* Settings, const QString& Section, QWidget* Parent = nullptr);

  QListWidget* SelectListBox;

  // The items in their current order, and whether each is checked.
  QStringList Items() const;
  bool IsChecked(int Row) const;
  // Moves the item at From to To, as a drop does.
  void MoveItem(int From, int To);
  void OKButtonClick();

private:
  TQZIniFile* FSettings;
  QString FSection;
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
