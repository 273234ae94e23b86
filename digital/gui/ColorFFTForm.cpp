/*
 * Carries one set of spectrum and waterfall colours and levels between the view settings, the open
 * panels and an editing dialog. The dialog edits its own copy, FSet, which ShowSet displays as
 * swatches and as markers on a level bar. StoreFFTColors takes the levels back from the marker
 * positions, writes the set to the settings and then has the registered panels read it from there.
 * A panel therefore gets edited colours by way of the settings, and without a settings object the
 * panels stay as they are.
 */
#include "digital/gui/ColorFFTForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "controls/gui/FFTPanelQZ.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int FFTRows = 5;
constexpr int RowCount = 14;

// The list lives inside the function, so it is built at first use and does not depend on the order
// of static initialisation. It holds bare pointers and owns none of the panels.
std::vector<TFFTPanelQZ*>& OpenPanels()
{
  static std::vector<TFFTPanelQZ*> panels;
  return panels;
}

QString SwatchStyle(TColor Color)
{
  return QStringLiteral("background: %1; border: 1px solid gray").arg(ColorToQColor(Color).name());
}

}  // namespace

// Fixes which slot of the set stands for which panel colour; ApplyFFTColorSet is the mirror image,
// so the two must change together. Level numbers start at 1: colour i goes to Water[i], but level
// value i goes to Levels[i - 1], and there are seven colours to six values.
TFFTColorSet PanelColorSet(const TFFTPanelQZ& Panel)
{
  TFFTColorSet set;
  set.FFT = {QColorToColor(Panel.FFTColor_Background), QColorToColor(Panel.FFTColor_Signal),
             QColorToColor(Panel.FFTColor_Character), QColorToColor(Panel.FFTColor_Scale),
             QColorToColor(Panel.FFTColor_SignalBackground)};
  set.Water[0] = QColorToColor(Panel.WaterFallColor_Background);
  for (int i = 1; i <= 7; ++i) {
    set.Water[size_t(i)] = QColorToColor(Panel.GetWaterFallLevelColors(i));
  }
  set.Water[8] = QColorToColor(Panel.WaterFallColor_Character);
  for (int i = 1; i <= 6; ++i) {
    set.Levels[size_t(i - 1)] = Panel.GetWaterFallLevels(i);
  }
  return set;
}

void ApplyFFTColorSet(TFFTPanelQZ& Panel, const TFFTColorSet& Set)
{
  Panel.FFTColor_Background = ColorToQColor(Set.FFT[0]);
  Panel.FFTColor_Signal = ColorToQColor(Set.FFT[1]);
  Panel.FFTColor_Character = ColorToQColor(Set.FFT[2]);
  Panel.FFTColor_Scale = ColorToQColor(Set.FFT[3]);
  Panel.FFTColor_SignalBackground = ColorToQColor(Set.FFT[4]);
  Panel.WaterFallColor_Background = ColorToQColor(Set.Water[0]);
  for (int i = 1; i <= 7; ++i) {
    Panel.SetWaterFallLevelColors(i, ColorToQColor(Set.Water[size_t(i)]));
  }
  Panel.WaterFallColor_Character = ColorToQColor(Set.Water[8]);
  for (int i = 1; i <= 6; ++i) {
    Panel.SetWaterFallLevels(i, Set.Levels[size_t(i - 1)]);
  }
  // Comes after the colours and the level values are in place, so that a palette made from them
  // does not mix old and new.
  Panel.CreateWaterFallColors();
  Panel.update();
}

TFFTColorSet DefaultFFTColorSet()
{
  // The defaults are read off a freshly built panel, so they follow its initial values and need no
  // second table here.
  const TFFTPanelQZ panel;
  return PanelColorSet(panel);
}

void ReadFFTColors(TFFTPanelQZ* Panel)
{
  const TQZIniFile* view = ViewIniFile();
  if (Panel == nullptr || view == nullptr) {
    return;
  }
  ApplyFFTColorSet(*Panel, ReadFFTColorSet(*view, DefaultFFTColorSet()));
}

void RegisterFFTPanel(TFFTPanelQZ* Panel)
{
  // A panel registered twice is kept once, so a store does not read the settings into it twice.
  if (std::find(OpenPanels().begin(), OpenPanels().end(), Panel) == OpenPanels().end()) {
    OpenPanels().push_back(Panel);
  }
}

