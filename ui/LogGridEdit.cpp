#include "ui/LogGridEdit.h"

#include "Utils/StringUtils.h"
#include "Utils/TranslateKeyToLatin.h"
#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/DisplayFormats.h"

#include <algorithm>
#include <array>

namespace {

bool IsOneOf(const QString& Name, std::initializer_list<const char*> Names)
{
  return std::any_of(Names.begin(), Names.end(), [&Name](const char* N) { return Name == QLatin1String(N); });
}

void SetValue(TLogDataModule& Module, const char* FieldName, const QVariant& Value)
{
  if (TLogField* field = Module.LogDataSet.FindField(QLatin1String(FieldName))) {
    field->SetValue(Value);
  }
}

// A frequency keeps the band it lies in, as every other editor of a QSO
// does.
void FollowFreq(TLogDataModule& Module, const QString& FieldName)
{
  const TLogField* freq = Module.LogDataSet.FindField(FieldName);
  if (freq == nullptr || freq->IsNull()) {
    return;
  }
  const double mhz = freq->Value().toDouble();
  if (FieldName == QLatin1String("Freq")) {
    SetValue(Module, "BandADIF", GetBandADIFFromFreq(mhz));
    SetValue(Module, "BandType", GetBandFromFreq(mhz));
  } else {
    SetValue(Module, "BandADIF_Rx", GetBandADIFFromFreq(mhz));
  }
}

void WriteCell(TLogField& Field, const QVariant& Value)
{
  if (Value.typeId() == QMetaType::QString) {
    Field.SetText(Value.toString());
  } else {
    Field.SetValue(Value);
  }
}

}  // namespace

bool IsQSLStatusField(const QString& FieldName)
{
  return IsOneOf(FieldName,
                 {"QSLR", "QSLS", "LoTWR", "LoTWS", "eQSLR", "eQSLS", "ClublogR", "ClublogS", "HamlogR", "HamlogS"});
}

bool IsGridFieldEditable(const QString& FieldName, const TGridEditMode& Mode)
{
  if (IsOneOf(FieldName, {"KeyField", "FlagNumer", "Photo"})) {
    return false;
  }
  return Mode.EditTable || (Mode.EditQSLStatus && IsQSLStatusField(FieldName));
}

int GridLatinKeyMode(const QString& FieldName)
{
  if (IsOneOf(FieldName, {"Call", "Mode", "Operator", "Via", "Country", "P150C", "Prefix"})) {
    return lkmCall;
  }
  if (FieldName == QLatin1String("IOTA")) {
    return lkmIOTA;
  }
  if (IsOneOf(FieldName, {"State", "MyState"})) {
    return lkmState;
  }
  if (FieldName == QLatin1String("WWLoc")) {
    return lkmLocator;
  }
  return -1;
}

bool IsGridFreqField(const QString& FieldName)
{
  return IsOneOf(FieldName, {"Freq", "Freq_Rx"});
}

bool GridFreqKeyAccepted(QChar Key, QChar DecimalSeparator)
{
  return !Key.isPrint() || (Key >= u'0' && Key <= u'9') || Key == DecimalSeparator;
}

QStringList GridPickList(const QString& FieldName)
{
  QStringList items;
  if (IsOneOf(FieldName, {"BandADIF", "BandADIF_Rx"})) {
    FillBandADIFList(items, true);
  } else if (IsGridFreqField(FieldName)) {
    for (const TBand& band : GetBandPlanSegments()) {
      const QString text = FromFreqToVisibleStr(band.BandName);
      if (!items.contains(text)) {
        items.append(text);
      }
    }
  } else if (FieldName == QLatin1String("Mode")) {
    FillModeList(items, true);
  }
  return items;
}

QString SaveGridCell(TLogDataModule& Module, TQSOSave& Save, qint64 KeyField, const QString& FieldName,
                     const QVariant& Value)
{
  const QString notSaved = QStringLiteral("The QSO was not saved: ");
  if (!Module.Locate(KeyField)) {
    return notSaved + QStringLiteral("the log no longer shows it.");
  }
  TLogField* field = Module.LogDataSet.FindField(FieldName);
  if (field == nullptr || field->Calculated()) {
    return notSaved + FieldName + QStringLiteral(" can not be edited.");
  }
  QString error;
  try {
    WriteCell(*field, Value);
    if (IsGridFreqField(FieldName)) {
      FollowFreq(Module, FieldName);
    }
    if (FieldName == QLatin1String("Call") && field->Text().trimmed().isEmpty()) {
      error = QStringLiteral("a QSO needs a call.");
    } else {
      TLogRecord values;
      Module.LogDataSet.GetRecord(values);
      Save.PostQSO(values, false);
      return {};
    }
  } catch (const EConvertError& E) {
    error = QString::fromStdString(E.what());
  } catch (const std::invalid_argument& E) {
    error = QString::fromStdString(E.what());
  } catch (const TSqlError& E) {
    error = E.Text();
  }
  // The record shows the stored QSO again.
  Save.DataSetState = dssBrowse;
  Module.Locate(KeyField);
  return notSaved + error;
}
