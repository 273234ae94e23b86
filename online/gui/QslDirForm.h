#pragma once
// `TQslDirForm` ("QslDir"): the QSL-manager directory asked for one call;
// its managers with year and source, and the chosen one inserted into the
// QSO entry and the current QSO of the log. A new look-up waits until the
// running one has ended. One window at a time (QslDirForm()). Main thread.

#include "online/gui/DXInfoWindow.h"

#include <QTimer>

class QLineEdit;
class QPushButton;
class TStringGridQZ;

class TQslDirForm : public TDXInfoForm {
  Q_OBJECT

public:
  explicit TQslDirForm(TOnlineWindowHost& Host, QWidget* Parent = nullptr);
  ~TQslDirForm() override;

  // Header row and the "Manager not found" row.
  void ResetGrid();
  void SearchButtonClick();
  void InsertButtonClick();
  // The directory's answer for Call.
  void ShowPage(const QString& Call, const QString& Page);
  void FollowActiveCall(const QString& Call);

  QLineEdit* CallEdit;
  QPushButton* SearchButton;
  TStringGridQZ* ManagersGrid;
  QPushButton* InsertButton;
  QTimer SearchTimer;

protected:
  void Search() override { SearchButtonClick(); }
  void showEvent(QShowEvent* Event) override;

private:
  void SearchTimerTimer();

  std::unique_ptr<TGetPageThread> FThread;
};

TQslDirForm* QslDirForm();
void RegisterQslDirForm(TOnlineWindowHost& Host);
