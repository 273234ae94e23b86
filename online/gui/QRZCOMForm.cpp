#include "online/gui/QRZCOMForm.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/StringUtils.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/PanelQZ.h"
#include "controls/gui/StringGridQZ.h"
#include "online/QRZcom.h"
#include "online/gui/WebForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

const TQRZcomGridRow cQRZcomGridRows[cQRZcomRows] = {
    {"Call", "call"},         {"QSL Info", "qslmgr"},     {"Aliases", "aliases"}, {"DXCC", "dxcc"},
    {"FName", "fname"},       {"Name", "name"},           {"Addr1", "addr1"},     {"Addr2", "addr2"},
    {"State", "state"},       {"County", "county"},       {"ZIP", "zip"},         {"Country", "country"},
    {"Grid", "grid"},         {"Ccode", "ccode"},         {"Lat", "lat"},         {"Lon", "lon"},
    {"Fips", "fips"},         {"Land", "land"},           {"Efdate", "efdate"},   {"Expdate", "expdate"},
    {"Prev Call", "p_call"},  {"Class", "class"},         {"Codes", "codes"},     {"E-mail", "email"},
    {"URL", "url"},           {"U_Views", "u_views"},     {"BioDate", "biodate"}, {"Image", "image"},
    {"Serial", "serial"},     {"ModDate", "moddate"},     {"MSA", "MSA"},         {"AreaCode", "AreaCode"},
    {"TimeZone", "TimeZone"}, {"GMTOffset", "GMTOffset"}, {"DST", "DST"},         {"CQzone", "cqzone"},
    {"ITUzone", "ituzone"},   {"Geoloc", "geoloc"},       {"Born", "born"},
};

namespace {

const QString cSection = QStringLiteral("QRZCOMForm");
const QStringList cProperties = {
    QStringLiteral("GetFullInfoMenu.Checked"),  QStringLiteral("DataGrid.Width"),
    QStringLiteral("CallPanelMenu.Checked"),    QStringLiteral("InfoPanelMenu.Checked"),
    QStringLiteral("DataGridMenu.Checked"),     QStringLiteral("PhotoPanelMenu.Checked"),
    QStringLiteral("AutoShowHideMenu.Checked"), QStringLiteral("FindOnlyHomeCallMenu.Checked"),
    QStringLiteral("ShowRealSizeMenu.Checked"), QStringLiteral("AutoSavePicMenu.Checked"),
    QStringLiteral("FullNameCheckBox.Checked"),
};
// Grid rows of the values "Insert in log" takes.
enum : int {
  rowVia = 1,
  rowFName = 4,
  rowAddr1 = 6,
  rowAddr2 = 7,
  rowState = 8,
  rowCounty = 9,
  rowGrid = 12,
  rowEMail = 23
};

QPointer<TQRZCOMForm> GQRZCOMForm;

void WriteViewFlag(const QString& Key, bool Value)
{
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteBool(cSection, Key, Value);
  }
}

bool ViewFlag(const QString& Key)
{
  const TQZIniFile* view = ViewIniFile();
  return view != nullptr && view->ReadBool(cSection, Key, false);
}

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
  return extension.isEmpty() ? nullptr : "JPEG";
}

}  // namespace

TQRZCOMForm* QRZCOMForm()
{
  return GQRZCOMForm.data();
}

