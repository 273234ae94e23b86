// The CW window and the contest macros act on the contest window: its keys,
// its call and received number, its Enter/Space mode and run state. Main
// thread.

#include "app/ContestKeyingLinks.h"
#include "app/ContestRegistration.h"

#include "contest/gui/ContestMainForm.h"
#include "digital/gui/DigitalForm.h"
#include "station/gui/CWForm.h"
#include "station/gui/VoiceForm.h"

#include <QAction>
#include <QLineEdit>

namespace {

// A window of the contest window while it is open.
void WithContestForm(const std::function<void(TContestMainForm& Form)>& Action)
{
  if (TContestMainForm* form = OpenContestForm()) {
    Action(*form);
  }
}

}  // namespace

bool TContestCWMode::ESMode() const
{
  const TContestMainForm* form = OpenContestForm();
  return form != nullptr && form->ESModeMenu->isChecked();
}

bool TContestCWMode::RunState() const
{
  const TContestMainForm* form = OpenContestForm();
  return form != nullptr && form->CQMode;
}

QString TContestCWMode::Call() const
{
  const TContestMainForm* form = OpenContestForm();
  return form != nullptr ? form->CallContestEdit->text() : QString();
}

QString TContestCWMode::ReceivedNumber() const
{
  const TContestMainForm* form = OpenContestForm();
  return form != nullptr ? form->RcvN1ContestEdit->text() : QString();
}

bool TContestCWMode::Visible() const
{
  const TContestMainForm* form = OpenContestForm();
  return form != nullptr && form->isVisible();
}

void TContestCWMode::FocusCall()
{
  WithContestForm([](TContestMainForm& Form) { Form.FocusCallEdit(); });
}

void TContestCWMode::FocusNumber()
{
  WithContestForm([](TContestMainForm& Form) { Form.FocusReceivedEdit(); });
}

bool ContestWindowKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
  TContestMainForm* form = OpenContestForm();
  return form != nullptr && form->ContestKeyDown(Key, Shift);
}

void ShowContestCWSpeed(int Speed)
{
  WithContestForm([Speed](TContestMainForm& Form) { Form.ShowCWSpeed(Speed); });
}

namespace {

class TProgramMacroSinks : public TContestMacroSinks {
public:
  void SendCW(const QString& Text) override
  {
    if (TCWForm* cw = CWForm()) {
      cw->SendText(Text);
    }
  }
  bool PlayVoice(const QString& Text) override
  {
    TVoiceForm* voice = VoiceForm();
    if (voice != nullptr) {
      voice->PlayFileForMacros(Text);
    }
    return voice != nullptr;
  }
  bool SendDigital(const QString& Text) override
  {
    TDigitalForm* digital = DigitalForm();
    if (digital != nullptr) {
      digital->AddTextToTxWindow(Text, false);
    }
    return digital != nullptr;
  }
};

}  // namespace

TContestMacroSinks& ContestMacroSinks()
{
  static TProgramMacroSinks sinks;
  return sinks;
}
