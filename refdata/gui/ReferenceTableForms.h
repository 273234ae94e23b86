#pragma once
// The reference-table windows: "RIC callbook" (`TRICTableForm`, the RIC
// table of the reference database, loaded from a DBF callbook) and "Locators
// base" (`TLocatorsBaseForm`, call to locator of the user database, loaded
// from a text list), both a read-only grid over the table and a menu; and
// `TSqlRowsModel`, the grid model they share: the rows of one query, read
// into memory when shown again. The work is ReferenceTables.h's. Main
// thread only.

#include "controls/gui/CaptionPanelQZ.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class QMenu;
class QTableView;
class TSqlConnection;

class TSqlRowsModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;
  // Runs Sql on Database and shows its rows; a failed query shows none and
  // gives its message.
  QString Load(TSqlConnection& Database, const QString& Sql);
  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  QVariant Value(int Row, const QString& Column) const;

private:
  QStringList FColumns;
  std::vector<QVariantList> FRows;
};

// Which database file a window's table lives in: the reference or the user
// database of the data folder (empty while there is none).
class TReferenceDatabases {
public:
  virtual ~TReferenceDatabases() = default;
  virtual QString ReferenceDatabaseFile() const = 0;
  virtual QString UserDatabaseFile() const = 0;
};

// A grid over one table of a database file, with the window's menu.
class TReferenceTableForm : public TCaptionPanelForm {
public:
  // FileOf names the file among Databases (none without them).
  using TFileOf = QString (TReferenceDatabases::*)() const;
  TReferenceTableForm(const QString& Name, const QString& Caption, const TReferenceDatabases* Databases, TFileOf FileOf,
                      const QString& ShowSql, QWidget* Parent);

  QTableView* Grid;
  TSqlRowsModel* Rows;
  QMenu* GridMenu;
  // Reads the table again.
  void ShowTable();

protected:
  // Runs Work on the window's database; errors are shown, not thrown.
  void WithDatabase(const std::function<void(TSqlConnection& Database)>& Work);

private:
  QString DatabaseFile() const;

  const TReferenceDatabases* FDatabases;
  TFileOf FFileOf;
  QString FShowSql;
};

class TRICTableForm : public TReferenceTableForm {
public:
  // Without databases the grid stays empty.
  explicit TRICTableForm(const TReferenceDatabases* Databases = nullptr, QWidget* Parent = nullptr);
  void LoadRICCallbook(const QString& FileName);
  // Asks first: the whole table goes.
  void ClearRICTable();
};

class TLocatorsBaseForm : public TReferenceTableForm {
public:
  explicit TLocatorsBaseForm(const TReferenceDatabases* Databases = nullptr, QWidget* Parent = nullptr);
  void LoadFromFile(const QString& FileName);
};

// Registers "TRICTableForm" and "TLocatorsBaseForm" over the program's databases.
void RegisterReferenceTableForms(const TReferenceDatabases* Databases);