TQRZCOMForm::TQRZCOMForm(QWidget* Parent) : TSearchInInternetForm(Parent)
{
  GQRZCOMForm = this;
  setObjectName(QStringLiteral("QRZCOMForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  BuildCallPanel();
  layout->addWidget(CallPanel);
  PhotoSplitter = new QSplitter(Qt::Horizontal, central);
  PhotoSplitter->setObjectName(QStringLiteral("PhotoSplitter"));
  PhotoPanel = new TPanelQZ(PhotoSplitter);
  PhotoPanel->setObjectName(QStringLiteral("PhotoPanel"));
  PhotoPanel->setMinimumSize(120, 120);
  PhotoPanel->OnPaint = [this](TPanelQZ*, QPainter& Canvas) { PaintPhoto(Canvas); };
  PhotoPanel->installEventFilter(this);
  DataGrid = new TStringGridQZ(PhotoSplitter);
  DataGrid->setObjectName(QStringLiteral("DataGrid"));
  DataGrid->SetColCount(2);
  DataGrid->SetRowCount(cQRZcomRows);
  DataGrid->horizontalHeader()->hide();
  DataGrid->verticalHeader()->hide();
  DataGrid->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < cQRZcomRows; ++row) {
    DataGrid->SetCells(0, row, QLatin1String(cQRZcomGridRows[row].Caption));
    if (QTableWidgetItem* caption = DataGrid->item(row, 0)) {
      caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
    }
  }
  DataGrid->resizeColumnToContents(0);
  DataGrid->setColumnWidth(0, DataGrid->columnWidth(0) + 5);
  connect(DataGrid, &QTableWidget::cellDoubleClicked, this, [this](int Row, int Column) {
    if (Column == 1) {
      QApplication::clipboard()->setText(Value(Row));
    }
  });
  PhotoSplitter->setStretchFactor(0, 1);
  layout->addWidget(PhotoSplitter, 1);
  InfoMemo = new QPlainTextEdit(central);
  InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
  InfoMemo->setReadOnly(true);
  InfoMemo->setMaximumHeight(90);
  InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(InfoMemo);
  setCentralWidget(central);
  BuildMenu();
  resize(560, 460);
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, cProperties,
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  ClearPicture();
  SetGridRow();
  InstallKeyPreview();
  ClearForm(QString());
}

TQRZCOMForm::~TQRZCOMForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, cProperties);
}

void TQRZCOMForm::BuildCallPanel()
{
  CallPanel = new QWidget(this);
  CallPanel->setObjectName(QStringLiteral("CallPanel"));
  auto* row = new QHBoxLayout(CallPanel);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(QStringLiteral("Call"), CallPanel));
  CallEdit = new QLineEdit(CallPanel);
  CallEdit->setObjectName(QStringLiteral("CallEdit"));
  connect(CallEdit, &QLineEdit::textEdited, this, [this](const QString& Text) {
    const int cursor = CallEdit->cursorPosition();
    CallEdit->setText(Text.toUpper());
    CallEdit->setCursorPosition(cursor);
  });
  if (CallbookWindowHooks().InstallCallKeyFilter) {
    CallbookWindowHooks().InstallCallKeyFilter(CallEdit);
  }
  row->addWidget(CallEdit);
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
  connect(SearchButton, &QPushButton::clicked, this, &TQRZCOMForm::SearchButtonClick);
  connect(InsertInLogButton, &QPushButton::clicked, this, &TQRZCOMForm::InsertInLogButtonClick);
  connect(OpenUrlButton, &QPushButton::clicked, this, &TQRZCOMForm::OpenUrlButtonClick);
  FullNameCheckBox = new QCheckBox(QStringLiteral("Use full name"), CallPanel);
  FullNameCheckBox->setObjectName(QStringLiteral("FullNameCheckBox"));
  connect(FullNameCheckBox, &QCheckBox::clicked, this,
          [](bool Checked) { WriteViewFlag(QStringLiteral("FullNameCheckBox_Checked"), Checked); });
  row->addWidget(FullNameCheckBox);
}

QAction* TQRZCOMForm::AddCheckItem(QMenu* Menu, const char* Name, const QString& Caption, bool Checked)
{
  QAction* item = Menu->addAction(Caption);
  item->setObjectName(QLatin1String(Name));
  item->setCheckable(true);
  item->setChecked(Checked);
  return item;
}

