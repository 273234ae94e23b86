/*
 * Builds and runs a callbook window with a two-column grid of answer elements next to a photo,
 * taking captions, row counts and folder from FKind. The constructor makes the widgets and the
 * menu; FinishCreate must follow it to restore the saved state and apply it. ShowAnswer extracts
 * one answer element per grid row, and ShowPhoto sets the PhotoBitmap that PaintPhoto and
 * ShowRealSize use. The check marks of the menu actions are the state that SetGridRow and
 * ArrangePanels read.
 */
#include "online/gui/CallbookGridForm.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/StringUtils.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/PanelQZ.h"
#include "controls/gui/StringGridQZ.h"
#include "online/QRZcom.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The picture format a source's extension names; null for others.
const char* PictureFormat(const QString& Source)
{
  const QString extension = PhotoFileExtension(Source);
  if (extension == QStringLiteral(".png")) {
    return "PNG";
  }
  if (extension == QStringLiteral(".gif")) {
    return "GIF";
  }
  // Any other non-empty extension is taken as JPEG, so only an empty result from
  // PhotoFileExtension leads to null.
  return extension.isEmpty() ? nullptr : "JPEG";
}

}  // namespace

TCallbookGridForm::TCallbookGridForm(TOnlineWindowHost& Host, const TCallbookGridKind& Kind, QWidget* Parent)
    : TSearchInInternetForm(Host, Parent), FKind(Kind)
{
  // Closing the window destroys it, which also runs the destructor that saves its state.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* central = new QWidget(this);
  FLayout = new QVBoxLayout(central);
  FLayout->setContentsMargins(2, 2, 2, 2);
  BuildCallPanel();
  FLayout->addWidget(CallPanel);
  PhotoSplitter = new QSplitter(Qt::Horizontal, central);
  PhotoSplitter->setObjectName(QStringLiteral("PhotoSplitter"));
  PhotoPanel = new TPanelQZ(PhotoSplitter);
  PhotoPanel->setObjectName(QStringLiteral("PhotoPanel"));
  PhotoPanel->setMinimumSize(120, 120);
  PhotoPanel->OnPaint = [this](TPanelQZ*, QPainter& Canvas) { PaintPhoto(Canvas); };
  // The filter lets eventFilter notice the pointer entering the photo, which opens the real-size
  // viewer.
  PhotoPanel->installEventFilter(this);
  DataGrid = new TStringGridQZ(PhotoSplitter);
  DataGrid->setObjectName(QStringLiteral("DataGrid"));
  DataGrid->SetColCount(2);
  DataGrid->SetRowCount(FKind.RowCount);
  DataGrid->horizontalHeader()->hide();
  DataGrid->verticalHeader()->hide();
  DataGrid->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < FKind.RowCount; ++row) {
    DataGrid->SetCells(0, row, QLatin1String(FKind.Rows[row].Caption));
  }
  DataGrid->resizeColumnToContents(0);
  DataGrid->setColumnWidth(0, DataGrid->columnWidth(0) + 5);
  connect(DataGrid, &QTableWidget::cellDoubleClicked, this, [this](int Row, int Column) {
    // Only the value column is copied; a double click on a caption leaves the clipboard alone.
    if (Column == 1) {
      QApplication::clipboard()->setText(Value(Row));
    }
  });
  PhotoSplitter->setStretchFactor(0, 1);
  FLayout->addWidget(PhotoSplitter, 1);
  setCentralWidget(central);
  // The menu comes after the panels, because BuildMenu attaches it to CallPanel, DataGrid and
  // PhotoPanel, which must exist by then.
  BuildMenu();
  resize(560, 460);
}

TCallbookGridForm::~TCallbookGridForm()
{
  // The menu actions are still alive here, since QObject deletes its children only after this body
  // has run.
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, FProperties);
}

void TCallbookGridForm::FinishCreate(const QStringList& Properties)
{
  // Kept so that the destructor saves the same properties that are restored here.
  FProperties = Properties;
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, FProperties,
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  ClearPicture();
  // Called by hand after the restore, so that the number of rows matches the "Get full info" mark
  // as it now stands.
  SetGridRow();
  InstallKeyPreview();
  // ClearForm is virtual. Calling it here and not in the base constructor lets an override in the
  // derived window run.
  ClearForm(QString());
}

