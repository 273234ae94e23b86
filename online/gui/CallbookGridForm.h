#pragma once
// `TCallbookGridForm`: what the grid-and-photo callbook windows (QRZ XML and
// the Russian QRZ callbook) share: the call panel with its buttons, a grid of
// answer elements (the short rows always, all with "Get full info"), the
// station's photo with its real-size viewer, and the pop-up menu of panels
// and options. A window adds its own name box and panels, then calls
// FinishCreate. Main thread only.

#include "online/CallbookLookup.h"
#include "online/gui/SearchInInternetForm.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QStringList>

#include <memory>

class QMenu;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class TPanelQZ;
class TStringGridQZ;

// A grid row: caption and answer element.
struct TCallbookGridRow {
  const char* Caption;
  const char* Element;
};

// What sets one grid window apart.
struct TCallbookGridKind {
  const TCallbookGridRow* Rows;
  int RowCount;
  int ShortRows;
  const QString& DisplayName;
  QString Section;        // view settings section ("QRZCOMForm")
  QString PictureFolder;  // where photos are saved
};

class TCallbookGridForm : public TSearchInInternetForm {
  Q_OBJECT

public:
  TCallbookGridForm(TOnlineWindowHost& Host, const TCallbookGridKind& Kind, QWidget* Parent);
  ~TCallbookGridForm() override;

  void ClearForm(const QString& Text) override;
  void SetGridRow();
  void ClearPicture();
  virtual void ArrangePanels();
  // Call box, caption and grid from a look-up answer.
  void ShowAnswer(const QString& InputCall, bool HomeCall, const QString& SearchCall, const QString& Answer);
  // Loads a picture by Source's extension; false when it is not one.
  bool ShowPhoto(const QByteArray& Data, const QString& Source);

  QWidget* CallPanel;
  QPushButton* SearchButton;
  QPushButton* InsertInLogButton;
  QPushButton* OpenUrlButton;
  QLineEdit* CallEdit;
  TStringGridQZ* DataGrid;
  QSplitter* PhotoSplitter;
  TPanelQZ* PhotoPanel;
  QMenu* MainPopupMenu;
  QMenu* SetVisiblePanelsMenu;
  QAction* GetFullInfoMenu;
  QAction* CallPanelMenu;
  QAction* DataGridMenu;
  QAction* PhotoPanelMenu;
  QAction* AutoSavePicMenu;
  QAction* FindOnlyHomeCallMenu;
  QAction* ShowRealSizeMenu;
  // The shown photo, null when none.
  std::unique_ptr<QImage> PhotoBitmap;

protected:
  // The window's own parts are in place: restores the saved Properties and
  // shows the empty form.
  void FinishCreate(const QStringList& Properties);
  QAction* AddCheckItem(QMenu* Menu, const char* Name, const QString& Caption, bool Checked);
  // Opens the pop-up menu on a right click in Target.
  void AddMenuTarget(QWidget* Target);
  void WriteViewFlag(const QString& Key, bool Value) const;
  QString Value(int Row) const;
  void SetValue(int Row, const QString& Text);
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

  QVBoxLayout* FLayout;
  QString FSearchCall;

private:
  void BuildCallPanel();
  void BuildMenu();
  void PaintPhoto(QPainter& Canvas);
  void ShowRealSize();

  const TCallbookGridKind FKind;
  QStringList FProperties;
};

// The photo panel of a grid window as its look-up thread asks for it,
// through the window's thread interface TWindow; every answer is "none"
// while the window is not open. Main thread only, like the window.
template <class TWindow>
class TCallbookPhotoPeer : public TWindow {
public:
  bool PhotoPanelVisible() override
  {
    const TCallbookGridForm* form = OpenForm();
    return form != nullptr && form->PhotoPanelMenu->isChecked();
  }
  bool AutoSavePicture() override
  {
    const TCallbookGridForm* form = OpenForm();
    return form != nullptr && form->AutoSavePicMenu->isChecked();
  }
  QString CallBoxText() override
  {
    const TCallbookGridForm* form = OpenForm();
    return form != nullptr ? form->CallEdit->text() : QString();
  }
  bool ShowPhoto(const QByteArray& Data, const QString& Source) override
  {
    TCallbookGridForm* form = OpenForm();
    return form != nullptr && form->ShowPhoto(Data, Source);
  }
  void ClearPicture() override
  {
    if (TCallbookGridForm* form = OpenForm()) {
      form->ClearPicture();
    }
  }

protected:
  // The open window; null while it is closed.
  virtual TCallbookGridForm* OpenForm() const = 0;
};