void UnregisterFFTPanel(TFFTPanelQZ* Panel)
{
  std::erase(OpenPanels(), Panel);
}

// ---- The editor

TColorFFTForm::TColorFFTForm(QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("ColorFFTForm"));
  setWindowTitle(QStringLiteral("Color FFT"));
  // A cancelled dialog yields an invalid colour: Color is then left alone and false is returned,
  // which keeps the row from being set and stored.
  PickColor = [this](QColor& Color) {
    const QColor chosen = QColorDialog::getColor(Color, this);
    if (chosen.isValid()) {
      Color = chosen;
    }
    return chosen.isValid();
  };
  auto* layout = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  // The spectrum group must be built before the waterfall group, because CreateRows appends to
  // FSwatches and ShowSet uses the row number as the index there.
  groups->addWidget(CreateRows("Color FFT", {"Background", "Signal", "Character", "Scale line", "Signal (inside)"}, 0),
                    0, Qt::AlignTop);
  auto* water = new QVBoxLayout;
  water->addWidget(CreateRows("Color waterfall",
                              {"Background", "Signal level 1", "Signal level 2", "Signal level 3", "Signal level 4",
                               "Signal level 5", "Signal level 6", "Signal level 7", "Character"},
                              FFTRows));
  LevelLabel = new QLabel(QStringLiteral("Levels value:"), this);
  water->addWidget(LevelLabel);
  LevelPanel = new QFrame(this);
  LevelPanel->setObjectName(QStringLiteral("LevelPanel"));
  LevelPanel->setFrameShape(QFrame::NoFrame);
  LevelPanel->setFixedSize(LevelBarWidth, 18);
  // The selector names this frame, so the grey is not inherited by the marker frames inside it.
  LevelPanel->setStyleSheet(QStringLiteral("QFrame#LevelPanel { background: rgb(64, 64, 64) }"));
  for (int i = 0; i < MarkerCount; ++i) {
    Shapes[size_t(i)] = new QFrame(LevelPanel);
    Shapes[size_t(i)]->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
    Shapes[size_t(i)]->setGeometry(0, 1, MarkerWidth, 16);
    // With tracking on, moves arrive without a button held, which lets eventFilter show a marker's
    // level on mere hovering.
    Shapes[size_t(i)]->setMouseTracking(true);
    Shapes[size_t(i)]->installEventFilter(this);
  }
  water->addWidget(LevelPanel);
  groups->addLayout(water);
  layout->addLayout(groups);
  auto* buttons = new QHBoxLayout;
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  DefaultButton = new QPushButton(QStringLiteral("Set default value"), this);
  buttons->addWidget(OKButton);
  buttons->addWidget(DefaultButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, [this] {
    StoreFFTColors();
    accept();
  });
  connect(DefaultButton, &QPushButton::clicked, this, [this] { SetDefaultValues(); });

  const TQZIniFile* view = ViewIniFile();
  // FSet is filled before the first ShowSet, which in turn needs the swatches and markers built
  // above.
  FSet = view != nullptr ? ReadFFTColorSet(*view, DefaultFFTColorSet()) : DefaultFFTColorSet();
  ShowSet();
}

QWidget* TColorFFTForm::CreateRows(const char* Title, const std::vector<const char*>& Captions, int FirstRow)
{
  auto* group = new QGroupBox(QLatin1String(Title), this);
  auto* grid = new QGridLayout(group);
  for (int i = 0; i < int(Captions.size()); ++i) {
    const int row = FirstRow + i;
    grid->addWidget(new QLabel(QLatin1String(Captions[size_t(i)]), group), i, 0);
    auto* swatch = new QFrame(group);
    swatch->setFixedSize(40, 18);
    FSwatches.push_back(swatch);
    grid->addWidget(swatch, i, 1);
    auto* button = new QPushButton(QStringLiteral("Set Color"), group);
    button->setObjectName(QStringLiteral("SetColor%1").arg(row));
    connect(button, &QPushButton::clicked, this, [this, row] {
      QColor color = ColorToQColor(RowColor(row));
      if (PickColor && PickColor(color)) {
        SetRowColor(row, QColorToColor(color));
      }
    });
    grid->addWidget(button, i, 2);
  }
  return group;
}

// Maps a row number to its colour: row 3 is FFT[3], row 7 is Water[2]. The index is not checked
// here; SetRowColor does that first.
TColor& TColorFFTForm::Row(int Index)
{
  return Index < FFTRows ? FSet.FFT[size_t(Index)] : FSet.Water[size_t(Index - FFTRows)];
}