void TQRZCOMForm::BuildMenu()
{
  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  GetFullInfoMenu = AddCheckItem(MainPopupMenu, "GetFullInfoMenu", QStringLiteral("Get full info"), true);
  connect(GetFullInfoMenu, &QAction::triggered, this, &TQRZCOMForm::SetGridRow);
  MainPopupMenu->addSeparator();
  QMenu* panels = MainPopupMenu->addMenu(QStringLiteral("Set visible panels"));
  panels->setObjectName(QStringLiteral("SetVisiblePanelsMenu"));
  CallPanelMenu = AddCheckItem(panels, "CallPanelMenu", QStringLiteral("Call panel"), true);
  InfoPanelMenu = AddCheckItem(panels, "InfoPanelMenu", QStringLiteral("Info panel"), true);
  DataGridMenu = AddCheckItem(panels, "DataGridMenu", QStringLiteral("Data grid"), true);
  PhotoPanelMenu = AddCheckItem(panels, "PhotoPanelMenu", QStringLiteral("Photo panel"), true);
  for (QAction* item : {CallPanelMenu, InfoPanelMenu, DataGridMenu, PhotoPanelMenu}) {
    connect(item, &QAction::triggered, this, &TQRZCOMForm::ArrangePanels);
  }
  AutoShowHideMenu = AddCheckItem(MainPopupMenu, "AutoShowHideMenu", QStringLiteral("Automatically show/hide"), false);
  connect(AutoShowHideMenu, &QAction::triggered, this,
          [](bool Checked) { WriteViewFlag(QStringLiteral("AutoShowHideMenu_Checked"), Checked); });
  AutoSavePicMenu = AddCheckItem(MainPopupMenu, "AutoSavePicMenu", QStringLiteral("Auto save picture for call"), false);
  FindOnlyHomeCallMenu =
      AddCheckItem(MainPopupMenu, "FindOnlyHomeCallMenu", QStringLiteral("Find only home call"), false);
  connect(FindOnlyHomeCallMenu, &QAction::triggered, this,
          [](bool Checked) { WriteViewFlag(QStringLiteral("FindOnlyHomeCallMenu_Checked"), Checked); });
  ShowRealSizeMenu =
      AddCheckItem(MainPopupMenu, "ShowRealSizeMenu", QStringLiteral("Show real size when mouse pointing"), true);
  SavePageCodeMenu = AddCheckItem(MainPopupMenu, "SavePageCodeMenu", QStringLiteral("Save page code"), false);
  for (QWidget* target : std::initializer_list<QWidget*>{this, CallPanel, DataGrid, PhotoPanel, InfoMemo}) {
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(target, &QWidget::customContextMenuRequested, this,
            [this, target](const QPoint& At) { MainPopupMenu->popup(target->mapToGlobal(At)); });
  }
}

void TQRZCOMForm::showEvent(QShowEvent* Event)
{
  TSearchInInternetForm::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
  ArrangePanels();
}

void TQRZCOMForm::SetGridRow()
{
  const bool full = GetFullInfoMenu->isChecked();
  DataGrid->SetRowCount(full ? cQRZcomRows : cQRZcomShortRows);
  DataGrid->SetRowAutoFit(!full);
  for (int row = 0; row < DataGrid->RowCount(); ++row) {
    DataGrid->SetCells(0, row, QLatin1String(cQRZcomGridRows[row].Caption));
    if (QTableWidgetItem* caption = DataGrid->item(row, 0)) {
      caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
    }
  }
}

void TQRZCOMForm::ArrangePanels()
{
  CallPanel->setVisible(CallPanelMenu->isChecked());
  InfoMemo->setVisible(InfoPanelMenu->isChecked());
  DataGrid->setVisible(DataGridMenu->isChecked());
  PhotoPanel->setVisible(PhotoPanelMenu->isChecked());
  PhotoSplitter->setVisible(DataGridMenu->isChecked() || PhotoPanelMenu->isChecked());
}

QString TQRZCOMForm::Value(int Row) const
{
  return Row < DataGrid->RowCount() ? DataGrid->Cells(1, Row) : QString();
}

void TQRZCOMForm::SetValue(int Row, const QString& Text)
{
  DataGrid->SetCells(1, Row, Text);
}

void TQRZCOMForm::ClearForm(const QString& Text)
{
  CallEdit->clear();
  DataGrid->setCurrentCell(-1, -1);
  for (int row = 0; row < DataGrid->RowCount(); ++row) {
    SetValue(row, QString());
  }
  ClearPicture();
  SetCaption(cQRZcomDisplayName);
  SetValue(0, Text);
  InfoMemo->clear();
}

