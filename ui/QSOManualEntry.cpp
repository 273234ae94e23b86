/*
 * Edits the current record directly in the fields of the log dataset, while a browse, edit or
 * insert state tells Save whether and how to post it. A change by the operator enters through
 * SetFieldText or SetFieldValue, which start the edit, write the field, apply that field's rules
 * and notify the window. The rules write through WriteValue, which triggers no further rules, so
 * paired fields can set each other without recursion. The model at the end presents the same
 * fields as one table row and hands its writes to those two setters.
 */
#include "ui/QSOManualEntry.h"

#include "logstore/LogDataModule.h"
#include "platform/DateTime.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/QSOEntryLookup.h"

#include <QDate>
#include <QTime>

#include <cmath>

// The match is exact, so "q" or an empty value gives pqcNone.
TPrintQueueChoice PrintQueueChoiceOf(const QString& PrintQueue)
{
  if (PrintQueue == QLatin1String("Q")) {
    return pqcToPrintQueue;
  }
  if (PrintQueue == QLatin1String("P")) {
    return pqcPrinted;
  }
  if (PrintQueue == QLatin1String("N")) {
    return pqcNotNeed;
  }
  return pqcNone;
}

// pqcClear and pqcNone both reach the default branch and give an empty string, so a cleared mark
// reads back through PrintQueueChoiceOf as pqcNone.
QString PrintQueueValueOf(TPrintQueueChoice Choice)
{
  switch (Choice) {
    case pqcToPrintQueue:
      return QStringLiteral("Q");
    case pqcPrinted:
      return QStringLiteral("P");
    case pqcNotNeed:
      return QStringLiteral("N");
    default:
      return QString();
  }
}

bool IsPortableSuffixCall(const QString& Call)
{
  const QString call = Call.trimmed().toUpper();
  // "/MM" needs its own test: the last two characters of such a call are "MM", which does not
  // match "/M".
  return call.endsWith(QLatin1String("/P")) || call.endsWith(QLatin1String("/M")) ||
         call.endsWith(QLatin1String("/MM"));
}

TQSOManualEntry::TQSOManualEntry(TLogDataModule& Module, TQSOSave& Save) : FModule(Module), FSave(Save) {}

void TQSOManualEntry::Edit()
{
  // A new record has to stay in the insert state while it is filled in, because Save passes that
  // state to PostQSO as the insert flag.
  if (FState == dssBrowse) {
    FState = dssEdit;
    Changed();
  }
}

// Posts nothing itself: the defaults replace whatever the fields held, which is why Insert saves
// first.
void TQSOManualEntry::Append()
{
  TLogRecord values;
  TQSOSave::LogDataSetNewRecord(values, NewQSOSource ? NewQSOSource() : TNewQSOSource());
  FModule.LogDataSet.LoadRecord(values);
  FState = dssInsert;
  Changed();
}

bool TQSOManualEntry::Save()
{
  // Tested before the state, so a browsed record with a blank call also gives false and Insert
  // adds nothing.
  if (FieldText(QStringLiteral("Call")).trimmed().isEmpty()) {
    return false;
  }
  if (FState == dssBrowse) {
    return true;
  }
  TLogRecord values;
  FModule.LogDataSet.GetRecord(values);
  const qint64 key = FSave.PostQSO(values, FState == dssInsert);
  FState = dssBrowse;
  // The view shows the QSO just written under the log cursor.
  FModule.LogDataSetOpenAndSort(true);
  // Found by key, since after the sort a row number could belong to another QSO.
  FModule.Locate(key);
  Changed();
  return true;
}

bool TQSOManualEntry::Insert()
{
  if (!Save()) {
    return false;
  }
  // Read before Append overwrites the fields. The date keeps the whole days and the time keeps the
  // fraction: a time value of 45000.75 becomes 0.75, which is 18:00.
  const double date = std::floor(Value("DateQSO").toDouble());
  const double time = Value("TimeQSO").toDouble() - std::floor(Value("TimeQSO").toDouble());
  const QVariant freq = Value("Freq");
  const QVariant freqRx = Value("Freq_Rx");
  const QString mode = Value("Mode").toString();
  Append();
  if (!Options.RealTimeInsertQSO) {
    CarryOver(date, time, freq, freqRx, mode);
  }
  return true;
}

// Writes past the field rules on purpose. In the insert state the mode's rule could move the
// frequency to a segment edge, and the frequency rule could overwrite a differing receive
// frequency, so bands and reports are set here one by one.
void TQSOManualEntry::CarryOver(double Date, double Time, const QVariant& Freq, const QVariant& FreqRx,
                                const QString& Mode)
{
  const QString report = GetDefaultReport(Mode);
  WriteValue("DateQSO", Date);
  WriteValue("TimeQSO", Time);
  WriteValue("Freq", Freq);
  WriteValue("Freq_Rx", FreqRx);
  WriteValue("Mode", Mode);
  WriteValue("BandType", GetBandFromFreq(Freq.toDouble()));
  WriteValue("BandADIF", GetBandADIFFromFreq(Freq.toDouble()));
  WriteValue("BandADIF_Rx", GetBandADIFFromFreq(FreqRx.toDouble()));
  WriteValue("RSTS", report);
  WriteValue("RSTR", report);
  Changed();
}

