#pragma once
// Small text tests on call signs and references taken from spot comments,
// decoded text and entry fields, and the operator's list of selected calls
// whose spots are coloured specially. The text tests are pure and run on any
// thread (IsValidCall reads the country tables, see CountryLookup.h); the
// selected-calls list is changed and read on the main thread only.

#include <QString>
#include <QStringList>

#include <functional>

class TQZIniFile;

// True when Call equals Exception, or parses as a call of a call's shape.
bool IsValidCall(const QString& Call, const QString& Exception);
// The call named after "VIA" in Text ('QSL via k1abc' gives 'K1ABC'), or empty.
void ExtractViaCall(const QString& Text, QString& Call);
// Removes "/P", "/QRP" and the other removable suffixes until none is left.
void RemoveCallSuffixes(QString& Call);
// 3 to 12 characters and none of the words that look like calls in comments.
bool LooksLikeCall(const QString& Word);
// Ends with "/P", "/M" or "/MM".
bool IsPortableCall(const QString& Call);
// The leading run of "/", digits and upper-case letters of Text.
void LeadingCallChars(const QString& Text, QString& Call);
// NewPrefix + the rest of Call when Call begins with OldPrefix, else empty.
void ReplaceCallPrefix(const QString& Call, const QString& OldPrefix, const QString& NewPrefix, QString& Result);
// Empty, or a continent code, "-" and three digits ('EU-005').
bool IsValidIOTAReference(const QString& Text);
// The first IOTA reference written in Text ('EU 005' or 'EU005' forms too).
bool ExtractIOTAReference(const QString& Text, QString& Ref);
// Five characters with "-" as the third.
bool IsRDAReference(const QString& Text);

// ---- Selected calls ------------------------------------------------------------

// The settings stores the list lives in: the main settings file, and the
// current view's file used when the main file's
// ColorOfCountryStatus/SaveSelectedCallsInView is set. The owner of the
// settings sets them at start-up and when the view changes; null clears.
void SetSelectedCallsSettings(TQZIniFile* MainIni, TQZIniFile* ViewIni);
// Called after the list was reloaded, so the spot machine recolours its spots.
void SetSelectedCallsChangedHook(std::function<void()> Hook);

// Reloads the list from the settings and calls the hook.
void LoadSelectedCallsList();
// Writes the lines joined by ";" to the settings, then reloads the list.
void SaveSelectedCallsList(const QStringList& Strings);
// True when a line equals Call or matches it as a scanner mask. This and
// SelectedCallsList may be called from any thread; the rest from the main
// thread.
bool IsCallInSelectedList(const QString& Call);
QStringList SelectedCallsList();
