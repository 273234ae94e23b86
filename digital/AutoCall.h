#pragma once
// The auto call's choices: the wanted country statuses (a mask of status
// bits) and the call alarm list, kept in section `AutoCallSetup` of the view
// settings, and the matching of a call against the list. The decodes window
// loads them when it is created and again after the setup dialog saved
// them. Main thread only.

#include <QString>
#include <QStringList>

#include <vector>

class TQZIniFile;

inline const QString AutoCallSection = QStringLiteral("AutoCallSetup");
inline const QString AutoCallCallsKey = QStringLiteral("Calls");

// One wanted status of the auto call: its settings key, default, status
// bit and checkbox caption.
struct TAutoCallStatus {
  const char* Key;
  bool Default;
  quint32 Bit;
  const char* Caption;
};
const std::vector<TAutoCallStatus>& AutoCallStatuses();

// The mask of the statuses checked in IniFile (defaults when IniFile is null).
quint64 ReadAutoCallMask(const TQZIniFile* IniFile);
// The call alarm list of IniFile, "Calls" split at ";" without empty entries.
QStringList ReadAutoCallList(const TQZIniFile* IniFile);
void WriteAutoCallList(TQZIniFile& IniFile, const QStringList& Calls);

// The program-wide mask and list, read from IniFile.
void LoadAutoCallSetup(const TQZIniFile* IniFile);
quint64 AutoCallMask();
const QStringList& AutoCallList();

// Call matches Mask: equal, or as a file-name mask ("*" any run, "?" any one
// character, "[..]" one of a set), letters without regard to case. A "["
// without its "]" is an ordinary character.
bool CallMatchesMask(const QString& Call, const QString& Mask);
// Call matches an entry of List.
bool IsAlarmListCall(const QString& Call, const QStringList& List);
