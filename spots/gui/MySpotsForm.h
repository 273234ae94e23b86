#pragma once
// `TMySpotsForm`, the window "My spots": the spots in which other stations
// reported the station's own call (the spot machine's own-call store),
// younger than the cluster lifetime. Refreshed by the spot intake when such
// spots arrive and every minute; scrolling away from the newest spots pauses
// it. At most one instance, reached through Instance(). Main thread.

#include "controls/gui/CaptionPanelQZ.h"
#include "spots/gui/SpotGridView.h"

class QMenu;

class TMySpotsForm : public TCaptionPanelForm {
public:
  explicit TMySpotsForm(TSpotWindowContext Context, QWidget* Parent = nullptr);
  ~TMySpotsForm() override;
  static TMySpotsForm* Instance();

  void RefreshMySpotTable(bool ResetStopScrollSpots, const QString& SortFieldName);
  void RefreshMySpotTable(bool ResetStopScrollSpots);
  bool StopScrollSpots() const { return FView->Paused(); }
  void SetStopScrollSpots(bool Value);
  // The active radio changed: the frame of the spots on its frequency moves.
  void GlobalCatProc();

  TSpotGridView* View() const { return FView; }
  QMenu* MainPopupMenu = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void CreateMenu();

  TSpotWindowContext FContext;
  TSpotGridView* FView = nullptr;
};

void RegisterMySpotsForm(std::function<TSpotWindowContext()> ContextOf);
