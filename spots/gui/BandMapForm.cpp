/*
 * Runs the band map windows: a base class shared by vertical and horizontal maps, the vertical
 * maps for two radios, and their registration. Input handlers do not draw; they store a scale,
 * first frequency or move step and call RequestRefresh. Drawing goes through PaintData into an
 * off-screen image, where PositionedSpan consumes the stored step, DrawMap paints scale and spots,
 * and the placed labels are kept for later hit tests. The panel then copies that image to the
 * screen. Nothing is drawn until the first show has installed the panel's OnPaint handler.
 * Settings are kept in the view ini and, for scale and first frequency, per band.
 */
#include "spots/gui/BandMapForm.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/HintWindowQZ.h"
#include "Utils/gui/WindowPlacement.h"
#include "controls/gui/PanelQZ.h"
#include "spots/SpotMachine.h"
#include "spots/gui/BandMapHorizontalForm.h"
#include "spots/gui/SpotGridsGui.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Every living map window. The base constructor adds the window and the destructor removes it, so
// the list owns nothing and holds no deleted pointers.
QList<TBandMapBaseForm*> OpenMaps;

constexpr int ButtonRowHeight = 20;

// The vertical maps of both radios are built from this same kind, so they read and write the same
// ini section and the same per-band keys.
TBandMapKind VerticalKind()
{
  return {QStringLiteral("BandMap"), QStringLiteral("BMV"), 14000000, true};
}

// The "Delete spot: " caption: the frequency in kHz rounded to five
// significant digits, written with one decimal.
QString DeleteSpotFreqText(quint64 FreqHz)
{
  const double khz = double(FreqHz) / 1000.0;
  // Counts the digits before the decimal point. Values below 1 kHz take one digit, which also
  // keeps 0 away from log10.
  const int digits = khz >= 1 ? int(std::floor(std::log10(khz))) + 1 : 1;
  // The unit is the weight of the fifth significant digit. 1840.5 kHz has 4 digits, unit 0.1, and
  // gives "1840.5"; 14074 has unit 1 and gives "14074.0"; 144174 has unit 10 and gives "144170.0".
  const double unit = std::pow(10.0, digits - 5);
  return QString::number(std::round(khz / unit) * unit, 'f', 1);
}

// Rebuilds just enough of a spot from a drawn label for the hint text. Mode, time and spotter are
// not carried over; ShowHint passes the last two separately.
TSpot SpotOf(const TCall& Call)
{
  TSpot spot;
  spot.SetDXCall(Call.Callsign);
  spot.SetInfo(Call.Info);
  spot.SetIOTA(Call.IOTA);
  spot.Freq = Call.Freq;
  spot.LoTWUser = Call.LoTWUser;
  spot.eQSLUser = Call.eQSLUser;
  spot.HamlogUser = Call.HamlogUser;
  return spot;
}

}  // namespace

// ---- Shared by both kinds

