#pragma once
// Queries of the operating system for the main program and the helpers:
// serial and parallel ports (from /sys and /dev), folders, environment
// placeholders, host name and address, and a few small checks. Stateless
// free functions, safe on any thread.

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>

// Clears Strings. With Present, the serial ports present on this machine
// (device paths); otherwise the 30 standard serial device names.
void GetComPortList(QStringList& Strings, bool Present);
// Appends the parallel ports that can be opened for reading and writing.
void GetLptPortList(QStringList& Strings);

// The folder for temporary files and the user's local data folder, each
// with a trailing "/"; GetProgramFilesDir is the folder programs are
// installed under.
QString GetTempDir();
QString GetLocalAppDataDir();
QString GetProgramFilesDir();

// Replaces the placeholders %TEMP%, %USERNAME%, ... (case-sensitive) by the
// environment variables of those names; an undefined one gives "".
QString ExpandEnvPlaceholders(const QString& Text);

bool IsRunUnderDebugger();
// The build time of an executable (its modification time, UTC); the second
// form for the running program.
QDateTime GetExeLinkTime(const QString& FileName);
QDateTime GetOwnLinkTime();

bool IsValidIPv4(const QString& Text);
QString GetLocalHostName();
// The first IPv4 address of this machine that is not a loopback address,
// "127.0.0.1" when there is none.
QString GetLocalIPAddress();
bool HasLocalIPAddress();

quint64 AbsDiffUInt64(quint64 A, quint64 B);
// True unless B lies wholly beside, above or below A; touching overlaps.
bool RectsOverlap(const QRect& A, const QRect& B);
