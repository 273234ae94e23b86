#pragma once
// The host side of the contest plug-in interface: the callback table handed
// to every plug-in, the routines behind its entries, and the list of event
// handlers plug-ins register. Callbacks 4 to 11 act on windows, which the
// user interface provides through TPluginHostHooks at start-up. Plug-ins may
// call back from worker threads: there the getters answer empty and the
// actions are queued to the main thread, so no worker ever waits on the main
// thread while it holds the contest lock.

#include "contest/ContestPlugin.h"

#include <QString>

#include <functional>

struct TPluginHostHooks {
  std::function<QString()> GetQSOEntryCall;
  std::function<void(const QString& Call)> SetQSOEntryCall;
  // Empty while the QSO entry window is closed.
  std::function<QString(const QString& FieldName)> GetLogFieldText;
  std::function<void(const QString& FieldName, const QString& Text, bool OnlyIfEmpty, bool NotUseOnChangeEvent)>
      SetLogFieldText;
  std::function<void()> SaveQSO;
  std::function<QString()> GetActiveCall;
  std::function<int(const QString& Call, const QString& Band, const QString& Mode)> GetCallStatus;
  std::function<void(const QString& Call, const QString& Info, qint64 Freq, const QString& Mode, bool GoToFreq)>
      InsertSpot;
};
TPluginHostHooks& PluginHostHooks();

// Fills the table and creates the handler list; once, at start-up.
void InitHostFunctions();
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
