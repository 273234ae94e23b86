#pragma once
// `TeQSLSearchForm` ("eQSLSearch"): the eQSL member look-up window: five
// labelled lines of name, QTH, state, county and locator in a memo, and
// "Insert in log". Look-ups run on TGetCallDataFromeQSLSearchThread
// (online/eQSLSearch.h), which reaches this window through
// eQSLSearchWindowHooks(), registered by RegistereQSLSearchForm. One window
// at a time (eQSLSearchForm()). Main thread only.

#include "online/gui/CallbookMemoForm.h"

class TGetCallDataFromeQSLSearchThread;

class TeQSLSearchForm : public TCallbookMemoForm {
  Q_OBJECT

public:
  explicit TeQSLSearchForm(QWidget* Parent = nullptr);

  void ShowResult(const TGetCallDataFromeQSLSearchThread& Thread);
  void SearchButtonClick() override;
  void InsertInLogButtonClick() override;

  QPushButton* InsertInLogButton;
};

TeQSLSearchForm* eQSLSearchForm();

// Registers "TeQSLSearchForm" and the look-up thread's window hooks.
void RegistereQSLSearchForm();
