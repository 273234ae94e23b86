#pragma once
// `TClublogForm` ("Clublog"): the Club Log log search of a DX station for
// the own call: the QSOs the DX station's log holds, and the button that
// opens the page's QSL-request link in the browser. The browser logs in on
// the service's own log-in page, where the operator signs in: the program
// keeps no copy of the account anywhere. One window at a time
// (ClublogForm()). Main thread only.

#include "online/Clublog.h"
#include "online/gui/SearchInInternetForm.h"
#include "platform/MessageBus.h"

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TDownloadProgress;
class TStringGridQZ;

// The window as its look-up threads see it. Lives as long as the program,
// like its Host.
class TClublogFormPeer final : public TClublogWindow {
public:
  explicit TClublogFormPeer(TOnlineWindowHost& Host) : FHost(Host) {}

  TOnlineWindowHost& Host() const { return FHost; }
  // A look-up whose result comes to this window.
  std::unique_ptr<TThread> NewLookup(const QString& DXCall, const QString& MyCall, bool ShowError);

  TWindowHandle ProgressWindow() override;
  // The completion step of every Club Log look-up: the unknown call goes to
  // the window through ShowLookupResult; otherwise, with automatic show, the
  // window is opened, and the window (when open) shows the result.
  void ShowResult(const TGetCallDataFromClublogThread& Thread) override;

private:
  TOnlineWindowHost& FHost;
};

class TClublogForm : public TSearchInInternetForm {
  Q_OBJECT

public:
  explicit TClublogForm(TClublogFormPeer& Peer, QWidget* Parent = nullptr);
  ~TClublogForm() override;

  void ClearForm(const QString& Text) override;
  void SearchButtonClick() override;
  // The completion step of a look-up whose result this window shows.
  void ShowResult(const TGetCallDataFromClublogThread& Thread);
  void OpenURLButtonClick();
  void RequestQSLButtonClick();
  TWindowHandle ProgressHandle() const;

  QLineEdit* DXCallEdit;
  QLineEdit* MyCallEdit;
  QPushButton* SearchButton;
  QPushButton* OpenURLButton;
  QPushButton* RequestQSLButton;
  TStringGridQZ* QSOGrid;
  QLabel* InfoLabel;
  QMenu* MainPopupMenu;

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void BuildTopPanel(QWidget* Parent);
  void FillGrid(const std::vector<QStringList>& Rows);
  void ShowRequestLink(const QString& Link);
  // Opens the service's log-in page, then Target.
  void OpenAfterLogin(const QString& Target);

  TClublogFormPeer& FPeer;
  TDownloadProgress* FProgress;
};

// The open window, or null.
TClublogForm* ClublogForm();

// Registers "TClublogForm", made with Peer.
void RegisterClublogForm(TClublogFormPeer& Peer);
