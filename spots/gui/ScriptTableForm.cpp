/*
 * Edits one telnet connection's login scripts in a modal dialog. The table starts empty, is loaded
 * from the connection's file when the dialog is shown, and is saved in done, through which every
 * way of closing passes. ConnectType picks the file, so it must be set before the dialog is shown.
 */
#include "spots/gui/ScriptTableForm.h"

#include "Utils/ProgramSettings.h"
#include "Utils/gui/LanguageLoader.h"
#include "spots/ClusterSourceSetup.h"
#include "spots/SpotMachine.h"
#include "spots/gui/TableEditGrid.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TScriptTableForm::TScriptTableForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("ScriptTableForm"));
  setWindowTitle(QStringLiteral("Script for telnet"));
  OpenEmptyScriptTable(FTable);
  FEditGrid = new TTableEditGrid(FTable, this);
  FEditGrid->Grid()->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FEditGrid->Grid()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  (new QVBoxLayout(this))->addWidget(FEditGrid);
  resize(560, 300);
}

void TScriptTableForm::ShowScriptTableForm(int Connection, const QString& LanguageFile, TSpotMachine* Machine,
                                           QWidget* Parent)
{
  TScriptTableForm form(Parent);
  if (Machine != nullptr) {
    connect(&form, &TScriptTableForm::SpotServerCommand, Machine, &TSpotMachine::SpotServerCommand);
  }
  // Translation comes before the title is extended, so the suffix is added to the translated
  // title: connection 2 adds " (Telnet2)".
  if (!LanguageFile.isEmpty()) {
    LoadLanguageFile(&form, LanguageFile, false);
  }
  form.ConnectType = quint8(Connection);
  form.setWindowTitle(form.windowTitle() + QStringLiteral(" (Telnet") + QString::number(Connection) + u')');
  form.exec();
}

QString TScriptTableForm::TableFile() const
{
  return TelnetScriptsTableFile(DataFolder(), ConnectType);
}

void TScriptTableForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  // A spontaneous show comes from the window system, for example on restoring a minimised window;
  // loading then would drop unsaved edits.
  if (!Event->spontaneous()) {
    LoadScriptTable(FTable, TableFile());
  }
}

// The title's close button and Escape end here too.
void TScriptTableForm::done(int Result)
{
  if (FTable.Active()) {
    // A cell still being edited is posted first, or its text would be missing from the saved file.
    // The result code is not looked at, and the server is told only after a successful save.
    FEditGrid->PostPendingEdit();
    if (SaveScriptTable(FTable, TableFile())) {
      emit SpotServerCommand(QStringLiteral("INITSCRIPT=") + QString::number(ConnectType));
    }
  }
  QDialog::done(Result);
}
