#pragma once
// The logic of the manual QSO editor: the log dataset's current record
// edited in place (browse, edit and insert states over the log data module's
// LogDataSet), its save and insert through the log's QSO save, the
// transmit/receive frequency and band pairs kept in step, the end time that
// follows the start, the carry-over into a new record and the print-queue
// marks; and `TQSOManualEntryModel`, the one-row model the window's data
// widget mapper works on. Main thread only; a failed post throws TSqlError
// and leaves the record pending.

#include "logstore/QSOSave.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>

class TLogDataModule;
struct TEntryLookupResult;

// A call with a portable or mobile suffix ("/P", "/M", "/MM").
bool IsPortableSuffixCall(const QString& Call);

// The window's menu items that change the editing rules.
struct TManualEntryOptions {
  bool RealTimeInsertQSO = false;
  bool AutoSetTimeEnd = true;
  bool AutoSetFreqBandRX = true;
};

// The print-queue list's items, in order.
enum TPrintQueueChoice { pqcToPrintQueue, pqcPrinted, pqcNotNeed, pqcClear, pqcNone };
// The item a PrintQueue value selects ("Q", "P", "N"; pqcNone for others).
TPrintQueueChoice PrintQueueChoiceOf(const QString& PrintQueue);
// The value an item writes.
QString PrintQueueValueOf(TPrintQueueChoice Choice);

class TQSOManualEntry {
public:
  TQSOManualEntry(TLogDataModule& Module, TQSOSave& Save);

  TDataSetState State() const { return FState; }
  bool Editing() const { return FState != dssBrowse; }

  // Browse to edit (a no-op while editing).
  void Edit();
  // A new record with the log's new-QSO defaults; state insert.
  void Append();
  // Empty call: false and nothing happens. Otherwise a pending edit or
  // insert is posted (and the view shows the QSO); true.
  bool Save();
  // Save; when nothing is pending then, a new record that (unless
  // RealTimeInsertQSO) takes date, time, frequencies and mode of the one
  // before, the bands of those frequencies and the mode's default report.
  // False when the save stopped at an empty call.
  bool Insert();
  // Drops a pending edit or insert: the current row is shown again.
  void Cancel();
  // The log cursor moved: the editor browses the new current record.
  void AfterScroll() { FState = dssBrowse; }

  // The edit text of a log field of the current record.
  QString FieldText(const QString& FieldName) const;
  // The operator's change of a field: puts the record into edit, writes the
  // text and applies the field's rules (bands, end time, reports).
  void SetFieldText(const QString& FieldName, const QString& Text);
  // The same with a value of the field's type (dates and times as day
  // serials).
  void SetFieldValue(const QString& FieldName, const QVariant& Value);

  // The local look-up's result for the call still shown: Name, Via and
  // EMail, and unless Portable also QTH, State, County and WWLoc (an empty
  // value empties the field).
  void ApplyLookupResult(const TEntryLookupResult& Result, bool Portable);

  TPrintQueueChoice PrintQueueChoice() const;
  void ChoosePrintQueue(TPrintQueueChoice Choice);

  TManualEntryOptions Options;
  // The new-QSO source of a new record (radio frequencies and mode).
  std::function<TNewQSOSource()> NewQSOSource;
  // The record or the state changed: the window refreshes its controls.
  std::function<void()> OnRecordChanged;

private:
  void WriteValue(const char* FieldName, const QVariant& Value);
  QVariant Value(const char* FieldName) const;
  void ApplyFieldRules(const QString& FieldName);
  void FreqChanged();
  void BandChanged();
  void ModeChanged();
  void StartChanged();
  void CarryOver(double Date, double Time, const QVariant& Freq, const QVariant& FreqRx, const QString& Mode);
  void Changed();

  TLogDataModule& FModule;
  TQSOSave& FSave;
  TDataSetState FState = dssBrowse;
};

// One row, one column per log field of the dataset: the editor's current
// record, read and written as edit text.
class TQSOManualEntryModel : public QAbstractTableModel {
public:
  TQSOManualEntryModel(TLogDataModule& Module, TQSOManualEntry& Editor, QObject* Parent = nullptr);

  // The column of a field; -1 when the dataset has none.
  int ColumnOf(const QString& FieldName) const;
  // The current record changed: every column is read again.
  void Refresh();

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
  TLogDataModule& FModule;
  TQSOManualEntry& FEditor;
};
