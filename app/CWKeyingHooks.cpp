#include "app/CWKeyingHooks.h"

#include "app/CompanionHooks.h"
#include "app/RadioSetupCommands.h"
#include "controls/gui/EditQZ.h"
#include "station/CWModes.h"
#include "station/GetCharThread.h"
#include "station/gui/CWForm.h"
#include "ui/CWServerLink.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QKeyEvent>

namespace {

void RegisterServerBuffer()
{
  TCWSendHooks& hooks = CWSendHooks();
  hooks.WriteToMapFile = [](const QByteArray& Text) {
    if (TCWServerLink* link = CWServerLink()) {
      link->CWServerWriteToMapFile(Text);
    }
  };
  hooks.ReadFromMapFile = [] {
    TCWServerLink* link = CWServerLink();
    return link != nullptr ? link->CWServerReadFromMapFile() : QByteArray();
  };
  hooks.StartCW = [](int Radio, int Speed, int DashLength, int DashDotDelay, int LetterDelay, int Priority) {
    if (TCWServerLink* link = CWServerLink()) {
      link->SendCommandToCWServer(StartCWCommand(Radio, Speed, DashLength, DashDotDelay, LetterDelay, Priority));
    }
  };
  CWFormHooks().ServerSetSpeed = [](int Radio, int Speed, int DashLength, int DashDotDelay, int LetterDelay) {
    if (TCWServerLink* link = CWServerLink()) {
      link->CWServerSetSpeed(Radio, Speed, DashLength, DashDotDelay, LetterDelay);
    }
  };
}

bool EntryItemChecked(const char* Name)
{
  const TQSOEntryForm* entry = QSOEntryForm();
  return entry != nullptr && entry->IsChecked(QLatin1String(Name));
}

void FocusEntryCall()
{
  if (TQSOEntryForm* entry = QSOEntryForm(); entry != nullptr && entry->CallEdit != nullptr) {
    entry->CallEdit->setFocus();
  }
}

void RegisterEntry()
{
  CWFormHooks().SpeedShown = [](int) {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->SetCWSpeedLabel();
    }
  };
  CWFormHooks().FocusCall = FocusEntryCall;
  CWFormHooks().SetupRadio = RadioSetupMenuClick;
  CWFormHooks().Wheel = [](int AngleDelta) {
    if (TQSOEntryForm* entry = QSOEntryForm(); entry != nullptr && AngleDelta != 0) {
      AngleDelta < 0 ? entry->FormMouseWheelDown() : entry->FormMouseWheelUp();
    }
  };
  // Keys the window does not use go to the main window's key handler.
  CWFormHooks().MainKeyDown = [](int& Key, Qt::KeyboardModifiers Shift) {
    const QKeyEvent event(QEvent::KeyPress, Key, Shift);
    if (FormKeyDown(CWForm(), event)) {
      Key = 0;
    }
  };
  TCWModeHooks& modes = CWModeHooks();
  modes.DXpeditionMode = [] { return EntryItemChecked("DXpedtionModeMenu"); };
  modes.DXHunterMode = [] { return EntryItemChecked("DXHunterModeMenu"); };
  modes.EntryCall = [] {
    const TQSOEntryForm* entry = QSOEntryForm();
    return entry != nullptr && entry->CallEdit != nullptr ? entry->CallEdit->Text() : QString();
  };
  modes.EntryVisible = [] { return QSOEntryForm() != nullptr && QSOEntryForm()->isVisible(); };
  modes.FocusEntryCall = FocusEntryCall;
}

}  // namespace

void RegisterCWKeyingHooks()
{
  RegisterCWForm();
  RegisterServerBuffer();
  RegisterEntry();
}
