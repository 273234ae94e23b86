#pragma once
// `TADXODXInfoForm` ("ADXODXInfo", caption "ADXO DX info"): the announced
// DX operations as a table, each marked new, worked or confirmed for the
// open log; a double click opens the operation's web page. One window at a
// time. Main thread only.

#include "online/DXNews.h"
#include "online/gui/DXInfoWindow.h"

#include <functional>

class TADXODXInfoForm : public TDXTableForm {
  Q_OBJECT

public:
  explicit TADXODXInfoForm(TOnlineWindowHost& Host, QWidget* Parent = nullptr);
  void ShowPage(const QString& Page) override;
  // Opens the row's link; nothing when it has none.
  void OpenRowLink(int Row);

  // The entries shown, row by row.
  std::vector<TADXOEntry> Entries;

protected:
  QString PageURL() const override;
};

TADXODXInfoForm* ADXODXInfoForm();
void RegisterADXODXInfoForm(TOnlineWindowHost& Host);
