/*
 * Edits the server table of one telnet connection in a dialog. FTable is the shared state: the
 * grid edits it, the host list is built from it, and the CSV commands read or fill it. The
 * constructor opens it empty, showEvent loads the connection's file, and done writes it back. Each
 * posted row passes through the AfterPost hook, which rebuilds the host list and puts the grid
 * back on that row. ConnectType picks the file for both loading and saving, so it has to be set
 * before the window is shown.
 */
#include "spots/gui/TelnetAddressForm.h"

#include "Utils/FileUtils.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/LanguageLoader.h"
#include "spots/ClusterSourceSetup.h"
#include "spots/gui/TableEditGrid.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TTelnetAddressForm::TTelnetAddressForm(QWidget* Parent) : QDialog(Parent, Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("TelnetAddressForm"));
  setWindowTitle(QStringLiteral("Telnet server setup"));
  OpenEmptyServerTable(FTable);
  FEditGrid = new TTableEditGrid(FTable, this);
  // Undoes the grid's own stretching of its last column; showEvent later gives the spare width to
  // column 1 instead.
  FEditGrid->Grid()->horizontalHeader()->setStretchLastSection(false);
  FEditGrid->Grid()->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  auto* hosts = new QGroupBox(QStringLiteral("Selected hosts"), this);
  FSelectedHosts = new QListWidget(hosts);
  FSelectedHosts->setObjectName(QStringLiteral("SelectedHostsListBox"));
  (new QVBoxLayout(hosts))->addWidget(FSelectedHosts);
  // The handler receives its own string, not the item: settling a pending edit can post a row, and
  // AfterPost then clears the list and deletes the clicked item.
  connect(FSelectedHosts, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* Item) { SelectedHostClicked(Item->text()); });
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* closeRow = new QHBoxLayout();
  closeRow->addStretch();
  closeRow->addWidget(close);
  closeRow->addStretch();
  auto* right = new QVBoxLayout();
  right->addWidget(hosts, 1);
  right->addLayout(closeRow);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(FEditGrid, 3);
  layout->addLayout(right, 1);
  setContextMenuPolicy(Qt::CustomContextMenu);
  FEditGrid->Grid()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &TTelnetAddressForm::ShowContextMenu);
  // A scroll area reports the menu position in viewport coordinates, while ShowContextMenu expects
  // coordinates of this window, hence the mapping.
  connect(FEditGrid->Grid(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Position) { ShowContextMenu(FEditGrid->Grid()->viewport()->mapTo(this, Position)); });
  // Set only now because the handler uses both FSelectedHosts and FEditGrid.
  FTable.AfterPost = [this](TVolgaDataset*) { AfterPost(); };
  resize(720, 360);
}

TTelnetAddressForm::~TTelnetAddressForm()
{
  // The hook captures this form, and FTable is destroyed only after this body, so it is detached
  // while the form is still whole.
  FTable.AfterPost = nullptr;
}

void TTelnetAddressForm::ShowTelnetAddressForm(int Connection, const QString& LanguageFile, QWidget* Parent)
{
  TTelnetAddressForm form(Parent);
  if (!LanguageFile.isEmpty()) {
    // Translated before the suffix is added, so that the connection number follows the translated
    // title; for connection 2 the untranslated title becomes "Telnet server setup (Telnet2)".
    LoadLanguageFile(&form, LanguageFile, false);
  }
  form.ConnectType = quint8(Connection);
  form.setWindowTitle(form.windowTitle() + QStringLiteral(" (Telnet") + QString::number(Connection) + u')');
  form.exec();
}

QString TTelnetAddressForm::TableFile() const
{
  return TelnetServersTableFile(DataFolder(), ConnectType);
}

void TTelnetAddressForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  // The window system also sends show events, for instance when a minimised window is restored.
  // Loading again then would replace edits that are not saved yet.
  if (Event->spontaneous()) {
    return;
  }
  // A first list offers the well-known public nodes to choose from.
  const bool firstList = !QFileInfo::exists(TableFile());
  LoadServerTable(FTable, TableFile());
  if (firstList) {
    AppendServerRows(FTable, PresetClusterNodes(ProgramFolderPath()));
  }
  // The address takes the room the other columns leave.
  FEditGrid->Grid()->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  FillSelectedHosts();
  FTable.First();
  FEditGrid->ShowCurrentRecord();
}

void TTelnetAddressForm::FillSelectedHosts()
{
  FSelectedHosts->clear();
  FSelectedHosts->addItems(GetSelectedHosts(FTable));
}

// The list follows every posted row, and the grid stays on that row wherever
// the sort put it.
void TTelnetAddressForm::AfterPost()
{
  // Read before the list is rebuilt, so the row can be found again by name even if that work moves
  // the table's current record.
  const QString name = FTable.FieldByName(QStringLiteral("Name"))->AsString();
  FillSelectedHosts();
  FTable.Locate(QStringLiteral("Name"), name, 0);
  FEditGrid->ShowCurrentRecord();
}

void TTelnetAddressForm::SelectedHostClicked(const QString& Name)
{
  // Settles a row still in edit before the current record moves away from it.
  FTable.CheckBrowseMode();
  if (FTable.Locate(QStringLiteral("Name"), Name, 0)) {
    FEditGrid->ShowCurrentRecord();
  }
}

void TTelnetAddressForm::ShowContextMenu(const QPoint& Position)
{
  QMenu menu(this);
  const QString folder = DataFolder() + QStringLiteral("DATA");
  const QString filter = QStringLiteral("csv (*.csv)");
  menu.addAction(QStringLiteral("Load telnet servers from CSV file"), this, [this, folder, filter] {
    const QString file = QFileDialog::getOpenFileName(this, QString(), folder, filter);
    if (!file.isEmpty()) {
      LoadServersFromCsv(file);
    }
  });
  menu.addAction(QStringLiteral("Save telnet servers to CSV file"), this, [this, folder, filter] {
    QFileDialog dialog(this, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets one: "servers" is saved as "servers.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      SaveServersToCsv(dialog.selectedFiles().first());
    }
  });
  menu.addAction(QStringLiteral("Clear telnet servers list"), this, &TTelnetAddressForm::ClearServers);
  menu.exec(mapToGlobal(Position));
}

void TTelnetAddressForm::LoadServersFromCsv(const QString& FileName)
{
  QString text;
  // The rows join those already in the table, which is not emptied first. A file that cannot be
  // read leaves table and list as they were.
  if (ReadTextFromFile(FileName, teNone, text)) {
    AppendServerRows(FTable, ParseServerListCsv(text));
    FillSelectedHosts();
  }
}

void TTelnetAddressForm::SaveServersToCsv(const QString& FileName)
{
  // Settles a row still in edit before the rows are collected for the file.
  FTable.CheckBrowseMode();
  WriteToFile(FileName, EncodeText8(ServerListCsv(ServerTableRows(FTable))));
}

void TTelnetAddressForm::ClearServers()
{
  // Only the table in the window is emptied here; the connection's file keeps its rows until
  // SaveTable runs at closing.
  FTable.CheckBrowseMode();
  FTable.EmptyTable();
  FillSelectedHosts();
}

void TTelnetAddressForm::SaveTable()
{
  if (FTable.Active()) {
    // CheckBrowseMode alone would not do: text in an open cell editor has not reached the table
    // until the grid leaves that cell.
    FEditGrid->PostPendingEdit();
    SaveServerTable(FTable, TableFile());
  }
}

// "Close", Escape and the title's close button all end here.
void TTelnetAddressForm::done(int Result)
{
  // Saves whatever Result is, so Escape keeps the edits too. It comes before the base call, which
  // hides the window and ends exec.
  SaveTable();
  QDialog::done(Result);
}
