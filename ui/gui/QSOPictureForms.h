#pragma once
// The windows of QSO pictures: "Show photo" (`TPhotoForm`) shows, loads,
// saves, clears and exports the picture of the log grid's current QSO and
// follows it; "QSL Scanning tool" (`TTwainForm`) scans a card through the
// scanner interface (platform/Scanner.h), turns it and stores it with the
// QSO or in a file; `TViewPictureForm` shows a callbook photo at full size.
// Main thread only.

#include "platform/Scanner.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTimer;
class TLogDataModule;

using TCurrentKey = std::function<qint64()>;

class TPhotoForm : public QDialog {
public:
  TPhotoForm(TLogDataModule& Module, TCurrentKey CurrentKey, QWidget* Parent = nullptr);
  ~TPhotoForm() override;

  QLabel* ImageLabel;
  QCheckBox* SaveOnlyLinkCheckBox;
  QPushButton* LoadButton;
  QPushButton* SaveButton;
  QPushButton* ClearButton;
  QPushButton* SaveToFileButton;
  QPushButton* CloseButton;

  // Shows the picture of the QSO KeyField ("No Picture" without one).
  void ShowPicture(qint64 KeyField);
  // "Load from file": the file waits for "Save" (the link or the bytes as
  // the link box says); "Close" drops it.
  void LoadFromFile(const QString& FileName);
  void SaveButtonClick();
  void ClearButtonClick();
  bool SaveToFile(const QString& FileName);

protected:
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  void FollowCurrentQSO();
  void ShowImage(const QImage& Image);

  TLogDataModule& FModule;
  TCurrentKey FCurrentKey;
  qint64 FKeyField = -1;
  QImage FImage;
  QString FPendingFile;
  QTimer* FFollowTimer;
};

class TTwainForm : public QDialog {
public:
  TTwainForm(TLogDataModule& Module, TCurrentKey CurrentKey, const QString& DataFolder, QWidget* Parent = nullptr);
  ~TTwainForm() override;

  QComboBox* cbSource;
  QPushButton* ScanButton;
  QPushButton* AdditionalButton;
  QPushButton* RotPlusButton;
  QPushButton* RotMinusButton;
  QPushButton* SaveAsButton;
  QPushButton* SaveToLogButton;
  QStatusBar* StatusBar;
  QLabel* StatusPanel1;
  QLabel* StatusPanel2;
  QScrollArea* ContainImage;
  QLabel* ImageLabel;
  QWidget* pnAdditional;
  QComboBox* cbDPI;
  QComboBox* cbColor;
  QCheckBox* cbShowUI;
  QTimer* tmScan;

  // "", "idle", "start", "scan", "done" or "error".
  QString scanState;
  QString errorText;
  QImage Image;
  TScanner Scanner;

  void ScanButtonClick();
  // One tick of the scan timer: moves the state machine on.
  void ScanTimerTick();
  void Rotate(bool Clockwise);
  bool SaveToLog();
  bool SaveAs(const QString& FileName);

private:
  void UpdateButtons();
  void ShowImage();

  TLogDataModule& FModule;
  TCurrentKey FCurrentKey;
  QString FScanFolder;
  QString FScanFile;
};

class TViewPictureForm : public QDialog {
public:
  TViewPictureForm(const QImage& Picture, bool Shrink, QWidget* Parent = nullptr);

  QImage Picture;
  bool Shrink;
  // Folder and file name the save dialog starts with.
  QString SaveFolder;
  QString SaveFileName;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
};

// Set by a key or "Close photo" in TViewPictureForm: the callbook windows do
// not open it again until the mouse has left their photo.
bool& ViewPictureClosedByOperator();

// Registers TPhotoForm and TTwainForm with the window factory.
void RegisterQSOPictureForms(std::function<TLogDataModule*()> ModuleOf, TCurrentKey CurrentKey);
