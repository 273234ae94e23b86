#include "app/CWKeyingHooks.h"

#include "Utils/gui/FormRegistry.h"
#include "app/CompanionHooks.h"
#include "app/RadioSetupCommands.h"
#include "controls/gui/EditQZ.h"
#include "ui/CWServerLink.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QKeyEvent>

namespace {

bool EntryItemChecked(const char* Name)
{
  const TQSOEntryForm* entry = QSOEntryForm();
  return entry != nullptr && entry->IsChecked(QLatin1String(Name));
}

void ShowSpeed(int Speed)
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->SetCWSpeedLabel();
  }
  ShowContestCWSpeed(Speed);
}

// The contest window's call field when it is shown, else the QSO entry's.
void FocusCall()
{
  TContestCWMode contest;
  if (contest.Visible()) {
    contest.FocusCall();
  } else {
    TEntryCWMode().FocusCall();
  }
}

void Wheel(int AngleDelta)
{
  if (TQSOEntryForm* entry = QSOEntryForm(); entry != nullptr && AngleDelta != 0) {
    AngleDelta < 0 ? entry->FormMouseWheelDown() : entry->FormMouseWheelUp();
  }
}

void ConnectCWForm(TCWForm& Form)
{
  QObject::connect(&Form, &TCWForm::SpeedShown, &Form, ShowSpeed);
  QObject::connect(&Form, &TCWForm::FocusCallAsked, &Form, FocusCall);
  QObject::connect(&Form, &TCWForm::RadioSetupAsked, &Form, RadioSetupMenuClick);
  QObject::connect(&Form, &TCWForm::WheelTurned, &Form, Wheel);
}

void RegisterCWForm(TCWFormPeer& Peer)
{
  RegisterFormClass(QStringLiteral("TCWForm"), [&Peer](QWidget* Owner) -> QWidget* {
    if (CWForm() != nullptr) {
      return CWForm();
    }
    auto* form = new TCWForm(Peer, Owner);
    ConnectCWForm(*form);
    return form;
  });
}

}  // namespace

void TProgramKeyerServer::WriteBuffer(const QByteArray& Text)
{
  if (TCWServerLink* link = CWServerLink()) {
    link->CWServerWriteToMapFile(Text);
  }
}

QByteArray TProgramKeyerServer::ReadBuffer()
{
  TCWServerLink* link = CWServerLink();
  return link != nullptr ? link->CWServerReadFromMapFile() : QByteArray();
}

void TProgramKeyerServer::StartCW(int Radio, int Speed, int DashLength, int DashDotDelay, int LetterDelay, int Priority)
{
  if (TCWServerLink* link = CWServerLink()) {
    link->SendCommandToCWServer(StartCWCommand(Radio, Speed, DashLength, DashDotDelay, LetterDelay, Priority));
  }
}

void TProgramKeyerServer::SetSpeed(int Radio, int Speed, int DashLength, int DashDotDelay, int LetterDelay)
{
  if (TCWServerLink* link = CWServerLink()) {
    link->CWServerSetSpeed(Radio, Speed, DashLength, DashDotDelay, LetterDelay);
  }
}

bool TEntryCWMode::DXpeditionMode() const
{
  return EntryItemChecked("DXpedtionModeMenu");
}

bool TEntryCWMode::DXHunterMode() const
{
  return EntryItemChecked("DXHunterModeMenu");
}

QString TEntryCWMode::Call() const
{
  const TQSOEntryForm* entry = QSOEntryForm();
  return entry != nullptr && entry->CallEdit != nullptr ? entry->CallEdit->Text() : QString();
}

bool TEntryCWMode::Visible() const
{
  return QSOEntryForm() != nullptr && QSOEntryForm()->isVisible();
}

void TEntryCWMode::FocusCall()
{
  if (TQSOEntryForm* entry = QSOEntryForm(); entry != nullptr && entry->CallEdit != nullptr) {
    entry->CallEdit->setFocus();
  }
}

bool TProgramCWFormPeer::ContestKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
  return ContestWindowKeyDown(Key, Shift);
}

// Keys the window does not use go to the main window's key handler.
void TProgramCWFormPeer::MainKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
  const QKeyEvent event(QEvent::KeyPress, Key, Shift);
  if (FormKeyDown(CWForm(), event)) {
    Key = 0;
  }
}

void RegisterCWKeyingHooks(TCWFormPeer& Peer)
{
  RegisterCWForm(Peer);
}
