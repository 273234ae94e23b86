#pragma once
// `TQRZCOMForm` ("QRZCOM"): the QRZ XML callbook window: the grid-and-photo
// window (TCallbookGridForm) with the "Use full name" box and the first
// paragraph of the station's biography. Look-ups run on
// TGetCallDataFromQRZcomThread (online/QRZcom.h), which reaches this window
// through QRZcomWindowHooks(), registered by RegisterQRZCOMForm. One window
// at a time (QRZCOMForm()). Main thread only.

#include "online/gui/CallbookGridForm.h"

class QCheckBox;
class QPlainTextEdit;
class TGetCallDataFromQRZcomThread;

// The grid rows; the first 13 always show.
using TQRZcomGridRow = TCallbookGridRow;
constexpr int cQRZcomShortRows = 13;
constexpr int cQRZcomRows = 39;
extern const TQRZcomGridRow cQRZcomGridRows[cQRZcomRows];

class TQRZCOMForm : public TCallbookGridForm {
  Q_OBJECT

public:
  explicit TQRZCOMForm(QWidget* Parent = nullptr);

  void ClearForm(const QString& Text) override;
  void ArrangePanels() override;
  // The result hand-off: call box, caption and grid from the thread.
  void ShowResult(const TGetCallDataFromQRZcomThread& Thread);
  void OpenUrlButtonClick();
  void SearchButtonClick() override;
  void InsertInLogButtonClick() override;

  QCheckBox* FullNameCheckBox;
  QPlainTextEdit* InfoMemo;
  QAction* InfoPanelMenu;
  QAction* SavePageCodeMenu;

private:
  // The values "Insert in log" takes: what the grid shows.
  TCallbookValues GridValues() const;
};

// The open window, or null.
TQRZCOMForm* QRZCOMForm();

// Registers "TQRZCOMForm" and the look-up thread's window hooks.
void RegisterQRZCOMForm();
