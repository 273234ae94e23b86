#include "ui/gui/EditViewListForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "ui/ViewTemplates.h"
#include "ui/gui/ValueInputForm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString MainSetupSection = QStringLiteral("MainSetup");

}  // namespace

TEditViewListForm::TEditViewListForm(TQZIniFile& MainSettings, TQZIniFile& ViewSettings, TViewListActions Actions,
                                     QWidget* Parent)
    : QDialog(Parent), FMainSettings(MainSettings), FViewSettings(ViewSettings), FActions(std::move(Actions))
{
  setObjectName(QStringLiteral("EditViewListForm"));
  setWindowTitle(QStringLiteral("Select view template:"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* grid = new QGridLayout(this);
  ViewList = new QListWidget(this);
  ViewList->setObjectName(QStringLiteral("ViewList"));
  connect(ViewList, &QListWidget::itemDoubleClicked, this, &TEditViewListForm::LoadSelected);
  grid->addWidget(ViewList, 0, 0, 7, 1);
  const std::pair<const char*, std::function<void()>> buttons[] = {
      {"Load view template from list", [this] { LoadSelected(); }},
      {"Load view from file",
       [this] {
         const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Load view from file"));
         if (!name.isEmpty()) {
           LoadViewFromFile(name);
         }
       }},
      {"Save current view as template", [this] { SaveCurrentViewAsTemplate(); }},
      {"Delete view from list", [this] { DeleteSelected(); }},
      {"Close", [this] { reject(); }},
  };
  int row = 0;
  for (const auto& [caption, action] : buttons) {
    auto* button = new QPushButton(QLatin1String(caption), this);
    connect(button, &QPushButton::clicked, this, action);
    grid->addWidget(button, row++, 1);
  }
  ShowAtStartupCheckBox = new QCheckBox(QStringLiteral("Show at startup"), this);
  ShowAtStartupCheckBox->setObjectName(QStringLiteral("ShowAtStartupCheckBox"));
  ShowAtStartupCheckBox->setChecked(
      FMainSettings.ReadBool(MainSetupSection, QStringLiteral("ViewSetupAtStartup"), false));
  connect(ShowAtStartupCheckBox, &QCheckBox::clicked, this,
          [this](bool On) { FMainSettings.WriteBool(MainSetupSection, QStringLiteral("ViewSetupAtStartup"), On); });
  grid->addWidget(ShowAtStartupCheckBox, row, 1);
  resize(520, 300);
  FillList();
}

void TEditViewListForm::FillList()
{
  QStringList names;
  ListGeneralViews(names);
  ViewList->clear();
  ViewList->addItems(names);
  const auto found = ViewList->findItems(CurrentView.FName, Qt::MatchFixedString);
  ViewList->setCurrentRow(CurrentView.FName.isEmpty() || found.isEmpty() ? 0 : ViewList->row(found.first()));
}

QString TEditViewListForm::SelectedName() const
{
  const int row = ViewList->currentRow();
  return row > 0 ? ViewList->item(row)->text() : QString();
}

void TEditViewListForm::SetViewSetupFile(const QString& Name)
{
  FMainSettings.WriteString(MainSetupSection, QStringLiteral("ViewSetupFile"), Name);
}

void TEditViewListForm::LoadSelected()
{
  if (ViewList->currentRow() < 0) {
    return;
  }
  hide();
  SetViewSetupFile(SelectedName());
  if (FActions.ProgramRunning && FActions.ProgramRunning() && FActions.ChangeView) {
    FActions.ChangeView(false);
  }
  accept();
}

void TEditViewListForm::LoadViewFromFile(const QString& FileName)
{
  if (!FViewSettings.CopyFromFile(FileName) || !FViewSettings.SaveAnyWay()) {
    MSG(QStringLiteral("Can not load the view file ") + FileName, QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  SetViewSetupFile(CurrentView.FName);
  if (FActions.ChangeView) {
    FActions.ChangeView(true);
  }
  accept();
}

void TEditViewListForm::SaveCurrentViewAsTemplate()
{
  QStringList names;
  for (int i = 1; i < ViewList->count(); ++i) {
    names << ViewList->item(i)->text();
  }
  hide();
  const QString initial = names.contains(CurrentView.FName) ? CurrentView.FName : QString();
  QString name;
  const int answer = InputString(QStringLiteral("Enter View name"),
                                 QStringLiteral("View name:\r\nEmpty for default\r\nView"), initial, &names, name);
  if (answer != idOK || name.isEmpty() || !SaveCurrentViewAs(name)) {
    show();
  }
}

bool TEditViewListForm::SaveCurrentViewAs(const QString& Name)
{
  const QString refused = CheckViewName(Name);
  if (!refused.isEmpty()) {
    MSG(refused, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  SetViewSetupFile(Name);
  if (FActions.SaveCurrentView) {
    FActions.SaveCurrentView();
  }
  const bool saved = SaveViewTemplate(Name, FViewSettings);
  if (!saved) {
    SetViewSetupFile(QString());
  }
  if (FActions.ChangeView) {
    FActions.ChangeView(false);
  }
  accept();
  return true;
}

void TEditViewListForm::DeleteSelected()
{
  const int row = ViewList->currentRow();
  if (row < 0) {
    return;
  }
  // Line 0 stands for the default view, which has no folder.
  const QString name = row == 0 ? ViewList->item(0)->text() : SelectedName();
  if (DeleteViewTemplate(name)) {
    delete ViewList->takeItem(row);
  }
}

bool ShowEditViewListForm(QWidget* Parent, TQZIniFile& MainSettings, TQZIniFile& ViewSettings,
                          const TViewListActions& Actions)
{
  TEditViewListForm dialog(MainSettings, ViewSettings, Actions, Parent);
  return dialog.exec() == QDialog::Accepted;
}
