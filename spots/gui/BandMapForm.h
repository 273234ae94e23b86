#pragma once
// The band maps: the spots of the spot machine's general store along the
// frequency scale of one radio. `TBandMapBaseForm` holds what the vertical
// and the horizontal windows share (the span and its scrolling, the scale
// keys and the wheel, the click that tunes or inserts a spot, the pop-up
// menu, the band buttons, the settings); `TBandMapForm` / `TBandMap2Form`
// draw the vertical map of radio 1 / 2. Each drawing takes one copy of the
// visible spots from the store under the store's lock, paints it into an
// off-screen image, and the map panel's paint event only copies that image.
// Main thread only.

#include "controls/gui/CaptionPanelQZ.h"
#include "spots/gui/BandMapButtons.h"
#include "spots/gui/BandMapDraw.h"

#include <QHash>
#include <QImage>
#include <QPointer>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QSpinBox;
class QStatusBar;
class QWidget;
class TPanelQZ;
class TQZIniFile;
class TSpotMachine;

// The radios and the program's services a band map uses.
class TBandMapPeer {
public:
  virtual ~TBandMapPeer() = default;
  virtual TBandMapRadio Radio(int TrxIndex) const = 0;
  virtual void SetActiveRadio(int TrxIndex) = 0;
  virtual void SetFreqRx(int TrxIndex, quint64 FreqHz) = 0;
  virtual void SetFreqTx(int TrxIndex, quint64 FreqHz) = 0;
  // The modifier keys held now.
  virtual Qt::KeyboardModifiers ModifierKeys() const = 0;
  // The program's display text of a frequency.
  virtual QString FreqToVisibleStr(double FreqMHz) const = 0;
  // Asks a whole number in Minimum..Maximum; false on cancel.
  virtual bool InputValue(const QString& Caption, int Minimum, int Maximum, int& Value) = 0;
};

// What a band map works on; without a peer it follows no radio, tunes
// nothing and asks nothing.
struct TBandMapContext {
  TSpotMachine* Machine = nullptr;
  TQZIniFile* MainIni = nullptr;
  TQZIniFile* ViewIni = nullptr;
  TBandMapPeer* Peer = nullptr;
};

// How the vertical and the horizontal windows differ.
struct TBandMapKind {
  QString Section;  // "BandMap" / "HorizontalBandMap"
  QString Prefix;   // "BMV" / "BMH"
  quint64 DefaultFirstFreq;
  bool Vertical;
};

class TBandMapBaseForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  TBandMapBaseForm(TBandMapContext Context, TBandMapKind Kind, int TrxIndex, const QString& Name, QWidget* Parent);
  ~TBandMapBaseForm() override;

  // The radio changed: the span follows it again.
  void GlobalCatProc();
  // The radio's band changed: scale (and in the classic views the first
  // frequency) of the new band.
  void BandChangeProc();
  void PaintData();
  void PaintDataToMemory();

  // A new width of the scale column (height of the horizontal scale strip),
  // limited to 52..100; the map lays itself out again.
  void SetPositionLineDivision(int Value);
  quint32 HerzInPoint() const { return FHerzInPoint; }
  void SetHerzInPoint(qint64 Value);
  quint64 FirstFreq() const { return FFirstFreq; }
  void SetFirstFreq(quint64 Value);
  int TrxIndex() const { return FTrxIndex; }
  // The span of the last drawing.
  TBandMapSpan Span() const;
  const QImage& Bitmap() const { return BitMap; }
  const TPlacedCalls& Calls() const { return FCalls; }
  QAction* Menu(const QString& Name) const { return FMenus.value(Name); }
  bool Checked(const QString& Name) const;
  const TFreqButtons& FreqButtons() const { return FreqButton; }
  int ActiveFreqButton() const { return FActiveButton; }
  // Opens the map's pop-up menu at a point of the map (the menu's items are
  // prepared as for a right click; Exec false only prepares them).
  void PreparePopupMenu(QPoint MapPoint);

  TPanelQZ* BandMapFormPanel = nullptr;
  QWidget* ButtonPanel = nullptr;
  QMenu* MainPopupMenu = nullptr;
  QSpinBox* UserGridStepEdit = nullptr;

  QString DeleteSpot_Call;
  quint64 DeleteSpot_Freq = 0;
  double DeleteSpot_DateTimeSpot = -1.0;

signals:
  // A spot clicked: it goes into the QSO entry and the radio is tuned to it.
  void SpotClicked(const QString& Call, const QString& Info, const QString& Mode, quint64 FreqHz);
  // A key the map does not use, for the main window's key handling.
  void UnusedKeyPressed(QKeyEvent* Event);
  // The pop-up menu's "Setup".
  void SetupRequested();

