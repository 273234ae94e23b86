#pragma once
// `TExportEDISetupForm`, the "Export to EDI" dialog: the 36 header keys of
// an EDI log and its remarks. The values come from and go back to section
// `Header` of INI/EDI.ini, also when the dialog is cancelled, so they are
// offered again next time. Main thread only.

#include <QDialog>
#include <QList>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TQZIniFile;

class TExportEDISetupForm : public QDialog {
public:
  // SettingsFile: INI/EDI.ini of the data folder.
  explicit TExportEDISetupForm(const QString& SettingsFile, QWidget* Parent = nullptr);
  ~TExportEDISetupForm() override;

  QList<QLabel*> Labels;    // Label1 ... Label36
  QList<QLineEdit*> Edits;  // Edit1 ... Edit36
  QPlainTextEdit* RemarksMemo;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  QStringList Values() const;
  QStringList Remarks() const;

  void done(int Result) override;

private:
  std::unique_ptr<TQZIniFile> FSettings;
};
