#include "contest/ContestCfg.h"

#include "Utils/MessageBox.h"
#include "platform/MainThreadCall.h"
#include "tables/TableErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

std::atomic<bool> ContestOpened{false};

namespace {

const QString MultField = QStringLiteral("Mult");
const QString BandsField = QStringLiteral("Bands");
constexpr int MultFieldSize = 20;

std::mutex GModeListLock;
QStringList GModeList;

bool PerBand(const TMults& Kind)
{
  return (Kind.MultType & 1) != 0;
}

bool PerMode(const TMults& Kind)
{
  return (Kind.MultType & 2) != 0;
}

// The column that holds the worked state of a value for this kind and mode.
TQZField* WorkedField(TQZTable& Table, const TMults& Kind, const QString& Mode)
{
  return Table.FieldByName(PerMode(Kind) ? Mode : BandsField);
}

// The guards of IsNewMult and AddWkdMult: a real value, a contest band and
// mode, a known kind.
bool CanCount(const QString& Value, int Kind, const QString& Band, const QString& Mode)
{
  const QString trimmed = Value.trimmed();
  const TContestCfg& cfg = ContestCfg();
  return !trimmed.isEmpty() && trimmed != QLatin1String("-") && ModeNumberOf(Mode) >= 0 && BandMaskOf(Band) >= 0 &&
         Kind >= 0 && size_t(Kind) < cfg.WkdMults.size() && size_t(Kind) < cfg.Mults.size();
}

bool FindMult(TQZTable& Table, const QString& Value)
{
  return Table.RecordCount() > 0 && Table.Find(MultField, {Value}, true);
}

// Marks the current row worked on Band and Mode; false when it already was.
bool MarkWorked(TQZTable& Table, const TMults& Kind, const QString& Band, const QString& Mode)
{
  TQZField* field = WorkedField(Table, Kind, Mode);
  const std::int32_t bit = PerBand(Kind) ? BandMaskOf(Band) : 1;
  if ((field->AsInteger() & bit) != 0) {
    return false;
  }
  Table.Edit();
  field->SetAsInteger(field->AsInteger() | bit);
  Table.Post();
  return true;
}

// The integer columns of a kind's table: one per mode, or "Bands", or none.
QStringList WorkedColumns(const TMults& Kind, const std::vector<TModeContest>& Modes)
{
  QStringList names;
  if (PerMode(Kind)) {
    for (const TModeContest& mode : Modes) {
      names << mode.ModeName;
    }
  } else if (PerBand(Kind)) {
    names << BandsField;
  }
  return names;
}

// Loads a worked table and checks that it has the columns of its kind, so
// a file of another configuration cannot be read as this one.
bool LoadWkdMultTable(TQZTable& Table, const TMults& Kind, const std::vector<TModeContest>& Modes, const QString& Path)
{
  try {
    if (!Table.LoadFromFile(Path) || Table.FieldByName(MultField) == nullptr) {
      return false;
    }
    for (const QString& column : WorkedColumns(Kind, Modes)) {
      if (Table.FieldByName(column) == nullptr) {
        return false;
      }
    }
    Table.SetActive(true);
    Table.Sort(MultField, false);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void ShowError(const QString& Text)
{
  MSG(Text, QStringLiteral("Error!"), mbOK | mbIconError, IsMainThread());
}

}  // namespace

TContestCfg& ContestCfg()
{
  static TContestCfg cfg;
  return cfg;
}

std::recursive_mutex& ContestLock()
{
  static std::recursive_mutex lock;
  return lock;
}

QStringList ContestModeList()
{
  std::lock_guard<std::mutex> guard(GModeListLock);
  return GModeList;
}

void SetContestModeList(const QStringList& Modes)
{
  std::lock_guard<std::mutex> guard(GModeListLock);
  GModeList = Modes;
}

int BandMaskOf(const QString& Band)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  for (const TBandContest& band : ContestCfg().Band) {
    if (band.BandName == Band) {
      return band.BandMask;
    }
  }
  return -1;
}

int BandNumberOf(const QString& Band)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  for (const TBandContest& band : ContestCfg().Band) {
    if (band.BandName == Band) {
      return band.BandNumber;
    }
  }
  return -1;
}

int ModeNumberOf(const QString& Mode)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  for (const TModeContest& mode : ContestCfg().Mode) {
    if (mode.ModeName == Mode) {
      return mode.ModeNumber;
    }
  }
  return -1;
}

QString TContestCfg::CheckMode(const QString& ModeName) const
{
  return ModeNumberOf(ModeName) >= 0 ? ModeName : QString();
}

QString TContestCfg::CheckBand(const QString& BandName) const
{
  return BandMaskOf(BandName) >= 0 ? BandName : QString();
}

