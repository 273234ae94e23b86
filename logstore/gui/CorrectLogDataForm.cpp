/*
 * Offers ten log corrections as radio buttons and starts the chosen one on OK. The button's id
 * carries the choice all the way: it picks the caption, decides between the two routes and becomes
 * the correction item. Low ids only emit a signal with a command number for the main form; the
 * rest run here through RunOwnBatch, which asks its questions first and then drives the wait
 * window.
 */
#include "logstore/gui/CorrectLogDataForm.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The position is the item number: it is cast to TCorrectLogItem and, for the low items, indexes
// CorrectLogCommandIds, so the order must match both.
const char* const ActionCaptions[10] = {"Recalculate all callsign data",
                                        "Get from Freq nearest BandADIF",
                                        "Correct Freq from BandADIF",
                                        "Correct State and County",
                                        "Correct Time: round to seconds",
                                        "Correct Time: add/delete minutes",
                                        "Get WW-locator from Call",
                                        "Delete HTML-code from text fields",
                                        "Edit Mode/SubMode",
                                        "Get info from receive contest number"};

}  // namespace

TCorrectLogDataForm::TCorrectLogDataForm(TLogDataModule& Module, QWidget* Parent) : QDialog(Parent), FModule(Module)
{
  setObjectName(QStringLiteral("CorrectLogDataForm"));
  setWindowTitle(QStringLiteral("Correct log data"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Select action"), this);
  auto* groupLayout = new QVBoxLayout(group);
  ActionGroup = new QButtonGroup(this);
  for (int i = 0; i < 10; ++i) {
    auto* button = new QRadioButton(QLatin1String(ActionCaptions[i]), group);
    button->setObjectName(QStringLiteral("ActionItem") + QString::number(i));
    ActionGroup->addButton(button, i);
    groupLayout->addWidget(button);
  }
  ActionGroup->button(0)->setChecked(true);
  layout->addWidget(group);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TCorrectLogDataForm::OKButtonClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TCorrectLogDataForm::OKButtonClick()
{
  const int item = ActionGroup->checkedId();
  if (item < 0) {
    return;
  }
  if (item < cliLocatorFromCall) {
    // The signal goes out before accept, so a directly connected slot runs the command while this
    // window is still open.
    emit MainHotKeyRequested(CorrectLogCommandIds[item]);
    accept();
    return;
  }
  if (RunOwnBatch(TCorrectLogItem(item), QLatin1String(ActionCaptions[item]))) {
    accept();
  }
}

bool TCorrectLogDataForm::RunOwnBatch(TCorrectLogItem Item, const QString& Caption)
{
  const int answer = MSG(QStringLiteral("Only selected QSO?"), Caption, mbYesNoCancel | mbIconQuestion);
  if (answer == idCancel) {
    return false;
  }
  TModeChange modes;
  // The mode question comes up for this item alone; the others pass modes on with its default
  // values.
  if (Item == cliModeSubMode && !FModule.Questions().AskModeChange(modes, this)) {
    return false;
  }
  bool started = false;
  const TCorrectionResult result =
      RunLogCorrection(FModule, Item, answer == idYes, modes, [&started, &Caption](int, int Total) {
        // The total is known only inside the callback, so the first call opens the progress with
        // it and later calls just step.
        if (!started) {
          started = true;
          StartWaitProgress(Total);
        }
        return StepWaitProgress(Caption, true);
      });
  HideWaitForm();
  RefreshGridForm(FModule, false);
  if (!result.Error.isEmpty()) {
    MSG(result.Error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
  // Also true after a reported error, so OKButtonClick closes the window; only a cancelled
  // question keeps it open.
  return true;
}
