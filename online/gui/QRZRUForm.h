#pragma once
// `TQRZRUForm` ("QRZRU"): the Russian QRZ callbook window: the grid-and-photo
// window (TCallbookGridForm) with the `Use "English" Name` box and 31 rows.
// Look-ups run on TGetCallDataFromQRZruThread (online/QRZru.h), which
// reaches this window through TQRZRUFormPeer. One window at a time
// (QRZRUForm()). Main thread only.

#include "online/QRZru.h"
#include "online/gui/CallbookGridForm.h"

class QCheckBox;

// The window as its look-up threads see it: the open window, brought up by
// a result in automatic mode. Lives as long as the program, like its Host.
class TQRZRUFormPeer final : public TCallbookPhotoPeer<TQRZruWindow> {
public:
  explicit TQRZRUFormPeer(TOnlineWindowHost& Host) : FHost(Host) {}

  TOnlineWindowHost& Host() const { return FHost; }
  // A look-up whose results come to this window and the QSO entry.
  std::unique_ptr<TThread> NewLookup(const QString& Login, bool ShowError, const QString& Call,
                                     const QString& Password);

  void ShowLookupResult(bool Force, const QString& Text) override;
  void ShowResult(const TGetCallDataFromQRZruThread& Thread) override;

private:
  TCallbookGridForm* OpenForm() const override;

  TOnlineWindowHost& FHost;
};

// The grid rows; the first 11 always show.
constexpr int cQRZruShortRows = 11;
constexpr int cQRZruRows = 31;
extern const TCallbookGridRow cQRZruGridRows[cQRZruRows];

class TQRZRUForm : public TCallbookGridForm {
  Q_OBJECT

public:
  explicit TQRZRUForm(TQRZRUFormPeer& Peer, QWidget* Parent = nullptr);

  void ShowResult(const TGetCallDataFromQRZruThread& Thread);
  void OpenUrlButtonClick();
  void SearchButtonClick() override;
  void InsertInLogButtonClick() override;

  QCheckBox* ENameCheckBox;

private:
  TQRZRUFormPeer& FPeer;
};

// The open window, or null.
TQRZRUForm* QRZRUForm();

// Registers "TQRZRUForm", made with Peer.
void RegisterQRZRUForm(TQRZRUFormPeer& Peer);
