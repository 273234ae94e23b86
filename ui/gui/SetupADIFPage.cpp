/*
 * Shows an ADIF mapping as a grid, one row per log field, and turns the edited grid back into a
 * mapping. Loading keeps a copy of the rows and fills the cells from it; Rows() lays the cell
 * contents over that copy, and saving writes the result. The two context menu actions run the same
 * load and save on a file the user picks.
 */
#include "ui/gui/SetupADIFPage.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels set in the constructor; acCount gives the number of
// columns.
enum TADIFColumn { acFieldName, acFromADIF, acToADIF, acExportToFile, acSendToServers, acCount };

QTableWidgetItem* CheckItem(bool Checked)
{
  auto* item = new QTableWidgetItem;
  // Without the editable flag the cell takes a tick but no text.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
  item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

QString IniFolder(const QString& DataFolder)
{
  // The folder name is appended as it is, so DataFolder has to end with a separator: "data/" gives
  // "data/INI".
  return DataFolder + QStringLiteral("INI");
}

const QString Filter = QStringLiteral("ADIF setup file (*.ini)");

}  // namespace

TSetupADIFPage::TSetupADIFPage(const QString& DataFolder, QWidget* Parent) : QWidget(Parent), FDataFolder(DataFolder)
{
  auto* layout = new QVBoxLayout(this);
  FGrid = new QTableWidget(0, acCount);
  FGrid->setObjectName(QStringLiteral("ADIFGrid"));
  FGrid->setHorizontalHeaderLabels({QStringLiteral("Log Field Name"), QStringLiteral("From ADIF"),
                                    QStringLiteral("To ADIF"), QStringLiteral("Export to file"),
                                    QStringLiteral("Send to servers")});
  FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  FGrid->verticalHeader()->hide();
  FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* save = new QAction(QStringLiteral("Save ADIF setup to file"), FGrid);
  auto* load = new QAction(QStringLiteral("Load ADIF setup from file"), FGrid);
  FGrid->addActions({save, load});
  connect(save, &QAction::triggered, this, &TSetupADIFPage::SaveMenuClick);
  connect(load, &QAction::triggered, this, &TSetupADIFPage::LoadMenuClick);
  layout->addWidget(FGrid);
}

void TSetupADIFPage::LoadFromFile(const QString& FileName)
{
  ShowRows(LoadADIFMapping(FileName));
}

void TSetupADIFPage::ShowRows(const TADIFMapping& Rows)
{
  // The copy supplies what Rows() does not read from the grid, such as the field name.
  FRows = Rows;
  FGrid->setRowCount(int(Rows.size()));
  for (int row = 0; row < int(Rows.size()); ++row) {
    const TADIFMappingRow& mapping = Rows[size_t(row)];
    auto* name = new QTableWidgetItem(mapping.FieldName);
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The grid owns its items, and setItem() deletes the one it replaces, so a second load leaks
    // nothing.
    FGrid->setItem(row, acFieldName, name);
    FGrid->setItem(row, acFromADIF, new QTableWidgetItem(mapping.FromADIF));
    FGrid->setItem(row, acToADIF, new QTableWidgetItem(mapping.ToADIF));
    FGrid->setItem(row, acExportToFile, CheckItem(mapping.ExportToFile));
    FGrid->setItem(row, acSendToServers, CheckItem(mapping.SendToServers));
  }
}

TADIFMapping TSetupADIFPage::Rows() const
{
  TADIFMapping rows = FRows;
  // Grid row n belongs to row n of the copy, so the grid must not be sorted. The cells are used
  // without a null test, as ShowRows() gives each one an item.
  for (int row = 0; row < int(rows.size()); ++row) {
    TADIFMappingRow& mapping = rows[size_t(row)];
    mapping.FromADIF = FGrid->item(row, acFromADIF)->text();
    mapping.ToADIF = FGrid->item(row, acToADIF)->text();
    mapping.ExportToFile = FGrid->item(row, acExportToFile)->checkState() == Qt::Checked;
    mapping.SendToServers = FGrid->item(row, acSendToServers)->checkState() == Qt::Checked;
  }
  return rows;
}

bool TSetupADIFPage::SaveToFile(const QString& FileName) const
{
  return SaveADIFMapping(FileName, Rows());
}

void TSetupADIFPage::SaveMenuClick()
{
  QFileDialog dialog(this, QStringLiteral("Save ADIF setup to file"), IniFolder(FDataFolder), Filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets one: "my" becomes "my.ini".
  dialog.setDefaultSuffix(QStringLiteral("ini"));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    SaveToFile(dialog.selectedFiles().first());
  }
}

void TSetupADIFPage::LoadMenuClick()
{
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("Load ADIF setup form file"), IniFolder(FDataFolder), Filter);
  // The name is empty when the dialog was cancelled; the grid then stays as it is.
  if (!file.isEmpty()) {
    LoadFromFile(file);
  }
}