void TCallbookGridForm::BuildCallPanel()
{
  CallPanel = new QWidget(this);
  CallPanel->setObjectName(QStringLiteral("CallPanel"));
  auto* row = new QHBoxLayout(CallPanel);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(QStringLiteral("Call"), CallPanel));
  CallEdit = NewCallEdit(CallPanel);
  row->addWidget(CallEdit);
  // The table holds the addresses of the button members, so one loop can both create each button
  // and store it in its field.
  const std::pair<QPushButton**, const char*> buttons[] = {
      {&SearchButton, "Search"}, {&InsertInLogButton, "Insert in log"}, {&OpenUrlButton, "Open url"}};
  for (const auto& [button, caption] : buttons) {
    *button = new QPushButton(QLatin1String(caption), CallPanel);
    (*button)->setAutoDefault(false);
    row->addWidget(*button);
  }
  SearchButton->setObjectName(QStringLiteral("SearchButton"));
  InsertInLogButton->setObjectName(QStringLiteral("InsertInLogButton"));
  OpenUrlButton->setObjectName(QStringLiteral("OpenUrlButton"));
  connect(SearchButton, &QPushButton::clicked, this, &TCallbookGridForm::SearchButtonClick);
  connect(InsertInLogButton, &QPushButton::clicked, this, &TCallbookGridForm::InsertInLogButtonClick);
}

QAction* TCallbookGridForm::AddCheckItem(QMenu* Menu, const char* Name, const QString& Caption, bool Checked)
{
  QAction* item = Menu->addAction(Caption);
  item->setObjectName(QLatin1String(Name));
  item->setCheckable(true);
  item->setChecked(Checked);
  return item;
}

void TCallbookGridForm::WriteViewFlag(const QString& Key, bool Value) const
{
  // Without a view settings file the flag is not stored, and the menu keeps its mark for this
  // window only.
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteBool(FKind.Section, Key, Value);
  }
}

void TCallbookGridForm::BuildMenu()
{
  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  GetFullInfoMenu = AddCheckItem(MainPopupMenu, "GetFullInfoMenu", QStringLiteral("Get full info"), true);
  connect(GetFullInfoMenu, &QAction::triggered, this, &TCallbookGridForm::SetGridRow);
  MainPopupMenu->addSeparator();
  SetVisiblePanelsMenu = MainPopupMenu->addMenu(QStringLiteral("Set visible panels"));
  SetVisiblePanelsMenu->setObjectName(QStringLiteral("SetVisiblePanelsMenu"));
  CallPanelMenu = AddCheckItem(SetVisiblePanelsMenu, "CallPanelMenu", QStringLiteral("Call panel"), true);
  DataGridMenu = AddCheckItem(SetVisiblePanelsMenu, "DataGridMenu", QStringLiteral("Data grid"), true);
  PhotoPanelMenu = AddCheckItem(SetVisiblePanelsMenu, "PhotoPanelMenu", QStringLiteral("Photo panel"), true);
  for (QAction* item : {CallPanelMenu, DataGridMenu, PhotoPanelMenu}) {
    connect(item, &QAction::triggered, this, &TCallbookGridForm::ArrangePanels);
  }
  AutoShowHideMenu = AddCheckItem(MainPopupMenu, "AutoShowHideMenu", QStringLiteral("Automatically show/hide"), false);
  // Written on each click and not just at closing, so that CallbookWindowForResult, which asks for
  // this flag by the same key, can follow the choice while the window is open. A mark set by
  // setChecked does not emit triggered and so writes nothing.
  connect(AutoShowHideMenu, &QAction::triggered, this,
          [this](bool Checked) { WriteViewFlag(QStringLiteral("AutoShowHideMenu_Checked"), Checked); });
  AutoSavePicMenu = AddCheckItem(MainPopupMenu, "AutoSavePicMenu", QStringLiteral("Auto save picture for call"), false);
  FindOnlyHomeCallMenu =
      AddCheckItem(MainPopupMenu, "FindOnlyHomeCallMenu", QStringLiteral("Find only home call"), false);
  connect(FindOnlyHomeCallMenu, &QAction::triggered, this,
          [this](bool Checked) { WriteViewFlag(QStringLiteral("FindOnlyHomeCallMenu_Checked"), Checked); });
  ShowRealSizeMenu =
      AddCheckItem(MainPopupMenu, "ShowRealSizeMenu", QStringLiteral("Show real size when mouse pointing"), true);
  for (QWidget* target : std::initializer_list<QWidget*>{this, CallPanel, DataGrid, PhotoPanel}) {
    AddMenuTarget(target);
  }
}

