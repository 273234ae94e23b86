#pragma once
// The four online callbooks as the timers and the manual editor ask them:
// the service's identifier for the timers, its name in CallBook/InetQueue
// (the settings dialog writes the display names), its login section (none
// for eQSL) and its blocking look-up. Any thread; the login read shows its
// message on the main thread only.

#include "online/CallbookLookup.h"

#include <QString>

#include <vector>

struct TOnlineCallbook {
  const QString& Id;
  const QString& Name;
  const char* LoginSection;
  bool (*Find)(const QString& Login, const QString& Password, const QString& Call, TCallbookValues& Values);
};

// The callbooks in the order QRZ.com, QRZ.ru, HamQTH, eQSL.
inline constexpr int OnlineCallbookCount = 4;
const TOnlineCallbook& OnlineCallbookAt(int Index);
// The callbook of that identifier or queue name, letter case ignored; null
// when none.
const TOnlineCallbook* OnlineCallbookNamed(const QString& Name);
// The callbooks of CallBook/InetQueue of the main settings in that order,
// each once (the four when the list is not set).
std::vector<const TOnlineCallbook*> QueuedOnlineCallbooks();
// The service's login; false (after ReadCallbookLogin's message) when it is
// incomplete. eQSL needs none.
bool OnlineCallbookLogin(const TOnlineCallbook& Service, QString& Login, QString& Password);
