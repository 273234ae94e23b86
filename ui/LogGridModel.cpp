#include "ui/LogGridModel.h"

#include "logstore/LogRows.h"
#include "platform/DateTime.h"
#include "ui/FlagImages.h"

#include <QBrush>
#include <QFont>

namespace {

// Field indexes the colouring reads; looked up once the field model is
// filled.
struct TGridFields {
  int FlagNumer, SelectField, QSLR, QSLS, QSLRequest, PrintQueue, Color, Photo;
};

TGridFields GridFields()
{
  return {GetFieldTagIndex(QStringLiteral("FlagNumer")),  GetFieldTagIndex(QStringLiteral("SelectField")),
          GetFieldTagIndex(QStringLiteral("QSLR")),       GetFieldTagIndex(QStringLiteral("QSLS")),
          GetFieldTagIndex(QStringLiteral("QSLRequest")), GetFieldTagIndex(QStringLiteral("PrintQueue")),
          GetFieldTagIndex(QStringLiteral("Color")),      GetFieldTagIndex(QStringLiteral("Photo"))};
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
      return SerialToDate(Value.toDouble()).toString(QStringLiteral("yyyy-MM-dd"));
    case ftTime:
      return SerialToDateTime(Value.toDouble()).time().toString(QStringLiteral("HH:mm"));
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
}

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

void TLogGridModel::Reload()
{
  beginResetModel();
  FPages.clear();
  FPageOrder.clear();
  FPagesRead = 0;
  endResetModel();
}

void TLogGridModel::Refresh()
{
  FPages.clear();
  FPageOrder.clear();
  if (rowCount() > 0) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
}

const TLogGridModel::TPage& TLogGridModel::PageOf(int Page) const
{
  auto found = FPages.find(Page);
  if (found != FPages.end()) {
    if (FPageOrder.front() != Page) {
      FPageOrder.remove(Page);
      FPageOrder.push_front(Page);
    }
    return found->second;
  }
  const int first = Page * PageSize;
  const int count = std::min(PageSize, FRows.RecordCount() - first);
  // FetchRows leaves out QSOs deleted since the rows were opened: line the
  // records up with their rows by key, a deleted row keeps an empty record.
  std::vector<TLogRecord> fetched = FRows.FetchRows(first, count);
  ++FPagesRead;
  TPage page(size_t(std::max(count, 0)));
  size_t next = 0;
  for (int i = 0; i < count && next < fetched.size(); ++i) {
    if (fetched[next][0].toLongLong() == FRows.KeyAt(first + i)) {
      page[size_t(i)] = std::move(fetched[next++]);
    }
  }
  if (FPages.size() >= MaxCachedPages) {
    FPages.erase(FPageOrder.back());
    FPageOrder.pop_back();
  }
  FPageOrder.push_front(Page);
  return FPages.emplace(Page, std::move(page)).first->second;
}

const TLogRecord* TLogGridModel::RecordOfRow(int Row) const
{
  if (KeyOfRow(Row) < 0) {
    return nullptr;
  }
  const TLogRecord& record = PageOf(Row / PageSize)[size_t(Row % PageSize)];
  return record[0].isValid() ? &record : nullptr;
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
  return LogValueText(FieldTags[size_t(FieldIndex)].DataType, value);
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
  // The paper QSL flags decide the QSL colour.
  const bool received = IsTrue(Record, fields.QSLR);
  const bool sent = IsTrue(Record, fields.QSLS);
  if (TextOf(Record, fields.PrintQueue) == QLatin1String("N")) {
    return Colors.NColor;
  }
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
      return QColor(Qt::green);
    }
    if (state == QLatin1String("P")) {
      return QColor(Qt::blue);
    }
  }
  return RowBackground(Record, Row);
}

QVariant TLogGridModel::data(const QModelIndex& Index, int Role) const
{
  static const TGridFields fields = GridFields();
  if (!Index.isValid()) {
    return {};
  }
  const TLogRecord* record = RecordOfRow(Index.row());
  if (!record) {
    return {};
  }
  const int field = FieldIndexOfColumn(Index.column());
  const bool printState = field == fields.PrintQueue && !TextOf(*record, field).isEmpty() &&
                          QStringLiteral("QP").contains(TextOf(*record, field));
  switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return DisplayValue(*record, field);
    case Qt::CheckStateRole:
      if (FieldTags[size_t(field)].DataType == ftBoolean) {
        return IsTrue(*record, field) ? Qt::Checked : Qt::Unchecked;
      }
      return {};
    case Qt::DecorationRole:
      if (field == fields.FlagNumer && FFlags && FFlags->Count() > 0) {
        return FFlags->Image((*record)[size_t(field)].toInt());
      }
      return {};
    case Qt::BackgroundRole:
      return CellBackground(*record, field, Index.row());
    case Qt::ForegroundRole:
      return printState ? QVariant(QColor(Qt::yellow)) : QVariant();
    case Qt::FontRole:
      if (printState) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::TextAlignmentRole:
      return field == fields.FlagNumer ? QVariant(Qt::AlignCenter) : QVariant();
    default:
      return {};
  }
}

QVariant TLogGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Role != Qt::DisplayRole) {
    return {};
  }
  if (Orientation == Qt::Vertical) {
    return Section + 1;
  }
  return FieldTags[size_t(FieldIndexOfColumn(Section))].FieldName;
}
