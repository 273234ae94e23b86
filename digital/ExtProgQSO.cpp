/*
 * Turns a QSO reported by an outside program into a log record and stores it, with a spool that
 * carries received QSOs over an early end of the program. A caller gets a record from
 * NewExtProgRecord, fills it with the SetLog functions and passes it to InsertExtProgQSO, which
 * checks it and looks for a duplicate inside the queued write. ADIF text goes through
 * InsertExtProgADIF instead. With a spool, entries are appended first and marked done by a write
 * queued after the writes that store them.
 */
#include "digital/ExtProgQSO.h"

#include "Utils/ProgramLog.h"
#include "Utils/ProgramSettings.h"
#include "digital/DigitalLinks.h"
#include "digital/FldigiUnit.h"
#include "logstore/ImportMerge.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogWriteQueue.h"
#include "logstore/QSOSave.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"
#include "station/bandplan/BandModeFunctionUnit.h"

namespace {

constexpr double HzPerMHz = 1000000.0;

QString FieldText(const TLogRecord& Values, int Index)
{
  return Values[size_t(Index)].toString();
}

}  // namespace

void SetLogField(TLogRecord& Values, const char* Name, const QVariant& Value)
{
  Values[size_t(GetFieldTagIndex(QLatin1String(Name)))] = Value;
}

void SetLogFieldIfAny(TLogRecord& Values, const char* Name, const QString& Text)
{
  if (!Text.isEmpty()) {
    SetLogField(Values, Name, Text);
  }
}

// Takes hertz and stores megahertz: 14074000 becomes 14.074. BandType and BandADIF follow the
// transmit frequency; only BandADIF_Rx follows the receive one.
void SetLogFrequencies(TLogRecord& Values, double TxFreqHz, double RxFreqHz)
{
  const double freq = TxFreqHz / HzPerMHz;
  const double freqRx = RxFreqHz / HzPerMHz;
  SetLogField(Values, "Freq", freq);
  SetLogField(Values, "Freq_Rx", freqRx);
  SetLogField(Values, "BandType", GetBandFromFreq(freq));
  SetLogField(Values, "BandADIF", GetBandADIFFromFreq(freq));
  SetLogField(Values, "BandADIF_Rx", GetBandADIFFromFreq(freqRx));
}

void DecoderModeToLogMode(const QString& ExtProgMode, QString& Mode, QString& SubMode)
{
  if (ExtProgModeToLogMode(ExtProgMode, Mode, SubMode)) {
    return;
  }
  // FldigiModeToLogMode leaves a name it does not know as the mode with an empty sub-mode, and
  // NormalizeModeAndSubMode then works on that pair.
  FldigiModeToLogMode(ExtProgMode, Mode, SubMode);
  NormalizeModeAndSubMode(Mode, SubMode);
}

void SetLogMode(TLogRecord& Values, const QString& ExtProgMode)
{
  if (ExtProgMode.isEmpty()) {
    return;
  }
  QString mode;
  QString subMode;
  DecoderModeToLogMode(ExtProgMode, mode, subMode);
  SetLogField(Values, "Mode", mode);
  SetLogField(Values, "SubMode", subMode);
}

TLogRecord NewExtProgRecord(const TDigitalLinks& Links, double TxFreqHz, double RxFreqHz)
{
  TLogRecord values;
  TNewQSOSource source;
  source.TxFreqHz = TxFreqHz;
  source.RxFreqHz = RxFreqHz;
  TQSOSave::LogDataSetNewRecord(values, source);
  // Comes after the defaults, so the entry window's lines are not overwritten by them.
  Links.CopyEntryLines(values);
  return values;
}

QString CheckExtProgQSO(const TLogRecord& Values)
{
  const QString call = FieldText(Values, GetFieldTagIndex(QStringLiteral("Call")));
  // Checked in upper case, so a call in lower case is not refused for that alone; the record keeps
  // its own spelling.
  if (!IsValidCall(call.toUpper(), QString())) {
    return QStringLiteral("The call \"%1\" is not a valid call.").arg(call);
  }
  for (int index = 0; index < GetFieldTagCount(); ++index) {
    const QString name = GetFieldTagName(index);
    const qint32 size = GetFieldTagSize(name);
    // Only text columns with a positive size are limited, and a text of exactly that size passes:
    // with size 10, 10 characters fit and 11 are refused.
    if (GetFieldTagDataType(name) == ftString && size > 0 && FieldText(Values, index).size() > size) {
      return QStringLiteral("%1 \"%2\" is longer than the log takes (%3 characters).")
          .arg(name, FieldText(Values, index))
          .arg(size);
    }
  }
  return QString();
}

