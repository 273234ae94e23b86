#pragma once
// `TSMTPForm` ("Send E-mail"): writes one e-mail with attachments and sends
// it with the account of the main settings [EmailSetup] through its own
// `TGMailSMTP`, on a worker thread so the window stays responsive. "Delete
// selected" takes the chosen attachment out of the list and the message.
// Main thread only.

#include "online/GMailSMTP.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class TQZIniFile;
class TSMTPSendThread;

class TSMTPForm : public QDialog {
public:
  explicit TSMTPForm(TQZIniFile& MainIni, QWidget* Parent = nullptr);
  ~TSMTPForm() override;

  QLineEdit* ToEdit;
  QLineEdit* SubjectEdit;
  QPlainTextEdit* MessageMemo;
  QListWidget* FilesListBox;
  QPushButton* AddFileButton;
  QPushButton* DeleteFileButton;
  QPushButton* SendButton;
  QStatusBar* StatusBar;
  TGMailSMTP GMailSMTP;

  void AddFile(const QString& FileName);
  void DeleteSelectedFile();
  // Starts the send; the status bar tells the outcome when it ends.
  void Send();
  bool Sending() const;

private:
  void AskFile();
  void SendDone(TSMTPResult Result);

  TQZIniFile& FMainIni;
  std::unique_ptr<TSMTPSendThread> FThread;
};
