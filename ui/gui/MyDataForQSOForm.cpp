#include "ui/gui/MyDataForQSOForm.h"

#include "Utils/GlobalTypes.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"
#include "ui/LogGridCommands.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/LatinKeyFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

const TMyDataColumn MyDataColumns[8] = {
    {"MyIOTA", "My IOTA:", 1},   {"MyLocator", "My locator:", 3}, {"MyWFF", "My WFF:", 0},
    {"MyState", "My State:", 2}, {"MyCounty", "My county:", 0},   {"MyRIG", "My RIG:", 0},
    {"MyPower", "My power:", 0}, {"MyAnt", "My antenna:", 0},
};

namespace {

// The stored texts of Fields of the QSO KeyField.
QStringList ReadQSOTexts(TLogDataModule& Module, qint64 KeyField, const QStringList& Fields)
{
  QStringList quoted, texts;
  for (const QString& field : Fields) {
    quoted << QStringLiteral("IFNULL(") + QuoteSqlName(field) + QStringLiteral(", '')");
  }
  TSqlStatement select = Module.LogConnection.Prepare(QStringLiteral("SELECT ") + quoted.join(QLatin1Char(',')) +
                                                      QStringLiteral(" FROM ") + QuoteSqlName(Module.LogName()) +
                                                      QStringLiteral(" WHERE \"KeyField\" = ?1"));
  select.Bind(1, KeyField);
  const bool found = select.Step();
  for (int i = 0; i < Fields.size(); ++i) {
    texts << (found ? select.ColumnText(i) : QString());
  }
  return texts;
}

// The grid shows the changed QSO again and the windows that follow the
// current QSO refresh.
void AfterQSOChanged(TLogDataModule& Module)
{
  Module.LogDataSetOpenAndSort(true);
  if (TGridForm* grid = GridForm()) {
    ActiveCall().SetForm(grid, acwGrid);
    ActiveCall().SetAction(atCall);
  }
}

// The colours of the colour box: the sixteen standard colours by name.
const std::pair<const char*, int> StandardColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

QIcon ColorIcon(int Value)
{
  QPixmap pixmap(16, 12);
  pixmap.fill(QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF));
  return QIcon(pixmap);
}

}  // namespace

