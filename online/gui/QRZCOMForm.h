#pragma once
// `TQRZCOMForm` ("QRZCOM"): the QRZ XML callbook window: the grid-and-photo
// window (TCallbookGridForm) with the "Use full name" box and the first
// paragraph of the station's biography. Look-ups run on
// TGetCallDataFromQRZcomThread (online/QRZcom.h), which reaches this window
// through TQRZCOMFormPeer. One window at a time (QRZCOMForm()). Main thread
// only.

#include "online/QRZcom.h"
#include "online/gui/CallbookGridForm.h"

class QCheckBox;
class QPlainTextEdit;

// The window as its look-up threads see it: the open window, brought up by
// a result in automatic mode. Lives as long as the program, like its Host.
class TQRZCOMFormPeer final : public TCallbookPhotoPeer<TQRZcomWindow> {
public:
  explicit TQRZCOMFormPeer(TOnlineWindowHost& Host) : FHost(Host) {}

  TOnlineWindowHost& Host() const { return FHost; }
  // A look-up whose results come to this window and the QSO entry.
  std::unique_ptr<TThread> NewLookup(const QString& Login, bool ShowError, const QString& Call,
                                     const QString& Password);

  void ShowLookupResult(bool Force, const QString& Text) override;
  void ShowResult(const TGetCallDataFromQRZcomThread& Thread) override;
  bool SavePageCode() override;
  bool InfoMemoVisible() override;
  void ShowBiography(const QString& Text) override;

private:
  TCallbookGridForm* OpenForm() const override;

  TOnlineWindowHost& FHost;
};

// The grid rows; the first 13 always show.
using TQRZcomGridRow = TCallbookGridRow;
constexpr int cQRZcomShortRows = 13;
constexpr int cQRZcomRows = 39;
extern const TQRZcomGridRow cQRZcomGridRows[cQRZcomRows];

class TQRZCOMForm : public TCallbookGridForm {
  Q_OBJECT

public:
  explicit TQRZCOMForm(TQRZCOMFormPeer& Peer, QWidget* Parent = nullptr);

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

  TQRZCOMFormPeer& FPeer;
};

// The open window, or null.
TQRZCOMForm* QRZCOMForm();

// Registers "TQRZCOMForm", made with Peer.
void RegisterQRZCOMForm(TQRZCOMFormPeer& Peer);