void TQSOManualEntry::Cancel()
{
  if (FState == dssBrowse) {
    return;
  }
  FState = dssBrowse;
  // Moving to the row the cursor is already on loads it again over the dropped values. If that
  // fails there is no row to show, and the dataset is closed.
  if (!FModule.MoveTo(FModule.RecNo())) {
    FModule.LogDataSet.Close();
  }
  Changed();
}

QString TQSOManualEntry::FieldText(const QString& FieldName) const
{
  const TLogField* field = FModule.LogDataSet.FindField(FieldName);
  return field ? field->Text() : QString();
}

void TQSOManualEntry::SetFieldText(const QString& FieldName, const QString& Text)
{
  TLogField* field = FModule.LogDataSet.FindField(FieldName);
  // A control that writes back the text it was given must not start an edit.
  if (field == nullptr || field->Text() == Text) {
    return;
  }
  Edit();
  field->SetText(Text);
  ApplyFieldRules(FieldName);
  Changed();
}

void TQSOManualEntry::SetFieldValue(const QString& FieldName, const QVariant& NewValue)
{
  TLogField* field = FModule.LogDataSet.FindField(FieldName);
  if (field == nullptr || field->Value() == NewValue) {
    return;
  }
  Edit();
  field->SetValue(NewValue);
  ApplyFieldRules(FieldName);
  Changed();
}

void TQSOManualEntry::ApplyLookupResult(const TEntryLookupResult& Result, bool Portable)
{
  // The operator may have changed the call since the look-up began; a result for another call is
  // dropped.
  if (Result.Call != FieldText(QStringLiteral("Call"))) {
    return;
  }
  Edit();
  WriteValue("Name", Result.Name);
  WriteValue("Via", Result.Via);
  WriteValue("EMail", Result.EMail);
  // A portable station is away from its home address, so the location fields stay as they are.
  if (!Portable) {
    WriteValue("QTH", Result.QTH);
    WriteValue("State", Result.State);
    WriteValue("County", Result.County);
    WriteValue("WWLoc", Result.WWLoc);
  }
  Changed();
}

TPrintQueueChoice TQSOManualEntry::PrintQueueChoice() const
{
  return PrintQueueChoiceOf(Value("PrintQueue").toString());
}

void TQSOManualEntry::ChoosePrintQueue(TPrintQueueChoice Choice)
{
  SetFieldText(QStringLiteral("PrintQueue"), PrintQueueValueOf(Choice));
}

// Changes neither the state nor dependent fields and does not notify, so callers do that
// themselves. A field the dataset lacks is skipped.
void TQSOManualEntry::WriteValue(const char* FieldName, const QVariant& NewValue)
{
  if (TLogField* field = FModule.LogDataSet.FindField(QLatin1String(FieldName))) {
    field->SetValue(NewValue);
  }
}

QVariant TQSOManualEntry::Value(const char* FieldName) const
{
  const TLogField* field = FModule.LogDataSet.FindField(QLatin1String(FieldName));
  return field ? field->Value() : QVariant();
}

void TQSOManualEntry::ApplyFieldRules(const QString& FieldName)
{
  if (FieldName == QLatin1String("Freq") || FieldName == QLatin1String("Freq_Rx")) {
    FreqChanged();
  } else if (FieldName == QLatin1String("BandADIF") || FieldName == QLatin1String("BandADIF_Rx")) {
    BandChanged();
  } else if (FieldName == QLatin1String("Mode")) {
    ModeChanged();
  } else if (FieldName == QLatin1String("DateQSO") || FieldName == QLatin1String("TimeQSO")) {
    StartChanged();
  }
}

// A changed transmit frequency moves its band (and the receive pair with
// "Auto set Freq/Band RX"); a changed receive frequency moves its band.
void TQSOManualEntry::FreqChanged()
{
  const QVariant freq = Value("Freq");
  if (!freq.isNull()) {
    WriteValue("BandADIF", GetBandADIFFromFreq(freq.toDouble()));
    WriteValue("BandType", GetBandFromFreq(freq.toDouble()));
    if (Options.AutoSetFreqBandRX) {
      WriteValue("Freq_Rx", freq);
      WriteValue("BandADIF_Rx", Value("BandADIF"));
    }
  }
  // Read after the block above, so with AutoSetFreqBandRX on it is the frequency just copied.
  const QVariant freqRx = Value("Freq_Rx");
  if (!freqRx.isNull()) {
    WriteValue("BandADIF_Rx", GetBandADIFFromFreq(freqRx.toDouble()));
  }
}

