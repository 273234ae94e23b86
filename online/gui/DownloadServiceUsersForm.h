#pragma once
// `TDownloadServiceUsersForm` ("DownloadServiceUsers", caption "Users of"):
// the three user lists (LoTW, eQSL, Hamlog) on their pages, the active call
// selected in each, the switches that refresh a list at log start, and the
// pop-up menu that loads the active page's list from the web or a text
// file. The downloads themselves are online/ServiceUsers.h; this unit
// gives them their wait window and the window's renewal
// (TServiceUsersWaitWindow). Main thread only.

#include "controls/gui/CaptionPanelQZ.h"
#include "online/ServiceUsers.h"

#include <QHash>

class QAction;
class QCheckBox;
class QListView;
class QMenu;
class QStringListModel;
class QTabWidget;

class TDownloadServiceUsersForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  explicit TDownloadServiceUsersForm(QWidget* Parent = nullptr);
  ~TDownloadServiceUsersForm() override;

  // Selects Call in each list, no line where it is missing.
  void FindUser(const QString& Call);
  // Loads the lists from their files and shows their counts in the caption.
  void LoadLists();
  void ShowPage(TServiceUserList List);
  TServiceUserList ActiveList() const;
  int Count(TServiceUserList List) const;

  QTabWidget* UsersPageControl;
  QListView* ListBoxes[cServiceUserListCount];
  QCheckBox* AutoLoadBoxes[cServiceUserListCount];
  QMenu* MainPopupMenu;
  QAction* LoadFromTextFileMenu;
  QAction* LoadFromInetMenu;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void LoadFromTextFile();

  QStringListModel* FModels[cServiceUserListCount];
  QHash<QString, int> FRows[cServiceUserListCount];
};

// The open window, or null.
TDownloadServiceUsersForm* DownloadServiceUsersForm();

// A download's wait window with its break button, and the users window,
// when open, renewed afterwards.
class TServiceUsersWaitWindow final : public TServiceUsersWindow {
public:
  void ShowWait(const QString& Text) override;
  void HideWait() override;
  void RenewWindow(TServiceUserList List) override;
};

// Registers "TDownloadServiceUsersForm".
void RegisterDownloadServiceUsersForm();
