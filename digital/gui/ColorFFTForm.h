#pragma once
// The spectrum colours of every spectrum and waterfall panel: ReadFFTColors
// gives one panel the stored set; the windows that show a panel register it
// while they are open, so `StoreFFTColors` of the colour editor
// `TColorFFTForm` ("Color FFT") reaches each of them at once. The editor
// stores every change as it is made (there is nothing to undo), except
// "Set default value", which waits for the next change or OK. Main thread.

#include "digital/FFTColors.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QFrame;
class QPushButton;
class TFFTPanelQZ;
class TQZIniFile;

// The colours a new panel has.
TFFTColorSet DefaultFFTColorSet();
TFFTColorSet PanelColorSet(const TFFTPanelQZ& Panel);
void ApplyFFTColorSet(TFFTPanelQZ& Panel, const TFFTColorSet& Set);
// The stored colours (view settings) into Panel, its palette rebuilt.
void ReadFFTColors(TFFTPanelQZ* Panel);

// The panels of open windows; a window adds its panel when shown and removes
// it before it is destroyed.
void RegisterFFTPanel(TFFTPanelQZ* Panel);
void UnregisterFFTPanel(TFFTPanelQZ* Panel);

class TColorFFTForm : public QDialog {
public:
  static constexpr int MarkerCount = 6;
  static constexpr int MarkerWidth = 8;
  // The level bar: marker 6 can go as far as its width less a marker's.
  static constexpr int LevelBarWidth = 264;

  explicit TColorFFTForm(QWidget* Parent = nullptr);

  // Asks for a colour (the colour dialog); tests answer it themselves.
  std::function<bool(QColor& Color)> PickColor;

  // The colour rows: 0..4 spectrum, 5..13 waterfall (background, levels 1..7,
  // characters). A new colour is stored and applied at once.
  void SetRowColor(int Row, TColor Color);
  TColor RowColor(int Row) const;
  // Moves marker Index (0..5) towards Left, kept between its neighbours.
  void DragMarker(int Index, int Left);
  int MarkerLeft(int Index) const;
  void SetDefaultValues();
  // Writes the colours and levels and applies them to every open panel.
  void StoreFFTColors();

  QLabel* LevelLabel = nullptr;
  QFrame* LevelPanel = nullptr;
  std::array<QFrame*, MarkerCount> Shapes{};
  QPushButton* DefaultButton = nullptr;
  QPushButton* OKButton = nullptr;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QWidget* CreateRows(const char* Title, const std::vector<const char*>& Captions, int FirstRow);
  void ShowSet();
  void ShowMarkerLevel(int Index);
  TColor& Row(int Index);

  TFFTColorSet FSet;
  std::vector<QFrame*> FSwatches;
  int FGripX = -1;
};
