#pragma once
// The terminal window's MMVARI strip: the RX/TX, band-pass, carrier and FFT
// sub-panels above the spectrum and waterfall panel `FFTPanelQZ` with its
// level meter, and the panel's pop-up (transmit frequency, notches, notes,
// sub-channel windows, curve type, the setup items). Shown only while the
// MMVARI engine is open: the terminal window attaches it after the engine
// opened and detaches it before the engine closes, so the panel never reads
// a control that is gone. Its controls show the control's state again
// (Refresh) after every report of the engine. Main thread only.

#include "digital/EngineRadio.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QMenu;
class QSpinBox;
class QToolButton;
class TDigitalTerminal;
class TFFTPanelQZ;
class TMMVARIEngine;
class TMMVARISpectrumSource;

class TMMVARIStrip : public QWidget {
public:
  TMMVARIStrip(TDigitalTerminal& Terminal, std::unique_ptr<TEngineRadio> Radio, QWidget* Parent);
  ~TMMVARIStrip() override;

  void Attach(TMMVARIEngine& Engine);
  void Detach();
  TMMVARIEngine* Engine() const { return FEngine; }
  // The strip's controls from the control's state.
  void Refresh();
  // The panel's dial frequency and mirror from the active radio.
  void ShowDial();
  // Status panels 1 (mode pop-up), 2 (speed pop-up) and 7..9 (AFC, NET,
  // ATC); At is where a pop-up opens.
  void StatusPanelClick(int Panel, const QPoint& At, bool Transmitting);
  // The spectrum pop-up for the audio frequency under the mouse.
  void PopupSpectrumMenu(const QPoint& At);

  // The TX button works like the status bar's RX/TX panel.
  std::function<void()> OnTXButton;

  QWidget* RXTXPanel = nullptr;
  QWidget* BPFPanel = nullptr;
  QWidget* CarrierPanel = nullptr;
  QWidget* FFTPanel = nullptr;
  TFFTPanelQZ* FFTPanelQZ = nullptr;
  QFrame* XMMVLvl = nullptr;
  std::array<QToolButton*, 4> BPFButtons{};
  QToolButton* TXButton = nullptr;
  QToolButton* AFCButton = nullptr;
  QToolButton* NETButton = nullptr;
  QToolButton* ATCButton = nullptr;
  QComboBox* ModeCombo = nullptr;
  QComboBox* SpeedCombo = nullptr;
  QSpinBox* TimingEdit = nullptr;
  QComboBox* RxCarrierCombo = nullptr;
  QComboBox* TxCarrierCombo = nullptr;
  QSpinBox* AlignEdit = nullptr;
  std::array<QToolButton*, 4> WidthButtons{};
  std::array<QToolButton*, 2> ViewButtons{};  // BtnFFT0, BtnFFT1

  QMenu* SpectrumPopupMenu = nullptr;
  QMenu* StripPopupMenu = nullptr;
  QMenu* ModePopupMenu = nullptr;
  QMenu* SpeedPopupMenu = nullptr;
  QAction* SetTxFreqMenu = nullptr;
  QAction* ClearNotchMenu = nullptr;
  std::array<QAction*, 4> ChanelMenus{};
  QAction* SquaredViewMenu = nullptr;
  QAction* LogarifmicViewMenu = nullptr;
  QAction* MaxSignalViewMenu = nullptr;
  QAction* NotShowFreqMenu = nullptr;
  QAction* NotUseCarrierFreqMenu = nullptr;
  std::array<QAction*, 4> ViewPanelMenus{};  // RX/TX, BPF, Carrier, FFT

  // The audio and radio frequency under the mouse when the pop-up opened.
  int PopupAudioFreq() const { return FPopupAudioFreq; }
  // The pop-up's actions at PopupAudioFreq.
  void SetTxFreqHere();
  void SetNotchHere();
  void ClearAllNotches();
  void SetNote(const QString& Note);
  void ClearNote();
  void OpenChanel(int Channel);
  void CloseAllChanels();

private:
  QWidget* CreateRXTXPanel();
  QWidget* CreateBPFPanel();
  QWidget* CreateCarrierPanel();
  QWidget* CreateFFTPanel();
  QWidget* CreateCarrierRow(const char* Caption, QComboBox*& Combo, const std::function<void(int Step)>& Step);
  void CreateSpectrumMenu();
  void CreateSetupMenu(QMenu* Setup);
  void CreateStripMenu();
  void FillModeList();
  void ShowSpeeds();
  void ApplyCurveType();
  void LayOutPanels();
  void SelectView(int Index);
  void SetRxCarrier(const QString& Text);
  void SetTxCarrier(const QString& Text);
  QToolButton* MakeButton(const QString& Caption, QWidget* Parent, bool Checkable = true);

  TDigitalTerminal& FTerminal;
  std::unique_ptr<TEngineRadio> FRadio;
  std::unique_ptr<TMMVARISpectrumSource> FSource;
  TMMVARIEngine* FEngine = nullptr;
  int FPopupAudioFreq = 0;
  quint64 FPopupRadioFreq = 0;
};
