#pragma once
// `THamQTHForm` ("HamQTH"): the HamQTH callbook window: the answer's
// elements as "name = value" lines in a memo. Look-ups run on
// TGetCallDataFromHamQTHThread (online/HamQTH.h), which reaches this window
// through THamQTHFormPeer. One window at a time (HamQTHForm()). Main thread
// only.

#include "online/HamQTH.h"
#include "online/gui/CallbookMemoForm.h"

// The window as its look-up threads see it: the open window, brought up by
// a result in automatic mode. Lives as long as the program, like its Host.
class THamQTHFormPeer final : public THamQTHWindow {
public:
  explicit THamQTHFormPeer(TOnlineWindowHost& Host) : FHost(Host) {}

  TOnlineWindowHost& Host() const { return FHost; }
  // A look-up whose results come to this window and the QSO entry.
  std::unique_ptr<TThread> NewLookup(const QString& Login, bool ShowError, const QString& Call,
                                     const QString& Password);

  void ShowLookupResult(bool Force, const QString& Text) override;
  void ShowResult(const TGetCallDataFromHamQTHThread& Thread) override;

private:
  TOnlineWindowHost& FHost;
};

class THamQTHForm : public TCallbookMemoForm {
  Q_OBJECT

public:
  explicit THamQTHForm(THamQTHFormPeer& Peer, QWidget* Parent = nullptr);

  void ShowResult(const TGetCallDataFromHamQTHThread& Thread);
  void SearchButtonClick() override;

private:
  THamQTHFormPeer& FPeer;
};

THamQTHForm* HamQTHForm();

// Registers "THamQTHForm", made with Peer.
void RegisterHamQTHForm(THamQTHFormPeer& Peer);
