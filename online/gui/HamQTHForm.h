#pragma once
// `THamQTHForm` ("HamQTH"): the HamQTH callbook window: the answer's
// elements as "name = value" lines in a memo. Look-ups run on
// TGetCallDataFromHamQTHThread (online/HamQTH.h), which reaches this window
// through HamQTHWindowHooks(), registered by RegisterHamQTHForm. One window
// at a time (HamQTHForm()). Main thread only.

#include "online/gui/CallbookMemoForm.h"

class TGetCallDataFromHamQTHThread;

class THamQTHForm : public TCallbookMemoForm {
  Q_OBJECT

public:
  explicit THamQTHForm(QWidget* Parent = nullptr);

  void ShowResult(const TGetCallDataFromHamQTHThread& Thread);
  void SearchButtonClick() override;
};

THamQTHForm* HamQTHForm();

// Registers "THamQTHForm" and the look-up thread's window hooks.
void RegisterHamQTHForm();
