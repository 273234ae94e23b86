/*
 * Shows bands and modes as one list of check boxes backed by the main settings. FillList reads the
 * ticks and WriteTicks stores them, both using the item's text as key, so an item whose text
 * changes loses its tick. TickedItems reads the list itself, not the settings.
 */
#include "spots/gui/SetBandFilterForm.h"

#include "Utils/IniFile.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSetBandFilterForm::TSetBandFilterForm(TQZIniFile& MainIni, QWidget* Parent) : QDialog(Parent), FMainIni(MainIni)
{
  // The name must be set before FillList runs, since Section() is built from it:
  // "SetBandFilterForm_BandFilter".
  setObjectName(QStringLiteral("SetBandFilterForm"));
  setWindowTitle(QStringLiteral("Select visible Bands"));
  auto* layout = new QVBoxLayout(this);
  BandBox = new QListWidget(this);
  BandBox->setObjectName(QStringLiteral("BandBox"));
  layout->addWidget(BandBox, 1);
  auto* buttons = new QHBoxLayout();
  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  resize(220, 380);
  FillList();
}

QString TSetBandFilterForm::Section() const
{
  return objectName() + QStringLiteral("_BandFilter");
}

void TSetBandFilterForm::FillList()
{
  QStringList items;
  FillBandADIFList(items, true);
  FillModeList(items, false);
  BandBox->clear();
  for (const QString& text : items) {
    auto* item = new QListWidgetItem(text, BandBox);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // An item with no key yet, such as a new band, starts unticked.
    item->setCheckState(FMainIni.ReadBool(Section(), text, false) ? Qt::Checked : Qt::Unchecked);
  }
}

void TSetBandFilterForm::WriteTicks()
{
  for (int i = 0; i < BandBox->count(); ++i) {
    const QListWidgetItem* item = BandBox->item(i);
    // Unticked items are written as false too; otherwise an earlier true would bring the tick
    // back.
    FMainIni.WriteBool(Section(), item->text(), item->checkState() == Qt::Checked);
  }
}

QStringList TSetBandFilterForm::TickedItems() const
{
  QStringList ticked;
  for (int i = 0; i < BandBox->count(); ++i) {
    if (BandBox->item(i)->checkState() == Qt::Checked) {
      ticked << BandBox->item(i)->text();
    }
  }
  return ticked;
}

void TSetBandFilterForm::showEvent(QShowEvent* Event)
{
  // The list is rebuilt at each show, so it follows changes made to the settings since the last
  // one. Ticks set in code before showing are lost unless they were stored.
  FillList();
  QDialog::showEvent(Event);
}

void TSetBandFilterForm::done(int Result)
{
  // QDialog sends accept, reject and the close box through done, so Cancel stores the ticks as
  // well.
  WriteTicks();
  QDialog::done(Result);
}
