#include "ui/gui/EditQSLInfoForm.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/OptionalDateEdit.h"
#include "logstore/LogDataModule.h"
#include "platform/SqliteDatabase.h"
#include "ui/DisplayFormats.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDataWidgetMapper>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<TEditQSLInfoForm> OpenForm;

// A group's check boxes: caption and log field, "%1" standing for the
// group's suffix ("R" or "S").
const std::pair<const char*, const char*> cServiceMarks[] = {
    {"Paper", "QSL%1"}, {"LoTW%1", "LoTW%1"}, {"eQSL%1", "eQSL%1"}, {"Clublog%1", "Clublog%1"}};

}  // namespace

TEditQSLInfoForm* EditQSLInfoForm()
{
  return OpenForm.data();
}

TEditQSLInfoForm::TEditQSLInfoForm(TLogDataModule& Module, TQSOSave& Save, QWidget* Parent)
    : TCaptionPanelForm(Parent), Editor(Module, Save), Model(Module, Editor), FModule(Module)
{
  OpenForm = this;
  setObjectName(QStringLiteral("EditQSLInfoForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  SetCaption(QStringLiteral("Edit QSL info"));
  FMapper = new QDataWidgetMapper(this);
  FMapper->setModel(&Model);
  FMapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* groups = new QHBoxLayout;
  groups->addWidget(BuildGroup(QStringLiteral("Receive:"), "R"));
  groups->addWidget(BuildGroup(QStringLiteral("Send:"), "S"));
  layout->addLayout(groups);
  auto* requested = new QCheckBox(QStringLiteral("QSL requested"), central);
  MapField(requested, QStringLiteral("QSLRequest"));
  layout->addWidget(requested);
  auto* buttons = new QHBoxLayout;
  SaveButton = new QPushButton(QStringLiteral("Save"), central);
  SaveButton->setObjectName(QStringLiteral("SaveButton"));
  CancelButton = new QPushButton(QStringLiteral("Cancel"), central);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  connect(SaveButton, &QPushButton::clicked, this, &TEditQSLInfoForm::SaveButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TEditQSLInfoForm::CancelButtonClick);
  buttons->addStretch();
  buttons->addWidget(SaveButton);
  buttons->addWidget(CancelButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  setCentralWidget(central);
  Editor.OnRecordChanged = [this] { Model.Refresh(); };
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, {});
  FollowCursor();
}

TEditQSLInfoForm::~TEditQSLInfoForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, {});
}

QWidget* TEditQSLInfoForm::BuildGroup(const QString& Title, const char* Suffix)
{
  const QString suffix = QLatin1String(Suffix);
  auto* group = new QGroupBox(Title, this);
  auto* grid = new QGridLayout(group);
  int row = 0;
  for (const auto& [caption, field] : cServiceMarks) {
    auto* box = new QCheckBox(QString::fromLatin1(caption).replace(QLatin1String("%1"), suffix), group);
    MapField(box, QString::fromLatin1(field).replace(QLatin1String("%1"), suffix));
    grid->addWidget(box, row / 2, row % 2);
    ++row;
  }
  row = grid->rowCount();
  auto* date = new TOptionalDateEdit(group);
  MapField(date, QStringLiteral("QSL%1_Date").arg(suffix));
  grid->addWidget(new QLabel(QStringLiteral("Date:"), group), row, 0);
  grid->addWidget(date, row, 1);
  auto* legend = new QLineEdit(group);
  MapField(legend, QStringLiteral("QSL%1_Legend").arg(suffix));
  grid->addWidget(new QLabel(QStringLiteral("Legend:"), group), row + 1, 0);
  grid->addWidget(legend, row + 1, 1);
  return group;
}

// Boxes, texts and dates are written into the record as they change, so
// "Save" posts what the window shows.
void TEditQSLInfoForm::MapField(QWidget* FieldEdit, const QString& FieldName)
{
  FieldEdit->setObjectName(FieldName + QStringLiteral("DBEdit"));
  FEditors[FieldName] = FieldEdit;
  const int column = Model.ColumnOf(FieldName);
  if (column < 0) {
    FieldEdit->setEnabled(false);
    return;
  }
  if (auto* box = qobject_cast<QCheckBox*>(FieldEdit)) {
    FMapper->addMapping(box, column, "checked");
    connect(box, &QCheckBox::clicked, FMapper, &QDataWidgetMapper::submit);
  } else if (auto* date = qobject_cast<QDateEdit*>(FieldEdit)) {
    FMapper->addMapping(date, column, "optionalDate");
    connect(date, &QDateEdit::editingFinished, FMapper, &QDataWidgetMapper::submit);
  } else if (auto* text = qobject_cast<QLineEdit*>(FieldEdit)) {
    FMapper->addMapping(text, column, "text");
    connect(text, &QLineEdit::textEdited, FMapper, &QDataWidgetMapper::submit);
  }
}

QWidget* TEditQSLInfoForm::FieldEditor(const QString& FieldName) const
{
  const auto found = FEditors.find(FieldName);
  return found == FEditors.end() ? nullptr : found->second;
}

void TEditQSLInfoForm::SetDateFormat(const QString& Format)
{
  for (const char* field : {"QSLR_Date", "QSLS_Date"}) {
    if (auto* date = qobject_cast<TOptionalDateEdit*>(FieldEditor(QLatin1String(field)))) {
      date->SetLogDateFormat(Format);
    }
  }
}

void TEditQSLInfoForm::FollowCursor()
{
  if (FShownRecNo != FModule.RecNo()) {
    Editor.AfterScroll();
    FShownRecNo = FModule.RecNo();
  } else if (Editor.Editing()) {
    return;
  }
  Model.Refresh();
  FMapper->toFirst();
}

void TEditQSLInfoForm::SaveButtonClick()
{
  FMapper->submit();
  try {
    Editor.Save();
  } catch (const TSqlError& E) {
    MSG(QStringLiteral("The QSO was not saved: ") + E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void TEditQSLInfoForm::CancelButtonClick()
{
  Editor.Cancel();
  Model.Refresh();
}

void TEditQSLInfoForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
  SetDateFormat(EditDateFormat(DisplayFormats()));
}

void TEditQSLInfoForm::closeEvent(QCloseEvent* Event)
{
  Editor.Cancel();
  SyncFormMenuChecks(this, false);
  TCaptionPanelForm::closeEvent(Event);
}

void TEditQSLInfoForm::changeEvent(QEvent* Event)
{
  TCaptionPanelForm::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
    FollowCursor();
  }
}

void RegisterEditQSLInfoForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQSOSave*()> SaveOf)
{
  RegisterFormClass(QStringLiteral("TEditQSLInfoForm"), [ModuleOf, SaveOf](QWidget* Owner) -> QWidget* {
    if (TEditQSLInfoForm* open = EditQSLInfoForm()) {
      return open;
    }
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    TQSOSave* save = SaveOf ? SaveOf() : nullptr;
    if (module == nullptr || save == nullptr || !module->LogConnection.IsOpen()) {
      return nullptr;
    }
    return new TEditQSLInfoForm(*module, *save, Owner);
  });
}
