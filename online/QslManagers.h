#pragma once
// The QSL-manager look-ups: the QSL-manager directory's answer for one call
// (managers with year and source), the QSL-information service's answer
// (one manager), and the rule by which a found manager extends or starts a
// period of the local manager table. Readers take the page text and return
// values; the windows and the databases stay out.

#include <QString>

#include <vector>

// The services' base addresses ([QslDir] and [QSLInfoDe] ServiceAddress).
QString QslDirAddress();
QString QSLInfoDeAddress();

// ---- QSL-manager directory

extern const QString cManagerNotFound;  // "Manager not found"

QString QslDirURL(const QString& Base, const QString& Call);

struct TQslDirManager {
  QString Manager, Year, InfoBy;
};

// The managers the answer lists for Call; false when the answer is not the
// one for Call (its heading is missing).
bool ParseQslDirPage(const QString& Page, const QString& Call, std::vector<TQslDirManager>& Managers);
// False for an empty manager, "NOT FOUND" and the placeholder row.
bool IsInsertableManager(const QString& Manager);

// ---- QSL-information service

QString QSLInfoDeURL(const QString& Base, const QString& Call);
// The manager of an answer: its first line, upper case, cut at the first
// blank and without a trailing ":"; empty for an empty answer or "Nothing
// found!".
QString ParseQSLInfoDeAnswer(const QString& Text);

// ---- Periods of the local manager table

struct TManagerPeriod {
  qint64 Key = 0;
  QString Manager;
  double FromDate = 0, ToDate = 0;
};

// Which period a manager found today goes into: the key of the latest
// period (by ToDate) when it has the same manager, to be extended to today;
// -1 when a new period starts today.
qint64 PeriodToExtend(const std::vector<TManagerPeriod>& Periods, const QString& Manager);
