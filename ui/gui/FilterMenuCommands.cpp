/*
 * Turns clicks on the main form's filter, sort and view items into work on the log module and the
 * view settings. AddFilterCommands enters the handlers in the command table under the items'
 * names; RegisterFilterCommands registers the Find window that the first handler opens. The
 * handlers ask the form for the module, grid or settings at the time of the click and check for
 * null before using them. ShowFilterState sets the mark on SetFilterMenu, for these handlers and
 * for the Find window alike.
 */
#include "ui/gui/FilterMenuCommands.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/FormState.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMainFilter.h"
#include "ui/LogGridModel.h"
#include "ui/MessagesList.h"
#include "ui/gui/EditViewListForm.h"
#include "ui/gui/ExpandedSortForm.h"
#include "ui/gui/FindForm.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"

#include <QAction>
#include <QGuiApplication>

namespace {

// Gives null when the Grid variable holds no form or one of another class, so callers test the
// result.
TGridForm* OpenGridForm(TMainForm& Form)
{
  return qobject_cast<TGridForm*>(Form.FormVariable(QStringLiteral("Grid")).data());
}

void FilterButtonClick(TMainForm& Form)
{
  if (Form.LogDataModule() == nullptr) {
    return;
  }
  Form.CreateAndShowForm(Form.FormVariable(QStringLiteral("Find")), QStringLiteral("Find"), caHide,
                         fcpTranslate | fcpCaptionPanel);
  // A click on a checkable item flips its mark by itself, so the mark is set again from the filter
  // text really in force.
  ShowFilterState(!Form.LogDataModule()->Filter.MainFilter.FilterStr.isEmpty());
}

}  // namespace

void ShowFilterState(bool Set)
{
  TMainForm* form = RunningMainForm();
  if (QAction* item = form ? form->findChild<QAction*>(QStringLiteral("SetFilterMenu")) : nullptr) {
    item->setChecked(Set);
  }
}

void ClearFiltrButtonClick()
{
  // Done before the module is looked up, so the mark goes even when there is no module or no
  // filter.
  ShowFilterState(false);
  TLogDataModule* module = ModuleOfMainForm();
  if (module == nullptr) {
    return;
  }
  // Nothing to clear: the operator is told, and the view is not reloaded.
  if (module->Filter.MainFilter.FilterStr.isEmpty()) {
    AddMessage(QStringLiteral("No filter is set: the log shows every QSO."), true);
    return;
  }
  ClearLogMainFilter(*module);
}

namespace {

// The actions on Form, which outlives the view list dialog.
TViewListActions MainFormViewActions(TMainForm& Form)
{
  TViewListActions actions;
  actions.ChangeView = [&Form](bool Reopen) { Form.ChangeView(Reopen, true); };
  actions.SaveCurrentView = [&Form] { Form.SaveCurrentView(); };
  actions.ProgramRunning = [] { return AppState != asCreated && AppState != asStarting; };
  return actions;
}

}  // namespace

bool SelectViewTemplate(TMainForm& Form)
{
  // Both are dereferenced for the dialog below, so neither may be null.
  if (Form.MainIni() == nullptr || Form.ViewIni() == nullptr) {
    return false;
  }
  return ShowEditViewListForm(&Form, *Form.MainIni(), *Form.ViewIni(), MainFormViewActions(Form));
}

namespace {

void SelectViewMenuClick(TMainForm& Form)
{
  // With Ctrl the current view and its settings file are saved.
  if (QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier)) {
    Form.SaveCurrentView();
    if (Form.ViewIni() != nullptr) {
      Form.ViewIni()->SaveAnyWay();
    }
    return;
  }
  SelectViewTemplate(Form);
}

// The field names of the log grid's columns; all log fields while the grid
// window is closed.
QStringList SortableFields(TMainForm& Form)
{
  QStringList fields;
  if (TGridForm* grid = OpenGridForm(Form)) {
    for (int c = 0; c < grid->Model()->columnCount(); ++c) {
      fields << GetFieldTagName(grid->Model()->FieldIndexOfColumn(c));
    }
    return fields;
  }
  // Starts at 1, so tag 0 is not offered for sorting.
  for (int i = 1; i < FieldTagCount; ++i) {
    fields << GetFieldTagName(i);
  }
  return fields;
}

void ExpandedSortMenuClick(TMainForm& Form)
{
  if (TLogDataModule* module = Form.LogDataModule()) {
    auto* dialog = new TExpandedSortForm(*module, SortableFields(Form), &Form);
    dialog->exec();
  }
}

void AdvancentsearchMenuClick(TMainForm& Form)
{
  TLogDataModule* module = Form.LogDataModule();
  if (module == nullptr) {
    return;
  }
  auto* dialog = new TAdvSForm(
      *module,
      [&Form, module] {
        // The grid is looked up at each call because its window may have been closed meanwhile. A
        // negative RecNo means there is no current row to take a key from.
        if (TGridForm* grid = OpenGridForm(Form); grid != nullptr && module->RecNo() >= 0) {
          grid->GoToKey(module->Rows.KeyAt(module->RecNo()));
        }
      },
      &Form);
  dialog->exec();
}

}  // namespace

void AddFilterCommands(TMenuCommands& Commands)
{
  Commands[QStringLiteral("SetFilterMenu")] = ItemCommand<FilterButtonClick>;
  Commands[QStringLiteral("ClearFilterMenu")] = [](TMainForm&, const QString&) { ClearFiltrButtonClick(); };
  Commands[QStringLiteral("SelectViewMenu")] = ItemCommand<SelectViewMenuClick>;
  Commands[QStringLiteral("ExpandedSortMenu")] = ItemCommand<ExpandedSortMenuClick>;
  Commands[QStringLiteral("AdvancentsearchMenu")] = ItemCommand<AdvancentsearchMenuClick>;
}

// Hands over the functions themselves, not their results, so module, folder and settings are asked
// for when a window is made.
void RegisterFilterCommands()
{
  // The window is made only with the main form's log module, and so after
  // its data folder and view store are registered.
  RegisterFindForm(ModuleOfMainForm, DataFolder, ViewIniFile);
}