void TCallbookGridForm::AddMenuTarget(QWidget* Target)
{
  Target->setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives a position relative to the target, while popup needs screen coordinates;
  // Target is captured to do the mapping.
  connect(Target, &QWidget::customContextMenuRequested, this,
          [this, Target](const QPoint& At) { MainPopupMenu->popup(Target->mapToGlobal(At)); });
}

void TCallbookGridForm::showEvent(QShowEvent* Event)
{
  TSearchInInternetForm::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
  // Repeated at each show, so the panels follow the menu marks even when these were changed
  // without a click.
  ArrangePanels();
}

void TCallbookGridForm::SetGridRow()
{
  const bool full = GetFullInfoMenu->isChecked();
  // The row count decides which values exist. With RowCount 20 and ShortRows 8, clearing the mark
  // removes rows 8 to 19 with their values; setting it again adds them back empty until the next
  // ShowAnswer. ShortRows must not exceed RowCount, as the loop below indexes FKind.Rows with
  // every grid row.
  DataGrid->SetRowCount(full ? FKind.RowCount : FKind.ShortRows);
  DataGrid->SetRowAutoFit(!full);
  for (int row = 0; row < DataGrid->RowCount(); ++row) {
    // Captions are written again each time, because rows that were removed and added back have
    // none.
    DataGrid->SetCells(0, row, QLatin1String(FKind.Rows[row].Caption));
    if (QTableWidgetItem* caption = DataGrid->item(row, 0)) {
      caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
    }
  }
}

void TCallbookGridForm::ArrangePanels()
{
  CallPanel->setVisible(CallPanelMenu->isChecked());
  DataGrid->setVisible(DataGridMenu->isChecked());
  PhotoPanel->setVisible(PhotoPanelMenu->isChecked());
  // The splitter goes only when both of its panels are off; with one left it must stay, or it
  // would hide that panel too.
  PhotoSplitter->setVisible(DataGridMenu->isChecked() || PhotoPanelMenu->isChecked());
}

QString TCallbookGridForm::Value(int Row) const
{
  // A row cut off in the short grid reads as empty, so callers need not know which mode is on.
  return Row < DataGrid->RowCount() ? DataGrid->Cells(1, Row) : QString();
}

void TCallbookGridForm::SetValue(int Row, const QString& Text)
{
  DataGrid->SetCells(1, Row, Text);
}

void TCallbookGridForm::ClearForm(const QString& Text)
{
  CallEdit->clear();
  DataGrid->setCurrentCell(-1, -1);
  // Rows hidden without "Get full info" are removed from the grid, so no
  // value of the previous call can come back with them.
  for (int row = 0; row < DataGrid->RowCount(); ++row) {
    SetValue(row, QString());
  }
  ClearPicture();
  SetCaption(FKind.DisplayName);
  // This must follow the loop above, which would wipe it: Text is shown in the value cell of the
  // first row.
  SetValue(0, Text);
}

void TCallbookGridForm::ClearPicture()
{
  // With no bitmap, the repaint requested below draws the "Not found" text in place of the photo.
  PhotoBitmap.reset();
  PhotoPanel->update();
}

void TCallbookGridForm::ShowAnswer(const QString& InputCall, bool HomeCall, const QString& SearchCall,
                                   const QString& Answer)
{
  CallEdit->setText(InputCall);
  ItHomeCall = HomeCall;
  // Remembered because ShowPhoto rebuilds the caption from it, so the answer has to be shown
  // before its photo for the caption to name the right call.
  FSearchCall = SearchCall;
  SetCaption(FKind.DisplayName + QStringLiteral(": ") + FSearchCall);
  // The grid is sized before it is filled, so that the loop visits just the rows of the current
  // mode.
  SetGridRow();
  for (int row = 0; row < DataGrid->RowCount(); ++row) {
    // Declared inside the loop, so that the text of one row cannot carry over to the next when an
    // element yields nothing.
    QString value;
    GetXmlTagValue(Answer, QLatin1String(FKind.Rows[row].Element), true, value);
    SetValue(row, value);
  }
}

