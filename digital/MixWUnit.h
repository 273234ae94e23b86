#pragma once
// The link to MixW through a DDE conversation (service "MixW", topic "QSO";
// platform/DDEClient.h, platform/DDEClientItem.h): MixW reports changes of
// its QSO fields, which go into the QSO entry, and its save command saves
// the entry's QSO. The conversation is tried once, at the first tick after
// the program is watched; this system has no DDE, so it says so once and
// the link exchanges nothing. Main thread only.

#include "digital/UseExtPrograms.h"
#include "platform/DDEClientItem.h"

#include <memory>
#include <vector>

class TMixW_ExtProg : public TExtProgData {
public:
  explicit TMixW_ExtProg(TDigitalLinks& Links);
  // `Destroy`: the items and the conversation end before the base ends the
  // link.
  ~TMixW_ExtProg() override;

  // Reads section "MixW", arms the link and starts the watch.
  void Start();
  QString MixW_ExeName() const { return FMixW_ExeName; }
  bool Conversing() const { return !MixWClientItem.empty(); }
  // `TimerProc`: one tick of the watch.
  void TimerProc();

  // A change of MixW's item Item (its name) to Text.
  void ItemChanged(const QString& Item, const QString& Text);

private:
  void OpenConversation();
  void TakeCall(const QString& Call);

  std::unique_ptr<TDDEClientConv> MixWDdeClientConv;
  std::vector<std::unique_ptr<TDDEClientItem>> MixWClientItem;
  QString FMixW_ExeName;
  // The last call taken over from MixW.
  QString FLastMixWCall;
};
