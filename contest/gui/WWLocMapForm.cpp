/*
 * Draws a world picture with a locator grid over it and tints the cells that a log query finds
 * confirmed or worked. Changes of filter, colour, period or zoom go to ShowLocators, which
 * snapshots the choices, hands the query to FRunner and gets the result back in ShowCounts.
 * DrawMap then composes picture, tints, grid and labels into FDrawMapBmp, which the panel's paint
 * event merely copies. FBigWWLoc is the zoomed field, empty in the world view, and decides what is
 * queried and drawn. DrawMap also leaves the grid lines in FLinesX and FLinesY, against which a
 * double click is measured.
 */
#include "contest/gui/WWLocMapForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/DrawingHelpers.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/IniFileWidgets.h"
#include "Utils/gui/WindowPlacement.h"
#include "contest/gui/WkdCfmFrame.h"
#include "platform/SqliteDatabase.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString FormSection = QStringLiteral("WWLocMapForm");

// Reads the colour back from the dynamic property that SetButtonColor stores. A button without
// that property yields an invalid QColor, so both buttons get a colour in the constructor before
// anything asks for one.
QColor ButtonColor(const QPushButton* Button)
{
  return Button->property("Color").value<QColor>();
}

void SetButtonColor(QPushButton* Button, const QColor& Color)
{
  // Property and style sheet are set together so that the stored and the shown colour agree.
  // Qt::red, for example, gives "background-color: #ff0000".
  Button->setProperty("Color", Color);
  Button->setStyleSheet(QStringLiteral("background-color: %1").arg(Color.name()));
}

QListWidget* CheckList(const QStringList& Items, QWidget* Parent)
{
  // An item constructed with the list as its parent is appended to it and owned by it. Setting a
  // check state, even Unchecked, is what makes the item show a box.
  auto* list = new QListWidget(Parent);
  for (const QString& name : Items) {
    (new QListWidgetItem(name, list))->setCheckState(Qt::Unchecked);
  }
  return list;
}

QStringList Checked(const QListWidget* List)
{
  // The result keeps the list's order and is empty when nothing is ticked.
  QStringList checked;
  for (int i = 0; i < List->count(); ++i) {
    if (List->item(i)->checkState() == Qt::Checked) {
      checked << List->item(i)->text();
    }
  }
  return checked;
}

}  // namespace

