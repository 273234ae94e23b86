#pragma once
// `TVolgaTableModel` shows an engine dataset in any Qt view: one row per
// record of the dataset's view (its filter, range and order), one column per
// visible field. An edit made in the view moves the dataset to that record,
// edits and posts through the dataset itself, so its checks and events run;
// a refused value is reported through MSG and the record is left unchanged.
// Main thread only; the dataset must outlive the model or detach it.

#include "tables/VolgaDataset.h"

#include <QAbstractTableModel>

#include <vector>

class TVolgaTableModel : public QAbstractTableModel, private TVolgaDataLink {
  Q_OBJECT

public:
  explicit TVolgaTableModel(TVolgaDataset* DataSet, QObject* Parent = nullptr);

  TVolgaDataset* DataSet() const { return TVolgaDataLink::DataSet(); }
  // The field shown in a column; none outside.
  TDataField* ColumnField(int Column) const;

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

private:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void RecordChanged(TDataField* Field) override;
  void Reset();
  void PostValue(int Row, TDataField* Field, const QVariant& Value);

  std::vector<TDataField*> FColumns;
  bool FResetting = false;
};