TColor TColorFFTForm::RowColor(int Row) const
{
  return Row < FFTRows ? FSet.FFT[size_t(Row)] : FSet.Water[size_t(Row - FFTRows)];
}

void TColorFFTForm::SetRowColor(int RowIndex, TColor Color)
{
  if (RowIndex < 0 || RowIndex >= RowCount) {
    return;
  }
  Row(RowIndex) = Color;
  // ShowSet also puts the markers where FSet.Levels says, and the store that follows reads the
  // levels back from those markers.
  ShowSet();
  StoreFFTColors();
}

void TColorFFTForm::ShowSet()
{
  for (int row = 0; row < RowCount; ++row) {
    FSwatches[size_t(row)]->setStyleSheet(SwatchStyle(RowColor(row)));
  }
  // Markers take the colours of levels 1..6.
  for (int i = 0; i < MarkerCount; ++i) {
    Shapes[size_t(i)]->setStyleSheet(SwatchStyle(FSet.Water[size_t(i + 1)]));
    Shapes[size_t(i)]->move(MarkerFromLevel(FSet.Levels[size_t(i)], LevelBarWidth), 1);
  }
}

int TColorFFTForm::MarkerLeft(int Index) const
{
  return Shapes[size_t(Index)]->x();
}

void TColorFFTForm::DragMarker(int Index, int Left)
{
  // The limits are the right edge of the marker before and the left edge of the one after. With
  // neighbours at 40 and 100 they are 48 and 100; at the ends of the row the bar's own edges, 0
  // and 264, take their place.
  const int previousRight = Index == 0 ? 0 : MarkerLeft(Index - 1) + MarkerWidth;
  const int nextLeft = Index == MarkerCount - 1 ? LevelBarWidth : MarkerLeft(Index + 1);
  Shapes[size_t(Index)]->move(ClampMarkerLeft(Left, previousRight, nextLeft, MarkerWidth), 1);
  ShowMarkerLevel(Index);
}

void TColorFFTForm::ShowMarkerLevel(int Index)
{
  LevelLabel->setText(
      QStringLiteral("Level %1: %2").arg(Index + 1).arg(LevelFromMarker(MarkerLeft(Index), LevelBarWidth)));
}

void TColorFFTForm::SetDefaultValues()
{
  FSet = DefaultFFTColorSet();
  ShowSet();
}

void TColorFFTForm::StoreFFTColors()
{
  // During editing the marker positions, not FSet.Levels, hold the current levels, so they are
  // collected before writing.
  for (int i = 0; i < MarkerCount; ++i) {
    FSet.Levels[size_t(i)] = LevelFromMarker(MarkerLeft(i), LevelBarWidth);
  }
  TQZIniFile* view = ViewIniFile();
  if (view == nullptr) {
    return;
  }
  WriteFFTColorSet(*view, FSet);
  for (TFFTPanelQZ* panel : OpenPanels()) {
    ReadFFTColors(panel);
  }
}

// Turns mouse events on the markers into drags. FGripX remembers where inside the marker it was
// gripped, and -1 means no grip.
bool TColorFFTForm::eventFilter(QObject* Watched, QEvent* Event)
{
  const auto found = std::find(Shapes.begin(), Shapes.end(), Watched);
  if (found == Shapes.end()) {
    return QDialog::eventFilter(Watched, Event);
  }
  const int index = int(found - Shapes.begin());
  const auto* mouse = static_cast<QMouseEvent*>(Event);
  switch (Event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) {
        FGripX = int(mouse->position().x());
      }
      return true;
    case QEvent::MouseMove:
      if (FGripX >= 0 && (mouse->buttons() & Qt::LeftButton)) {
        // Mouse positions are relative to the marker, which itself moves. A marker at 100 gripped
        // at 3 with the mouse now at 10 goes to 107, so the same spot stays under the mouse.
        DragMarker(index, MarkerLeft(index) + int(mouse->position().x()) - FGripX);
      } else {
        ShowMarkerLevel(index);
      }
      return true;
    case QEvent::MouseButtonRelease:
      FGripX = -1;
      // The levels are stored when the button is released, not on each move, so a drag causes one
      // write.
      StoreFFTColors();
      return true;
    case QEvent::Leave:
      LevelLabel->setText(QStringLiteral("Levels value:"));
      return false;
    default:
      return false;
  }
}
