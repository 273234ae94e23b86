#pragma once
// The log grid's commands on the active log, without windows: QSL and print
// marks of one QSO or of the selected QSOs, selecting, deleting, the print
// queue and the label program, copying QSOs into another log, files stored
// with a QSO, bookmarks, the QSL card count and the group edit values. Every
// change of many QSOs is one transaction: it happens whole or, on an error,
// not at all (TSqlError is thrown and the log stays as it was). Main thread
// only (the log connection's thread). Values are always bound, never written
// into SQL; field names come from the log field model only.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class TLogDataModule;
class TLogFilter;
class TQZIniFile;
struct TQSLStatusSettings;

using TFieldValues = std::vector<std::pair<QString, QVariant>>;

// A step of a long command: Done of Total rows; false asks to break off.
using TGridProgress = std::function<bool(int Done, int Total)>;

// ---- Changing QSOs

// Sets Fields of the QSO KeyField in the active log. TSqlError for an
// unknown field or a failed statement.
void SetQSOFields(TLogDataModule& Module, qint64 KeyField, const TFieldValues& Fields);
// Sets Fields of every QSO whose SelectField is True; the number changed.
int SetSelectedQSOFields(TLogDataModule& Module, const TFieldValues& Fields);
// FieldName of every selected QSO from the text FieldValue: as text when
// QuoteStr, else converted to the field's type (Boolean "True"/"False", a
// date as whole day number, numbers in decimal; an empty date is null).
// With AddValue the text is appended to the field's current text. One
// transaction; the number changed.
int UpdateSelectedField(TLogDataModule& Module, const QString& FieldName, const QString& FieldValue, bool AddValue,
                        bool QuoteStr);
// SelectField of every QSO that passes the log's current filter.
int SetAllSelected(TLogDataModule& Module, bool Value);
// QSLR and QSLS of every QSO of the log with this call.
int SetQSLForCall(TLogDataModule& Module, const QString& Call);
// Every QSO in print state "P": QSLS True, QSLS_Date Today (day number),
// PrintQueue empty.
int SetPrintedQSLAsSent(TLogDataModule& Module, double Today);

// The recalculation a bulk change of FieldName needs: the call data (or
// the dupe statistic), the country statistic, or none.
enum TSelectedFieldFollowUp { sffNone, sffCallData, sffCountryStatistic };
TSelectedFieldFollowUp SelectedFieldFollowUp(const QString& FieldName, const TQSLStatusSettings& QSLStatus);

// The QSL legend of a "via Buro" / "via Direct" menu item by its object
// name; a null string when the name holds neither (legend left unchanged).
QString LegendOfItemName(const QString& ObjectName);

// ---- Counting

// QSOs whose SelectField is True, and their calls in call order.
int CountSelectedQSO(TLogDataModule& Module);
QStringList SelectedCalls(TLogDataModule& Module);
// QSL cards for calls in call order, QSOOnQSL QSOs at most on one card.
int QSLCardCount(const QStringList& SortedCalls, int QSOOnQSL);
// "Selected n QSOs" and/or "QSL Count: m" as the status bar shows them.
QString SelectedStatusText(bool ShowSelected, bool ShowQSLCount, int Selected, int QSLCount);

// The rows the delete dialog shows: the selected QSOs when Selected, else
// the QSO CurrentKey; as a filter whose values are bound by name.
TLogFilter DeleteDialogFilter(bool Selected, qint64 CurrentKey);

// ---- Print queue and the label program

// Writes the QSOs in print state "Q" (the log's sort order) as an ADIF file
// for the system's own use: header, an empty line, one record a line, CR LF
// line ends; the file is written whole or not at all. Only when it was
// written do those QSOs become "P" (in the same transaction that read them,
// so a QSO queued meanwhile is not marked unprinted). False when the file
// could not be written (after a message) or Progress broke off; the queue
// then stays as it was. TSqlError passes to the caller.
bool ExportPrintQueueToADIF(TLogDataModule& Module, const QString& FileName, const TGridProgress& Progress = {});

// [LabelSetup] of the main settings, as native paths.
struct TLabelSetup {
  QString QSLForm;
  QString QSLPrintQZPath;
};
TLabelSetup ReadLabelSetup(const TQZIniFile* Settings, const QString& DataFolder);
// The file the print queue is handed over in: DataFolder/Temp/TmpPrint.adi.
QString PrintQueueFileName(const QString& DataFolder);
// Checks the label form and the label program, exports the queue to
// PrintQueueFileName and starts the program on it. False (after a message) when anything failed;
// TSqlError passes to the caller.
bool SendPrintQueueToQSLPrintQZ(TLogDataModule& Module, const TGridProgress& Progress = {});
// Starts the label program, not waiting for it, with the form file and the
// ADIF file as two arguments (no shell: blanks, quotes and ";" stay part of
// their argument). False after a message when it could not be started.
bool StartLabelProgram(const QString& Program, const QString& FormFile, const QString& AdifFile);

// ---- Copying QSOs into another log

// Inserts the QSOs of the active log that pass Choice (in the log's sort
// order) into log LogName of DatabaseFile, each with a new KeyField; no
// duplicate check. TimeQSO is cut to whole minutes, a date of 31 December
// 1899 or earlier arrives as null. One transaction on the target: an error
// copies nothing (message shown, -1); a break of Progress keeps the QSOs
// copied so far. The number copied.
int CopyQSOsToLog(TLogDataModule& Module, const TLogFilter& Choice, const QString& DatabaseFile, const QString& LogName,
                  const TGridProgress& Progress = {});

// ---- Files stored with a QSO (the Photo field)

bool QSOHasFile(TLogDataModule& Module, qint64 KeyField);
// False after a message when the file could not be read or written.
bool LoadFileForQSO(TLogDataModule& Module, qint64 KeyField, const QString& FileName);
bool SaveFileFromQSO(TLogDataModule& Module, qint64 KeyField, const QString& FileName);
void DeleteFileFromQSO(TLogDataModule& Module, qint64 KeyField);

// ---- Bookmarks: [BookMarks] BookMark0 .. BookMark9 of the main settings

void SetBookMark(TQZIniFile& Settings, int Number, qint64 KeyField);
qint64 BookMark(const TQZIniFile& Settings, int Number);

// ---- Group edit

// The fields group edit offers: text, Boolean, real and date fields of the
// log field model, in its order.
QStringList GroupEditFields();
// One call of UpdateSelectedField.
struct TSelectedFieldUpdate {
  QString FieldName;
  QString FieldValue;
  bool AddValue = false;
  bool QuoteStr = false;
};
// The updates of one group edit frame: Value is the editor's value (text,
// bool, QDate (null: no date) or double). Freq also sets BandADIF to the
// band that holds the new frequency.
std::vector<TSelectedFieldUpdate> GroupEditUpdates(const QString& FieldName, const QVariant& Value, bool Add);

// The whole day number of the local date (day 0 is 30 December 1899).
double TodayDateSerial();