// The order of the steps matters: defaults first, then the stored choices over them, then the
// signal connections, and the map last. No query starts here; whoever creates the form calls
// ShowLocators.
TWWLocMapForm::TWWLocMapForm(TWkdCfmPeer& Peer, QWidget* Owner)
    : QWidget(Owner, Qt::Window),
      FPeer(Peer),
      FQSLCheckBox(new QCheckBox(tr("QSL"), this)),
      FLoTWCheckBox(new QCheckBox(tr("LoTW"), this)),
      FeQSLCheckBox(new QCheckBox(tr("eQSL"), this)),
      FClublogCheckBox(new QCheckBox(tr("Clublog"), this)),
      FCfmColorBox(new QPushButton(this)),
      FWkdColorBox(new QPushButton(this)),
      FFormPanel(new QWidget(this)),
      FMenu(new QMenu(this)),
      FRunner(this)
{
  setObjectName(QStringLiteral("WWLocMapForm"));
  setWindowTitle(tr("WW Locators"));
  setAttribute(Qt::WA_DeleteOnClose);
  KeepPlaceWhileLocked(this);
  QStringList bands;
  FillBandADIFList(bands, true);
  QStringList modes;
  FillModeList(modes, true);
  FBandEdit = CheckList(bands, this);
  FModeEdit = CheckList(modes, this);
  // These values are the fallbacks for ReadChoices, which passes the current state as the default
  // for each missing setting. They must therefore be set before it runs.
  FQSLCheckBox->setChecked(true);
  SetButtonColor(FCfmColorBox, Qt::red);
  SetButtonColor(FWkdColorBox, Qt::blue);
  ReadChoices();
  auto* methods = new QGroupBox(tr("CFM Method"), this);
  auto* methodLayout = new QVBoxLayout(methods);
  for (QCheckBox* box : {FQSLCheckBox, FLoTWCheckBox, FeQSLCheckBox, FClublogCheckBox}) {
    methodLayout->addWidget(box);
    // The clicked signal comes from the operator and not from setChecked, so ReadChoices and
    // CurrentChoice can set a box without starting a query.
    connect(box, &QCheckBox::clicked, this, [this] { ShowLocators(); });
  }
  auto* config = new QVBoxLayout;
  config->addWidget(new QLabel(tr("Band"), this));
  config->addWidget(FBandEdit, 1);
  config->addWidget(new QLabel(tr("Mode"), this));
  config->addWidget(FModeEdit, 1);
  config->addWidget(methods);
  config->addWidget(new QLabel(tr("Cfm color"), this));
  config->addWidget(FCfmColorBox);
  config->addWidget(new QLabel(tr("Wkd color"), this));
  config->addWidget(FWkdColorBox);
  auto* configPanel = new QWidget(this);
  configPanel->setLayout(config);
  configPanel->setFixedWidth(130);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FFormPanel, 1);
  layout->addWidget(configPanel);
  // The panel is a plain QWidget, so its painting, resizing, double clicks and keys are handled in
  // eventFilter.
  FFormPanel->installEventFilter(this);
  // Without a focus policy a click would not give the panel the keyboard, and the arrow keys would
  // stay with a check list.
  FFormPanel->setFocusPolicy(Qt::StrongFocus);
  for (QListWidget* list : {FBandEdit, FModeEdit}) {
    // Unlike clicked, itemChanged also fires for changes made by code. Connecting it after
    // ReadChoices keeps the restored ticks from starting queries.
    connect(list, &QListWidget::itemChanged, this, [this] { ShowLocators(); });
  }
  for (QPushButton* button : {FCfmColorBox, FWkdColorBox}) {
    connect(button, &QPushButton::clicked, this, [this, button] { ChooseColor(button); });
  }
  connect(FMenu->addAction(tr("Select map")), &QAction::triggered, this, [this] {
    const QString file = QFileDialog::getOpenFileName(this, tr("Select map"), DataPath(QStringLiteral("Maps")),
                                                      QStringLiteral("Map files (*.jpg *.gif)"));
    // The path is stored after the picture has loaded, so a file that fails is not remembered for
    // the next window.
    if (!file.isEmpty() && LoadMap(file)) {
      if (TQZIniFile* main = MainIniFile()) {
        main->WriteString(QStringLiteral("WWLocMap"), QStringLiteral("MapFile"), file);
      }
    }
  });
  connect(FMenu->addAction(tr("Select time period")), &QAction::triggered, this, [this] {
    TQZIniFile* view = ViewIniFile();
    if (view != nullptr && FDatePeriod.SelectDatePeriod(*view, FormSection)) {
      ShowLocators();
    }
  });
  FFormPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FFormPanel, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Point) { FMenu->popup(FFormPanel->mapToGlobal(Point)); });
  // The map path lives in the main settings, while the filters and colours live in the view
  // settings. Without main settings the default map is used.
  const TQZIniFile* main = MainIniFile();
  const QString defaultMap = DataPath(QStringLiteral("Maps/GreenMap.gif"));
  LoadMap(main != nullptr ? main->ReadString(QStringLiteral("WWLocMap"), QStringLiteral("MapFile"), defaultMap)
                          : defaultMap);
  resize(900, 480);
}

TWWLocMapForm::~TWWLocMapForm()
{
  // The child widgets still exist here, because the QWidget base deletes them after this body has
  // run. Their state can thus still be read.
  WriteChoices();
}

namespace {

// The settings section of the two check lists; the boxes, colours and period go under FormSection
// instead.
const QString BandModes = QStringLiteral("BandModes");

// The confirmation boxes by their settings names.
std::vector<std::pair<QString, QCheckBox*>> NamedBoxes(QCheckBox* QSL, QCheckBox* LoTW, QCheckBox* eQSL,
                                                       QCheckBox* Clublog)
{
  // Reading and writing both loop over this table, so a box is stored and restored under the same
  // key.
  return {{QStringLiteral("QSLCheckBox.Checked"), QSL},
          {QStringLiteral("LoTWCheckBox.Checked"), LoTW},
          {QStringLiteral("eQSLCheckBox.Checked"), eQSL},
          {QStringLiteral("ClublogCheckBox.Checked"), Clublog}};
}

}  // namespace