TBandMapBaseForm::TBandMapBaseForm(TBandMapContext Context, TBandMapKind Kind, int TrxIndex, const QString& Name,
                                   QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FContext(std::move(Context)), FKind(std::move(Kind)), FTrxIndex(TrxIndex)
{
  setObjectName(Name);
  // Closing deletes the window, so a pointer to a map must not be used after its close. The
  // destructor, not closeEvent, is therefore the place where settings are written.
  setAttribute(Qt::WA_DeleteOnClose);
  KeepPlaceWhileLocked(this);
  FBandMapDefaultFont = std::make_shared<TFontQZ>(DefaultFontQZ());
  // The panels come first: the buttons are children of ButtonPanel, and the menu connects an
  // action to its setVisible.
  CreatePanels();
  CreateButtons();
  CreateMenus();
  OpenMaps.append(this);
}

// Saves under the same property names that FinishCreate loaded, so FContext.ViewIni must still
// exist here. The derived part is already destroyed, so a virtual call from this path would not
// reach a derived override; WriteLayout therefore branches on FKind instead.
TBandMapBaseForm::~TBandMapBaseForm()
{
  SaveRestoreFormState(this, FContext.ViewIni, fsaDestroy, FProperties);
  WriteSettings();
  OpenMaps.removeAll(this);
  HideHintWindow();
}

// A derived constructor calls this as its last step, when its own widgets and its size are set,
// because restoring the state works on the finished window.
void TBandMapBaseForm::FinishCreate(const QStringList& Properties)
{
  FProperties = Properties;
  SaveRestoreFormState(this, FContext.ViewIni, fsaCreate, Properties,
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  ReadSettings();
  // The captions depend on the frequencies that ReadSettings has just loaded, so they are set only
  // now.
  for (const TFreqButton& button : FreqButton) {
    button.Button->setText(FreqButtonCaption(button));
  }
}

// The limits protect LayoutButtons: a stored ButtonColumn of 0 becomes 1, since the panel width is
// divided by it, and a ButtonLines of 9 becomes 3.
void TBandMapBaseForm::ReadLayout(const TQZIniFile& Ini)
{
  if (FKind.Vertical) {
    FButtonLines = std::clamp(Ini.ReadInteger(FKind.Section, QStringLiteral("ButtonLines"), 2), 1, 3);
    FButtonColumns = std::clamp(Ini.ReadInteger(FKind.Section, QStringLiteral("ButtonColumn"), 6), 1, 6);
  } else {
    FButtonCount = std::clamp(Ini.ReadInteger(FKind.Section, QStringLiteral("ButtonCount"), 9), 1, BandButtonCount);
  }
}

// Must use the same keys as ReadLayout. The vertical form also calls it directly after its button
// dialog, so a new layout is stored at once.
void TBandMapBaseForm::WriteLayout(TQZIniFile& Ini) const
{
  if (FKind.Vertical) {
    Ini.WriteInteger(FKind.Section, QStringLiteral("ButtonLines"), FButtonLines);
    Ini.WriteInteger(FKind.Section, QStringLiteral("ButtonColumn"), FButtonColumns);
  } else {
    Ini.WriteInteger(FKind.Section, QStringLiteral("ButtonCount"), FButtonCount);
  }
}

void TBandMapBaseForm::CreatePanels()
{
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ButtonPanel = new QWidget(central);
  ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
  layout->addWidget(ButtonPanel);
  BandMapFormPanel = new TPanelQZ(central);
  BandMapFormPanel->setObjectName(QStringLiteral("BandMapFormPanel"));
  // Without tracking, Qt reports moves only while a button is held, and the hover texts, hints and
  // cursor shapes of MapMouseMove would not appear.
  BandMapFormPanel->setMouseTracking(true);
  BandMapFormPanel->setFocusPolicy(Qt::StrongFocus);
  // The map's mouse, wheel and context menu events are handled in eventFilter of this window, not
  // in the panel class.
  BandMapFormPanel->installEventFilter(this);
  BandMapFormPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  layout->addWidget(BandMapFormPanel, 1);
  setCentralWidget(central);
  // A child of the map panel, lying hidden over its top left corner. MapMouseMove shows it when
  // the pointer enters that corner, and eventFilter hides it when the pointer leaves it.
  UserGridStepEdit = new QSpinBox(BandMapFormPanel);
  UserGridStepEdit->setObjectName(QStringLiteral("UserGridStepEdit"));
  // The upper limit of 99 matters: MapWheel divides by 100 minus this value.
  UserGridStepEdit->setRange(1, 99);
  UserGridStepEdit->setSingleStep(10);
  UserGridStepEdit->move(0, 0);
  UserGridStepEdit->hide();
  UserGridStepEdit->installEventFilter(this);
  // Also runs when MapMouseMove sets the box to a value it did not hold yet; the same number is
  // then simply stored again.
  connect(UserGridStepEdit, &QSpinBox::valueChanged, this, [this](int Value) {
    UserGridStep = Value;
    if (FContext.ViewIni != nullptr) {
      FContext.ViewIni->WriteInteger(FKind.Section, QStringLiteral("UserGridStep"), Value);
    }
  });
}

void TBandMapBaseForm::CreateButtons()
{
  for (int index = 0; index < BandButtonCount; ++index) {
    auto* button = new QToolButton(ButtonPanel);
    button->setObjectName(QStringLiteral("Button%1").arg(index + 1));
    // The Tag counts from 1, while the index into FreqButton used by the handlers counts from 0.
    button->setProperty("Tag", index + 1);
    button->setCheckable(true);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    FreqButton[std::size_t(index)].Button = button;
    connect(button, &QToolButton::clicked, this, [this, index] { ButtonClick(index); });
    connect(button, &QToolButton::customContextMenuRequested, this, [this, index, button](const QPoint& At) {
      FButtonUnderMenu = index;
      // The menu lives on the stack, which works because exec returns only after it has closed.
      // Its actions take the button from FButtonUnderMenu, set just before.
      QMenu menu(this);
      menu.setObjectName(QStringLiteral("SetFreqButtonPopupMenu"));
      menu.addAction(QStringLiteral("Set freq for button"), this, [this] { SetFreqForButton(FButtonUnderMenu); });
      menu.addAction(QStringLiteral("Set visible buttons"), this, [this] { SetVisibleButtons(); });
      menu.exec(button->mapToGlobal(At));
    });
  }
}

// The name serves twice: as object name, which the entries of BandMapStateProperties refer to, and
// as key in FMenus. Renaming an item therefore means changing the state list and the lookups by
// name as well.
QAction* TBandMapBaseForm::AddMenu(QMenu* Menu, const QString& Name, const QString& Caption, bool Checkable,
                                   bool Checked)
{
  auto* item = new QAction(Caption, Menu);
  item->setObjectName(Name);
  item->setCheckable(Checkable);
  item->setChecked(Checked);
  Menu->addAction(item);
  FMenus.insert(Name, item);
  return item;
}

void TBandMapBaseForm::CreateMenus()
{
  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  const auto refresh = [this] { RequestRefresh(); };
  // Makes a checkable item that only needs a redraw, because Look and VisibleSpots read the check
  // marks anew at each drawing. The signal is triggered, which setChecked from code does not emit,
  // so setting a check by program causes no refresh.
  const auto toggles = [&](const QString& Name, const char* Caption, bool Default = false) {
    connect(AddMenu(MainPopupMenu, Name, QLatin1String(Caption), true, Default), &QAction::triggered, this, refresh);
  };
  connect(AddMenu(MainPopupMenu, QStringLiteral("DeleteSpotMenu"), QStringLiteral("Delete spot:")), &QAction::triggered,
          this, [this] {
            // Works on the spot that PreparePopupMenu noted when the menu opened. The name is
            // empty when the pointer was on no label.
            if (FContext.Machine != nullptr && !DeleteSpot_Call.isEmpty()) {
              FContext.Machine->DeleteFromSpots(DeleteSpot_Call, DeleteSpot_Freq);
              RequestRefresh();
            }
          });
  MainPopupMenu->addSeparator();
  QMenu* views = MainPopupMenu->addMenu(QStringLiteral("Set View"));
  views->setObjectName(QStringLiteral("SetViewMenu"));
  // An action group is exclusive by default, so checking one view unchecks the others.
  auto* group = new QActionGroup(views);
  const std::pair<const char*, const char*> viewItems[] = {{"ZelqoViewMenu", "Zelqo view"},
                                                           {"ClassicViewMenu", "Classic view"},
                                                           {"ClassicViewModifiedMenu", "Classic view (Modified)"},
                                                           {"ListViewMenu", "List view"}};
  for (const auto& [name, caption] : viewItems) {
    // Horizontal maps get no list item. Checked then reports false for its name, so Look cannot
    // choose the list view for them.
    if (!FKind.Vertical && QLatin1String(name) == QLatin1String("ListViewMenu")) {
      continue;
    }
    // The group is still empty for the first item, so the Zelqo view starts out checked.
    QAction* item = AddMenu(views, QLatin1String(name), QLatin1String(caption), true, group->actions().isEmpty());
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this] {
      // Labels placed by the former view are dropped so that clicks and hints cannot hit their old
      // rectangles before the redraw.
      FCalls = {};
      RequestRefresh();
    });
  }
  if (FKind.Vertical) {
    views->addSeparator();
    connect(AddMenu(views, QStringLiteral("LowFreqUpMenu"), QStringLiteral("Low freq Up"), true, true),
            &QAction::triggered, this, [this] {
              // Assigned directly rather than through SetFirstFreq, so this 0 is not stored as the
              // band's first frequency.
              FFirstFreq = 0;
              RequestRefresh();
            });
  }
  toggles(QStringLiteral("ShowOnlyColoredSpotsMenu"), "Show only Colored spots");
  // The check mark and the panel's visibility are two separate states here, and both are listed in
  // BandMapStateProperties.
  connect(AddMenu(MainPopupMenu, QStringLiteral("ShowButtonsMenu"), QStringLiteral("Show buttons panel"), true, true),
          &QAction::triggered, ButtonPanel, &QWidget::setVisible);
  MainPopupMenu->addSeparator();
  // Source is the number handed to the spot machine's Connect. keyPressEvent uses the same numbers
  // 1 and 4 for Ctrl+C and Alt+C, so the two places must agree.
  const auto connectItem = [&](const char* Name, const char* Caption, int Source) {
    connect(AddMenu(MainPopupMenu, QLatin1String(Name), QLatin1String(Caption)), &QAction::triggered, this,
            [this, Source] {
              if (FContext.Machine != nullptr) {
                FContext.Machine->Connect(Source);
              }
            });
  };
  connectItem("ConnectToTelnetMenu", "Connect to Telnet (Ctrl+C)", 1);
  connectItem("ConnectToTelnet2Menu", "Connect to Telnet2", 2);
  connectItem("ConnectToWWWClusterMenu",
              FKind.Vertical ? "Connect to WWW-Cluster (Alt+C)" : "Connect to WWW-Cluster(Alt+C)", 4);
  connect(AddMenu(MainPopupMenu, QStringLiteral("ClearSpotsMenu"), QStringLiteral("Clear spots (Ctrl+W)")),
          &QAction::triggered, this, [this] {
            if (FContext.Machine != nullptr) {
              FContext.Machine->ClearSpots();
            }
          });
  MainPopupMenu->addSeparator();
  connect(AddMenu(MainPopupMenu, QStringLiteral("OutbandColorMenu"), QStringLiteral("Out band Color")),
          &QAction::triggered, this, [this] { ChooseColour(OutBandColor, "OutBandColor"); });
  connect(AddMenu(MainPopupMenu, QStringLiteral("LineColorMenu"), QStringLiteral("Line Color")), &QAction::triggered,
          this, [this] { ChooseColour(LineColor, "LineColor"); });
  MainPopupMenu->addSeparator();
  if (FKind.Vertical) {
    toggles(QStringLiteral("ShowfreqMenu"), "Show freq for station");
    toggles(QStringLiteral("ShowSpotterMenu"), "Show spotter for station");
    toggles(QStringLiteral("ShowremarksMenu"), "Show remarks");
    toggles(QStringLiteral("TuneInfPosMenu"), "Tune info position for spot ");
    MainPopupMenu->addSeparator();
  }
  toggles(QStringLiteral("TransparentFontMenu"), "Use transparent font");
  connect(AddMenu(MainPopupMenu, QStringLiteral("SingleFontSizeForSpotsMenu"),
                  QStringLiteral("Set single font size for all spots"), true),
          &QAction::triggered, this, [this] { ToggleSingleFontSize(); });
  connect(AddMenu(MainPopupMenu, QStringLiteral("SetDefaultFontMenu"), QStringLiteral("Set default font ")),
          &QAction::triggered, this, [this] { ChooseDefaultFont(); });
  MainPopupMenu->addSeparator();
  QAction* setup = AddMenu(MainPopupMenu, QStringLiteral("SetupMenu"), QStringLiteral("Setup"));
  connect(setup, &QAction::triggered, this, &TBandMapBaseForm::SetupRequested);
  AddMenu(MainPopupMenu, QStringLiteral("DoubleClickMenu"), QStringLiteral("Use double click for insert spots"), true);
  AddMenu(MainPopupMenu, QStringLiteral("ShowHintsMenu"), QStringLiteral("Show hints"), true, true);
  if (!FKind.Vertical) {
    connect(AddMenu(MainPopupMenu, QStringLiteral("SetVisibleButtonsMenu"), QStringLiteral("Set visible buttons")),
            &QAction::triggered, this, [this] { SetVisibleButtons(); });
  }
}

