#pragma once
// `TQRZRUForm` ("QRZRU"): the Russian QRZ callbook window: the grid-and-photo
// window (TCallbookGridForm) with the `Use "English" Name` box and 31 rows.
// Look-ups run on TGetCallDataFromQRZruThread (online/QRZru.h), which
// reaches this window through QRZruWindowHooks(), registered by
// RegisterQRZRUForm. One window at a time (QRZRUForm()). Main thread only.

#include "online/gui/CallbookGridForm.h"

class QCheckBox;
class TGetCallDataFromQRZruThread;

// The grid rows; the first 11 always show.
constexpr int cQRZruShortRows = 11;
constexpr int cQRZruRows = 31;
extern const TCallbookGridRow cQRZruGridRows[cQRZruRows];

class TQRZRUForm : public TCallbookGridForm {
  Q_OBJECT

public:
  explicit TQRZRUForm(QWidget* Parent = nullptr);

  void ShowResult(const TGetCallDataFromQRZruThread& Thread);
  void OpenUrlButtonClick();
  void SearchButtonClick() override;
  void InsertInLogButtonClick() override;

  QCheckBox* ENameCheckBox;
};

// The open window, or null.
TQRZRUForm* QRZRUForm();

// Registers "TQRZRUForm" and the look-up thread's window hooks.
void RegisterQRZRUForm();