// Overlays the stored choices on the state the widgets already have. Without view settings the
// constructor's defaults stand.
void TWWLocMapForm::ReadChoices()
{
  const TQZIniFile* view = ViewIniFile();
  if (view == nullptr) {
    return;
  }
  FDatePeriod.ReadDatePeriod(*view, FormSection);
  ReadCheckListBox(*view, BandModes, QStringLiteral("Bands"), FBandEdit);
  ReadCheckListBox(*view, BandModes, QStringLiteral("Modes"), FModeEdit);
  for (const auto& [key, box] : NamedBoxes(FQSLCheckBox, FLoTWCheckBox, FeQSLCheckBox, FClublogCheckBox)) {
    // The box's present state is the default, so a missing key changes nothing.
    box->setChecked(view->ReadBool(FormSection, key, box->isChecked()));
  }
  // The colours are stored in the settings' own colour type, hence the conversion in both
  // directions. The button's present colour is the default.
  SetButtonColor(FCfmColorBox, ColorToQColor(view->ReadColor(FormSection, QStringLiteral("CfmColorBox.Selected"),
                                                             QColorToColor(ButtonColor(FCfmColorBox)))));
  SetButtonColor(FWkdColorBox, ColorToQColor(view->ReadColor(FormSection, QStringLiteral("WkdColorBox.Selected"),
                                                             QColorToColor(ButtonColor(FWkdColorBox)))));
}

void TWWLocMapForm::WriteChoices() const
{
  TQZIniFile* view = ViewIniFile();
  if (view == nullptr) {
    return;
  }
  WriteCheckListBox(*view, BandModes, QStringLiteral("Bands"), FBandEdit);
  WriteCheckListBox(*view, BandModes, QStringLiteral("Modes"), FModeEdit);
  for (const auto& [key, box] : NamedBoxes(FQSLCheckBox, FLoTWCheckBox, FeQSLCheckBox, FClublogCheckBox)) {
    view->WriteBool(FormSection, key, box->isChecked());
  }
  view->WriteColor(FormSection, QStringLiteral("CfmColorBox.Selected"), QColorToColor(ButtonColor(FCfmColorBox)));
  view->WriteColor(FormSection, QStringLiteral("WkdColorBox.Selected"), QColorToColor(ButtonColor(FWkdColorBox)));
}

bool TWWLocMapForm::LoadMap(const QString& FileName)
{
  // Zero means that there is no usable picture, and DrawMap tests for it. Resetting first means
  // that a failed load also drops the previous picture.
  FSrcMapWtoH = 0;
  FSrcMapBmp = QImage();
  if (!QFile::exists(FileName)) {
    MSG(tr("File ") + FileName + tr(" not exists!"), tr("Error!"), mbOK | mbIconError, false);
  } else if (!FSrcMapBmp.load(FileName)) {
    MSG(tr("Error load ") + FileName, tr("Error!"), mbOK | mbIconError, false);
  } else {
    // Brings the picture to the same pixel format as FDrawMapBmp, whatever the file used.
    FSrcMapBmp = FSrcMapBmp.convertToFormat(QImage::Format_RGB32);
    // Width over height, so a picture of 1000 x 500 pixels gives 2.0. The division is done in
    // double to keep the fraction.
    FSrcMapWtoH = double(FSrcMapBmp.width()) / FSrcMapBmp.height();
  }
  // Runs after a failure too, so that the panel turns grey instead of keeping the old map.
  DrawMap();
  return FSrcMapWtoH > 0;
}

// Copies the widgets' state into a plain value that the query can use without touching the window.
// It is not const because it may tick a box.
TWWLocMapChoice TWWLocMapForm::CurrentChoice()
{
  // With no confirmation kind ticked, QSL is ticked again, visibly, so a choice has at least one
  // kind.
  if (!FQSLCheckBox->isChecked() && !FLoTWCheckBox->isChecked() && !FeQSLCheckBox->isChecked() &&
      !FClublogCheckBox->isChecked()) {
    FQSLCheckBox->setChecked(true);
  }
  TWWLocMapChoice choice;
  choice.Bands = Checked(FBandEdit);
  choice.Modes = Checked(FModeEdit);
  choice.QSL = FQSLCheckBox->isChecked();
  choice.LoTW = FLoTWCheckBox->isChecked();
  choice.eQSL = FeQSLCheckBox->isChecked();
  choice.Clublog = FClublogCheckBox->isChecked();
  choice.Period = FDatePeriod;
  return choice;
}