void TQRZCOMForm::ClearPicture()
{
  PhotoBitmap.reset();
  PhotoPanel->update();
}

void TQRZCOMForm::ShowResult(const TGetCallDataFromQRZcomThread& Thread)
{
  CallEdit->setText(Thread.InputCall);
  ItHomeCall = Thread.ItHomeCall;
  FSearchCall = Thread.SearchCall;
  SetCaption(cQRZcomDisplayName + QStringLiteral(": ") + FSearchCall);
  SetGridRow();
  for (int row = 0; row < DataGrid->RowCount(); ++row) {
    QString value;
    GetXmlTagValue(Thread.GetCallInfo, QLatin1String(cQRZcomGridRows[row].Element), true, value);
    SetValue(row, value);
  }
}

bool TQRZCOMForm::ShowPhoto(const QByteArray& Data, const QString& Source)
{
  const char* format = PictureFormat(Source);
  auto picture = std::make_unique<QImage>();
  if (format == nullptr || !picture->loadFromData(Data, format)) {
    return false;
  }
  PhotoBitmap = std::move(picture);
  SetCaption(cQRZcomDisplayName + QStringLiteral(": ") + FSearchCall + QStringLiteral(" <Photo: ") + Source +
             QStringLiteral(">"));
  PhotoPanel->update();
  return true;
}

void TQRZCOMForm::PaintPhoto(QPainter& Canvas)
{
  const QRect area = PhotoPanel->rect();
  Canvas.fillRect(area, Qt::lightGray);
  if (!PhotoBitmap) {
    Canvas.drawText(10, 10 + Canvas.fontMetrics().ascent(),
                    QStringLiteral("Not found on ") + cQRZcomDisplayName + QStringLiteral("!"));
    return;
  }
  if (PhotoBitmap->width() == 0 || PhotoBitmap->height() == 0) {
    Canvas.drawText(10, 10 + Canvas.fontMetrics().ascent(), QStringLiteral("Wrong picture!"));
    return;
  }
  const double photoRatio = double(PhotoBitmap->width()) / PhotoBitmap->height();
  const double panelRatio = double(area.width()) / std::max(1, area.height());
  QRect target;
  if (panelRatio > photoRatio) {
    const int width = int(std::lround(area.height() * photoRatio));
    target = QRect((area.width() - width) / 2, 0, width, area.height());
  } else {
    const int height = int(std::lround(area.width() / photoRatio));
    target = QRect(0, (area.height() - height) / 2, area.width(), height);
  }
  Canvas.drawImage(target, *PhotoBitmap);
}

bool TQRZCOMForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == PhotoPanel && Event->type() == QEvent::Enter) {
    ShowRealSize();
  }
  return TSearchInInternetForm::eventFilter(Watched, Event);
}

void TQRZCOMForm::ShowRealSize()
{
  const TCallbookWindowHooks& hooks = CallbookWindowHooks();
  const bool closedByOperator = hooks.RealSizeClosedByOperator && hooks.RealSizeClosedByOperator();
  if (hooks.RealSizeClosedByOperator) {
    hooks.RealSizeClosedByOperator() = false;
  }
  if (!ShowRealSizeMenu->isChecked() || !PhotoBitmap || closedByOperator || !hooks.ShowRealSize) {
    return;
  }
  ForceFolder(QRZcomPictureFolder());
  const QScreen* screen = this->screen();
  bool shrink = false;
  const QRect bounds =
      RealSizeBounds(frameGeometry(), PhotoBitmap->size(), screen ? screen->availableGeometry() : QRect(), shrink);
  hooks.ShowRealSize(*PhotoBitmap, bounds, shrink,
                     QRZcomPictureFolder() + FileSafeCall(CallEdit->text()) + QStringLiteral(".bmp"));
}

TCallbookValues TQRZCOMForm::GridValues() const
{
  TCallbookValues values;
  values.Name = Value(rowFName);
  values.Via = Value(rowVia);
  values.QTH = Value(rowAddr1).isEmpty() ? Value(rowAddr2) : Value(rowAddr1) + QStringLiteral(", ") + Value(rowAddr2);
  values.State = Value(rowState);
  values.County = Value(rowCounty);
  values.WWLoc = Value(rowGrid);
  values.EMail = Value(rowEMail);
  return values;
}

