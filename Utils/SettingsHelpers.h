#pragma once
// Routines that combine the settings with the running log: the logs chosen
// for a search, filtering a list by Boolean keys and the log-in of a web
// service. Main thread (they read the registered settings stores and the
// open log through the log store's registered services).

#include <QString>
#include <QStringList>

class TQZIniFile;

// The list "Logs_" + base name + "_" + log name of Section in the current
// view's settings, without the logs the open base no longer holds; the
// current log when nothing is left.
void ReadLogsList(const QString& Section, QStringList& Strings);
// Stores the list ReadLogsList reads.
void WriteLogsList(const QString& Section, const QStringList& Strings);

// Keeps the items whose Boolean key of the same name in Section is true
// (missing keys count as true); when none would be kept, List stays whole.
void FilterListByIniBools(const TQZIniFile& IniFile, const QString& Section, QStringList& List);

// "Login" and "Password" of a web service's section in the service settings,
// both HTML-encoded. The password may be stored protected (ProtectedData.h).
// False, after the box that tells where to set them, when either is blank.
bool ReadCallbookLogin(const QString& Section, QString& Login, QString& Password);
// Stores the password of a service section in protected form.
void WriteCallbookPassword(const QString& Section, const QString& Password);