void TWWLocMapForm::ShowLocators()
{
  const TWWLocMapChoice choice = CurrentChoice();
  // The field is copied because FBigWWLoc can change while the query runs; the callbacks must
  // label the result with the field it was computed for.
  const QString field = FBigWWLoc;
  // A new view shows its grid at once, untinted until its fields come.
  if (field != FCountsField) {
    // The old counts belong to the labels of another view, so they are emptied before the new grid
    // is drawn. On a mere filter change this step is skipped and the old tints stay.
    FCounts = TWWLocCounts();
    FCountsField = field;
    DrawMap();
  }
  const QString logFile = FPeer.LogFile();
  if (logFile.isEmpty()) {
    // With no log open, a query still under way is cancelled and the map is shown with empty
    // counts.
    FRunner.Cancel();
    ShowCounts(field, TWWLocCounts());
    return;
  }
  const QString logTable = FPeer.LogName();
  FFormPanel->setCursor(Qt::BusyCursor);
  // The query works on copies of the table name, choice and field. The other two callbacks use the
  // form itself.
  FRunner.Run(
      logFile, [logTable, choice, field](TSqlConnection& Log) { return ComputeWWLocMap(Log, logTable, choice, field); },
      [this, field](const TWWLocCounts& Counts) { ShowCounts(field, Counts); },
      [this, field](const QString& Error) {
        // Empty counts are shown first, so the busy cursor and old tints are gone before the
        // message box opens.
        ShowCounts(field, TWWLocCounts());
        MSG(Error, tr("Error!"), mbOK | mbIconError, false);
      });
}

// The common end of a query, whether it succeeded, failed or was not needed. The caption is built
// from the field, the counts and the period in force now.
void TWWLocMapForm::ShowCounts(const QString& Field, const TWWLocCounts& Counts)
{
  FFormPanel->unsetCursor();
  FCounts = Counts;
  FCountsField = Field;
  setWindowTitle(WWLocMapCaption(Field, FCounts, FDatePeriod.GetString()));
  DrawMap();
}

void TWWLocMapForm::DrawMap()
{
  // A QImage of zero size is null and cannot be painted on, so the size is at least 1 x 1.
  FDrawMapBmp = QImage(FFormPanel->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  FDrawMapBmp.fill(Qt::gray);
  FLinesX.clear();
  FLinesY.clear();
  // The lines were cleared above, so without a picture there is no grid for a double click to hit.
  if (FSrcMapWtoH <= 0) {
    FFormPanel->update();
    return;
  }
  const bool world = FBigWWLoc.isEmpty();
  const QRect target = world ? FitWorldRect(FDrawMapBmp.size(), FSrcMapWtoH) : FitFieldRect(FDrawMapBmp.size());
  // The world view takes the whole picture, a zoomed field its own part. Columns count from A at
  // the left and rows from the top, where R is 1. "JO" gives column 9 + 1 = 10 and row 18 - 14 =
  // 4.
  const QRect source =
      world ? FSrcMapBmp.rect()
            : FieldSourceRect(FSrcMapBmp.size(), FBigWWLoc[0].unicode() - 'A' + 1, 18 - (FBigWWLoc[1].unicode() - 'A'));
  const int cells = world ? 18 : 10;
  {
    // The inner block ends this painter before the tints are blended into the same image.
    QPainter painter(&FDrawMapBmp);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, FSrcMapBmp, source);
  }
  FLinesX = WWLocGridLines(target.left(), target.width(), cells);
  FLinesY = WWLocGridLines(target.top(), target.height(), cells);
  const QColor cfm = ButtonColor(FCfmColorBox);
  const QColor wkd = ButtonColor(FWkdColorBox);
  // The lines include both outer edges: a cell n lies between lines n - 1 and n. The first two
  // give the row height.
  const int rowHeight = FLinesY[1] - FLinesY[0];
  // Turns the row height from pixels into points and keeps it within 9 to 18. A row of 20 pixels
  // at 96 dpi gives 20 * 72 / 96 = 15 points.
  int fontSize = std::clamp(rowHeight * 72 / std::max(1, logicalDpiY()), 9, 18);
  QFont plain(QStringLiteral("Courier"), fontSize);
  // The label's line (with its leading) fits the row, so no row loses its
  // labels to the overlap check.
  while (fontSize > 9 && QFontMetrics(plain).height() > rowHeight) {
    plain.setPointSize(--fontSize);
  }
  QFont bold = plain;
  bold.setBold(true);
  std::vector<TLabelXY> labels;
  for (int column = 1; column <= cells; ++column) {
    for (int row = 1; row <= cells; ++row) {
      const QString label = WWLocCellLabel(FBigWWLoc, column, row);
      // The binary search requires Confirmed and Worked to be sorted in QString order, with labels
      // spelled as WWLocCellLabel makes them.
      const bool confirmed = std::binary_search(FCounts.Confirmed.cbegin(), FCounts.Confirmed.cend(), label);
      const bool worked = std::binary_search(FCounts.Worked.cbegin(), FCounts.Worked.cend(), label);
      // The cell starts one pixel after its left and top lines and includes its right and bottom
      // ones. Neighbours share no pixel, so none is tinted twice.
      const QRect cell(QPoint(FLinesX[column - 1] + 1, FLinesY[row - 1] + 1), QPoint(FLinesX[column], FLinesY[row]));
      TLabelXY item;
      item.Caption = label;
      item.X = cell.center().x();
      item.Y = cell.center().y();
      item.Font = confirmed || worked ? bold : plain;
      if (confirmed || worked) {
        // A label found in both lists takes the confirmed colour.
        BlendColorIntoBitmapRect(FDrawMapBmp, cell, QColorToColor(confirmed ? cfm : wkd), 70);
      }
      labels.push_back(item);
    }
  }
  // The grid is drawn after the tints, which would otherwise colour the lines as well.
  QPainter painter(&FDrawMapBmp);
  painter.setPen(Qt::black);
  for (int x : FLinesX) {
    painter.drawLine(x, target.top(), x, target.bottom());
  }
  for (int y : FLinesY) {
    painter.drawLine(target.left(), y, target.right(), y);
  }
  // Closed before the image goes to DrawMapLabels, since an image takes one active painter at a
  // time.
  painter.end();
  DrawMapLabels(FDrawMapBmp, labels, 0);
  FFormPanel->update();
}

