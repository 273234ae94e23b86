#pragma once
// `TCallbookMemoForm`: what the memo callbook windows (HamQTH and the eQSL
// member look-up) share: the call panel, the memo filling the window, a
// status bar, and the pop-up menu with "Automatically show/hide", "Find only
// home call" and, while memo text is selected, the copy items that put the
// selection into the clipboard or a line of the QSO entry. Main thread only.

#include "online/gui/SearchInInternetForm.h"

#include <QList>
#include <QPair>
#include <QStringList>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

// The QSO entry's shown log fields (index and name), empty without one; set
// by the window layer.
class TCallbookMemoForm : public TSearchInInternetForm {
  Q_OBJECT

public:
  // Section: the view settings section ("HamQTHForm").
  TCallbookMemoForm(TOnlineWindowHost& Host, const QString& Section, QWidget* Parent);
  ~TCallbookMemoForm() override;

  // Empties the call box, sets the caption and puts Text into the memo.
  void ClearForm(const QString& Text) override;
  // Fills the pop-up menu for the memo's selection.
  void BuildCopyMenu();

  QWidget* Panel1;
  QLineEdit* CallEdit;
  QPushButton* SearchButton;
  QPlainTextEdit* Memo;
  QStatusBar* StatusBar;
  QMenu* MainPopupMenu;
  QAction* FindOnlyHomeCallMenu;

protected:
  // The window's own parts are in place: restores its saved state and shows
  // the empty form with the caption ClearCaption.
  void FinishCreate(const QString& ClearCaption);
  QHBoxLayout* PanelLayout();
  void showEvent(QShowEvent* Event) override;
  // A double click that selects memo text opens the copy menu there.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void CopySelection(int Field);

  const QString FSection;
  QString FClearCaption;
  QList<QAction*> FCopyItems;
};