bool TCallbookGridForm::ShowPhoto(const QByteArray& Data, const QString& Source)
{
  const char* format = PictureFormat(Source);
  auto picture = std::make_unique<QImage>();
  // The null test matters: given no format, Qt would guess one from the data. The picture is
  // decoded into a separate image, so a failed load leaves the former photo and caption in place.
  if (format == nullptr || !picture->loadFromData(Data, format)) {
    return false;
  }
  PhotoBitmap = std::move(picture);
  SetCaption(FKind.DisplayName + QStringLiteral(": ") + FSearchCall + QStringLiteral(" <Photo: ") + Source +
             QStringLiteral(">"));
  PhotoPanel->update();
  return true;
}

void TCallbookGridForm::PaintPhoto(QPainter& Canvas)
{
  const QRect area = PhotoPanel->rect();
  Canvas.fillRect(area, Qt::lightGray);
  if (!PhotoBitmap) {
    Canvas.drawText(10, 10 + Canvas.fontMetrics().ascent(),
                    QStringLiteral("Not found on ") + FKind.DisplayName + QStringLiteral("!"));
    return;
  }
  // A zero width or height must be caught before the ratios below divide by them.
  if (PhotoBitmap->width() == 0 || PhotoBitmap->height() == 0) {
    Canvas.drawText(10, 10 + Canvas.fontMetrics().ascent(), QStringLiteral("Wrong picture!"));
    return;
  }
  const double photoRatio = double(PhotoBitmap->width()) / PhotoBitmap->height();
  // The panel height is raised to at least 1 to avoid dividing by zero when the panel is
  // collapsed.
  const double panelRatio = double(area.width()) / std::max(1, area.height());
  QRect target;
  // The photo is scaled to fit and centred. A 300x300 photo in a 400x200 panel has ratio 1 against
  // 2, so the height limits it: the width becomes 200 and the left edge (400 - 200) / 2 = 100. A
  // 300x150 photo in a 200x400 panel takes the other branch: height 100, top edge 150.
  if (panelRatio > photoRatio) {
    const int width = int(std::lround(area.height() * photoRatio));
    target = QRect((area.width() - width) / 2, 0, width, area.height());
  } else {
    const int height = int(std::lround(area.width() / photoRatio));
    target = QRect(0, (area.height() - height) / 2, area.width(), height);
  }
  Canvas.drawImage(target, *PhotoBitmap);
}

bool TCallbookGridForm::eventFilter(QObject* Watched, QEvent* Event)
{
  // The event is only observed; it still goes on to the base class below.
  if (Watched == PhotoPanel && Event->type() == QEvent::Enter) {
    ShowRealSize();
  }
  return TSearchInInternetForm::eventFilter(Watched, Event);
}

void TCallbookGridForm::ShowRealSize()
{
  // The flag belongs to the host and is used up by each call, whatever the outcome. After the
  // operator has closed the viewer, the next entry into the panel is skipped and the one after it
  // may open the viewer again.
  bool& closedFlag = Host().RealSizeClosedByOperator();
  const bool closedByOperator = closedFlag;
  closedFlag = false;
  if (!ShowRealSizeMenu->isChecked() || !PhotoBitmap || closedByOperator) {
    return;
  }
  ForceFolder(FKind.PictureFolder);
  const QScreen* screen = this->screen();
  bool shrink = false;
  const QRect bounds =
      RealSizeBounds(frameGeometry(), PhotoBitmap->size(), screen ? screen->availableGeometry() : QRect(), shrink);
  // The proposed file name comes from the call box as it reads now, not from FSearchCall.
  Host().ShowRealSize(*PhotoBitmap, bounds, shrink,
                      FKind.PictureFolder + FileSafeCall(CallEdit->text()) + QStringLiteral(".bmp"));
}