// An item that this kind of map does not have counts as unchecked. Shared code can thus ask for
// vertical-only items without testing the kind first.
bool TBandMapBaseForm::Checked(const QString& Name) const
{
  const QAction* item = Menu(Name);
  return item != nullptr && item->isChecked();
}

// Empty without a peer. SetFirstFreq takes an empty band as a reason not to store anything.
QString TBandMapBaseForm::RadioBand() const
{
  return FContext.Peer != nullptr ? FContext.Peer->Radio(FTrxIndex).BandTx : QString();
}

// ---- Settings

void TBandMapBaseForm::ReadSettings()
{
  // The same limits, 52 to 100, apply in SetPositionLineDivision; keep the two in step.
  if (FContext.MainIni != nullptr) {
    PositionLineDivision = std::clamp(
        FContext.MainIni->ReadInteger(QStringLiteral("BandMapSetup"), QStringLiteral("PositionLineDivision"), 60), 52,
        100);
  }
  // Scale and first frequency are kept per band under the kind's prefix, so they are read before
  // the ini check below and do not depend on ViewIni.
  const QString band = RadioBand();
  FHerzInPoint = quint32(ReadHerzInPoint(band, FKind.Prefix));
  FFirstFreq = ReadLastFreqValue(band, FKind.Prefix + QStringLiteral("_FirstFreq"), FKind.DefaultFirstFreq);
  if (FContext.ViewIni == nullptr) {
    return;
  }
  const TQZIniFile& ini = *FContext.ViewIni;
  const QString& section = FKind.Section;
  ReadFreqButtons(FreqButton, ini, section);
  OutBandColor = ini.ReadColor(section, QStringLiteral("OutBandColor"), clWhite);
  LineColor = ini.ReadColor(section, QStringLiteral("LineColor"), 15780518);
  ReadLayout(ini);
  SingleFontSize = ini.ReadInteger(section, QStringLiteral("SingleFontSize"), 8);
  TFontQZ font;
  ini.ReadFont(font, section, QStringLiteral("DefaultFont"), DefaultFontQZ());
  FBandMapDefaultFont = std::make_shared<TFontQZ>(font);
  UserGridStep = ini.ReadInteger(section, QStringLiteral("UserGridStep"), 1);
  // A value out of range falls back to 1, not to the nearest limit: 150 becomes 1. A value of 100
  // would make the divisor in MapWheel zero.
  if (UserGridStep <= 0 || UserGridStep >= 100) {
    UserGridStep = 1;
  }
}

// Stores what may have changed without being saved on the spot, such as the button frequencies.
// Font, grid step, scale and first frequency are written when they change and are not repeated
// here.
void TBandMapBaseForm::WriteSettings()
{
  if (FContext.ViewIni == nullptr) {
    return;
  }
  TQZIniFile& ini = *FContext.ViewIni;
  ini.WriteColor(FKind.Section, QStringLiteral("OutBandColor"), OutBandColor);
  ini.WriteInteger(FKind.Section, QStringLiteral("LineColor"), LineColor);
  WriteFreqButtons(FreqButton, ini, FKind.Section);
  WriteLayout(ini);
}

void TBandMapBaseForm::SetPositionLineDivision(int Value)
{
  PositionLineDivision = std::clamp(Value, 52, 100);
  // There is no real resize event. The null pointer makes resizeEvent skip the base class and just
  // lay out and refresh again.
  resizeEvent(nullptr);
}

