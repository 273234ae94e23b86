#pragma once
// `TQRZCOMForm` ("QRZCOM"): the QRZ XML callbook window: a call panel, a grid
// of the answer's fields, the station's photo and the first paragraph of its
// biography. Look-ups run on TGetCallDataFromQRZcomThread (online/QRZcom.h),
// which reaches this window through QRZcomWindowHooks(), registered by
// RegisterQRZCOMForm. One window at a time (QRZCOMForm()). Main thread only.

#include "online/CallbookLookup.h"
#include "online/gui/SearchInInternetForm.h"

#include <QImage>

#include <memory>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class TGetCallDataFromQRZcomThread;
class TPanelQZ;
class TStringGridQZ;

// The grid rows: caption and answer element; the first 13 always show.
struct TQRZcomGridRow {
  const char* Caption;
  const char* Element;
};
constexpr int cQRZcomShortRows = 13;
constexpr int cQRZcomRows = 39;
extern const TQRZcomGridRow cQRZcomGridRows[cQRZcomRows];

class TQRZCOMForm : public TSearchInInternetForm {
  Q_OBJECT

public:
  explicit TQRZCOMForm(QWidget* Parent = nullptr);
  ~TQRZCOMForm() override;

  void ClearForm(const QString& Text) override;
  void SetGridRow();
  void ClearPicture();
  void ArrangePanels();
  // The result hand-off: call box, caption and grid from the thread.
  void ShowResult(const TGetCallDataFromQRZcomThread& Thread);
  // Loads a picture by Source's extension; false when it is not one.
  bool ShowPhoto(const QByteArray& Data, const QString& Source);
  void OpenUrlButtonClick();
  void SearchButtonClick() override;
  void InsertInLogButtonClick() override;

  QWidget* CallPanel;
  QPushButton* SearchButton;
  QPushButton* InsertInLogButton;
  QPushButton* OpenUrlButton;
  QLineEdit* CallEdit;
  QCheckBox* FullNameCheckBox;
  QPlainTextEdit* InfoMemo;
  TStringGridQZ* DataGrid;
  QSplitter* PhotoSplitter;
  TPanelQZ* PhotoPanel;
  QMenu* MainPopupMenu;
  QAction* GetFullInfoMenu;
  QAction* CallPanelMenu;
  QAction* InfoPanelMenu;
  QAction* DataGridMenu;
  QAction* PhotoPanelMenu;
  QAction* AutoSavePicMenu;
  QAction* FindOnlyHomeCallMenu;
  QAction* ShowRealSizeMenu;
  QAction* SavePageCodeMenu;
  // The shown photo, null when none.
  std::unique_ptr<QImage> PhotoBitmap;

protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildCallPanel();
  void BuildMenu();
  QAction* AddCheckItem(QMenu* Menu, const char* Name, const QString& Caption, bool Checked);
  void PaintPhoto(QPainter& Canvas);
  void ShowRealSize();
  // The values "Insert in log" takes: what the grid shows.
  TCallbookValues GridValues() const;
  QString Value(int Row) const;
  void SetValue(int Row, const QString& Text);

  QString FSearchCall;
};

// The open window, or null.
TQRZCOMForm* QRZCOMForm();

// Registers "TQRZCOMForm" and the look-up thread's window hooks.
void RegisterQRZCOMForm();
