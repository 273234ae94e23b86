#pragma once
// Editing QSOs in the cells of the log grid, without windows: which cells
// the two edit modes open, the key filter and the pick list of a column, and
// the save of one edited cell. A cell's change goes into the log dataset's
// current record (so the field handlers run: country data of a new call, the
// QSL date of a checked flag) and is posted through the log's one QSO save
// with its before- and after-save handling. A value that does not convert
// or a save that fails leaves the QSO as it was stored. Main thread only.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

class TLogDataModule;
class TQSOSave;

// The grid's edit items: "Allowed edit in table" opens every stored column,
// else "Allowed edit QSL status" opens only the QSL flag cells.
struct TGridEditMode {
  bool EditTable = false;
  bool EditQSLStatus = true;
};

// The paper and service QSL flags, received and sent.
bool IsQSLStatusField(const QString& FieldName);
// Whether the cell of FieldName can be changed in Mode. KeyField, the flag
// number (drawn as a picture) and the file stored in Photo never are.
bool IsGridFieldEditable(const QString& FieldName, const TGridEditMode& Mode);

// The layout-independent key filter mode of a column's cells (ui/
// TranslateKeyToLatin.h), -1 for a column without one.
int GridLatinKeyMode(const QString& FieldName);
bool IsGridFreqField(const QString& FieldName);
// A typed character a frequency cell takes: the digits 0-9 and the decimal
// separator; control characters (Backspace) pass too.
bool GridFreqKeyAccepted(QChar Key, QChar DecimalSeparator);

// The pick list of an editable column: the band plan's ADIF band names for
// the bands, the bands' frequencies as frequency text for the frequencies,
// the log modes for Mode; empty for any other column.
QStringList GridPickList(const QString& FieldName);

// Writes Value into FieldName of the QSO KeyField and saves the QSO through
// Save. Value is the edit text for text, number and frequency fields (as the
// log dataset's field takes it), a bool for a flag, a QDate or a QTime for a
// date or time. A changed frequency takes its band with it. Empty on
// success, else the message for the operator (nothing was saved then).
QString SaveGridCell(TLogDataModule& Module, TQSOSave& Save, qint64 KeyField, const QString& FieldName,
                     const QVariant& Value);
