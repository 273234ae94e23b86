#pragma once
// The DX information windows (Club Log search, 425 DX News search and
// calendar, announced operations, QSL-manager look-ups): their classes, the
// program's side they use, and their part in the internet look-up timer.

#include "Utils/ThreadHelper.h"

#include <QString>

#include <memory>

void RegisterDXInfoWindows();

// The timers' Club Log request for Call, created suspended.
std::unique_ptr<TThread> NewClublogLookUp(const QString& Call, bool ShowError);
// The Club Log window's result is cleared.
void ClearClublogWindow();
// The 425 DX News search and the QSL-manager directory follow Call.
void FollowLookedUpCall(const QString& Call);
