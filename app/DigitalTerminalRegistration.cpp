#include "app/DigitalTerminalRegistration.h"

#include "Utils/ColorFontText.h"
#include "controls/gui/EditQZ.h"
#include "digital/MMTTYEngine.h"
#include "digital/MMVARIEngine.h"
#include "digital/gui/ChanelForm.h"
#include "digital/gui/DigitalForm.h"
#include "digital/gui/RadioSpectrumForm.h"
#include "logstore/FieldTags.h"
#include "ui/QSOEntryLookup.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

void RegisterDigitalTerminal()
{
  RegisterDigitalForm();
  RegisterDigitalEngine(etMMVari, MakeMMVARIEngine);
  RegisterDigitalEngine(etMMTTY, MakeMMTTYEngine);
  RegisterChanelForms();
  // The radio spectrum window, which also follows the active radio's switch
  // (app/RadioHooks.cpp).
  RegisterRadioSpectrumForm();
  TDigitalTerminalHooks& hooks = DigitalTerminalHooks();
  hooks.OpenClock = [] {
    if (TMainForm* mainForm = RunningMainForm()) {
      mainForm->WindowMenuClick(QStringLiteral("ClockMenu"));
    }
  };
  hooks.MainKeyDown = [](int& Key, Qt::KeyboardModifiers Shift) {
    const QKeyEvent event(QEvent::KeyPress, Key, Shift);
    if (FormKeyDown(DigitalForm(), event)) {
      Key = 0;
    }
  };
  hooks.SetNextCall = [](const QString& Call) {
    TQSOEntryForm* entry = QSOEntryForm();
    if (entry != nullptr && entry->NextCallEdit != nullptr && entry->NextCallEdit->isVisible()) {
      entry->NextCallEdit->SetText(Call);
    }
  };
  // The entry marks its call as a duplicate: the data row's call box shows
  // the same mark while it holds that call.
  EntryLookupHooks().ColorDigitalCallBox = [](const QString& EntryCall, quint32 Color) {
    QLineEdit* call = DigitalForm() != nullptr ? DigitalForm()->DataEdits[0] : nullptr;
    if (call != nullptr && call->text().compare(EntryCall, Qt::CaseInsensitive) == 0) {
      QPalette palette = call->palette();
      palette.setColor(QPalette::Base, ColorToQColor(TColor(Color)));
      call->setPalette(palette);
    }
  };
  hooks.SetEntryField = [](const QString& FieldName, const QString& Text, bool Append) {
    TQSOEntryForm* entry = QSOEntryForm();
    const int field = GetFieldTagIndex(FieldName);
    if (entry == nullptr || field < 0) {
      return;
    }
    const QString value = Append ? entry->GetTextFromEditForLogField(field) + Text : Text;
    entry->SetTextForEditForLogField(field, value, false, false);
  };
}