void TBandMapBaseForm::SetHerzInPoint(qint64 Value)
{
  FHerzInPoint = RoundHerzInPoint(Value);
  WriteHerzInPoint(RadioBand(), FHerzInPoint, FKind.Prefix);
  // Tells the next PositionedSpan that the scale has changed. The flag stays set until that
  // drawing has used it.
  FChangeHerzInPoint = true;
  RequestRefresh();
}

void TBandMapBaseForm::SetFirstFreq(quint64 Value)
{
  // PositionedSpan comes here at every drawing, so this test keeps an unmoved map from writing its
  // settings each time.
  if (Value == FFirstFreq) {
    return;
  }
  FFirstFreq = Value;
  const QString band = RadioBand();
  if (!band.isEmpty()) {
    WriteLastFreqValue(band, FKind.Prefix + QStringLiteral("_FirstFreq"), Value);
  }
}

// ---- Radio hooks and drawing

void TBandMapBaseForm::GlobalCatProc()
{
  // Drag and wheel set these flags and nothing in the drawing clears them. Without the reset, a
  // redraw caused by the radio would still carry the user's last direction of movement.
  FMoveEventUp = false;
  FMoveEventDown = false;
  PaintData();
  // Follows the painting and updates only the caption and frequency of the active button.
  FollowActiveButton();
}

// Loads the new band's scale but does not draw; the next refresh shows it. Only the classic views
// return to the band's stored first frequency, while the Zelqo and list views leave FFirstFreq as
// it is.
void TBandMapBaseForm::BandChangeProc()
{
  const QString band = RadioBand();
  FHerzInPoint = quint32(ReadHerzInPoint(band, FKind.Prefix));
  if (Checked(QStringLiteral("ClassicViewMenu")) || Checked(QStringLiteral("ClassicViewModifiedMenu"))) {
    FFirstFreq = ReadLastFreqValue(band, FKind.Prefix + QStringLiteral("_FirstFreq"), 1);
  }
  if (FContext.Peer != nullptr) {
    MarkNearestBandButton(FreqButton, FActiveButton, FContext.Peer->Radio(FTrxIndex));
  }
}

void TBandMapBaseForm::PaintData()
{
  PaintDataToMemory();
  // Only schedules a repaint of the panel, whose OnPaint handler then copies the finished image.
  BandMapFormPanel->update();
}

TBandMapLook TBandMapBaseForm::Look() const
{
  TBandMapLook look;
  look.PositionLineDivision = PositionLineDivision;
  look.OutBandColor = OutBandColor;
  look.LineColor = LineColor;
  // The view items exclude each other, so the order of the tests does not matter. The Zelqo view
  // is the fallback if none is checked.
  look.View = Checked(QStringLiteral("ListViewMenu"))              ? bmvList
              : Checked(QStringLiteral("ClassicViewMenu"))         ? bmvClassic
              : Checked(QStringLiteral("ClassicViewModifiedMenu")) ? bmvClassicModified
                                                                   : bmvZelqo;
  look.ShowFreq = Checked(QStringLiteral("ShowfreqMenu"));
  look.ShowSpotter = Checked(QStringLiteral("ShowSpotterMenu"));
  look.ShowRemarks = Checked(QStringLiteral("ShowremarksMenu"));
  look.TransparentFont = Checked(QStringLiteral("TransparentFontMenu"));
  look.TuneInfPos = Checked(QStringLiteral("TuneInfPosMenu"));
  look.SingleFontSize = Checked(QStringLiteral("SingleFontSizeForSpotsMenu")) ? SingleFontSize : 0;
  look.DefaultFont = FBandMapDefaultFont;
  look.FreqSpotDelta = FContext.Machine != nullptr ? FContext.Machine->Settings().FreqSpotDelta() : 0;
  // The function keeps the bare peer pointer, so a look must not outlive the peer. Without a peer
  // it stays empty, and calling an empty std::function throws, so users have to test it first.
  if (const TBandMapPeer* peer = FContext.Peer) {
    look.FreqToVisibleStr = [peer](double FreqMHz) { return peer->FreqToVisibleStr(FreqMHz); };
  }
  return look;
}

// A snapshot of the current fields without side effects, so mouse code can call it at will to
// convert positions. A negative map length becomes 0 before the cast, which would otherwise turn
// it into a huge height.
TBandMapSpan TBandMapBaseForm::Span() const
{
  TBandMapSpan span;
  span.FirstFreq = FFirstFreq;
  span.HerzInPoint = FHerzInPoint;
  span.Height = quint32(std::max(MapLength(), 0));
  span.LowFreqUp = LowFreqUp();
  return span;
}

// Call this once per drawing: it uses up the pending scale change and grid steps, moves FFirstFreq
// accordingly and may store it for the band.
TBandMapSpan TBandMapBaseForm::PositionedSpan(const TBandMapRadio& Radio)
{
  TSpanRequest request;
  request.ChangeHerzInPoint = FChangeHerzInPoint;
  request.ZelqoView = Checked(QStringLiteral("ZelqoViewMenu"));
  request.MoveUp = FMoveEventUp;
  request.MoveDown = FMoveEventDown;
  request.GridStepUp = GridStepUp;
  request.GridStepDown = GridStepDown;
  SetFirstFreq(PositionSpan(Span(), Radio.FreqRx, request));
  // Each request counts once. Left in place, the steps would move the map again at the next
  // redraw, even if only a new spot had caused it.
  FChangeHerzInPoint = false;
  GridStepUp = 0;
  GridStepDown = 0;
  // Built again because the span passed to PositionSpan still had the old first frequency.
  const TBandMapSpan span = Span();
  LastFreq = span.GetLastFreq();
  return span;
}

std::vector<TSpot> TBandMapBaseForm::VisibleSpots(quint64 Lower, quint64 Upper) const
{
  if (FContext.Machine == nullptr) {
    return {};
  }
  // CopyFreqRange takes the upper limit first, the reverse of this method's own parameters. The
  // machine's lifetime setting for band map spots and the colour filter are applied in the same
  // call.
  return FContext.Machine->SpotsData.CopyFreqRange(Upper, Lower, FContext.Machine->Settings().BandMapTimeLifeSpot(),
                                                   Checked(QStringLiteral("ShowOnlyColoredSpotsMenu")));
}

