#include "ui/LogGridModel.h"

#include "logstore/QSOSave.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "ui/DisplayFormats.h"
#include "ui/FlagImages.h"
#include "ui/LogGridPageFetcher.h"

#include <QBrush>
#include <QDate>
#include <QFont>
#include <QTime>

#include <algorithm>
#include <array>

namespace {

// Field indexes the colouring reads; looked up once the field model is
// filled.
struct TGridFields {
  int FlagNumer, SelectField, QSLR, QSLS, QSLRequest, PrintQueue, Color, Photo, Call;
  // The received flags of LoTW, eQSL, Club Log and Hamlog, in the order
  // their bands are drawn.
  std::array<int, 4> ServiceReceived;
  // The received and sent flags of every QSL way (paper and services).
  std::array<int, 5> Received, Sent;
  // Shown in the frequency text of all windows.
  int Freq, FreqRx;
  int Country, P150C;
};

int FieldOf(const char* Name)
{
  return GetFieldTagIndex(QLatin1String(Name));
}

TGridFields GridFields()
{
  return {FieldOf("FlagNumer"),
          FieldOf("SelectField"),
          FieldOf("QSLR"),
          FieldOf("QSLS"),
          FieldOf("QSLRequest"),
          FieldOf("PrintQueue"),
          FieldOf("Color"),
          FieldOf("Photo"),
          FieldOf("Call"),
          {FieldOf("LoTWR"), FieldOf("eQSLR"), FieldOf("ClublogR"), FieldOf("HamlogR")},
          {FieldOf("QSLR"), FieldOf("LoTWR"), FieldOf("eQSLR"), FieldOf("ClublogR"), FieldOf("HamlogR")},
          {FieldOf("QSLS"), FieldOf("LoTWS"), FieldOf("eQSLS"), FieldOf("ClublogS"), FieldOf("HamlogS")},
          FieldOf("Freq"),
          FieldOf("Freq_Rx"),
          FieldOf("Country"),
          FieldOf("P150C")};
}

bool IsTrue(const TLogRecord& Record, int Field)
{
  return Field >= 0 && Record[size_t(Field)].toLongLong() != 0;
}

QString TextOf(const TLogRecord& Record, int Field)
{
  return Field >= 0 ? Record[size_t(Field)].toString() : QString();
}

// A settings colour ($BBGGRR) as a QColor.
QColor FromTColor(qint64 Value)
{
  return QColor(int(Value & 0xFF), int((Value >> 8) & 0xFF), int((Value >> 16) & 0xFF));
}

constexpr qint64 TColorWhite = 0xFFFFFF;

}  // namespace

QString LogValueText(TFieldType Type, const QVariant& Value)
{
  if (!Value.isValid() || Value.isNull()) {
    return {};
  }
  switch (Type) {
    case ftDate:
      return FormatDateSerial(Value.toDouble());
    case ftTime:
      return FormatTimeSerial(Value.toDouble());
    case ftFloat:
      return QString::number(Value.toDouble(), 'g', 12);
    case ftBoolean:
      return {};
    default:
      return Value.toString();
  }
}

TLogGridModel::TLogGridModel(TLogRows& Rows, const TFlagImages* Flags, QObject* Parent)
    : QAbstractTableModel(Parent), FRows(Rows), FFlags(Flags)
{
  for (int i = 1; i < FieldTagCount; ++i) {
    if (!IsHiddenLogField(FieldTags[size_t(i)].FieldName)) {
      FColumns.push_back(i);
    }
  }
  const TGridFields fields = GridFields();
  FWanted.set(0);
  for (int field : {fields.FlagNumer, fields.SelectField, fields.QSLR, fields.QSLS, fields.QSLRequest,
                    fields.PrintQueue, fields.Color}) {
    if (field >= 0) {
      FWanted.set(size_t(field));
    }
  }
  // The call cell's bands need the services' received flags, the QSL
  // colour every flag the QSL status rules may count.
  for (int field : fields.ServiceReceived) {
    if (field >= 0) {
      FWanted.set(size_t(field));
    }
  }
  for (const QString& name : QSLStatusFieldNames()) {
    if (const int field = GetFieldTagIndex(name); field >= 0) {
      FWanted.set(size_t(field));
    }
  }
  FFetcher = std::make_unique<TLogGridPageFetcher>(
      this, [this](const TLogGridPageRequest& Request, std::vector<TLogRecord>& Records, TLogGridPageResult Result) {
        PageArrived(Request, Records, Result);
      });
  FFetcher->SetGeneration(FGeneration);
}