protected:
  // ---- What each kind draws and where its scale lies
  virtual void DrawMap(QPainter& Canvas, const TBandMapRadio& Radio, const std::vector<TBand>& Segments) = 0;
  virtual int MapLength() const = 0;
  // Position along the frequency axis.
  virtual int AxisPos(QPoint Point) const = 0;
  virtual bool InScaleClickArea(QPoint Point) const = 0;
  virtual bool InScaleHoverArea(QPoint Point) const = 0;
  virtual const TCall* CallUnder(QPoint Point) const = 0;
  virtual void LayoutButtons() = 0;
  virtual void SetVisibleButtons() = 0;
  virtual bool LowFreqUp() const { return true; }
  virtual void ShowStatus(const QString& Text) { static_cast<void>(Text); }
  virtual void ListViewWheel(int Steps) { static_cast<void>(Steps); }
  virtual bool ListView() const { return false; }

  // The spots of [Lower, Upper] that the filter passes, copied in one step.
  std::vector<TSpot> VisibleSpots(quint64 Lower, quint64 Upper) const;
  TBandMapSpan PositionedSpan(const TBandMapRadio& Radio);
  TBandMapLook Look() const;
  void RequestRefresh();
  QAction* AddMenu(QMenu* Menu, const QString& Name, const QString& Caption, bool Checkable = false,
                   bool Checked = false);
  QString RadioBand() const;
  // The rest of the creation, run by the concrete window: the kept state
  // with the listed properties, then the settings.
  void FinishCreate(const QStringList& Properties);
  void ReadLayout(const TQZIniFile& Ini);
  void WriteLayout(TQZIniFile& Ini) const;

  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

  TBandMapContext FContext;
  const TBandMapKind FKind;
  const int FTrxIndex;
  quint32 FHerzInPoint = 100;
  bool FChangeHerzInPoint = false;
  // A pending scroll; it also keeps the span where the user put it until
  // the radio changes (horizontal maps: towards higher / lower frequencies).
  bool FMoveEventUp = false;
  bool FMoveEventDown = false;
  quint64 GridStepUp = 0;
  quint64 GridStepDown = 0;
  quint64 FFirstFreq = 1;
  quint64 LastFreq = 0;
  int OldPos = 0;
  int UserGridStep = 1;
  int PositionLineDivision = 60;
  TColor OutBandColor = clWhite;
  TColor LineColor = 15780518;
  int SingleFontSize = 8;
  std::shared_ptr<TFontQZ> FBandMapDefaultFont;
  QImage BitMap;
  TPlacedCalls FCalls;
  TFreqButtons FreqButton;
  int FActiveButton = -1;
  // Vertical maps: rows and columns of buttons; horizontal maps: the count.
  int FButtonLines = 2;
  int FButtonColumns = 6;
  int FButtonCount = 9;
  QHash<QString, QAction*> FMenus;

private:
  void CreatePanels();
  void CreateMenus();
  void CreateButtons();
  void ReadSettings();
  void WriteSettings();
  void ClickOnMap(QPoint Point);
  void MapMouseMove(QMouseEvent* Event);
  bool MapWheel(QWheelEvent* Event);
  void ScaleKey(bool Finer);
  void ButtonClick(int Index);
  void FollowActiveButton();
  void SetFreqForButton(int Index);
  void ShowHint(const TCall& Call);
  void ToggleSingleFontSize();
  void ChooseColour(TColor& Colour, const char* Key);
  void ChooseDefaultFont();
  bool ModifierHeld(Qt::KeyboardModifier Modifier) const;
  int FButtonUnderMenu = -1;
  bool FShown = false;
  QStringList FProperties;
};

// The vertical map of radio 1 ("BandMapForm").
class TBandMapForm : public TBandMapBaseForm {
public:
  explicit TBandMapForm(TBandMapContext Context, QWidget* Parent = nullptr);

  int ButtonLines() const { return FButtonLines; }
  int ButtonColumns() const { return FButtonColumns; }
  // False (after a message) for a value outside 1..3 / 1..6.
  bool SetButtonLines(int Value);
  bool SetButtonColumns(int Value);
  int TopListViewSpot = 0;
  QStatusBar* StatusBar = nullptr;

protected:
  TBandMapForm(TBandMapContext Context, int TrxIndex, const QString& Name, QWidget* Parent);
  void DrawMap(QPainter& Canvas, const TBandMapRadio& Radio, const std::vector<TBand>& Segments) override;
  int MapLength() const override { return BitMap.height(); }
  int AxisPos(QPoint Point) const override { return Point.y(); }
  bool InScaleClickArea(QPoint Point) const override;
  bool InScaleHoverArea(QPoint Point) const override;
  const TCall* CallUnder(QPoint Point) const override;
  void LayoutButtons() override;
  void SetVisibleButtons() override;
  bool LowFreqUp() const override;
  void ShowStatus(const QString& Text) override;
  void ListViewWheel(int Steps) override;
  bool ListView() const override;

private:
  void DrawList(QPainter& Canvas, const TBandMapRadio& Radio);
  std::vector<TCall> FListRows;
};

// The vertical map of radio 2 ("BandMap2Form").
class TBandMap2Form : public TBandMapForm {
public:
  explicit TBandMap2Form(TBandMapContext Context, QWidget* Parent = nullptr);
};

// The component properties a map keeps in its window section.
QStringList BandMapStateProperties(bool Vertical);

// The open band maps of every kind, for the radio and refresh hooks.
QList<TBandMapBaseForm*> OpenBandMaps();

// Registers the four map windows with the window factory; Made sees each
// new one.
void RegisterBandMapForms(std::function<TBandMapContext()> ContextOf, std::function<void(TBandMapBaseForm& Map)> Made);
