#pragma once
// The spectrum and waterfall panel: shows a modem's audio spectrum as a curve
// or a scrolling waterfall under a frequency scale, with the modem's markers,
// notches, extra channels, a frequency cursor and notes pinned to radio
// frequencies; clicks, drags and the wheel tune the modem. Reads the modem on
// its own timer, main thread only. The arithmetic lives in
// controls/FFTPanelLogic.h; the modem behind TSpectrumSource is not owned.

#include "controls/FFTPanelLogic.h"
#include "controls/SpectrumSource.h"

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

enum TViewType { vtFFT, vtWATER, vtWave };

struct TNoteFreq {
  std::uint64_t Freq = 0;
  QString Note;
};

class TFFTPanelQZ : public QWidget {
public:
  using TOnCursorFreqChange = std::function<void(TFFTPanelQZ* Sender)>;
  using TMouseEvent = std::function<void(TFFTPanelQZ* Sender, QMouseEvent* Event)>;

  // Height of the scale strip above the data area.
  static constexpr int ScaleHeight = 20;
  static constexpr int MaxNotes = 51;

  explicit TFFTPanelQZ(QWidget* Parent = nullptr);
  ~TFFTPanelQZ() override;

  TOnCursorFreqChange OnCursorFreqChange;
  TOnCursorFreqChange OnWaterfallSpeedChange;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // Colours and palette the owners read from and write to the settings.
  std::array<QColor, 5> MarkerColors;
  TWaterFallColors WaterFallColors{};
  QColor FFTColor_Background;
  QColor FFTColor_Signal;
  QColor FFTColor_Character;
  QColor FFTColor_Scale;
  QColor FFTColor_SignalBackground;
  QColor WaterFallColor_Background;
  QColor WaterFallColor_Character;
  // Reads the modem while one is set.
  QTimer FFTReadTimer;
  // The modem receive channel the panel follows (0 = main).
  int MMVARICanel = 0;
  int MouseWheelFreqStep = 1;
  bool HideNotes = true;
  bool LockMouse = false;

  TViewType ViewType() const { return FViewType; }
  void SetViewType(TViewType Value);
  TfftViewType FFTViewType() const { return FfftViewType; }
  void SetFFTViewType(TfftViewType Value) { FfftViewType = Value; }
  TSpectrumSource* MMVARI() const { return FMMVARI; }
  void SetMMVARI(TSpectrumSource* Value);
  std::uint64_t FreqHz() const { return FFreqHz; }
  void SetFreqHz(std::uint64_t Value) { FFreqHz = Value; }
  bool LSB() const { return FLSB; }
  void SetLSB(bool Value) { FLSB = Value; }
  int BaseFreq() const { return FBaseFreq; }
  void SetBaseFreq(int Value);
  int WidthFreq() const { return FWidthFreq; }
  void SetWidthFreq(int Value);
  int CursorFreq() const { return FCursorFreq; }
  void SetCursorFreq(int Value);
  int WaterfallSpeed() const;
  void SetWaterfallSpeed(int Value);
  int WaterNoiseL() const { return FWaterNoiseL; }
  void SetWaterNoiseL(int Value);
  int WaterNoiseH() const { return FWaterNoiseH; }
  void SetWaterNoiseH(int Value);
  std::uint64_t MouseFreq() const { return FMouseFreq; }
  std::uint64_t MouseFreqCarrier() const { return FMouseFreqCarrier; }
  bool DrawMainMarker() const { return FDrawMainMarker; }
  void SetDrawMainMarker(bool Value);
  int ShiftFreq() const { return FShiftFreq; }
  void SetShiftFreq(int Value);
  const TFFTData& WaterSigData() const { return FWaterSigData; }

  void SetDefaultColors();
  void CreateWaterFallColors();
  QColor GetWaterFallLevelColors(int Index) const;
  void SetWaterFallLevelColors(int Index, const QColor& Value);
  int GetWaterFallLevels(int Index) const;
  void SetWaterFallLevels(int Index, int Value);
  void FromXToFreq(int X, std::uint64_t& OutRigFreq, std::uint64_t& OutCarrierFreq) const;

  void AddNoteFreq(std::uint64_t Freq, const QString& Note);
  void ClearNote(int Index);
  void ClearNoteOnFreq(std::uint64_t Freq);
  int NotesCount() const { return FNotesForFreq; }
  const TNoteFreq& Note(int Index) const { return FNoteFreq[Index]; }

  // One read of the modem, as the read timer does it.
  void FFTReadTimerTimer();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void leaveEvent(QEvent* Event) override;

private:
  int FreqToX(int AudioFreq) const;
  int XToFreq(int X) const;
  std::vector<int> PixelValues(int Width) const;
  void ClearBitmaps();
  void ResetWaterLevels();
  void UpdateMouseFreq(int X);
  int TagHalfWidth(const QString& Label) const;
  int NotchAt(int X) const;
  int ChannelAt(int X) const;

  void DrawScale();
  void DrawTags();
  void DrawTag(QPainter& Painter, int X, int Half, int TextHeight, const QColor& Fill, const QString& Label) const;
  void DrawSpectrum();
  void DrawWaterfallRow();
  void DrawModemMarker(QPainter& Marker, QPainter& Strip, int Carrier, const QColor& Fill, const QColor& Outline,
                       bool Receive) const;
  void DrawTriangle(QPainter& Painter, int X, const QColor& Fill, const QColor& Outline, bool Receive) const;
  void DrawPennant(QPainter& Strip, int X, const QColor& Outline, bool Receive) const;
  void DrawNotes(QPainter& Painter) const;
  void DrawCursor(QPainter& Marker, QPainter& Strip) const;

  std::uint64_t FFreqHz = 0;
  std::uint64_t FMouseFreq = 0;
  std::uint64_t FMouseFreqCarrier = 0;
  int FBaseFreq = 0;
  int FWidthFreq = 3000;
  int FCursorFreq = 0;
  bool FLSB = false;
  QImage FDrawFFTBitMap;
  QImage FDrawFreqBitMap;
  QImage FMarkerBitMap;
  std::array<int, FFTArraySize> FFTArray{};
  int FCount = 0;
  TViewType FViewType = vtFFT;
  TfftViewType FfftViewType = fftLinear;
  TFFTData FWaterSigData;
  int FWaterNoiseL = 35;
  int FWaterNoiseH = 65;
  TSpectrumSource* FMMVARI = nullptr;
  bool FNewDataFromMMVari = false;
  std::array<int, 6> FWaterFallLevels{};
  std::array<QColor, 7> FWaterFallLevelColors;
  std::array<TNoteFreq, MaxNotes> FNoteFreq;
  int FNotesForFreq = 0;
  bool FDrawMainMarker = true;
  int FShiftFreq = 170;
  QPoint FMousePos{-1000, -1000};
};
