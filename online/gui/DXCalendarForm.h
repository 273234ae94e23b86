#pragma once
// `TDXCalendarForm` ("DXCalendar", caption "425 DXN "): the weekly DX
// calendar of 425 DX News as a table, each operation marked new, worked or
// confirmed for the open log. One window at a time. Main thread only.

#include "online/gui/DXInfoWindow.h"

class TDXCalendarForm : public TDXTableForm {
  Q_OBJECT

public:
  explicit TDXCalendarForm(TOnlineWindowHost& Host, QWidget* Parent = nullptr);
  void ShowPage(const QString& Page) override;

protected:
  QString PageURL() const override;
};

TDXCalendarForm* DXCalendarForm();
void RegisterDXCalendarForm(TOnlineWindowHost& Host);
