#pragma once
// `TUploadToServiceForm` ("Upload to " + service): writes the chosen QSOs of
// the open log as a dated ADIF file into the service's upload folder (the
// upload history), sends it, and marks exactly those QSOs sent when the
// service acknowledged the upload. Hamlog and the QRZ logbook only get the
// file. Main thread only.

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TLogDataModule;
class TQSLServiceBackEnd;

// What happened to one service of an upload, for the tests.
struct TServiceUploadResult {
  QString FileName;  // empty: no file made
  bool Sent = false;
  int Marked = 0;
};

class TUploadToServiceForm : public QDialog {
public:
  TUploadToServiceForm(TLogDataModule& Module, bool ShowError, quint64 UploadServer, QWidget* Parent = nullptr);
  ~TUploadToServiceForm() override;

  QGroupBox* UploadsRadioGroup;
  QRadioButton* AllQSORadioButton;
  QRadioButton* SelectedQSORadioButton;
  QRadioButton* TimeIntervalRadioButton;
  QRadioButton* NotSendQSORadioButton;
  QGroupBox* TimeIntervalGroupBox;
  QDateEdit* DateStartSearchLoTW;
  QDateEdit* DateEndSearchLoTW;
  QListWidget* AdifFileListBox;
  QPlainTextEdit* ContentMemo;
  QCheckBox* ManuallyUploadCheckBox;
  QCheckBox* DownloadAfterUploadCheckBox;
  QCheckBox* UTF8CheckBox;
  QPushButton* UploadButton;
  QPushButton* CloseButton;

  // Runs the upload of every included service, then closes the window.
  void UploadButtonClick();
  // The result of each service of the last upload, in upload order.
  QList<TServiceUploadResult> Results;

private:
  TServiceUploadResult UploadService(const TQSLServiceBackEnd& Service);
  QString Condition(const TQSLServiceBackEnd& Service) const;
  QList<qint64> SelectedKeys(const QString& Condition);
  bool Send(const TQSLServiceBackEnd& Service, const QString& FileName, QString& Answer);
  void ShowAnswer(const TQSLServiceBackEnd& Service, const QString& Answer);
  void FillHistory();
  void SaveBoxes();

  TLogDataModule& FModule;
  quint64 FUploadServer;
  bool FShowError;
  QString FHistoryFolder;
};

// The upload folder of a service: the data folder + its name + "Uploads/".
QString UploadFolder(const TQSLServiceBackEnd& Service);
// The menus' upload commands: the window, modal, with errors shown.
void ShowUploadToService(TLogDataModule& Module, quint64 UploadServer, QWidget* Parent = nullptr);
// The upload at log close: no window for the operator, no answers shown.
void UploadNotSentBeforeClose(TLogDataModule& Module, quint64 Service);
