#include "logstore/LogDataSet.h"

#include "Utils/StringUtils.h"
#include "platform/DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

[[noreturn]] void ThrowConvertError(const QVariant& Value, const char* TypeName)
{
  throw EConvertError(
      QStringLiteral("'%1' is not a valid %2 value").arg(Value.toString(), QLatin1String(TypeName)).toStdString());
}

bool IsTextType(TFieldType Type)
{
  return Type == ftString || Type == ftMemo;
}

QVariant ToBoolean(const QVariant& Value)
{
  if (Value.typeId() == QMetaType::Bool) {
    return Value.toBool();
  }
  if (Value.typeId() == QMetaType::QString) {
    const QString text = Value.toString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")) {
      return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) {
      return false;
    }
    ThrowConvertError(Value, "Boolean");
  }
  bool ok = false;
  const double number = Value.toDouble(&ok);
  if (!ok) {
    ThrowConvertError(Value, "Boolean");
  }
  return number != 0;
}

double ToDouble(const QVariant& Value, const char* TypeName)
{
  bool ok = false;
  double number = 0;
  if (Value.typeId() == QMetaType::QString) {
    number = Value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  } else {
    number = Value.toDouble(&ok);
  }
  if (!ok) {
    ThrowConvertError(Value, TypeName);
  }
  return number;
}

// Dates and times are held as day serials; they come as Qt values, ISO
// texts or serial numbers.
QVariant ToDateSerial(const QVariant& Value)
{
  switch (Value.typeId()) {
    case QMetaType::QDate:
      return DateToSerial(Value.toDate());
    case QMetaType::QDateTime:
      return DateTimeToSerial(Value.toDateTime());
    case QMetaType::QString: {
      const QDate date = QDate::fromString(Value.toString().trimmed(), Qt::ISODate);
      if (date.isValid()) {
        return DateToSerial(date);
      }
      break;
    }
    default:
      break;
  }
  return ToDouble(Value, "date");
}

QVariant ToTimeSerial(const QVariant& Value)
{
  switch (Value.typeId()) {
    case QMetaType::QTime:
      return TimeToSerial(Value.toTime());
    case QMetaType::QString: {
      const QTime time = QTime::fromString(Value.toString().trimmed(), Qt::ISODate);
      if (time.isValid()) {
        return TimeToSerial(time);
      }
      break;
    }
    default:
      break;
  }
  return ToDouble(Value, "time");
}

QVariant ToInteger(const QVariant& Value)
{
  bool ok = false;
  const int number = Value.typeId() == QMetaType::QString ? Value.toString().trimmed().toInt(&ok) : Value.toInt(&ok);
  if (!ok) {
    ThrowConvertError(Value, "integer");
  }
  return number;
}

// The value in the field type's held form; an invalid QVariant is null.
QVariant ConvertValue(const QVariant& Value, TFieldType Type)
{
  if (!Value.isValid()) {
    return QVariant();
  }
  switch (Type) {
    case ftString:
    case ftMemo:
      return Value.toString();
    case ftInteger:
      return ToInteger(Value);
    case ftBoolean:
      return ToBoolean(Value);
    case ftFloat:
      return ToDouble(Value, "floating point");
    case ftDate:
      return ToDateSerial(Value);
    case ftTime:
      return ToTimeSerial(Value);
    case ftUnknown:
      break;
  }
  return Value;
}

QString ValueToString(const QVariant& Value, TFieldType Type)
{
  if (!Value.isValid()) {
    return QString();
  }
  switch (Type) {
    case ftBoolean:
      return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftFloat:
      return QString::number(Value.toDouble(), 'g', 15);
    case ftDate:
      return SerialToDate(Value.toDouble()).toString(Qt::ISODate);
    case ftTime:
      return SerialToDateTime(Value.toDouble()).time().toString(QStringLiteral("hh:mm:ss"));
    default:
      return Value.toString();
  }
}

}  // namespace

// ---- TLogField -------------------------------------------------------------

TLogField::TLogField(TLogDataSet& DataSet, int Position, const QString& AFieldName, TFieldType ADataType, qint32 ASize,
                     int FieldIndex)
    : FieldName(AFieldName),
      DisplayLabel(AFieldName),
      DataType(ADataType),
      Size(ASize),
      FDataSet(DataSet),
      FPosition(Position),
      FFieldIndex(FieldIndex)
{
}

QVariant TLogField::Value() const
{
  return FDataSet.FValues[size_t(FPosition)];
}

bool TLogField::IsNull() const
{
  return !Value().isValid();
}

void TLogField::SetValue(const QVariant& AValue)
{
  FDataSet.StoreValue(*this, AValue, true);
}

QString TLogField::AsString() const
{
  return ValueToString(Value(), DataType);
}

