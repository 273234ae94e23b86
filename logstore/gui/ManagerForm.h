#pragma once
// `TManagerForm`, the "Managers" window: the QSL-manager table of the user
// database in a grid, the manager of a DX call found as the operator types,
// the manager copied into the QSO being entered or the log's current QSO,
// and the imports (weekly list, another database's table, a text file by a
// mask), the text copy and the clearing of the table. The active call, the
// look-up date and the choice and value dialogs are asked through the
// TLogStoreQuestions handed in; the manager to insert goes out as a signal.
// Main thread only.

#include "logstore/LogStoreQuestions.h"
#include "logstore/QSLManagers.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableView;
class TQZIniFile;

// The rows of the table, all or one, editable in place.
class TQSLManagerModel : public QAbstractTableModel {
public:
  explicit TQSLManagerModel(TSqlConnection& UserDataBase, QObject* Parent = nullptr);

  // All rows by DXCall and FromDate, or only the row of OnlyKey (>= 0).
  void Reload(qint64 OnlyKey = -1);
  qint64 KeyAt(int Row) const;
  int RowOfKey(qint64 Key) const;
  void InsertEmptyRow();
  void DeleteRowAt(int Row);

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;

private:
  struct TRow {
    qint64 Key = 0;
    QString DXCall, Manager;
    double FromDate = 0, ToDate = 0;
    QString Info;
  };
  TSqlConnection& FUserDataBase;
  std::vector<TRow> FRows;
};

class TManagerForm : public QWidget {
  Q_OBJECT

public:
  // Questions must outlive the window.
  TManagerForm(TSqlConnection& UserDataBase, TQZIniFile* ViewSettings, TLogStoreQuestions& Questions,
               QWidget* Parent = nullptr);
  ~TManagerForm() override;

  QMenuBar* MainMenu;
  QLineEdit* DXCallEdit;
  QLineEdit* ManagerEdit;
  QPushButton* InsertManagerButton;
  QTableView* Grid;

  // Re-reads the table: caption with the last date, all rows, the active
  // call looked up.
  void Refresh();
  void DXCallEditChange();
  void InsertManagerClick();
  void LoadWeeklyListClick();
  void LoadFromMDBClick();
  void LoadFromTextClick();
  void SaveToTextClick();
  void ClearClick();

signals:
  // "Insert manager": the manager goes into the QSO entry's Via line, or
  // else into the log's current QSO.
  void ManagerInsertRequested(const QString& Manager);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildMenu();
  QString ListAddress() const;
  // Runs an import with the grid off and the wait window on, then shows
  // the counts under Caption (Error first when it failed).
  void RunImport(const QString& Caption, const std::function<bool(TManagerImportCounts&, QString&)>& Import);

  TSqlConnection& FUserDataBase;
  TQZIniFile* FViewSettings;
  TLogStoreQuestions& FQuestions;
  TQSLManagerModel* FModel;
};