// The fetcher's thread ends before the model's QObject part goes, so no
// page is handed to a model being destroyed.
TLogGridModel::~TLogGridModel() = default;

int TLogGridModel::rowCount(const QModelIndex& Parent) const
{
  return Parent.isValid() || !FRows.IsOpen() ? 0 : FRows.RecordCount();
}

int TLogGridModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : int(FColumns.size());
}

int TLogGridModel::ColumnOfField(const QString& FieldName) const
{
  const int field = GetFieldTagIndex(FieldName);
  for (size_t i = 0; i < FColumns.size(); ++i) {
    if (FColumns[i] == field) {
      return int(i);
    }
  }
  return -1;
}

qint64 TLogGridModel::KeyOfRow(int Row) const
{
  if (!FRows.IsOpen() || Row < 0 || Row >= FRows.RecordCount()) {
    return -1;
  }
  return FRows.KeyAt(Row);
}

void TLogGridModel::DropPages()
{
  FPages.clear();
  FPageOrder.clear();
  FInFlight.clear();
  FAwaited.clear();
  FLastPage = -1;
  FLastPageData = nullptr;
  ++FGeneration;
  FFetcher->SetGeneration(FGeneration);
}

void TLogGridModel::Reload()
{
  beginResetModel();
  FStale.clear();
  DropPages();
  FPagesRead = 0;
  FPagesReadAhead = 0;
  FPagesAwaited = 0;
  endResetModel();
}

void TLogGridModel::Refresh()
{
  FStale.clear();
  for (auto& [page, cached] : FPages) {
    FStale.emplace(page, std::move(cached.Page));
  }
  DropPages();
  if (rowCount() > 0) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
}

void TLogGridModel::StorePage(int Page, TPage&& Value) const
{
  FStale.erase(Page);
  auto found = FPages.find(Page);
  if (found != FPages.end()) {
    found->second.Page = std::move(Value);
    FPageOrder.splice(FPageOrder.begin(), FPageOrder, found->second.Order);
    return;
  }
  if (FPages.size() >= MaxCachedPages) {
    const int oldest = FPageOrder.back();
    if (oldest == FLastPage) {
      FLastPage = -1;
      FLastPageData = nullptr;
    }
    FPages.erase(oldest);
    FPageOrder.pop_back();
  }
  FPageOrder.push_front(Page);
  FPages.emplace(Page, TCachedPage{std::move(Value), FPageOrder.begin()});
}

TLogGridModel::TPage TLogGridModel::ReadPage(const std::vector<qint64>& Keys) const
{
  TPage page;
  page.Fields = FWanted;
  page.Rows = ReadLogRecords(*FRows.Connection(), FRows.Table(), Keys, FWanted);
  ++FPagesRead;
  return page;
}

void TLogGridModel::ReadRows(int First, int Last, const std::vector<int>& Columns)
{
  for (const int column : Columns) {
    if (column >= 0 && column < columnCount()) {
      FWanted.set(size_t(FieldIndexOfColumn(column)));
    }
  }
  std::vector<qint64> keys;
  for (int page = std::max(First, 0) / PageSize; page <= Last / PageSize && page * PageSize < rowCount(); ++page) {
    if (RowsReady(page * PageSize, page * PageSize) || !FRows.KnownKeysOf(page * PageSize, PageSize, keys)) {
      continue;
    }
    try {
      StorePage(page, ReadPage(keys));
    } catch (const TSqlError&) {
      // Left to the paint, which asks the fetcher.
      return;
    }
  }
}

// A kept page becomes the most recently used and the last one looked at;
// moving to another page asks for the pages around it.
const TLogGridModel::TPage& TLogGridModel::UsePage(int Page, TCachedPage& Cached) const
{
  FPageOrder.splice(FPageOrder.begin(), FPageOrder, Cached.Order);
  if (Page != FLastPage) {
    ReadAhead(Page);
  }
  FLastPage = Page;
  FLastPageData = &Cached.Page;
  return *FLastPageData;
}