// A chosen band puts its band value into the frequency of the pair.
void TQSOManualEntry::BandChanged()
{
  const QString band = Value("BandADIF").toString();
  const double bandFreq = GetBandFromBandADIF(band);
  // A frequency already inside the chosen band is kept; otherwise picking the band again would
  // throw away the exact frequency. The band is compared in upper case, and one without a positive
  // band value changes nothing.
  if (!band.isEmpty() && bandFreq > 0 && GetBandADIFFromFreq(Value("Freq").toDouble()) != band.toUpper()) {
    WriteValue("Freq", bandFreq);
    WriteValue("BandType", bandFreq);
    if (Options.AutoSetFreqBandRX) {
      WriteValue("Freq_Rx", bandFreq);
      WriteValue("BandADIF_Rx", band);
    }
  }
  const QString bandRx = Value("BandADIF_Rx").toString();
  const double bandRxFreq = GetBandFromBandADIF(bandRx);
  if (!bandRx.isEmpty() && bandRxFreq > 0 && GetBandADIFFromFreq(Value("Freq_Rx").toDouble()) != bandRx.toUpper()) {
    WriteValue("Freq_Rx", bandRxFreq);
  }
}

// Only a new record takes the mode's reports and the segment's low edge.
void TQSOManualEntry::ModeChanged()
{
  // A logged QSO whose mode is corrected keeps the reports and frequency it was made with.
  if (FState != dssInsert) {
    return;
  }
  const QString mode = Value("Mode").toString();
  const QString report = GetDefaultReport(mode);
  WriteValue("RSTS", report);
  WriteValue("RSTR", report);
  const double low = GetSegmentLowFreq(Value("BandADIF").toString(), mode);
  if (low > 0) {
    WriteValue("Freq", low);
    // WriteValue runs no rules, so the bands and the receive pair are brought into step by this
    // call.
    FreqChanged();
  }
}

void TQSOManualEntry::StartChanged()
{
  if (Options.AutoSetTimeEnd) {
    // Both values are copied whichever one changed, replacing an end entered earlier.
    WriteValue("DateQSO_Off", Value("DateQSO"));
    WriteValue("TimeQSO_Off", Value("TimeQSO"));
  }
}

void TQSOManualEntry::Changed()
{
  if (OnRecordChanged) {
    OnRecordChanged();
  }
}

// ---- TQSOManualEntryModel

TQSOManualEntryModel::TQSOManualEntryModel(TLogDataModule& Module, TQSOManualEntry& Editor, QObject* Parent)
    : QAbstractTableModel(Parent), FModule(Module), FEditor(Editor)
{
}

// The position serves as the column because data and setData pass the column to Fields as its
// index.
int TQSOManualEntryModel::ColumnOf(const QString& FieldName) const
{
  const TLogField* field = FModule.LogDataSet.FindField(FieldName);
  return field ? field->Position() : -1;
}

void TQSOManualEntryModel::Refresh()
{
  if (columnCount() > 0) {
    emit dataChanged(index(0, 0), index(0, columnCount() - 1));
  }
}

int TQSOManualEntryModel::rowCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : 1;
}

int TQSOManualEntryModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : FModule.LogDataSet.FieldCount();
}

QVariant TQSOManualEntryModel::data(const QModelIndex& Index, int Role) const
{
  if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole)) {
    return QVariant();
  }
  const TLogField& field = FModule.LogDataSet.Fields(Index.column());
  // Date and time editors work on QDate and QTime; check boxes on bools.
  switch (field.DataType) {
    case ftDate:
      return field.IsNull() ? QDate() : SerialToDate(field.Value().toDouble());
    case ftTime:
      // An empty time is shown as 00:00, and a date part in the serial is dropped.
      return field.IsNull() ? QTime(0, 0) : SerialToDateTime(field.Value().toDouble()).time();
    case ftBoolean:
      return field.Value().toBool();
    default:
      return field.Text();
  }
}

bool TQSOManualEntryModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
  if (!Index.isValid() || Role != Qt::EditRole) {
    return false;
  }
  const TLogField& field = FModule.LogDataSet.Fields(Index.column());
  switch (field.DataType) {
    case ftDate:
      // An invalid date is passed on as a null value, not as a serial.
      FEditor.SetFieldValue(field.FieldName,
                            Value.toDate().isValid() ? QVariant(DateToSerial(Value.toDate())) : QVariant());
      break;
    case ftTime:
      FEditor.SetFieldValue(field.FieldName, TimeToSerial(Value.toTime()));
      break;
    case ftBoolean:
      FEditor.SetFieldValue(field.FieldName, Value.toBool());
      break;
    default:
      FEditor.SetFieldText(field.FieldName, Value.toString());
      break;
  }
  return true;
}

Qt::ItemFlags TQSOManualEntryModel::flags(const QModelIndex& Index) const
{
  return QAbstractTableModel::flags(Index) | Qt::ItemIsEditable;
}
