#pragma once
// What the DX information windows share: the program's side they are built
// with (TOnlineWindowHost), the worked status of a call in the open log's
// country statistic, a table model over parsed records, and the download
// progress each window shows while its page arrives, and the window bases
// of the windows that download pages. Main thread only.

#include "controls/gui/CaptionPanelQZ.h"
#include "online/gui/OnlineWindowHost.h"
#include "platform/MessageBus.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TStatistic;

// The worked status ("New", "Wkd", "Cfm") of the first of Calls that has a
// country today; Country gets its main prefix. Without a country: "???" and
// an empty status. Without a statistic the status is empty.
QString WorkedStatus(const TStatistic* Statistic, const QStringList& Calls, QString& Country);

// A read-only table of text records with column titles.
class TRecordTableModel : public QAbstractTableModel {
public:
  TRecordTableModel(const QStringList& Columns, QObject* Parent);

  void SetRows(std::vector<QStringList> Rows);
  void AppendRow(const QStringList& Row);
  void RemoveRow(int Row);
  void SetCell(int Row, int Column, const QString& Value);
  const std::vector<QStringList>& Rows() const { return FRows; }
  QString Cell(int Row, int Column) const;

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
  const QStringList FColumns;
  std::vector<QStringList> FRows;
};

// A window's receiver of the download messages (1324): each is told as
// "Download: " + bytes + " bytes".
class TDownloadProgress : public QObject {
  Q_OBJECT
public:
  explicit TDownloadProgress(QObject* Parent);
  ~TDownloadProgress() override;
  TWindowHandle Handle() const { return FHandle; }

signals:
  void Progress(const QString& Text);

protected:
  bool event(QEvent* Event) override;

private:
  TWindowHandle FHandle = 0;
};

// ---- The window base of the DX news and QSL-manager windows

class QLabel;
class QTableView;
class TGetPageThread;

// A tool window that downloads pages: its status bar shows the download
// progress; it is freed when closed and keeps its place in the view
// settings. Enter runs Search; function keys and Alt/Ctrl combinations go
// to Host's main window, which outlives the window.
class TDXInfoForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  TDXInfoForm(TOnlineWindowHost& Host, const QString& Name, const QString& Caption, QWidget* Parent);
  ~TDXInfoForm() override;

  TOnlineWindowHost& Host() const { return FHost; }

  QLabel* StatusBar;

protected:
  TWindowHandle ProgressHandle() const;
  // Enter in the window.
  virtual void Search() {}
  // Restores the place; call at the end of the derived constructor.
  void RestoreState();
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  TOnlineWindowHost& FHost;
  TDownloadProgress* FProgress;
};

// A window that downloads one page when shown and lays it out in a table.
class TDXTableForm : public TDXInfoForm {
  Q_OBJECT

public:
  TDXTableForm(TOnlineWindowHost& Host, const QString& Name, const QString& Caption, const QStringList& Columns,
               QWidget* Parent);
  ~TDXTableForm() override;

  // Reads a downloaded page into the table (main thread).
  virtual void ShowPage(const QString& Page) = 0;

  QTableView* DXInfoGrid;
  TRecordTableModel* Model;

protected:
  virtual QString PageURL() const = 0;
  void showEvent(QShowEvent* Event) override;

private:
  std::unique_ptr<TGetPageThread> FGetThread;
};