void InsertExtProgQSO(TDigitalLinks& Links, const TLogRecord& Values, const QString& Source)
{
  // The record and Source are captured by value because the write may run after this call has
  // returned; Links is held by reference and must still exist then.
  RunLogWrite([&Links, QSO = Values, Source]() mutable {
    TLogDataModule* module = Links.Peer().LogModule();
    TQSOSave* save = Links.Peer().QSOSave();
    QString problem = module == nullptr || save == nullptr || module->LogName().isEmpty()
                          ? QStringLiteral("no log is open")
                          : CheckExtProgQSO(QSO);
    if (problem.isEmpty()) {
      try {
        if (FindDupeQSO(*module, QSO) != 0) {
          problem = QStringLiteral("the log already holds this QSO");
        } else {
          save->PostQSO(QSO, true);
          // Only a posted QSO leaves here; a refusal, a duplicate or an SQL error goes on to the
          // message below.
          return;
        }
      } catch (const TSqlError& error) {
        problem = QString::fromStdString(error.what());
      }
    }
    emit Links.Message(QStringLiteral("QSO from %1 not logged: %2").arg(Source, problem));
  });
}

void InsertExtProgADIF(TDigitalLinks& Links, const QByteArray& Text,
                       std::function<void(const TIntakeResult* Result)> Done)
{
  RunLogWrite([&Links, Text, Done = std::move(Done)] {
    TLogDataModule* module = Links.Peer().LogModule();
    if (module == nullptr || module->LogName().isEmpty()) {
      if (Done) {
        Done(nullptr);
      }
      return;
    }
    const TIntakeResult result = MergeIntakeADIF(*module, {Text});
    if (result.Stored > 0) {
      emit Links.QSOsMerged();
    }
    if (Done) {
      Done(&result);
    }
  });
}

TExtProgSpool::TExtProgSpool(TDigitalLinks& Links, const QString& Name) : FLinks(Links), FName(Name)
{
  const TLogDataModule* module = FLinks.Peer().LogModule();
  // Without a log module the free function DataFolder gives the folder; with no folder FSpool
  // stays null and the other methods do nothing.
  const QString folder = module != nullptr ? module->DataFolder() : DataFolder();
  if (!folder.isEmpty()) {
    FSpool = std::make_shared<TIntakeSpool>(folder, Name);
  }
}

void TExtProgSpool::Append(std::vector<TIntakeEntry>& Entries)
{
  QString error;
  if (FSpool && !Entries.empty() && !FSpool->Append(Entries, error)) {
    WriteProgramLog(QStringLiteral("%1: the QSOs received cannot be spooled: %2").arg(FName, error));
  }
}

std::vector<TIntakeEntry> TExtProgSpool::TakeUndone()
{
  const TLogDataModule* module = FLinks.Peer().LogModule();
  if (!FSpool || module == nullptr || module->LogName().isEmpty()) {
    return {};
  }
  std::vector<TIntakeEntry> undone = FSpool->TakeUndone();
  if (!undone.empty()) {
    emit FLinks.Message(QStringLiteral("%1 QSO(s) from %2 received before the program ended are written now")
                            .arg(undone.size())
                            .arg(FName));
  }
  return undone;
}

void TExtProgSpool::MarkDoneAfterWrites(const std::vector<TIntakeEntry>& Entries)
{
  std::vector<quint64> ids;
  for (const TIntakeEntry& entry : Entries) {
    if (entry.Id != 0) {
      ids.push_back(entry.Id);
    }
  }
  if (FSpool && !ids.empty()) {
    // The write holds its own share of the spool, so it can run after this object is gone.
    RunLogWrite([Spool = FSpool, ids] { Spool->MarkDone(ids); });
  }
}