const TLogGridModel::TPage& TLogGridModel::PageOf(int Page, int Field) const
{
  if (Page == FLastPage && FLastPageData->Fields.test(size_t(Field))) {
    return *FLastPageData;
  }
  auto found = FPages.find(Page);
  if (found == FPages.end() || !found->second.Page.Fields.test(size_t(Field))) {
    // Not read yet, or read before the grid showed this field.
    try {
      WantFieldsFrom(Field);
      StorePage(Page, ReadPage(FRows.KeysOf(Page * PageSize, PageSize)));
    } catch (const TSqlError&) {
      // The database is busy or gone: the rows show empty and are read
      // again when next asked for.
      static const TPage none;
      return none;
    }
    found = FPages.find(Page);
  }
  return UsePage(Page, found->second);
}

// The page for a paint: when it is not kept with Field, the fetcher is asked
// for it ahead of everything else, and meanwhile its rows from before the
// last Refresh show, or none (null).
const TLogGridModel::TPage* TLogGridModel::KeptPage(int Page, int Field) const
{
  if (Page == FLastPage && FLastPageData->Fields.test(size_t(Field))) {
    return FLastPageData;
  }
  const auto found = FPages.find(Page);
  if (found != FPages.end() && found->second.Page.Fields.test(size_t(Field))) {
    return &UsePage(Page, found->second);
  }
  if (!FWanted.test(size_t(Field))) {
    WantFieldsFrom(Field);
  }
  const bool painted = FAwaited.insert(Page).second;
  const auto flying = FInFlight.find(Page);
  if (flying == FInFlight.end() || !flying->second.Shown || (FWanted & ~flying->second.Fields).any()) {
    Fetch(Page, true);
  }
  const auto stale = FStale.find(Page);
  if (stale != FStale.end() && stale->second.Fields.test(size_t(Field))) {
    return &stale->second;
  }
  FPagesAwaited += painted ? 1 : 0;
  return nullptr;
}

// The grid paints a row left to right: with a field it asks for the first
// time come the fields of the next columns, so that one read serves the
// columns of a screen instead of one read per column.
void TLogGridModel::WantFieldsFrom(int Field) const
{
  FWanted.set(size_t(Field));
  const auto column = std::find(FColumns.begin(), FColumns.end(), Field);
  for (auto next = column; next != FColumns.end() && next - column < WantedColumnsAhead; ++next) {
    FWanted.set(size_t(*next));
  }
}

bool TLogGridModel::ReadsAhead() const
{
  const TSqlConnection* connection = FRows.Connection();
  return connection && !connection->FileName().isEmpty() && connection->FileName() != QLatin1String(":memory:");
}

// Asks the fetcher for the pages around Page that are neither kept nor on
// their way; the nearest are asked last, so they are read first.
void TLogGridModel::ReadAhead(int Page) const
{
  if (!ReadsAhead()) {
    return;
  }
  for (int distance = ReadAheadPages; distance >= 1; --distance) {
    for (const int page : {Page - distance, Page + distance}) {
      if (page < 0 || page * PageSize >= rowCount() || FInFlight.count(page) > 0) {
        continue;
      }
      const auto found = FPages.find(page);
      if (found != FPages.end() && (FWanted & ~found->second.Page.Fields).none()) {
        continue;
      }
      Fetch(page, false);
    }
  }
}

void TLogGridModel::Fetch(int Page, bool Shown) const
{
  if (FQuery.Sql.isEmpty() || FQueryFields != FWanted) {
    FQuery = MakeLogRecordQuery(FRows.Table(), FWanted);
    FQueryFields = FWanted;
  }
  FInFlight[Page] = TInFlight{FWanted, Shown};
  TLogGridPageRequest request;
  request.Generation = FGeneration;
  request.Page = Page;
  request.DatabaseFile = FRows.Connection()->FileName();
  request.Fields = FWanted;
  request.Query = FQuery;
  request.First = Page * PageSize;
  request.Count = PageSize;
  if (!FRows.KnownKeysOf(request.First, request.Count, request.Keys)) {
    request.KeyLoad = FRows.KeyLoad();
  }
  request.Shown = Shown;
  FFetcher->Request(std::move(request));
}

