/*
 * Builds a dialog with two groups that edits eight CW templates and one save flag kept in the
 * macro file. The constructor fills the fields from the file, and OK runs Save, which writes them
 * back under the same index into EditedCWModeTemplates(). That table, Labels and Edits therefore
 * have to keep the same order. LayOutTemplateDialog adds only the frame and the buttons and knows
 * nothing of the templates.
 */
#include "station/gui/EditCWModesForm.h"

#include "Utils/IniFile.h"
#include "station/CWModes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Entries 0 to 4 caption rows of the first group and 5 to 7 rows of the second; the i < 5 test in
// the constructor makes that split, so a moved entry changes groups.
const char* const Labels[8] = {"First time:",
                               "Second time:",
                               "Send report:",
                               "End QSO:",
                               "After SPACE down when Call edit is NOT empty",
                               "After ENTER down: ",
                               "After SPACE down:",
                               "After Ctrl+SPACE down"};
const QString HunterSection = QStringLiteral("DXHunterMode");
const QString SaveKey = QStringLiteral("SAVEAFTERENTER");

}  // namespace

void LayOutTemplateDialog(QDialog* Dialog, std::initializer_list<QWidget*> Groups, const std::function<void()>& Save)
{
  auto* layout = new QVBoxLayout(Dialog);
  for (QWidget* group : Groups) {
    layout->addWidget(group);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Dialog);
  // Dialog and Save are captured by value, because the connection outlives this call. Save runs
  // before accept(), while the dialog is still open.
  QObject::connect(buttons, &QDialogButtonBox::accepted, Dialog, [Dialog, Save] {
    Save();
    Dialog->accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
  layout->addWidget(buttons);
}

TEditCWModesForm::TEditCWModesForm(TQZIniFile* MacroFile, QWidget* Parent) : QDialog(Parent), FMacroFile(MacroFile)
{
  setWindowTitle(QStringLiteral("Edit CW modes.."));
  auto* dxpedition = new QGroupBox(QStringLiteral("DXpedtion mode"), this);
  auto* hunter = new QGroupBox(QStringLiteral("DX hunter mode"), this);
  auto* dxpeditionRows = new QFormLayout(dxpedition);
  auto* hunterRows = new QFormLayout(hunter);
  const auto& templates = EditedCWModeTemplates();
  for (int i = 0; i < 8; ++i) {
    Edits[i] = new QLineEdit(this);
    Edits[i]->setMinimumWidth(320);
    Edits[i]->setText(FMacroFile
                          ? FMacroFile->ReadString(QLatin1String(templates[i].Section), QLatin1String(templates[i].Key),
                                                   QLatin1String(templates[i].Default))
                          : QLatin1String(templates[i].Default));
    (i < 5 ? dxpeditionRows : hunterRows)->addRow(QLatin1String(Labels[i]), Edits[i]);
  }
  DXhunterSaveCheckBox = new QCheckBox(QStringLiteral("Save"), this);
  DXhunterSaveCheckBox->setChecked(!FMacroFile || FMacroFile->ReadBool(HunterSection, SaveKey, true));
  hunterRows->addRow(QString(), DXhunterSaveCheckBox);
  LayOutTemplateDialog(this, {dxpedition, hunter}, [this] { Save(); });
}

void TEditCWModesForm::Save()
{
  // Without a file the fields showed the built-in defaults; OK then still closes the dialog and
  // nothing is stored.
  if (!FMacroFile) {
    return;
  }
  const auto& templates = EditedCWModeTemplates();
  for (int i = 0; i < 8; ++i) {
    FMacroFile->WriteString(QLatin1String(templates[i].Section), QLatin1String(templates[i].Key), Edits[i]->text());
  }
  FMacroFile->WriteBool(HunterSection, SaveKey, DXhunterSaveCheckBox->isChecked());
  FMacroFile->SaveIfChanged();
}