void TWWLocMapForm::MapDoubleClick(const QPoint& Point)
{
  if (!FBigWWLoc.isEmpty()) {
    FBigWWLoc.clear();
  } else {
    const int column = WWLocCellAt(FLinesX, Point.x());
    const int row = WWLocCellAt(FLinesY, Point.y());
    // Zero means that the point lies outside the grid; such a double click changes nothing and
    // starts no query.
    if (column == 0 || row == 0) {
      return;
    }
    // An empty prefix asks for the label of a world cell, which is the two-letter field to zoom
    // into.
    FBigWWLoc = WWLocCellLabel(QString(), column, row);
  }
  ShowLocators();
}

// Shared by the panel's filter and the form's own key handler. Escape goes back to the world view;
// other keys count when a field is zoomed and MoveWWLocField accepts them.
void TWWLocMapForm::MapKey(int Key)
{
  if (Key == Qt::Key_Escape) {
    FBigWWLoc.clear();
    ShowLocators();
  } else if (!FBigWWLoc.isEmpty() && MoveWWLocField(FBigWWLoc, Key)) {
    ShowLocators();
  }
}

void TWWLocMapForm::keyPressEvent(QKeyEvent* Event)
{
  // Serves keys that the focused child has left unhandled; the panel's own keys are taken in
  // eventFilter.
  MapKey(Event->key());
}

bool TWWLocMapForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == FFormPanel) {
    switch (Event->type()) {
      // Returning true keeps the panel's own paint handling from running after the image is
      // copied.
      case QEvent::Paint: {
        QPainter painter(FFormPanel);
        painter.drawImage(0, 0, FDrawMapBmp);
        return true;
      }
      case QEvent::Resize:
        // The image has the panel's size, so it is composed again; the counts are reused without a
        // query. The event then goes on to the panel.
        DrawMap();
        break;
      case QEvent::MouseButtonDblClick:
        MapDoubleClick(static_cast<QMouseEvent*>(Event)->position().toPoint());
        return true;
      case QEvent::KeyPress:
        MapKey(static_cast<QKeyEvent*>(Event)->key());
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TWWLocMapForm::ChooseColor(QPushButton* Button)
{
  const QColor chosen = QColorDialog::getColor(ButtonColor(Button), this);
  // A cancelled dialog returns an invalid colour and leaves the button as it was.
  if (chosen.isValid()) {
    SetButtonColor(Button, chosen);
    ShowLocators();
  }
}

void RegisterWWLocMapForm(TWkdCfmPeer& Peer)
{
  // The factory keeps a reference to Peer, which must outlive the registration and the forms made
  // through it.
  RegisterFormClass(QStringLiteral("TWWLocMapForm"), [&Peer](QWidget* Owner) -> QWidget* {
    auto* form = new TWWLocMapForm(Peer, Owner);
    form->ShowLocators();
    return form;
  });
}