QString TLogField::HandlerText(bool ForDisplay) const
{
  if (!OnGetText) {
    return AsString();
  }
  QString text;
  OnGetText(const_cast<TLogField&>(*this), text, ForDisplay);
  return text;
}

QString TLogField::DisplayText() const
{
  return HandlerText(true);
}

QString TLogField::Text() const
{
  return HandlerText(false);
}

void TLogField::SetText(const QString& AText)
{
  if (OnSetText) {
    OnSetText(*this, AText);
  } else if (AText.isEmpty() && !IsTextType(DataType)) {
    SetValue(QVariant());
  } else {
    SetValue(AText);
  }
}

// ---- TLogDataSet -----------------------------------------------------------

void TLogDataSet::Close()
{
  for (QVariant& value : FValues) {
    value = QVariant();
  }
}

void TLogDataSet::ClearFields()
{
  FFields.clear();
  FValues.clear();
}

TLogField& TLogDataSet::AddField(const QString& FieldName, TFieldType DataType, qint32 Size, int FieldIndex)
{
  FFields.push_back(std::make_unique<TLogField>(*this, FieldCount(), FieldName, DataType, Size, FieldIndex));
  FValues.emplace_back();
  return *FFields.back();
}

TLogField* TLogDataSet::FindField(const QString& FieldName) const
{
  for (const auto& field : FFields) {
    if (field->FieldName == FieldName) {
      return field.get();
    }
  }
  return nullptr;
}

void TLogDataSet::LoadRecord(const TLogRecord& Values)
{
  for (const auto& field : FFields) {
    if (!field->Calculated()) {
      FValues[size_t(field->Position())] = ConvertValue(Values.at(size_t(field->FieldIndex())), field->DataType);
    }
  }
  CalculateFields();
}

void TLogDataSet::GetRecord(TLogRecord& Values) const
{
  Values.fill(QVariant());
  for (const auto& field : FFields) {
    if (!field->Calculated()) {
      Values.at(size_t(field->FieldIndex())) = FValues[size_t(field->Position())];
    }
  }
}

void TLogDataSet::CalculateFields()
{
  if (!OnCalcFields || FCalculating) {
    return;
  }
  for (const auto& field : FFields) {
    if (field->Calculated()) {
      FValues[size_t(field->Position())] = QVariant();
    }
  }
  FCalculating = true;
  try {
    OnCalcFields(*this);
  } catch (...) {
    FCalculating = false;
    throw;
  }
  FCalculating = false;
}

void TLogDataSet::StoreValue(TLogField& Field, const QVariant& Value, bool Notify)
{
  FValues[size_t(Field.Position())] = ConvertValue(Value, Field.DataType);
  if (Notify && Field.OnChange) {
    Field.OnChange(Field);
  }
  if (AutoCalcFields && !Field.Calculated()) {
    CalculateFields();
  }
}

// ---- Field creation --------------------------------------------------------

namespace {

void BindHandlers(TLogField& Field, const TLogDataSetHandlers& Handlers)
{
  switch (Field.FieldIndex()) {
    case 1:
      Field.OnChange = Handlers.LogDataSetCallChange;
      break;
    case 2:
    case 81:
      Field.OnGetText = Handlers.LogDataSetDateGetText;
      break;
    case 3:
    case 82:
      Field.OnGetText = Handlers.LogDataSetTimeGetText;
      break;
    case 4:
    case 83:
      Field.OnGetText = Handlers.LogDataSetFreqGetText;
      Field.OnSetText = Handlers.LogDataSetFreqSetText;
      break;
    case 49:
    case 50:
    case 69:
    case 70:
    case 71:
    case 72:
      Field.OnChange = Handlers.LogDataSetOnQSLFieldChange;
      break;
    case 61:
      Field.OnGetText = Handlers.LogDataSetDistanceGetText;
      break;
    case 63:
    case 85:
      Field.OnGetText = Handlers.LogDataSetCountryGetText;
      break;
    default:
      break;
  }
}

}  // namespace

void CreateLogDataSetFields(TLogDataSet& DataSet, const TLogDataSetHandlers& Handlers, bool IsMainLogDataSet)
{
  DataSet.Close();
  DataSet.ClearFields();
  for (int i = 0; i < FieldTagCount; ++i) {
    TFieldTag& tag = FieldTags[size_t(i)];
    TLogField& field = DataSet.AddField(tag.FieldName, tag.DataType, tag.Size, i);
    BindHandlers(field, Handlers);
    if (IsMainLogDataSet) {
      tag.DataBaseField = &field;
    }
  }
  for (const char* name : {"QSL_R", "QSL_S", "MemberOf", "Clubs"}) {
    DataSet.AddField(QLatin1String(name), ftString, CalculatedTextSize, -1).Tag = 0;
  }
  DataSet.OnCalcFields = Handlers.LogDataSetCalcFields;
  DataSet.AutoCalcFields = true;
}
