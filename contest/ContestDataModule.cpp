#include "contest/ContestDataModule.h"

#include "Utils/MessageBox.h"
#include "contest/ContestCfg.h"

#include <QFile>

#include <mutex>

namespace {

const QString BandModeField = QStringLiteral("BandMode");
const QString QSOField = QStringLiteral("QSO");
const QString PointsField = QStringLiteral("Points");
constexpr int FixedColumns = 3;

// Reads a saved score table into Table, opened and sorted; the reason it
// could not be used, or an empty text.
QString LoadScoreTable(TQZTable& Table, const QString& FileName)
{
  try {
    if (!Table.LoadFromFile(FileName)) {
      return QStringLiteral("The file can not be read");
    }
    if (Table.FieldByName(BandModeField) == nullptr) {
      return QStringLiteral("The table has no field ") + BandModeField;
    }
    Table.SetActive(true);
    Table.Sort(BandModeField, false);
    return QString();
  } catch (const std::exception& E) {
    return QString::fromStdString(E.what());
  }
}

}  // namespace

TContestDataModule::TContestDataModule() : FStatisticTable(std::make_unique<TQZTable>()) {}

void TContestDataModule::CreateEmptyTable()
{
  FStatisticTable = std::make_unique<TQZTable>();
  TQZFields& fields = FStatisticTable->Fields();
  fields.AddField(BandModeField, vftString, 30);
  fields.AddField(QSOField, vftInteger, 0);
  fields.AddField(PointsField, vftInteger, 0);
  for (const TMults& kind : ContestCfg().Mults) {
    fields.AddField(kind.MultName, vftInteger, 0);
  }
  FStatisticTable->SetActive(true);
  FStatisticTable->Sort(BandModeField, false);
}

void TContestDataModule::CreateScoreTable(const QString& FileName)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  FFileName = FileName;
  if (QFile::exists(FileName)) {
    auto loaded = std::make_unique<TQZTable>();
    const QString reason = LoadScoreTable(*loaded, FileName);
    if (reason.isEmpty()) {
      FStatisticTable = std::move(loaded);
      return;
    }
    MSG(QStringLiteral("Can not load score table: \r\n") + FileName + QStringLiteral("\r\n") + reason,
        QStringLiteral("Error!"), mbOK | mbIconError);
  }
  CreateEmptyTable();
}

void TContestDataModule::RemakeScoreTable()
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  if (!FFileName.isEmpty() && QFile::exists(FFileName)) {
    QFile::remove(FFileName);
  }
  CreateEmptyTable();
}

void TContestDataModule::AddToScoreTable(const QString& Band, const QString& Mode, const std::vector<int>& Mults,
                                         int Points)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  TQZTable& table = *FStatisticTable;
  const QString key = Band + QLatin1Char(' ') + Mode;
  const bool found = table.RecordCount() > 0 && table.Find(BandModeField, {key}, true);
  if (found) {
    table.Edit();
  } else {
    table.Insert();
    table.FieldByName(BandModeField)->SetAsString(key);
  }
  TQZField* qso = table.FieldByName(QSOField);
  TQZField* points = table.FieldByName(PointsField);
  qso->SetAsInteger((found ? qso->AsInteger() : 0) + 1);
  points->SetAsInteger((found ? points->AsInteger() : 0) + Points);
  for (size_t i = 0; i < Mults.size() && int(FixedColumns + i) < table.Fields().Count(); ++i) {
    TQZField* column = table.Fields().Fields(int(FixedColumns + i));
    column->SetAsInteger((found ? column->AsInteger() : 0) + Mults[i]);
  }
  table.Post(found ? TQZSortOptions() : TQZSortOptions(vsoInsertInOrder));
}

bool TContestDataModule::SaveScoreTable() const
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  if (FFileName.isEmpty() || FStatisticTable->RecordCount() == 0) {
    return true;
  }
  return FStatisticTable->SaveToFile(FFileName);
}