void TBandMapBaseForm::PaintDataToMemory()
{
  // The image is null until the first resizeEvent after showing has created it; a refresh that
  // arrives earlier ends here.
  if (BitMap.isNull() || MapLength() <= 0) {
    return;
  }
  TBandMapRadio radio;
  radio.TrxIndex = FTrxIndex;
  if (FContext.Peer != nullptr) {
    radio = FContext.Peer->Radio(FTrxIndex);
  }
  SetCaption(BandMapCaption(FTrxIndex, radio.FreqRx));
  // The painter works on BitMap until the end of this method, so nothing called from DrawMap may
  // replace the image.
  QPainter canvas(&BitMap);
  DrawMap(canvas, radio, GetBandPlanSegments());
}

void TBandMapBaseForm::RequestRefresh()
{
  // The spot machine's refresh redraws every spot window; without a running
  // intake the map redraws itself.
  if (FContext.Machine != nullptr && FContext.Machine->IntakeRunning()) {
    FContext.Machine->DoEvent(devRefresh);
  } else {
    PaintData();
  }
}

// ---- Mouse, wheel and keys

bool TBandMapBaseForm::ModifierHeld(Qt::KeyboardModifier Modifier) const
{
  // A peer, if there is one, decides about the modifier keys; otherwise the state is queried from
  // Qt.
  const Qt::KeyboardModifiers held =
      FContext.Peer != nullptr ? FContext.Peer->ModifierKeys() : QGuiApplication::queryKeyboardModifiers();
  return (held & Modifier) != 0;
}

// Labels come first: a click on one selects the spot, and only a click beside them can tune the
// radio. In the list view there is no scale, so a click outside a row does nothing.
void TBandMapBaseForm::ClickOnMap(QPoint Point)
{
  if (const TCall* call = CallUnder(Point)) {
    // Copied because the pointer leads into the placed calls. Activating the radio or handling the
    // signal can redraw the map and replace them.
    const TCall clicked = *call;
    ShowStatus(clicked.Callsign + QStringLiteral("  Freq = ") + FreqHzToKHzStr(clicked.Freq));
    if (FContext.Peer != nullptr) {
      FContext.Peer->SetActiveRadio(FTrxIndex);
    }
    emit SpotClicked(clicked.Callsign, clicked.Info, clicked.Mode, clicked.Freq);
    return;
  }
  if (ListView() || !InScaleClickArea(Point)) {
    return;
  }
  // A result of 0 is treated as no frequency, so the radio is not tuned.
  const quint64 freq = Span().PosToFreq(quint32(AxisPos(Point)));
  if (FContext.Peer == nullptr || freq == 0) {
    return;
  }
  if (ModifierHeld(Qt::ControlModifier)) {
    FContext.Peer->SetFreqTx(FTrxIndex, freq);
  } else {
    FContext.Peer->SetFreqRx(FTrxIndex, freq);
  }
}

void TBandMapBaseForm::ShowHint(const TCall& Call)
{
  // The fraction of DateTimeSpot is the time of day: a fraction of 0.75 gives 64800 seconds and
  // shows as 18:00.
  const QString time = QLocale::c().toString(QTime(0, 0).addSecs(int(std::fmod(Call.DateTimeSpot, 1.0) * 86400)),
                                             QStringLiteral("hh:mm"));
  ShowHintAt(BandMapFormPanel, BandMapFormPanel->mapToGlobal(Call.Rect.topLeft()),
             SpotHintText(SpotOf(Call), Call.SpotterCall, time), 0, -1);
}

// The cases are tested in order: the corner with the grid step box, then dragging, then hovering.
// The first that applies ends the method, so no hint appears while the map is dragged.
void TBandMapBaseForm::MapMouseMove(QMouseEvent* Event)
{
  if (ListView()) {
    return;
  }
  const QPoint point = Event->position().toPoint();
  const int pos = AxisPos(point);
  if (point.x() >= 1 && point.x() <= 10 && point.y() >= 1 && point.y() <= 10) {
    UserGridStepEdit->setValue(UserGridStep);
    UserGridStepEdit->show();
    return;
  }
  UserGridStepEdit->hide();
  if ((Event->buttons() & Qt::LeftButton) != 0 && pos != OldPos) {
    BandMapFormPanel->setCursor(FKind.Vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    // Pixels moved times hertz per pixel: 5 pixels at 100 Hz make a step of 500 Hz. The cast comes
    // first so that the product is computed in 64 bits.
    const quint64 step = quint64(std::abs(pos - OldPos)) * FHerzInPoint;
    // Moving toward smaller positions, up or left, counts as a move up. The step goes into the
    // matching field and waits for PositionedSpan.
    FMoveEventUp = pos < OldPos;
    FMoveEventDown = !FMoveEventUp;
    (FMoveEventUp ? GridStepUp : GridStepDown) = step;
    // Each move event must count only the distance since the previous one; otherwise the map would
    // run ahead of the pointer.
    OldPos = pos;
    RequestRefresh();
    return;
  }
  if (const TCall* call = CallUnder(point)) {
    BandMapFormPanel->setCursor(Qt::PointingHandCursor);
    if (Checked(QStringLiteral("ShowHintsMenu"))) {
      ShowHint(*call);
    }
    ShowStatus(FreqHzToKHzStr(call->Freq) + QStringLiteral(" Khz ") + call->Info);
  } else if (InScaleHoverArea(point)) {
    BandMapFormPanel->setCursor(Qt::CrossCursor);
    ShowStatus(QLocale().toString(double(Span().PosToFreq(quint32(std::max(pos, 0)))) / 1000.0, 'f', 2));
  } else {
    BandMapFormPanel->unsetCursor();
    ShowStatus(QString());
    HideHintWindow();
  }
}

// True means the event is used up, false passes it on. The wheel moves the list by one row,
// changes the scale with Ctrl, and otherwise shifts the map.
bool TBandMapBaseForm::MapWheel(QWheelEvent* Event)
{
  if (!frameGeometry().contains(Event->globalPosition().toPoint())) {
    return false;
  }
  const int delta = Event->angleDelta().y();
  if (delta == 0) {
    return true;
  }
  const bool down = delta < 0;
  if (ListView()) {
    ListViewWheel(down ? 1 : -1);
    PaintData();
    return true;
  }
  if (ModifierHeld(Qt::ControlModifier)) {
    ScaleKey(!down);
    return true;
  }
  const TBandMapSpan span = Span();
  const quint64 extent = span.UpperEdge() - span.LowerEdge();
  // The grid step sets the share of the visible range moved per wheel event. For a range of 60000
  // Hz, step 1 gives 60000 / 99, about 606 Hz, step 50 gives 1200 Hz, and step 99 moves the whole
  // range.
  const quint64 step = quint64(std::llround(double(extent) / double(100 - UserGridStep)));
  FMoveEventUp = down;
  FMoveEventDown = !down;
  (down ? GridStepUp : GridStepDown) = step;
  RequestRefresh();
  return true;
}

void TBandMapBaseForm::ScaleKey(bool Finer)
{
  const quint32 next = Finer ? FinerHerzInPoint(FHerzInPoint) : CoarserHerzInPoint(FHerzInPoint);
  // An unchanged value means there is no further scale in that direction, so nothing is stored or
  // redrawn.
  if (next != FHerzInPoint) {
    SetHerzInPoint(next);
  }
}

// C and W end here with or without a modifier, and Ctrl wins over Alt if both are held. Plus and
// minus act only from the keypad; the remaining keys go out through UnusedKeyPressed.
void TBandMapBaseForm::keyPressEvent(QKeyEvent* Event)
{
  const Qt::KeyboardModifiers held = Event->modifiers();
  const bool ctrl = (held & Qt::ControlModifier) != 0;
  const bool alt = (held & Qt::AltModifier) != 0;
  const bool keypad = (held & Qt::KeypadModifier) != 0;
  switch (Event->key()) {
    case Qt::Key_C:
      if (FContext.Machine != nullptr && (ctrl || alt)) {
        FContext.Machine->Connect(ctrl ? 1 : 4);
      }
      return;
    case Qt::Key_W:
      if (FContext.Machine != nullptr && ctrl) {
        FContext.Machine->ClearSpots();
      }
      return;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
      if (keypad) {
        ScaleKey(Event->key() == Qt::Key_Plus);
        return;
      }
      break;
    default:
      break;
  }
  // The event belongs to Qt and lives only during this call, so a receiver needs a direct
  // connection, not a queued one.
  emit UnusedKeyPressed(Event);
}

// Serves two watched objects, the grid step box and the map panel. Mostly false is returned so
// that the panel still gets its mouse events itself.
bool TBandMapBaseForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == UserGridStepEdit && Event->type() == QEvent::Leave) {
    UserGridStepEdit->hide();
    return false;
  }
  if (Watched != BandMapFormPanel) {
    return TCaptionPanelForm::eventFilter(Watched, Event);
  }
  switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(Event);
      // The starting point for a drag. MapMouseMove measures its first step from here.
      OldPos = AxisPos(mouse->position().toPoint());
      const bool doubleClick = Event->type() == QEvent::MouseButtonDblClick;
      // Exactly one of the two events acts, depending on the menu setting. A double click also
      // delivers a plain press first, so accepting both would run the action twice.
      if (mouse->button() == Qt::LeftButton && doubleClick == Checked(QStringLiteral("DoubleClickMenu"))) {
        ClickOnMap(mouse->position().toPoint());
      }
      return false;
    }
    case QEvent::MouseButtonRelease:
      BandMapFormPanel->unsetCursor();
      return false;
    case QEvent::MouseMove:
      MapMouseMove(static_cast<QMouseEvent*>(Event));
      return false;
    case QEvent::Wheel:
      return MapWheel(static_cast<QWheelEvent*>(Event));
    case QEvent::ContextMenu: {
      const QPoint at = static_cast<QContextMenuEvent*>(Event)->pos();
      // Must run before exec: it notes the spot under the pointer and sets the delete item's text
      // and state while the menu is still closed.
      PreparePopupMenu(at);
      MainPopupMenu->exec(BandMapFormPanel->mapToGlobal(at));
      return true;
    }
    default:
      return false;
  }
}