void TQRZCOMForm::InsertInLogButtonClick()
{
  const QString call = CallEdit->text();
  if (call.isEmpty()) {
    return;
  }
  TCallbookValues values = GridValues();
  InsertIntoManualEditor(call, ItHomeCall, values);
  // The QSO entry takes no e-mail from this window.
  values.EMail.clear();
  InsertIntoQSOEntry(call, ItHomeCall, values);
}

void TQRZCOMForm::SearchButtonClick()
{
  QString login, password;
  if (!ReadCallbookLogin(QStringLiteral("QRZCOM"), login, password)) {
    return;
  }
  StartCallbookLookup(
      std::make_unique<TGetCallDataFromQRZcomThread>(login, ShowInternetErrors(), CallEdit->text(), password));
}

void TQRZCOMForm::OpenUrlButtonClick()
{
  OpenInBrowser(QRZcomStationPageURL(CallEdit->text()));
}

// ---------------------------------------------------------------- registration

namespace {

// The window for a result: opened without focus in automatic mode.
TQRZCOMForm* WindowForResult()
{
  if (ViewFlag(QStringLiteral("AutoShowHideMenu_Checked"))) {
    const auto& open = CallbookWindowHooks().ShowFormNoFocus;
    if (!(open && open(QStringLiteral("QRZCOM"))) && QRZCOMForm() == nullptr) {
      auto* form = new TQRZCOMForm();
      form->setAttribute(Qt::WA_ShowWithoutActivating);
      form->show();
    }
    if (QRZCOMForm() != nullptr) {
      QRZCOMForm()->Tag = 1;
      if (QRZCOMForm()->isHidden()) {
        QRZCOMForm()->setAttribute(Qt::WA_ShowWithoutActivating);
        QRZCOMForm()->show();
      }
    }
  }
  return QRZCOMForm();
}

template <typename TResult, typename TFunc>
std::function<TResult()> OfForm(TResult Default, TFunc Func)
{
  return [Default, Func]() -> TResult { return QRZCOMForm() != nullptr ? Func(*QRZCOMForm()) : Default; };
}

}  // namespace

void RegisterQRZCOMForm()
{
  RegisterFormClass(QStringLiteral("TQRZCOMForm"), [](QWidget* Owner) { return new TQRZCOMForm(Owner); });
  TQRZcomWindowHooks& hooks = QRZcomWindowHooks();
  hooks.ShowLookupResult = [](bool Force, const QString& Text) { ::ShowLookupResult(QRZCOMForm(), Force, Text); };
  hooks.ShowResult = [](const TGetCallDataFromQRZcomThread& Thread) {
    if (TQRZCOMForm* form = WindowForResult()) {
      form->ShowResult(Thread);
    }
  };
  hooks.SavePageCode = OfForm(false, [](TQRZCOMForm& F) { return F.SavePageCodeMenu->isChecked(); });
  hooks.PhotoPanelVisible = OfForm(false, [](TQRZCOMForm& F) { return F.PhotoPanelMenu->isChecked(); });
  hooks.InfoMemoVisible = OfForm(false, [](TQRZCOMForm& F) { return F.InfoPanelMenu->isChecked(); });
  hooks.AutoSavePicture = OfForm(false, [](TQRZCOMForm& F) { return F.AutoSavePicMenu->isChecked(); });
  hooks.CallBoxText = OfForm(QString(), [](TQRZCOMForm& F) { return F.CallEdit->text(); });
  hooks.ShowPhoto = [](const QByteArray& Data, const QString& Source) {
    return QRZCOMForm() != nullptr && QRZCOMForm()->ShowPhoto(Data, Source);
  };
  hooks.ClearPicture = [] {
    if (QRZCOMForm() != nullptr) {
      QRZCOMForm()->ClearPicture();
    }
  };
  hooks.ShowBiography = [](const QString& Text) {
    if (QRZCOMForm() != nullptr) {
      QRZCOMForm()->InfoMemo->setPlainText(Text);
    }
  };
}
