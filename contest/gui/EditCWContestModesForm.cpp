/*
 * Edits the CW message templates and the two log-saving switches of the contest modes. Two
 * constant tables drive everything: each row gives the settings key, object name, caption and
 * default of one control, and the row index is also the index into Edits or Checks. The
 * constructor fills the controls from the macro file, and Save walks the same tables to write them
 * back, so a new row needs no other code than the matching count in the header.
 */
#include "contest/gui/EditCWContestModesForm.h"

#include "Utils/IniFile.h"
#include "station/gui/EditCWModesForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {

const QString CQSection = QStringLiteral("ContestCQMode");
const QString SPSection = QStringLiteral("ContestSPMode");

struct TTemplate {
  // A reference, not a copy: the constructor compares its address with that of CQSection to pick
  // the group box, so each row must name one of the two constants above.
  const QString& Section;
  const char* Key;
  const char* Name;
  const char* Label;
  const char* Default;
};

// The row order is the order of Edits and of the rows on screen. EditCount must equal the number
// of rows: with a larger count the extra rows would have null strings and an unbound section.
const TTemplate Templates[TEditCWContestModesForm::EditCount] = {
    {CQSection, "MYCALL", "ContestCQEdit1", "After Enter, call edit empty, first time:", "[TX][MYCALL] TEST[RX]"},
    {CQSection, "CQ_AND_MYCALL", "ContestCQEdit2",
     "After Enter, call edit empty, second time:", "[TX]CQ [MYCALL] TEST[RX]"},
    {CQSection, "NR", "ContestCQEdit3", "After Enter, send the number:", "[TX][CALL] {[RSTS] [NRSEND]}[RX]"},
    {CQSection, "TU", "ContestCQEdit4", "After Enter, end of QSO:", "[TX]TU [MYCALL] TEST[RX]"},
    {CQSection, "CALL", "ContestCQEdit5", "After Space, call edit not empty:", "[TX][CALL][RX]"},
    {SPSection, "QSL", "ContestSPEdit1", "After Enter:", "[TX]TU <<<{[RSTS] [NRSEND]}>>>[RX]"},
    {SPSection, "MYCALL", "ContestSPEdit2", "After Space:", "[TX][MYCALL][RX]"},
    {SPSection, "MYCALL_2", "ContestSPEdit3", "After Ctrl+Space:", "[TX][MYCALL] [MYCALL][RX]"},
    {SPSection, "QSL_ALT", "ContestSPEdit4", "After Alt+Enter:", "[TX][MYCALL] <<<{[RSTS] [NRSEND]}>>>[RX]"},
};

struct TSaveCheck {
  const char* Key;
  const char* Name;
  const char* Label;
  bool Default;
};

// Both keys live in the SP section, which is why this table has no section column.
const TSaveCheck SaveChecks[TEditCWContestModesForm::CheckCount] = {
    {"SAVEAFTERENTER", "ContestSPSaveCheckBox", "Log the QSO after Enter:", true},
    {"SAVEAFTERENTER_ALT", "ContestSPSaveAltCheckBox", "Log the QSO after Alt+Enter:", false},
};

}  // namespace

TEditCWContestModesForm::TEditCWContestModesForm(TQZIniFile* MacroFile, QWidget* Parent)
    : QDialog(Parent), FMacroFile(MacroFile)
{
  setObjectName(QStringLiteral("EditCWContestModesForm"));
  setWindowTitle(QStringLiteral("Edit CW Contest modes.."));
  auto* cq = new QGroupBox(QStringLiteral("ContestCQ mode"), this);
  auto* sp = new QGroupBox(QStringLiteral("ContestSP mode"), this);
  auto* cqRows = new QFormLayout(cq);
  auto* spRows = new QFormLayout(sp);
  for (int i = 0; i < EditCount; ++i) {
    const TTemplate& entry = Templates[i];
    Edits[i] = new QLineEdit(this);
    Edits[i]->setObjectName(QLatin1String(entry.Name));
    Edits[i]->setMinimumWidth(320);
    // Shown when there is no macro file or the key is missing; without a stored TU, for example,
    // the fourth edit starts as "[TX]TU [MYCALL] TEST[RX]".
    const QString fallback = QLatin1String(entry.Default);
    Edits[i]->setText(FMacroFile ? FMacroFile->ReadString(entry.Section, QLatin1String(entry.Key), fallback)
                                 : fallback);
    (&entry.Section == &CQSection ? cqRows : spRows)->addRow(QLatin1String(entry.Label), Edits[i]);
  }
  for (int i = 0; i < CheckCount; ++i) {
    const TSaveCheck& entry = SaveChecks[i];
    Checks[i] = new QCheckBox(QStringLiteral("Save"), this);
    Checks[i]->setObjectName(QLatin1String(entry.Name));
    Checks[i]->setChecked(FMacroFile ? FMacroFile->ReadBool(SPSection, QLatin1String(entry.Key), entry.Default)
                                     : entry.Default);
    spRows->addRow(QLatin1String(entry.Label), Checks[i]);
  }
  LayOutTemplateDialog(this, {cq, sp}, [this] { Save(); });
}

// Writes the defaults too, so a key that was missing is stored with the text on screen. From then
// on a changed default in the table no longer reaches that user.
void TEditCWContestModesForm::Save()
{
  if (!FMacroFile) {
    return;
  }
  for (int i = 0; i < EditCount; ++i) {
    FMacroFile->WriteString(Templates[i].Section, QLatin1String(Templates[i].Key), Edits[i]->text());
  }
  for (int i = 0; i < CheckCount; ++i) {
    FMacroFile->WriteBool(SPSection, QLatin1String(SaveChecks[i].Key), Checks[i]->isChecked());
  }
  // Called once after all the writes, so the texts and switches go out together.
  FMacroFile->SaveIfChanged();
}
