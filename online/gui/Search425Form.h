#pragma once
// `TSearch425Form` ("Search425", caption "425dxn search"): the 425 DX News
// search for a call, its result page shown in the window (nothing remote is
// loaded). A new search waits until the running one has ended. One window
// at a time (Search425Form()). Main thread only.

#include "online/gui/DXInfoWindow.h"

#include <QTimer>

class QLineEdit;
class QPushButton;
class QTextBrowser;

class TSearch425Form : public TDXInfoForm {
  Q_OBJECT

public:
  explicit TSearch425Form(TOnlineWindowHost& Host, QWidget* Parent = nullptr);
  ~TSearch425Form() override;

  void SearchButtonClick();
  // The internet look-up timer's call: searched when it differs from the box.
  void FollowActiveCall(const QString& Call);

  QLineEdit* CallEdit;
  QPushButton* SearchButton;
  QTextBrowser* HtmlViewer;
  QTimer SearchTimer;

protected:
  void Search() override { SearchButtonClick(); }
  void showEvent(QShowEvent* Event) override;

private:
  void SearchTimerTimer();

  std::unique_ptr<TGetPageThread> FThread;
};

TSearch425Form* Search425Form();
void RegisterSearch425Form(TOnlineWindowHost& Host);