void TContestCfg::Clear()
{
  ContestName.clear();
  UserExchange.clear();
  Mults.clear();
  WkdMults.clear();
  Mode.clear();
  Band.clear();
}

void CreateWkdMultTable(TQZTable& Table, const TMults& Kind, const std::vector<TModeContest>& Modes)
{
  Table.Fields().AddField(MultField, vftString, MultFieldSize);
  for (const QString& column : WorkedColumns(Kind, Modes)) {
    Table.Fields().AddField(column, vftInteger, 0);
  }
  Table.SetActive(true);
  Table.Sort(MultField, false);
}

bool IsNewMult(const QString& Value, int Kind, const QString& Band, const QString& Mode)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  if (!CanCount(Value, Kind, Band, Mode)) {
    return false;
  }
  const TMults& kind = ContestCfg().Mults[size_t(Kind)];
  TQZTable& table = *ContestCfg().WkdMults[size_t(Kind)];
  if (!FindMult(table, Value)) {
    return true;
  }
  if (kind.MultType == 0) {
    return false;
  }
  const std::int32_t bit = PerBand(kind) ? BandMaskOf(Band) : 1;
  return (WorkedField(table, kind, Mode)->AsInteger() & bit) == 0;
}

QStringList WorkedMultValues(int Kind, const QString& Band, const QString& Mode)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  QStringList values;
  const TContestCfg& cfg = ContestCfg();
  if (ModeNumberOf(Mode) < 0 || BandMaskOf(Band) < 0 || Kind < 0 || size_t(Kind) >= cfg.WkdMults.size() ||
      size_t(Kind) >= cfg.Mults.size()) {
    return values;
  }
  const TMults& kind = cfg.Mults[size_t(Kind)];
  TQZTable& table = *cfg.WkdMults[size_t(Kind)];
  const TQZField* worked = kind.MultType != 0 ? WorkedField(table, kind, Mode) : nullptr;
  const std::int32_t bit = PerBand(kind) ? BandMaskOf(Band) : 1;
  for (int r = 0; r < table.RecordCount(); ++r) {
    table.GotoRec(r);
    if (kind.MultType == 0 || (worked != nullptr && (worked->AsInteger() & bit) != 0)) {
      values << table.FieldByName(MultField)->AsString();
    }
  }
  return values;
}

bool AddWkdMult(const QString& Value, int Kind, const QString& Band, const QString& Mode)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  if (!CanCount(Value, Kind, Band, Mode)) {
    return false;
  }
  const TMults& kind = ContestCfg().Mults[size_t(Kind)];
  TQZTable& table = *ContestCfg().WkdMults[size_t(Kind)];
  try {
    if (FindMult(table, Value)) {
      return kind.MultType != 0 && MarkWorked(table, kind, Band, Mode);
    }
    table.Insert();
    table.FieldByName(MultField)->SetAsString(Value);
    table.Post(vsoInsertInOrder);
    if (kind.MultType != 0) {
      MarkWorked(table, kind, Band, Mode);
    }
    return true;
  } catch (const std::exception&) {
    table.Cancel();
    ShowError(Value + QStringLiteral(", MultNum=") + QString::number(Kind) + QLatin1Char(' ') + Band +
              QLatin1Char(' ') + Mode);
    return false;
  }
}

void TContestCfg::RestoreMults(const QString& DirName)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  for (size_t i = 0; i < Mults.size() && i < WkdMults.size(); ++i) {
    WkdMults[i]->EmptyTable();
    const QString path = QDir(DirName).filePath(Mults[i].MultName + QStringLiteral(".qzd"));
    if (!QFileInfo::exists(path)) {
      continue;
    }
    auto loaded = std::make_unique<TQZTable>();
    if (LoadWkdMultTable(*loaded, Mults[i], Mode, path)) {
      WkdMults[i] = std::move(loaded);
    } else {
      ShowError(QStringLiteral("Can not load mult table: \r\n") + path);
    }
  }
}

void TContestCfg::SaveMults(const QString& DirName) const
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  for (size_t i = 0; i < Mults.size() && i < WkdMults.size(); ++i) {
    if (WkdMults[i]->RecordCount() > 0) {
      WkdMults[i]->SaveToFile(QDir(DirName).filePath(Mults[i].MultName + QStringLiteral(".qzd")));
    }
  }
}

bool IsValidContestFileName(const QString& Name)
{
  // Inner blanks are allowed ("LZ District"); blanks at either end are not,
  // since they would be lost or doubled on the way through settings files.
  static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]([A-Za-z0-9_ -]*[A-Za-z0-9_-])?$"));
  return allowed.match(Name).hasMatch();
}
