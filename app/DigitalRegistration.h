#pragma once
// The decoder links and the broadcast listener meet the program. Called at
// start-up, main thread.

#include "digital/BroadcastDataUnit.h"
#include "digital/DigitalLinks.h"
#include "ui/gui/ExtProgMenu.h"

// What the decoder links ask of the program (the open log, the QSO entry
// window), the TDigitalLinks they are made with, its signals connected to
// the windows, the log and the radios (ConnectDigitalLinks), and the
// decoder menu's bridge to the links. The broadcast listener is made with
// it. Made once before the main form; outlives every link.
class TProgramDigitalLinks final : public TDigitalLinksPeer {
public:
  TProgramDigitalLinks();
  ~TProgramDigitalLinks() override;

  TDigitalLinks& Links() { return FLinks; }

  TLogDataModule* LogModule() const override;
  TQSOSave* QSOSave() const override;
  bool QSOEntryOpen() const override;
  QStringList VisibleLogFields() const override;
  QString EntryFieldText(const QString& FieldName) const override;

private:
  TDigitalLinks FLinks;
  TDecoderLinkBridge FBridge;
  TBroadcastDataServerMaker FBroadcastServers;
};

// What the links tell reaches the messages window, the start-up report, the
// QSO entry, the log grid, the decoder menu, the main window's view, the
// decodes window, the active radio and the spot machine.
void ConnectDigitalLinks(TDigitalLinks& Links);