void TBandMapBaseForm::PreparePopupMenu(QPoint MapPoint)
{
  const TCall* call = CallUnder(MapPoint);
  QAction* item = Menu(QStringLiteral("DeleteSpotMenu"));
  // The values are copied, not the pointer, since the map can be redrawn and its calls replaced
  // while the menu is open.
  DeleteSpot_Call = call != nullptr ? call->Callsign : QString();
  DeleteSpot_Freq = call != nullptr ? call->Freq : 0;
  DeleteSpot_DateTimeSpot = call != nullptr ? call->DateTimeSpot : -1.0;
  item->setEnabled(call != nullptr);
  item->setText(call != nullptr ? QStringLiteral("Delete spot: ") + call->Callsign + QStringLiteral(" on ") +
                                      DeleteSpotFreqText(call->Freq)
                                : QStringLiteral("Delete spot: "));
}

// ---- Menu actions

void TBandMapBaseForm::ChooseColour(TColor& Colour, const char* Key)
{
  const QColor chosen = QColorDialog::getColor(ColorToQColor(Colour), this);
  if (!chosen.isValid()) {
    return;
  }
  Colour = QColorToColor(chosen);
  if (FContext.ViewIni != nullptr) {
    FContext.ViewIni->WriteColor(FKind.Section, QLatin1String(Key), Colour);
  }
  RequestRefresh();
}

void TBandMapBaseForm::ChooseDefaultFont()
{
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, FontToQFont(*FBandMapDefaultFont), this);
  if (ok) {
    // A new font object replaces the old one instead of changing it, so holders of the shared
    // pointer keep what they had. The colour is taken over by hand because a QFont has none.
    FBandMapDefaultFont = std::make_shared<TFontQZ>(FontFromQFont(font, FBandMapDefaultFont->Color));
    if (FContext.ViewIni != nullptr) {
      FContext.ViewIni->WriteFont(FKind.Section, QStringLiteral("DefaultFont"), *FBandMapDefaultFont);
    }
  }
  RequestRefresh();
}

void TBandMapBaseForm::ToggleSingleFontSize()
{
  // The check mark has already switched when this runs, so the size is asked for only on switching
  // on. If the input is cancelled, the item stays checked and the earlier size applies.
  if (Checked(QStringLiteral("SingleFontSizeForSpotsMenu")) && FContext.Peer != nullptr) {
    if (FContext.ViewIni != nullptr) {
      SingleFontSize = FContext.ViewIni->ReadInteger(FKind.Section, QStringLiteral("SingleFontSize"), 8);
    }
    int size = SingleFontSize;
    if (FContext.Peer->InputValue(QStringLiteral("Set font size"), 1, 24, size)) {
      SingleFontSize = size;
      if (FContext.ViewIni != nullptr) {
        FContext.ViewIni->WriteInteger(FKind.Section, QStringLiteral("SingleFontSize"), size);
      }
    }
  }
  RequestRefresh();
}

// ---- Band buttons

