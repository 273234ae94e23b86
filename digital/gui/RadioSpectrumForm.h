#pragma once
// `TRadioSpectrumForm`, the radio spectrum window: a small tool window
// without a caption bar that shows the audio spectrum or waterfall of the
// active radio's receiver (TAudioSpectrumSource on the radio's input sound
// card) on a scale of radio frequencies; dragging it anywhere moves it, its
// pop-up sets it up. `TRadioSpectrumSetupForm` ("Spectrum Setup for Radio")
// edits one radio's section. One window at most (RadioSpectrumForm()).
// Main thread only.

#include "digital/AudioSpectrumSource.h"
#include "digital/EngineRadio.h"
#include "digital/RadioSpectrum.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QSpinBox;
class TFFTPanelQZ;

class TRadioSpectrumForm : public QWidget {
public:
  // Radio is the active radio (the program's when null).
  explicit TRadioSpectrumForm(QWidget* Owner = nullptr, std::unique_ptr<TEngineRadio> Radio = nullptr);
  ~TRadioSpectrumForm() override;

  // The active radio's spectrum settings into the source and the panel.
  void SetupRadioSpectrum();
  // The scale follows the active radio's dial and sideband.
  void GlobalCatProc();
  // "Spectrum setup": the dialog for the active radio, applied on OK.
  void SpectrumSetup();

  TFFTPanelQZ* FFTPanelQZ = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* ShowAsSpectrumMenu = nullptr;
  QAction* ShowAsWaterfallMenu = nullptr;
  QAction* NoShowRigFreqMenu = nullptr;
  TAudioSpectrumSource& Source() { return FSource; }

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  // The strip has no title bar: Escape closes it.
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void CreateMenu();
  void ApplyView();

  TAudioSpectrumSource FSource;
  std::unique_ptr<TEngineRadio> FRadio;
};

class TRadioSpectrumSetupForm : public QDialog {
public:
  TRadioSpectrumSetupForm(int RadioNumber, QWidget* Parent = nullptr);
  // Writes the six keys of the radio's section.
  void Store();

  int RadioNumber;
  QComboBox* SoundCardCombo = nullptr;
  QComboBox* AudioChanalCombo = nullptr;
  QComboBox* FFTAmplitudeCombo = nullptr;
  QSpinBox* MarkerFreqEdit = nullptr;
  QSpinBox* BaseFreqEdit = nullptr;
  QSpinBox* WidthEdit = nullptr;
};

// The window while it exists.
TRadioSpectrumForm* RadioSpectrumForm();
// The open window follows the active radio's dial (a radio change) and its
// settings (the active radio switched).
void RadioSpectrumCatProc();
void RadioSpectrumRadioChanged();
// Registers "TRadioSpectrumForm".
void RegisterRadioSpectrumForm();
