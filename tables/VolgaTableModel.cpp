/*
 * Feeds a Qt view from an engine dataset and carries cell edits back into it. FColumns, rebuilt by
 * Reset whenever the dataset link reports a change of activity or data, is the one map from column
 * number to field; painting, header and edit calls go through ColumnField, so a column outside the
 * map yields null and an empty answer. Rows are not cached: row R is record R + 1 of the dataset.
 * setData checks the cell, lets PostValue move, edit and post, and then announces the row.
 */
#include "tables/VolgaTableModel.h"

#include "Utils/MessageBox.h"

TVolgaTableModel::TVolgaTableModel(TVolgaDataset* DataSet, QObject* Parent) : QAbstractTableModel(Parent)
{
  SetDataSet(DataSet);
}

TDataField* TVolgaTableModel::ColumnField(int Column) const
{
  return Column >= 0 && Column < int(FColumns.size()) ? FColumns[size_t(Column)] : nullptr;
}

int TVolgaTableModel::rowCount(const QModelIndex& Parent) const
{
  // A table has no child rows, so a valid parent must give 0; a detached or closed dataset shows
  // as empty.
  if (Parent.isValid() || !DataSet() || !DataSet()->Active()) {
    return 0;
  }
  return DataSet()->RecordCount();
}

int TVolgaTableModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TVolgaTableModel::data(const QModelIndex& Index, int Role) const
{
  const TDataField* Field = ColumnField(Index.column());
  if (!Field || !DataSet() || Index.row() >= rowCount()) {
    return QVariant();
  }
  if (Role == Qt::DisplayRole || Role == Qt::EditRole) {
    return DataSet()->ViewText(Index.row(), Field);
  }
  if (Role == Qt::TextAlignmentRole) {
    const Qt::Alignment Side = Field->RightAligned() ? Qt::AlignRight : Qt::AlignLeft;
    return QVariant::fromValue(Side | Qt::AlignVCenter);
  }
  return QVariant();
}

QVariant TVolgaTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Role != Qt::DisplayRole) {
    return QVariant();
  }
  if (Orientation == Qt::Vertical) {
    return Section + 1;
  }
  const TDataField* Field = ColumnField(Section);
  return Field ? QVariant(Field->DisplayLabel()) : QVariant();
}

Qt::ItemFlags TVolgaTableModel::flags(const QModelIndex& Index) const
{
  const TDataField* Field = ColumnField(Index.column());
  if (!Field || !DataSet()) {
    return Qt::NoItemFlags;
  }
  Qt::ItemFlags Flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  const bool Editable =
      DataSet()->CanModify() && !Field->ReadOnly() && !Field->IsBlob() && Field->DataType() != vftAutoInc;
  return Editable ? Flags | Qt::ItemIsEditable : Flags;
}

bool TVolgaTableModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
  TDataField* Field = ColumnField(Index.column());
  if (Role != Qt::EditRole || !Field || !DataSet() || Index.row() >= rowCount()) {
    return false;
  }
  try {
    PostValue(Index.row(), Field, Value);
  } catch (const ETableError& E) {
    // PostValue may fail after Edit has begun, so the pending edit is dropped before the message
    // appears. Exceptions other than ETableError pass through.
    DataSet()->Cancel();
    MSG(E.Text(), QStringLiteral("Error"), mbOK | mbIconError);
    return false;
  }
  emit dataChanged(index(Index.row(), 0), index(Index.row(), columnCount() - 1));
  return true;
}

void TVolgaTableModel::PostValue(int Row, TDataField* Field, const QVariant& Value)
{
  TVolgaDataset* Data = DataSet();
  Data->SetRecNo(Row + 1);
  Data->Edit();
  if (Value.typeId() == QMetaType::QString) {
    Field->SetAsString(Value.toString());
  } else {
    Field->SetValue(Value);
  }
  Data->Post();
}

void TVolgaTableModel::Reset()
{
  // A notification raised while views answer the reset would start a second one inside the first,
  // which Qt's model rules forbid; the flag drops it.
  if (FResetting) {
    return;
  }
  FResetting = true;
  beginResetModel();
  FColumns.clear();
  if (DataSet() && DataSet()->Active()) {
    for (int I = 0; I < DataSet()->FieldCount(); ++I) {
      if (DataSet()->Fields(I)->Visible()) {
        FColumns.push_back(DataSet()->Fields(I));
      }
    }
  }
  endResetModel();
  FResetting = false;
}

void TVolgaTableModel::ActiveChanged()
{
  Reset();
}

void TVolgaTableModel::DataSetChanged()
{
  Reset();
}

void TVolgaTableModel::RecordChanged(TDataField* Field)
{
  // RecNo counts from 1, so record 1 is row 0; without a dataset the -1 fails the range test.
  const int Row = DataSet() ? DataSet()->RecNo() - 1 : -1;
  if (Row >= 0 && Row < rowCount() && !FColumns.empty()) {
    emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
  }
}