void TBandMapBaseForm::ButtonClick(int Index)
{
  TFreqButton& button = FreqButton[std::size_t(Index)];
  // The click's own check mark is not the marking of the current button.
  button.Button->setChecked(Index == FActiveButton);
  const quint64 target = FreqButtonTarget(button);
  if (target == 0) {
    return;
  }
  // With Ctrl only the map moves to the button's frequency; without it the radio is tuned.
  if (ModifierHeld(Qt::ControlModifier)) {
    SetFirstFreq(target);
    GridStepUp = 0;
    FMoveEventUp = true;
    FMoveEventDown = false;
    RequestRefresh();
  } else if (FContext.Peer != nullptr) {
    FContext.Peer->SetFreqRx(FTrxIndex, target);
  }
}

void TBandMapBaseForm::FollowActiveButton()
{
  // A negative index means that no button is marked as current.
  if (FActiveButton < 0 || FContext.Peer == nullptr) {
    return;
  }
  const TBandMapRadio radio = FContext.Peer->Radio(FTrxIndex);
  TFreqButton& button = FreqButton[std::size_t(FActiveButton)];
  // While the radio stays on the button's band, the button keeps the latest receive frequency.
  // After a band change it therefore still holds the last one used there.
  if (button.ButtonBand == radio.BandTx) {
    button.LastButtonFreq = radio.FreqRx;
    button.Button->setText(FollowingButtonCaption(button));
  }
}

// Cancelling the dialog changes nothing here. Otherwise the radio is tuned to the new frequency at
// once, unless that is 0.
void TBandMapBaseForm::SetFreqForButton(int Index)
{
  if (Index < 0) {
    return;
  }
  TFreqButton& button = FreqButton[std::size_t(Index)];
  TSetFreqBandMapButtonForm dialog(this);
  if (!dialog.Edit(button)) {
    return;
  }
  button.Button->setText(button.ButtonBand);
  if (FContext.Peer != nullptr && button.LastButtonFreq != 0) {
    FContext.Peer->SetFreqRx(FTrxIndex, button.LastButtonFreq);
  }
}

// ---- Life

void TBandMapBaseForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FContext.ViewIni);
  // The style is restored at every show, but the setup below runs only once per window.
  if (FShown) {
    return;
  }
  FShown = true;
  // After the show has finished: the window has its final size.
  QTimer::singleShot(0, this, [this] {
    if (FContext.Peer != nullptr) {
      MarkNearestBandButton(FreqButton, FActiveButton, FContext.Peer->Radio(FTrxIndex));
    }
    // Has to precede the resizeEvent call below, which returns early as long as OnPaint is empty
    // and so would create no image.
    BandMapFormPanel->OnPaint = [this](TPanelQZ*, QPainter& Canvas) { Canvas.drawImage(0, 0, BitMap); };
    resizeEvent(nullptr);
    GlobalCatProc();
  });
}

// Also called with a null event to force a new layout and drawing. An empty OnPaint marks a window
// that is not set up yet or is already closing.
void TBandMapBaseForm::resizeEvent(QResizeEvent* Event)
{
  if (Event != nullptr) {
    TCaptionPanelForm::resizeEvent(Event);
  }
  if (!BandMapFormPanel->OnPaint) {
    return;
  }
  LayoutButtons();
  const QSize size = BandMapFormPanel->size();
  // A new image is made only when the size differs. It is filled because a fresh QImage has
  // undefined pixels.
  if (BitMap.size() != size) {
    BitMap = QImage(size, QImage::Format_RGB32);
    BitMap.fill(Qt::white);
  }
  RequestRefresh();
}

void TBandMapBaseForm::closeEvent(QCloseEvent* Event)
{
  // From here on, late resize events do no more layout or drawing.
  BandMapFormPanel->OnPaint = nullptr;
  SyncFormMenuChecks(this, false);
  TCaptionPanelForm::closeEvent(Event);
}

// ---- Vertical maps

TBandMapForm::TBandMapForm(TBandMapContext Context, QWidget* Parent)
    : TBandMapForm(std::move(Context), 1, QStringLiteral("BandMapForm"), Parent)
{
}

// Shared by the maps of both radios. FinishCreate comes last because it restores the saved state
// over the defaults set here, the status bar being in place by then.
TBandMapForm::TBandMapForm(TBandMapContext Context, int TrxIndex, const QString& Name, QWidget* Parent)
    : TBandMapBaseForm(std::move(Context), VerticalKind(), TrxIndex, Name, Parent)
{
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  setStatusBar(StatusBar);
  setMinimumSize(41, 122);
  resize(260, 600);
  FinishCreate(BandMapStateProperties(true));
}

bool TBandMapForm::SetButtonLines(int Value)
{
  if (Value < 1 || Value > 3) {
    MSG(QStringLiteral("Wrong buttoms lines!"), QStringLiteral("Error!"));
    return false;
  }
  FButtonLines = Value;
  return true;
}

bool TBandMapForm::SetButtonColumns(int Value)
{
  if (Value < 1 || Value > 6) {
    MSG(QStringLiteral("Wrong buttoms columns!"), QStringLiteral("Error!"));
    return false;
  }
  FButtonColumns = Value;
  // The line count passes through its own setter again, so true means that both counts are in
  // range.
  return SetButtonLines(FButtonLines);
}

// The grid is always six buttons wide. Button index 8 is in row 1, column 2, and shows with at
// least 2 lines and 3 columns. With fewer columns, the rest of each row is hidden, not wrapped to
// the next.
void TBandMapForm::LayoutButtons()
{
  const int width = ButtonPanel->width() / FButtonColumns;
  for (int index = 0; index < BandButtonCount; ++index) {
    TFreqButton& button = FreqButton[std::size_t(index)];
    const int row = index / 6;
    const int column = index % 6;
    button.Visible = row < FButtonLines && column < FButtonColumns;
    button.Button->setVisible(button.Visible);
    button.Button->setGeometry(column * width, row * ButtonRowHeight, width, ButtonRowHeight);
  }
  // One pixel more than the rows need: 2 lines give 41 pixels.
  ButtonPanel->setFixedHeight((FButtonLines - 1) * ButtonRowHeight + ButtonRowHeight + 1);
}

void TBandMapForm::SetVisibleButtons()
{
  TSetVisibleButtonForm dialog(this);
  dialog.LinesEdit->setValue(FButtonLines);
  dialog.ColumnEdit->setValue(FButtonColumns);
  if (dialog.exec() == QDialog::Accepted && SetButtonLines(dialog.LinesEdit->value()) &&
      SetButtonColumns(dialog.ColumnEdit->value())) {
    if (FContext.ViewIni != nullptr) {
      WriteLayout(*FContext.ViewIni);
    }
    RequestRefresh();
  }
  // Runs after a cancelled dialog too, and applies whatever counts are now set.
  LayoutButtons();
}

bool TBandMapForm::LowFreqUp() const
{
  return Checked(QStringLiteral("LowFreqUpMenu"));
}