void TLogGridModel::PageArrived(const TLogGridPageRequest& Request, std::vector<TLogRecord>& Rows,
                                TLogGridPageResult Result)
{
  if (Request.Generation != FGeneration) {
    return;
  }
  const auto flying = FInFlight.find(Request.Page);
  if (flying != FInFlight.end() && flying->second.Shown == Request.Shown) {
    FInFlight.erase(flying);
  }
  if (Result == prRead) {
    ++FPagesReadAhead;
    const auto found = FPages.find(Request.Page);
    if (found == FPages.end() || (Request.Fields & ~found->second.Page.Fields).any()) {
      StorePage(Request.Page, TPage{std::move(Rows), Request.Fields});
    }
  } else if (Result == prFailed && FAwaited.count(Request.Page) > 0) {
    // The fetcher's connection failed: the main connection reads the page
    // the grid shows empty.
    try {
      StorePage(Request.Page, ReadPage(FRows.KeysOf(Request.First, Request.Count)));
    } catch (const TSqlError&) {
      // Still not readable: it stays empty until it is painted again.
      FAwaited.erase(Request.Page);
      return;
    }
  }
  // A dropped page is asked for again when it is painted again.
  RowsArrived(Request.Page);
}

// Repaints the rows of a page painted empty.
void TLogGridModel::RowsArrived(int Page)
{
  if (FAwaited.erase(Page) == 0) {
    return;
  }
  const int first = Page * PageSize;
  const int last = std::min(first + PageSize, rowCount()) - 1;
  if (first <= last) {
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
  }
}

bool TLogGridModel::RowsReady(int First, int Last) const
{
  for (int page = std::max(First, 0) / PageSize; page <= Last / PageSize; ++page) {
    const auto found = FPages.find(page);
    if (found == FPages.end() || (FWanted & ~found->second.Page.Fields).any()) {
      return false;
    }
  }
  return true;
}

const TLogRecord* TLogGridModel::CachedRecord(int Row, int Field, bool Wait) const
{
  if (!FRows.IsOpen() || Row < 0 || Row >= FRows.RecordCount()) {
    return nullptr;
  }
  const TPage* page = Wait || !ReadsAhead() ? &PageOf(Row / PageSize, Field) : KeptPage(Row / PageSize, Field);
  const size_t at = size_t(Row % PageSize);
  if (page == nullptr || at >= page->Rows.size()) {
    return nullptr;
  }
  const TLogRecord& record = page->Rows[at];
  return record[0].isValid() ? &record : nullptr;
}

const TLogRecord* TLogGridModel::RecordOfRow(int Row) const
{
  const qint64 key = KeyOfRow(Row);
  try {
    return key >= 0 && FRows.FetchRecord(key, FRecord) ? &FRecord : nullptr;
  } catch (const TSqlError&) {
    return nullptr;
  }
}

QVariant TLogGridModel::DisplayValue(const TLogRecord& Record, int FieldIndex) const
{
  static const TGridFields fields = GridFields();
  const QVariant& value = Record[size_t(FieldIndex)];
  if (FieldIndex == fields.FlagNumer) {
    return {};
  }
  if (FieldIndex == fields.Photo) {
    return value.toString().isEmpty() ? QString() : QStringLiteral("PIC");
  }
  if ((FieldIndex == fields.Freq || FieldIndex == fields.FreqRx) && value.isValid() && !value.isNull()) {
    return FromFreqToVisibleStr(value.toDouble());
  }
  if (ShowCountryNames && (FieldIndex == fields.Country || FieldIndex == fields.P150C) && !value.toString().isEmpty()) {
    return CountryNameOfCode(value.toString(), FieldIndex == fields.P150C);
  }
  return LogValueText(FieldTags[size_t(FieldIndex)].DataType, value);
}

// What a cell's editor starts from: a date or time as such, a frequency as
// its visible text, a country by its code (whatever the cell shows).
QVariant TLogGridModel::EditValue(const TLogRecord& Record, int FieldIndex) const
{
  static const TGridFields fields = GridFields();
  const QVariant& value = Record[size_t(FieldIndex)];
  const bool null = !value.isValid() || value.isNull();
  switch (FieldTags[size_t(FieldIndex)].DataType) {
    case ftDate:
      return null ? QDate() : SerialToDate(value.toDouble());
    case ftTime:
      return null ? QTime(0, 0) : SerialToDateTime(value.toDouble()).time();
    case ftBoolean:
      return IsTrue(Record, FieldIndex);
    default:
      break;
  }
  if (FieldIndex == fields.Freq || FieldIndex == fields.FreqRx) {
    return null ? QString() : FromFreqToVisibleStr(value.toDouble());
  }
  return null ? QString() : LogValueText(FieldTags[size_t(FieldIndex)].DataType, value);
}

