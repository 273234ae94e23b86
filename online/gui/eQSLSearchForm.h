#pragma once
// `TeQSLSearchForm` ("eQSLSearch"): the eQSL member look-up window: five
// labelled lines of name, QTH, state, county and locator in a memo, and
// "Insert in log". Look-ups run on TGetCallDataFromeQSLSearchThread
// (online/eQSLSearch.h), which reaches this window through
// TeQSLSearchFormPeer. One window at a time (eQSLSearchForm()). Main thread
// only.

#include "online/eQSLSearch.h"
#include "online/gui/CallbookMemoForm.h"

// The window as its look-up threads see it: the open window, brought up by
// a result in automatic mode. Lives as long as the program, like its Host.
class TeQSLSearchFormPeer final : public TeQSLSearchWindow {
public:
  explicit TeQSLSearchFormPeer(TOnlineWindowHost& Host) : FHost(Host) {}

  TOnlineWindowHost& Host() const { return FHost; }
  // A look-up whose results come to this window and the QSO entry.
  std::unique_ptr<TThread> NewLookup(const QString& Call, bool ShowError);

  void ShowLookupResult(bool Force, const QString& Text) override;
  void ShowResult(const TGetCallDataFromeQSLSearchThread& Thread) override;

private:
  TOnlineWindowHost& FHost;
};

class TeQSLSearchForm : public TCallbookMemoForm {
  Q_OBJECT

public:
  explicit TeQSLSearchForm(TeQSLSearchFormPeer& Peer, QWidget* Parent = nullptr);

  void ShowResult(const TGetCallDataFromeQSLSearchThread& Thread);
  void SearchButtonClick() override;
  void InsertInLogButtonClick() override;

  QPushButton* InsertInLogButton;

private:
  TeQSLSearchFormPeer& FPeer;
};

TeQSLSearchForm* eQSLSearchForm();

// Registers "TeQSLSearchForm", made with Peer.
void RegistereQSLSearchForm(TeQSLSearchFormPeer& Peer);