TMyDataForQSOForm::TMyDataForQSOForm(TLogDataModule& Module, qint64 KeyField, QWidget* Parent)
    : QDialog(Parent), FModule(Module), FKeyField(KeyField)
{
  setObjectName(QStringLiteral("MyDataForQSOForm"));
  setWindowTitle(QStringLiteral("My data for QSO"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout();
  QStringList names;
  for (size_t i = 0; i < Edits.size(); ++i) {
    const TMyDataColumn& column = MyDataColumns[i];
    names << QLatin1String(column.Field);
    Edits[i] = new QLineEdit(this);
    Edits[i]->setObjectName(QLatin1String(column.Field) + QStringLiteral("DBEdit"));
    if (column.KeyFilterMode != 0) {
      TLatinKeyFilter::Install(Edits[i], column.KeyFilterMode);
      connect(Edits[i], &QLineEdit::textEdited, Edits[i], [edit = Edits[i]](const QString& Text) {
        const int position = edit->cursorPosition();
        edit->setText(Text.toUpper());
        edit->setCursorPosition(position);
      });
    }
    fields->addRow(QLatin1String(column.Label), Edits[i]);
  }
  layout->addLayout(fields);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TMyDataForQSOForm::SaveButtonClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  const QStringList texts = ReadQSOTexts(Module, KeyField, names);
  for (size_t i = 0; i < Edits.size(); ++i) {
    FStored[i] = texts[int(i)];
    Edits[i]->setText(FStored[i]);
  }
  connect(Edits[0], &QLineEdit::textChanged, this, &TMyDataForQSOForm::MyIOTAChange);
  MyIOTAChange();
}

void TMyDataForQSOForm::MyIOTAChange()
{
  const QString iota = Edits[0]->text();
  TDataBaseModule* databases = DataBaseModule();
  const QString description =
      !iota.isEmpty() && IsValidIOTAReference(iota) && databases ? databases->GetIOTADescription(iota) : QString();
  Edits[0]->setToolTip(description);
}

void TMyDataForQSOForm::SaveButtonClick()
{
  TFieldValues changed;
  for (size_t i = 0; i < Edits.size(); ++i) {
    if (Edits[i]->text() != FStored[i]) {
      changed.push_back({QLatin1String(MyDataColumns[i].Field), Edits[i]->text()});
    }
  }
  if (!changed.empty()) {
    try {
      // Straight into the log: the QSO save actions do not run for own data.
      SetQSOFields(FModule, FKeyField, changed);
    } catch (const TSqlError& e) {
      MSG(e.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
      return;
    }
  }
  accept();
  if (!changed.empty()) {
    AfterQSOChanged(FModule);
  }
}

void TMyDataForQSOForm::keyPressEvent(QKeyEvent* Event)
{
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  if (enter && Event->modifiers().testFlag(Qt::ControlModifier)) {
    SaveButtonClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}

TColorQSOForm::TColorQSOForm(TLogDataModule& Module, qint64 KeyField, QWidget* Parent)
    : QDialog(Parent), FModule(Module), FKeyField(KeyField)
{
  setObjectName(QStringLiteral("ColorQSOForm"));
  setWindowTitle(QStringLiteral("Color QSO"));
  auto* layout = new QVBoxLayout(this);
  QSOColorComboBox = new QComboBox(this);
  QSOColorComboBox->setObjectName(QStringLiteral("QSOColorComboBox"));
  for (const auto& [name, value] : StandardColors) {
    QSOColorComboBox->addItem(ColorIcon(value), QLatin1String(name), value);
  }
  SelCheckBox = new QCheckBox(QStringLiteral("Selected QSO"), this);
  SelCheckBox->setObjectName(QStringLiteral("SelCheckBox"));
  layout->addWidget(QSOColorComboBox);
  layout->addWidget(SelCheckBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TColorQSOForm::OKButtonClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  const QStringList stored = ReadQSOTexts(Module, KeyField, {QStringLiteral("Color")});
  SelectColor(stored.first().toInt());
}

int TColorQSOForm::ChosenColor() const
{
  return QSOColorComboBox->currentData().toInt();
}

void TColorQSOForm::SelectColor(int Value)
{
  int index = QSOColorComboBox->findData(Value);
  if (index < 0) {
    // A colour of no name keeps its value.
    QSOColorComboBox->addItem(ColorIcon(Value), QStringLiteral("$%1").arg(Value, 8, 16, QLatin1Char('0')), Value);
    index = QSOColorComboBox->count() - 1;
  }
  QSOColorComboBox->setCurrentIndex(index);
}

void TColorQSOForm::OKButtonClick()
{
  const QString color = QString::number(ChosenColor());
  try {
    if (SelCheckBox->isChecked()) {
      UpdateSelectedField(FModule, QStringLiteral("Color"), color, false, false);
    } else if (FKeyField >= 0) {
      SetQSOFields(FModule, FKeyField, {{QStringLiteral("Color"), ChosenColor()}});
    }
  } catch (const TSqlError& e) {
    MSG(e.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  accept();
  FModule.LogDataSetOpenAndSort(true);
}

void RegisterMyDataForQSOForm(std::function<TLogDataModule*()> ModuleOf)
{
  RegisterFormClass(QStringLiteral("TMyDataForQSOForm"), [ModuleOf](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    TGridForm* grid = GridForm();
    if (!module || !grid || grid->CurrentKey() < 0) {
      return nullptr;
    }
    return new TMyDataForQSOForm(*module, grid->CurrentKey(), Owner);
  });
}

void ShowColorQSOForm(TLogDataModule& Module, qint64 KeyField, QWidget* Parent)
{
  TColorQSOForm form(Module, KeyField, Parent);
  form.exec();
}
