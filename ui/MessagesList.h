#pragma once
// The pending texts of the "Information and messages" window: any thread
// adds a text with AddMessage; the window takes all pending texts at once on
// the main thread when it is notified. Until the window registers its
// notifier the texts only wait in the list.

#include "Utils/LockRes.h"

#include <QString>

#include <functional>

// The program-wide pending list (no maximum).
TThreadsafeStringList& PendingMessages();

// Called after each added text with Show; the window posts itself the
// notice from here (any thread) and, on the main thread, handles it at once.
void SetMessagesWindowNotifier(std::function<void(bool Show)> Notifier);

// Appends Text to the pending list and notifies the window. Any thread.
void AddMessage(const QString& Text, bool Show);
