#pragma once
// The host side of the contest plug-in interface: the callback table handed
// to every plug-in, the routines behind its entries, and the list of event
// handlers plug-ins register. Callbacks 4 to 11 act on windows, which the
// program provides through TPluginHostPeer, handed in once at start-up.
// Plug-ins may call back from worker threads: there the getters answer empty
// and the actions are queued to the main thread, so no worker ever waits on
// the main thread while it holds the contest lock.

#include "contest/ContestPlugin.h"

#include <QString>

// The windows the plug-ins' callbacks reach: the QSO entry, the active call
// and the spots. Main thread only.
class TPluginHostPeer {
public:
  virtual ~TPluginHostPeer() = default;
  virtual QString QSOEntryCall() = 0;
  virtual void SetQSOEntryCall(const QString& Call) = 0;
  // Empty while the QSO entry window is closed.
  virtual QString LogFieldText(const QString& FieldName) = 0;
  virtual void SetLogFieldText(const QString& FieldName, const QString& Text, bool OnlyIfEmpty,
                               bool NotUseOnChangeEvent) = 0;
  virtual void SaveQSO() = 0;
  virtual QString ActiveCall() = 0;
  virtual int CallStatus(const QString& Call, const QString& Band, const QString& Mode) = 0;
  virtual void InsertSpot(const QString& Call, const QString& Info, qint64 Freq, const QString& Mode,
                          bool GoToFreq) = 0;
};

// Fills the table and creates the handler list; once, at start-up. Without
// a peer (or after InitHostFunctions(nullptr)) the window callbacks answer
// empty and do nothing; the peer must outlive its use.
void InitHostFunctions(TPluginHostPeer* Peer = nullptr);
const THostFunctions& HostFunctions();
// Calls every registered handler, in registration order, with Code (main
// thread: 1 active call, 2 entry call, 3 cursor moved, 4 after post, 5
// before post).
void NotifyPlugins(int Code);
// Forgets the handlers; at program end.
void FinalizePluginHost();
// Forgets the handlers that lie in the library that holds Symbol, before it
// is unloaded, so no event calls into unmapped code.
void ForgetNotifyHandlersOf(const void* Symbol);