QVariant TLogGridModel::RowBackground(const TLogRecord& Record, int Row) const
{
  static const TGridFields fields = GridFields();
  if (IsTrue(Record, fields.SelectField)) {
    return Colors.SelectQSOColor;
  }
  if (Colors.Zebra) {
    // Record numbers count from 1: even numbers are the odd rows.
    return Row % 2 == 1 ? QVariant(Colors.ZebraColor) : QVariant();
  }
  QVariant colour;
  const QVariant own = fields.Color >= 0 ? Record[size_t(fields.Color)] : QVariant();
  if (own.isValid() && !own.isNull() && own.toLongLong() != TColorWhite) {
    colour = FromTColor(own.toLongLong());
  }
  if (!Colors.QSLColor) {
    return colour;
  }
  if (TextOf(Record, fields.PrintQueue) == QLatin1String("N")) {
    return Colors.NColor;
  }
  // Only the paper flags, or every QSL way the main settings count.
  const bool received = Colors.OnlyPaperQSL ? IsTrue(Record, fields.QSLR) : GetReseiveQSLStatus(QSLStatus, Record);
  const bool sent = Colors.OnlyPaperQSL ? IsTrue(Record, fields.QSLS) : GetSentQSLStatus(QSLStatus, Record);
  if (received && sent) {
    return Colors.RSColor;
  }
  if (received) {
    return Colors.RColor;
  }
  if (sent) {
    return Colors.SColor;
  }
  if (IsTrue(Record, fields.QSLRequest)) {
    return Colors.SQSLRequestColor;
  }
  return colour;
}

QVariant TLogGridModel::CellBackground(const TLogRecord& Record, int FieldIndex, int Row) const
{
  static const TGridFields fields = GridFields();
  if (FieldIndex == fields.FlagNumer) {
    return IsTrue(Record, fields.SelectField) ? Colors.SelectQSOColor : Colors.FlagBackground;
  }
  if (FieldIndex == fields.PrintQueue) {
    const QString state = TextOf(Record, fields.PrintQueue);
    if (state == QLatin1String("Q")) {
      return QColor(0, 128, 0);
    }
    if (state == QLatin1String("P")) {
      return QColor(Qt::blue);
    }
  }
  return RowBackground(Record, Row);
}

QVariant TLogGridModel::QSLBands(const TLogRecord& Record, int FieldIndex) const
{
  static const TGridFields fields = GridFields();
  if (FieldIndex != fields.Call || !Colors.QSLColor) {
    return {};
  }
  const std::array<std::pair<bool, const QColor*>, 4> services{{{Colors.UseColorLoTW, &Colors.R_LoTW_Color},
                                                                {Colors.UseColoreQSL, &Colors.R_eQSL_Color},
                                                                {Colors.UseColorClublog, &Colors.R_Clublog_Color},
                                                                {Colors.UseColorHamlog, &Colors.R_Hamlog_Color}}};
  QVariantList bands;
  for (size_t i = 0; i < services.size(); ++i) {
    if (services[i].first && IsTrue(Record, fields.ServiceReceived[i])) {
      bands.append(*services[i].second);
    }
  }
  return bands.isEmpty() ? QVariant() : QVariant(bands);
}

QVariant TLogGridModel::QSLPicture(const TLogRecord& Record, int FieldIndex) const
{
  static const TGridFields fields = GridFields();
  if (!Colors.QSLPicture || !IsTrue(Record, FieldIndex)) {
    return {};
  }
  if (std::find(fields.Received.begin(), fields.Received.end(), FieldIndex) != fields.Received.end()) {
    return int(qpReceived);
  }
  if (std::find(fields.Sent.begin(), fields.Sent.end(), FieldIndex) != fields.Sent.end()) {
    return int(qpSent);
  }
  return {};
}