bool TBandMapForm::ListView() const
{
  return Checked(QStringLiteral("ListViewMenu"));
}

void TBandMapForm::ShowStatus(const QString& Text)
{
  StatusBar->showMessage(Text);
}

void TBandMapForm::ListViewWheel(int Steps)
{
  // Keeps the top row between 0 and the last row. With an empty list, rows - 1 is -1 and the index
  // cannot rise.
  const int rows = int(FListRows.size());
  if (Steps > 0 && TopListViewSpot < rows - 1) {
    ++TopListViewSpot;
  } else if (Steps < 0 && TopListViewSpot > 0) {
    --TopListViewSpot;
  }
}

// Reaches a little further right than the hover area: with a division of 60, clicks count from 1
// to 66 and hovering from 1 to 58. ClickOnMap tests the labels first, so they win where both
// overlap.
bool TBandMapForm::InScaleClickArea(QPoint Point) const
{
  return Point.x() >= 1 && Point.x() <= PositionLineDivision + 6 && Point.y() > 0 && Point.y() < BitMap.height();
}

bool TBandMapForm::InScaleHoverArea(QPoint Point) const
{
  return Point.x() >= 1 && Point.x() <= PositionLineDivision - 2;
}

// The result points into FListRows or FCalls and is valid only until the next drawing. In the list
// view the height alone decides, so a click anywhere across a visible row hits it.
const TCall* TBandMapForm::CallUnder(QPoint Point) const
{
  if (ListView()) {
    for (const TCall& row : FListRows) {
      if (row.Visible && Point.y() >= row.Rect.top() && Point.y() <= row.Rect.bottom()) {
        return &row;
      }
    }
    return nullptr;
  }
  return CallAt(FCalls.After, FCalls.Before, Point);
}

void TBandMapForm::DrawList(QPainter& Canvas, const TBandMapRadio& Radio)
{
  // The list and the scale views keep their labels apart. Each clears the other's, so no label of
  // a former view remains.
  FCalls = {};
  quint64 low = 0;
  quint64 high = 0;
  if (!Radio.BandTx.isEmpty()) {
    GetBandLimitsHz(Radio.BandTx, low, high);
  }
  // Without a band on the radio, high stays 0 and the list is drawn empty.
  const std::vector<TSpot> spots = high != 0 ? VisibleSpots(low, high) : std::vector<TSpot>();
  FListRows = DrawCallList(Canvas, BitMap.size(), LowFreqUp(), Look(), Radio, spots, TopListViewSpot);
}

void TBandMapForm::DrawMap(QPainter& Canvas, const TBandMapRadio& Radio, const std::vector<TBand>& Segments)
{
  if (ListView()) {
    DrawList(Canvas, Radio);
    return;
  }
  FListRows.clear();
  // One look and one span serve both the scale and the calls, so the labels match the scale they
  // stand beside.
  const TBandMapLook look = Look();
  const TBandMapSpan span = PositionedSpan(Radio);
  DrawVerticalScale(Canvas, BitMap.size(), span, look, Radio, Segments);
  FCalls =
      DrawVerticalCalls(Canvas, BitMap.size(), span, look, Radio, VisibleSpots(span.LowerEdge(), span.UpperEdge()));
  // An empty text leaves the status bar alone, so a redraw does not wipe a message shown by a
  // click or by hovering.
  if (!FCalls.StatusText.isEmpty()) {
    ShowStatus(FCalls.StatusText);
  }
}

TBandMap2Form::TBandMap2Form(TBandMapContext Context, QWidget* Parent)
    : TBandMapForm(std::move(Context), 2, QStringLiteral("BandMap2Form"), Parent)
{
}

// ---- Registry

QStringList BandMapStateProperties(bool Vertical)
{
  // These must be the names given to AddMenu. A new checkable item is not remembered between
  // sessions until it is added here.
  QStringList names = {"ShowfreqMenu",
                       "ShowremarksMenu",
                       "DoubleClickMenu",
                       "TransparentFontMenu",
                       "TuneInfPosMenu",
                       "ShowHintsMenu",
                       "ZelqoViewMenu",
                       "ClassicViewMenu",
                       "ClassicViewModifiedMenu",
                       "SingleFontSizeForSpotsMenu",
                       "ShowButtonsMenu",
                       "ShowOnlyColoredSpotsMenu"};
  if (Vertical) {
    names << QStringLiteral("ShowSpotterMenu") << QStringLiteral("ListViewMenu") << QStringLiteral("LowFreqUpMenu");
  }
  // Runs before the Visible entries are appended, since those must not get the Checked suffix.
  for (QString& name : names) {
    name += QStringLiteral(".Checked");
  }
  names << QStringLiteral("ButtonPanel.Visible");
  if (Vertical) {
    names << QStringLiteral("SpotsListBox.Visible");
  }
  return names;
}

QList<TBandMapBaseForm*> OpenBandMaps()
{
  // Returns a copy, so a map closed while a caller walks the list does not disturb the loop,
  // though the pointer to that map is then no longer valid.
  return OpenMaps;
}

void RegisterBandMapForms(std::function<TBandMapContext()> ContextOf, std::function<void(TBandMapBaseForm& Map)> Made)
{
  // Registers one window class under the letter T plus the form's name. The captures are copies,
  // because the factory is called long after this function has returned.
  const auto single = [ContextOf, Made](const QString& Name, auto Make) {
    RegisterFormClass(QLatin1Char('T') + Name, [ContextOf, Made, Name, Make](QWidget* Owner) -> QWidget* {
      // At most one window per name exists through this factory: an open one is returned instead
      // of a new one. After a close, the destructor has taken it off the list and a new one is
      // made.
      for (TBandMapBaseForm* open : std::as_const(OpenMaps)) {
        if (open->objectName() == Name) {
          return open;
        }
      }
      // The context is fetched at the moment of creation, so each window gets the state current
      // then. Made is called only for a newly built map, after its constructor has finished.
      TBandMapBaseForm* map = Make(ContextOf(), Owner);
      if (Made) {
        Made(*map);
      }
      return map;
    });
  };
  single(QStringLiteral("BandMapForm"), [](TBandMapContext C, QWidget* O) { return new TBandMapForm(C, O); });
  single(QStringLiteral("BandMap2Form"), [](TBandMapContext C, QWidget* O) { return new TBandMap2Form(C, O); });
  single(QStringLiteral("HorizontalBandMapForm"),
         [](TBandMapContext C, QWidget* O) { return new THorizontalBandMapForm(C, O); });
  single(QStringLiteral("HorizontalBandMap2Form"),
         [](TBandMapContext C, QWidget* O) { return new THorizontalBandMap2Form(C, O); });
}
