#pragma once
// The band buttons of the band maps: up to 18 buttons, each standing for one
// band with an optional fixed frequency and the last frequency used with it;
// the button nearest the radio is shown pressed in red bold text. The two
// small dialogs set a button's band and frequency and the visible buttons.
// Main thread only.

#include "spots/gui/BandMapDraw.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class TQZIniFile;

constexpr int BandButtonCount = 18;

struct TFreqButton {
  QString ButtonBand;
  quint64 ButtonFreq = 0;
  quint64 LastButtonFreq = 0;
  bool Visible = false;
  QToolButton* Button = nullptr;
};
using TFreqButtons = std::array<TFreqButton, BandButtonCount>;

// Reads and writes BandButton<n>, BandFreq<n> and LastFreqButton<n> of Section.
void ReadFreqButtons(TFreqButtons& Buttons, const TQZIniFile& Ini, const QString& Section);
void WriteFreqButtons(const TFreqButtons& Buttons, TQZIniFile& Ini, const QString& Section);

// The caption at creation: the fixed or the last frequency in MHz with one
// decimal (rounded), else the band name.
QString FreqButtonCaption(const TFreqButton& Button);
// The caption while the radio moves: the frequency cut to 100 kHz.
QString FollowingButtonCaption(const TFreqButton& Button);

// Sets every button up, then presses the visible button of the radio's band
// nearest its frequency. Without a band name the active button stays.
void MarkNearestBandButton(TFreqButtons& Buttons, int& ActiveButton, const TBandMapRadio& Radio);

// The frequency a click on the button goes to (updating a missing or
// off-band last frequency to the band's nominal one); 0 for nothing.
quint64 FreqButtonTarget(TFreqButton& Button);

// "Set Band": a button's band and fixed frequency.
class TSetFreqBandMapButtonForm : public QDialog {
public:
  explicit TSetFreqBandMapButtonForm(QWidget* Parent = nullptr);

  // Fills the dialog from Button; on OK writes the choice back.
  bool Edit(TFreqButton& Button);

  QComboBox* BandComboBox;
  QCheckBox* FixedFreqCheckBox;
  QLabel* FreqLabel;
  QSpinBox* FreqEdit;

private:
  void BandChanged();
};

// "Set visible buttons": rows and columns of a vertical map's buttons.
class TSetVisibleButtonForm : public QDialog {
public:
  explicit TSetVisibleButtonForm(QWidget* Parent = nullptr);

  QSpinBox* LinesEdit;
  QSpinBox* ColumnEdit;
};