QVariant TLogGridModel::CellData(const TLogRecord& Record, int Field, int Row, int Role) const
{
  static const TGridFields fields = GridFields();
  const auto printState = [&Record, Field]() {
    if (Field != fields.PrintQueue) {
      return false;
    }
    const QString state = TextOf(Record, Field);
    return state == QLatin1String("Q") || state == QLatin1String("P");
  };
  switch (Role) {
    case Qt::DisplayRole:
      return DisplayValue(Record, Field);
    case Qt::EditRole:
      return EditValue(Record, Field);
    case Qt::CheckStateRole:
      if (FieldTags[size_t(Field)].DataType == ftBoolean) {
        return IsTrue(Record, Field) ? Qt::Checked : Qt::Unchecked;
      }
      return {};
    case Qt::DecorationRole:
      if (Field == fields.FlagNumer && FFlags && FFlags->Count() > 0) {
        return FFlags->Image(Record[size_t(Field)].toInt());
      }
      return {};
    case Qt::BackgroundRole:
      return CellBackground(Record, Field, Row);
    case Qt::ForegroundRole:
      return printState() ? QVariant(QColor(Qt::yellow)) : QVariant();
    case Qt::FontRole:
      if (printState()) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::TextAlignmentRole:
      return Field == fields.FlagNumer ? QVariant(Qt::AlignCenter) : QVariant();
    case QSLBandsRole:
      return QSLBands(Record, Field);
    case QSLPictureRole:
      return QSLPicture(Record, Field);
    default:
      return {};
  }
}

QVariant TLogGridModel::data(const QModelIndex& Index, int Role) const
{
  if (!Index.isValid()) {
    return {};
  }
  const int field = FieldIndexOfColumn(Index.column());
  const TLogRecord* record = CachedRecord(Index.row(), field, true);
  return record ? CellData(*record, field, Index.row(), Role) : QVariant();
}

void TLogGridModel::multiData(const QModelIndex& Index, QModelRoleDataSpan RoleDataSpan) const
{
  const bool paint = std::any_of(RoleDataSpan.begin(), RoleDataSpan.end(),
                                 [](const QModelRoleData& Role) { return Role.role() == PaintRole; });
  const int field = Index.isValid() ? FieldIndexOfColumn(Index.column()) : -1;
  const TLogRecord* record = field >= 0 ? CachedRecord(Index.row(), field, !paint) : nullptr;
  for (QModelRoleData& role : RoleDataSpan) {
    if (role.role() == PaintRole) {
      role.setData(record != nullptr);
    } else {
      role.setData(record ? CellData(*record, field, Index.row(), role.role()) : QVariant());
    }
  }
}

Qt::ItemFlags TLogGridModel::flags(const QModelIndex& Index) const
{
  Qt::ItemFlags flags = QAbstractTableModel::flags(Index);
  if (!Index.isValid() || !EditAllowed) {
    return flags;
  }
  const TFieldTag& tag = FieldTags[size_t(FieldIndexOfColumn(Index.column()))];
  if (IsGridFieldEditable(tag.FieldName, EditMode)) {
    flags |= tag.DataType == ftBoolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  }
  return flags;
}

bool TLogGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
  const Qt::ItemFlags editable = flags(Index);
  QVariant value;
  if (Role == Qt::EditRole && (editable & Qt::ItemIsEditable)) {
    value = Value;
  } else if (Role == Qt::CheckStateRole && (editable & Qt::ItemIsUserCheckable)) {
    value = Value.toInt() == Qt::Checked;
  } else {
    return false;
  }
  const int field = FieldIndexOfColumn(Index.column());
  const TLogRecord* record = CachedRecord(Index.row(), field, true);
  if (record == nullptr) {
    return false;
  }
  // An editor closed without a change saves nothing.
  const QVariant before = EditValue(*record, field);
  if (before == value || (before.typeId() == QMetaType::QString && before.toString() == value.toString())) {
    return false;
  }
  emit CellEdited(KeyOfRow(Index.row()), FieldTags[size_t(field)].FieldName, value);
  return true;
}

QVariant TLogGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Role != Qt::DisplayRole) {
    return {};
  }
  if (Orientation == Qt::Vertical) {
    return ShowRecordNumbers ? QVariant(Section + 1) : QVariant(QString());
  }
  return FieldTags[size_t(FieldIndexOfColumn(Section))].FieldName;
}
