#pragma once
// `TBandReviewForm`, a band review window: the general spot store filtered
// to one band and one mode, optionally to calls matching a mask and to
// coloured spots. Any number may be open; window n is named "BandReview" + n
// and keeps its filters, sort and layout in the view settings section of the
// same name. Closing one renumbers the others so the sections always run
// from BandReview0 without gaps; the view reopens them. Main thread.

#include "controls/gui/CaptionPanelQZ.h"
#include "spots/gui/SpotGridView.h"

#include <QList>

class QAction;
class QKeyEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

class TBandReviewForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  explicit TBandReviewForm(TSpotWindowContext Context, QWidget* Parent = nullptr);
  ~TBandReviewForm() override;

  void RefreshSpotTable(bool ResetStopScrollSpots, const QString& SortFieldName, bool ChangeSortOrder);
  bool StopScrollSpots() const { return FView->Paused(); }
  void SetStopScrollSpots(bool Value);
  void GlobalCatProc();
  void SetScrollMode(int Mode);
  // Writes the window's state into its section (the view is being saved).
  void SaveState();

  TSpotGridView* View() const { return FView; }
  QComboBox* ModeComboBox = nullptr;
  QComboBox* BandComboBox = nullptr;
  QLineEdit* DXCallEdit = nullptr;
  QLabel* TopPanelText = nullptr;
  QMenu* MainPopupMenu = nullptr;
  QAction* ShowOnlyColoredSpotsMenu = nullptr;
  QAction* DoubleClickMenu = nullptr;
  QAction* CallInsertOnlyMenu = nullptr;
  QAction* CountryNameMenu = nullptr;
  // The window's entry in the main form's "Band review windows..." menu.
  QAction* MainFormMenuItem = nullptr;

signals:
  // A key the window does not use (the main form's key handling takes it).
  void UnusedKeyPressed(QKeyEvent* Event);

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void CreateControls();
  void CreateMenu();
  void CreateMainFormMenuItem();
  void ReadSettings();
  void SetName(const QString& Name);
  void GridMouseDown(QMouseEvent* Event, bool DoubleClick);
  void UpdateCaption();
  TSpotTableQuery Query() const;

  TSpotWindowContext FContext;
  TSpotGridView* FView = nullptr;
  // Cleared when the operator closes the window: its state is not kept.
  bool FSaveOnDestroy = true;
};

// The open band review windows in creation order.
const QList<TBandReviewForm*>& BandReviewForms();
// Opens one more window.
void CreateBandReviewForm();
// Opens one window for every section BandReview0, BandReview1, ... of the
// view settings.
void RestoreBandReviewForms();
// Erases the BandReview<n> sections, then every open window writes its own.
void SaveBandReviewForms();
// Erases the sections, closes every window (each saves its state) and
// empties the list.
void CloseBandReviewForms();
void RefreshBandReviewForms(bool ResetStopScrollSpots);
void BandReviewGlobalCatProc();
void SetBandReviewScrollMode(int Mode);
// Made sees each new window.
void RegisterBandReviewForms(std::function<TSpotWindowContext()> ContextOf,
                             std::function<void(TBandReviewForm& Form)> Made);
