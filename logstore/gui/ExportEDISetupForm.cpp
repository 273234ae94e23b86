/*
 * Builds one label and edit per EDI header key and keeps their values in the settings file between
 * uses. Keys, loaded values and Edits run in parallel by index, so Values returns the texts in key
 * order for both the writer and the save. Saving happens in done, which every way of closing the
 * dialog passes through; the remarks are not part of it.
 */
#include "logstore/gui/ExportEDISetupForm.h"

#include "Utils/IniFile.h"
#include "logstore/EDIExport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TExportEDISetupForm::TExportEDISetupForm(const QString& SettingsFile, QWidget* Parent)
    : QDialog(Parent), FSettings(std::make_unique<TQZIniFile>(SettingsFile))
{
  setObjectName(QStringLiteral("ExportEDISetupForm"));
  setWindowTitle(QStringLiteral("Export to EDI"));
  const QStringList keys = EDIHeaderKeys();
  const QStringList values = LoadEDIHeaderValues(*FSettings);
  auto* grid = new QGridLayout();
  // Two columns of label and edit, 18 rows each.
  const int rows = int(keys.size() + 1) / 2;
  for (int i = 0; i < keys.size(); ++i) {
    auto* label = new QLabel(keys[i], this);
    // value(i) gives an empty string when the loaded list is shorter than the keys, where an index
    // would be out of range.
    auto* edit = new QLineEdit(values.value(i), this);
    label->setObjectName(QStringLiteral("Label") + QString::number(i + 1));
    edit->setObjectName(QStringLiteral("Edit") + QString::number(i + 1));
    edit->setMinimumWidth(180);
    Labels << label;
    Edits << edit;
    // With 36 keys and 18 rows, i = 17 lands in row 17, columns 0 and 1, and i = 18 starts again
    // at row 0 in columns 2 and 3.
    grid->addWidget(label, i % rows, (i / rows) * 2);
    grid->addWidget(edit, i % rows, (i / rows) * 2 + 1);
  }
  RemarksMemo = new QPlainTextEdit(this);
  RemarksMemo->setFixedHeight(72);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(QStringLiteral("Remarks"), this));
  layout->addWidget(RemarksMemo);
  layout->addLayout(buttons);
}

// Defined here because the unique_ptr needs the full TQZIniFile type to delete it, and the header
// only declares that class.
TExportEDISetupForm::~TExportEDISetupForm() = default;

QStringList TExportEDISetupForm::Values() const
{
  QStringList values;
  for (const QLineEdit* edit : Edits) {
    values << edit->text();
  }
  return values;
}

QStringList TExportEDISetupForm::Remarks() const
{
  // An empty memo gives no lines, not one empty line.
  const QString text = RemarksMemo->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TExportEDISetupForm::done(int Result)
{
  // Accept, reject, Escape and the window's close button all end in done.
  SaveEDIHeaderValues(*FSettings, Values());
  QDialog::done(Result);
}
