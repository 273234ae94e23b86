#pragma once
// The log grid's commands on the active log, without windows: QSL and print
// marks of one QSO or of the selected QSOs, selecting, deleting, the printed
// cards, bookmarks, the QSL card count and starting the label program. Every
// change of many QSOs is one transaction: it happens whole or, on an error,
// not at all (TSqlError is thrown and the log stays as it was). Main thread
// only (the log connection's thread). Values are always bound, never written
// into SQL; field names come from the log field model only.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

class TLogDataModule;
class TQZIniFile;

using TFieldValues = std::vector<std::pair<QString, QVariant>>;

// Sets Fields of the QSO KeyField in the active log. TSqlError for an
// unknown field or a failed statement.
void SetQSOFields(TLogDataModule& Module, qint64 KeyField, const TFieldValues& Fields);
// Sets Fields of every QSO whose SelectField is True; the number changed.
int SetSelectedQSOFields(TLogDataModule& Module, const TFieldValues& Fields);
// SelectField of every QSO that passes the log's current filter.
int SetAllSelected(TLogDataModule& Module, bool Value);
// QSLR and QSLS of every QSO of the log with this call.
int SetQSLForCall(TLogDataModule& Module, const QString& Call);
// Every QSO in print state "P": QSLS True, QSLS_Date Today (day number),
// PrintQueue empty.
int SetPrintedQSLAsSent(TLogDataModule& Module, double Today);
int DeleteSelectedQSOs(TLogDataModule& Module);
bool DeleteQSO(TLogDataModule& Module, qint64 KeyField);
// QSOs whose SelectField is True, and their calls in call order.
int CountSelectedQSO(TLogDataModule& Module);
QStringList SelectedCalls(TLogDataModule& Module);

// QSL cards for calls in call order, QSOOnQSL QSOs at most on one card.
int QSLCardCount(const QStringList& SortedCalls, int QSOOnQSL);
// "Selected n QSOs" and/or "QSL Count: m" as the status bar shows them.
QString SelectedStatusText(bool ShowSelected, bool ShowQSLCount, int Selected, int QSLCount);

// The bookmarks [BookMarks] BookMark0 .. BookMark9 of the main settings.
void SetBookMark(TQZIniFile& Settings, int Number, qint64 KeyField);
qint64 BookMark(const TQZIniFile& Settings, int Number);

// Starts the label program with the form file and the ADIF file as two
// arguments (no shell); false when it could not be started.
bool StartLabelProgram(const QString& Program, const QString& FormFile, const QString& AdifFile);

// The whole day number of the local date (day 0 is 30 December 1899).
double TodayDateSerial();
