#pragma once
// A dataset over log rows, as small as the log store needs: a field list built
// from the log field model, the current record as one value per field, the
// log data module's field handlers (change, display text, text entry) and its
// calculated fields. The log table code fills the current record from query
// rows (LoadRecord) and reads it back for posting (GetRecord); windows read
// and write it field by field. Main thread only; handlers run synchronously.

#include "logstore/FieldTags.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TLogDataSet;

class TLogField {
public:
  using TNotifyHandler = std::function<void(TLogField& Sender)>;
  using TGetTextHandler = std::function<void(TLogField& Sender, QString& Text, bool DisplayText)>;
  using TSetTextHandler = std::function<void(TLogField& Sender, const QString& Text)>;

  TLogField(TLogDataSet& DataSet, int Position, const QString& FieldName, TFieldType DataType, qint32 Size,
            int FieldIndex);

  TLogDataSet& DataSet() const { return FDataSet; }
  // Position in the dataset's field list.
  int Position() const { return FPosition; }
  // Index in the log field model; -1 for a calculated field.
  int FieldIndex() const { return FFieldIndex; }
  bool Calculated() const { return FFieldIndex < 0; }

  QVariant Value() const;
  bool IsNull() const;
  // Stores Value converted to the field's type (null stays null), then runs
  // OnChange; throws EConvertError when it does not convert.
  void SetValue(const QVariant& Value);
  // The value as plain text ("" for null, "True"/"False", ISO dates).
  QString AsString() const;
  // The text shown in grids: OnGetText with DisplayText set, else AsString.
  QString DisplayText() const;
  // The text to edit: OnGetText with DisplayText cleared, else AsString.
  QString Text() const;
  // OnSetText when bound, else the text converted as SetValue does ("" is
  // null for every type but text).
  void SetText(const QString& Text);

  QString FieldName;
  QString DisplayLabel;
  TFieldType DataType;
  qint32 Size;
  int Tag = 0;
  TNotifyHandler OnChange;
  TGetTextHandler OnGetText;
  TSetTextHandler OnSetText;

private:
  QString HandlerText(bool DisplayText) const;

  TLogDataSet& FDataSet;
  int FPosition;
  int FFieldIndex;
};

class TLogDataSet {
public:
  // Empties the current record (every value null).
  void Close();
  // Frees the fields and the current record.
  void ClearFields();
  // Adds a field at the end of the list with a null value; FieldIndex -1
  // makes it a calculated field.
  TLogField& AddField(const QString& FieldName, TFieldType DataType, qint32 Size, int FieldIndex);

  int FieldCount() const { return int(FFields.size()); }
  TLogField& Fields(int Position) const { return *FFields.at(size_t(Position)); }
  // Null when there is no field of that name (exact comparison).
  TLogField* FindField(const QString& FieldName) const;

  // The current record from a row: each log field takes its value (converted
  // to its type), no OnChange runs, and the calculated fields are computed.
  void LoadRecord(const TLogRecord& Values);
  // The log fields' current values by field index; null where absent.
  void GetRecord(TLogRecord& Values) const;

  // Runs OnCalcFields, which sets the calculated fields' values.
  void CalculateFields();
  std::function<void(TLogDataSet&)> OnCalcFields;
  // Recalculate after every change of a log field's value.
  bool AutoCalcFields = false;

private:
  friend class TLogField;
  void StoreValue(TLogField& Field, const QVariant& Value, bool Notify);

  std::vector<std::unique_ptr<TLogField>> FFields;
  std::vector<QVariant> FValues;
  bool FCalculating = false;
};

// The log data module's field handlers, bound by field index.
struct TLogDataSetHandlers {
  TLogField::TNotifyHandler LogDataSetCallChange;
  TLogField::TGetTextHandler LogDataSetDateGetText;
  TLogField::TGetTextHandler LogDataSetTimeGetText;
  TLogField::TGetTextHandler LogDataSetFreqGetText;
  TLogField::TSetTextHandler LogDataSetFreqSetText;
  TLogField::TNotifyHandler LogDataSetOnQSLFieldChange;
  TLogField::TGetTextHandler LogDataSetDistanceGetText;
  TLogField::TGetTextHandler LogDataSetCountryGetText;
  std::function<void(TLogDataSet&)> LogDataSetCalcFields;
};

// Text size of the calculated fields QSL_R, QSL_S, MemberOf and Clubs.
inline constexpr qint32 CalculatedTextSize = 20;

// (Re)creates the 100 log fields of DataSet (named and labelled by the field
// model), binds Handlers by field index, and adds the calculated fields
// QSL_R, QSL_S, MemberOf and Clubs with Handlers.LogDataSetCalcFields. For the
// main log dataset each field is also stored in its entry's DataBaseField.
void CreateLogDataSetFields(TLogDataSet& DataSet, const TLogDataSetHandlers& Handlers, bool IsMainLogDataSet);
