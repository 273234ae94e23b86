#include "refdata/gui/VirtualMapForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/UTCTime.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/HintWindowQZ.h"
#include "Utils/gui/WindowPlacement.h"
#include "controls/Rounding.h"
#include "controls/gui/PanelQZ.h"
#include "refdata/gui/AzimuthForm.h"
#include "refdata/gui/GlobeForm.h"
#include "refdata/gui/MapForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>

namespace {

const QStringList CommonChecks = {QStringLiteral("DrawShadowMenu.Checked"), QStringLiteral("ShowPrefixMenu.Checked"),
                                  QStringLiteral("ShowCallsMenu.Checked"), QStringLiteral("ShowAzimuthMenu.Checked")};

QString ZoomHint(double Zoom)
{
  return QStringLiteral("Zoom: ") + QString::number(Zoom);
}

}  // namespace

TVirtualMapForm::TVirtualMapForm(const QString& Name, std::unique_ptr<TMapPicture> Picture, double MaxZoom,
                                 TQZIniFile* ViewSettings, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FPicture(std::move(Picture)), FViewSettings(ViewSettings), FMaxZoom(MaxZoom)
{
  setObjectName(Name);
  setAttribute(Qt::WA_DeleteOnClose);
  KeepPlaceWhileLocked(this);
  FWorldMapLoaded = LoadWorldMap();
  if (!FWorldMapLoaded) {
    QTimer::singleShot(0, this, &QWidget::close);
  }
  FormPanel = new TPanelQZ(this);
  FormPanel->setObjectName(QStringLiteral("FormPanel"));
  FormPanel->setMouseTracking(true);
  FormPanel->installEventFilter(this);
  FormPanel->OnPaint = [this](TPanelQZ*, QPainter& Canvas) { DrawMap(Canvas, ShowPrefixMenu->isChecked()); };
  setCentralWidget(FormPanel);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  setStatusBar(StatusBar);
  ZoomScrollBar = new QScrollBar(Qt::Horizontal, StatusBar);
  ZoomScrollBar->setObjectName(QStringLiteral("ZoomScrollBar"));
  ZoomScrollBar->setRange(10, RoundEven(MaxZoom * 10));
  ZoomScrollBar->setFixedWidth(100);
  StatusBar->addWidget(ZoomScrollBar);
  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  FormPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FormPanel, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Point) { MainPopupMenu->popup(FormPanel->mapToGlobal(Point)); });
  DrawShadowMenu = AddCheckItem(QStringLiteral("DrawShadowMenu"), QStringLiteral("Draw shadow"));
  ShowPrefixMenu = AddCheckItem(QStringLiteral("ShowPrefixMenu"), QStringLiteral("Show prefix"));
  ShowCallsMenu = AddCheckItem(QStringLiteral("ShowCallsMenu"), QStringLiteral("Show calls"));
  ShowAzimuthMenu = AddCheckItem(QStringLiteral("ShowAzimuthMenu"), QStringLiteral("Show SP/LP"));
  connect(DrawShadowMenu, &QAction::triggered, this, &TVirtualMapForm::ShadowClicked);
  for (QAction* item : {ShowPrefixMenu, ShowCallsMenu, ShowAzimuthMenu}) {
    connect(item, &QAction::triggered, this, [this] {
      UpdateOptions();
      FormPanel->update();
    });
  }
  Timer.setInterval(60000);
  connect(&Timer, &QTimer::timeout, this, &TVirtualMapForm::FormResize);
  if (FViewSettings) {
    FPicture->FZoom = std::clamp(FViewSettings->ReadFloat(Name, QStringLiteral("Zoom"), 1), 1.0, FMaxZoom);
  }
  ZoomScrollBar->setValue(RoundEven(Zoom() * 10));
  ZoomScrollBar->setToolTip(ZoomHint(Zoom()));
  connect(ZoomScrollBar, &QScrollBar::valueChanged, this, &TVirtualMapForm::ZoomScrolled);
  resize(640, 400);
}

TVirtualMapForm::~TVirtualMapForm()
{
  if (FViewSettings) {
    FViewSettings->WriteFloat(objectName(), QStringLiteral("Zoom"), Zoom());
  }
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, FPropList);
}

void TVirtualMapForm::RestoreState(const QStringList& ExtraChecks)
{
  FPropList = CommonChecks + ExtraChecks;
  if (FViewSettings) {
    ReadSettings();
  }
  SaveRestoreFormState(this, FViewSettings, fsaCreate, FPropList,
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  UpdateOptions();
}

QAction* TVirtualMapForm::AddCheckItem(const QString& Name, const QString& Caption)
{
  QAction* item = MainPopupMenu->addAction(Caption);
  item->setObjectName(Name);
  item->setCheckable(true);
  return item;
}

void TVirtualMapForm::UpdateOptions()
{
  TMapOptions& options = FPicture->Options;
  options.DrawShadow = DrawShadowMenu->isChecked();
  options.ShowCalls = ShowCallsMenu->isChecked();
  options.ShowAzimuth = ShowAzimuthMenu->isChecked();
}

void TVirtualMapForm::PasteToCanvas(QPainter& Canvas, const QImage& TempBitMap)
{
  FPicture->PasteToCanvas(Canvas, TempBitMap, FormPanel->size());
}

void TVirtualMapForm::DrawPoint(QPainter& Canvas, const TCoordinate& Coord)
{
  FPicture->DrawPoint(Canvas, Coord);
}

void TVirtualMapForm::DrawCallToCallLine(QPainter& Canvas, const TCoordinate& FromCoord, const TCallMapData& ToCall,
                                         bool ShowToCallLabel, double& Distance, double& Azimuth)
{
  FPicture->DrawCallToCallLine(Canvas, FromCoord, ToCall, ShowToCallLabel, Distance, Azimuth);
}

bool TVirtualMapForm::Internal_LatLonToXY(double Lat, double Lon, int& Xout, int& Yout) const
{
  return FPicture->Internal_LatLonToXY(Lat, Lon, Xout, Yout);
}

void TVirtualMapForm::DrawMap(QPainter& Canvas, bool ShowPrefix)
{
  QString caption;
  FPicture->FreqSpotDelta = FPeer != nullptr ? FPeer->FreqSpotDelta() : 0;
  const QImage picture = FPicture->DrawMap(ShowPrefix, caption);
  if (picture.isNull()) {
    Canvas.fillRect(FormPanel->rect(), ColorToQColor(MapColors.OutmapColor));
    return;
  }
  // SetCaption repaints the caption bar when the text changes.
  SetCaption(caption);
  PasteToCanvas(Canvas, picture);
}

bool TVirtualMapForm::FormResize()
{
  UpdateOptions();
  if (!FWorldMapLoaded || !FPicture->Rebuild(FormPanel->size(), NowUTC())) {
    return false;
  }
  FormPanel->update();
  return true;
}

void TVirtualMapForm::SetZoom(double Value)
{
  const double zoom = std::clamp(Value, 1.0, FMaxZoom);
  if (zoom == Zoom()) {
    return;
  }
  FPicture->FZoom = zoom;
  FormResize();
}

void TVirtualMapForm::ZoomScrolled(int Position)
{
  SetZoom(Position / 10.0);
  ZoomScrollBar->setToolTip(ZoomHint(Zoom()));
}

void TVirtualMapForm::ShadowClicked()
{
  if (DrawShadowMenu->isChecked()) {
    Timer.start();
  } else {
    Timer.stop();
  }
  FormResize();
}

void TVirtualMapForm::PanelMouseDown(QMouseEvent* Event)
{
  Q_UNUSED(Event);
}

void TVirtualMapForm::PanelMouseMove(QMouseEvent* Event)
{
  ShowPositionHint(Event->position().toPoint());
}

void TVirtualMapForm::PanelMouseUp(QMouseEvent* Event)
{
  Q_UNUSED(Event);
}

void TVirtualMapForm::ShowPositionHint(QPoint PanelPoint)
{
  double lat = 0;
  double lon = 0;
  if (!FPicture->PanelToLatLon(PanelPoint, FormPanel->size(), lat, lon)) {
    return;
  }
  const QString text = MapPositionHint(MyData.HomeCoordinate.Lat, MyData.HomeCoordinate.Lon, lat, lon);
  // Above the panel, or below it where the screen's top leaves no room.
  const int hintHeight = QFontMetrics(font()).lineSpacing() * int(text.count(QStringLiteral("\r\n")) + 1) + 8;
  const QPoint topLeft = FormPanel->mapToGlobal(QPoint(0, 0));
  const QScreen* screen = FormPanel->screen();
  const int screenTop = screen != nullptr ? screen->geometry().top() : 0;
  if (topLeft.y() - hintHeight < screenTop) {
    ShowHintAt(FormPanel, FormPanel->mapToGlobal(QPoint(0, FormPanel->height())), text, 3, -1);
  } else {
    ShowHintAt(FormPanel, topLeft, text, 1, -1);
  }
}

bool TVirtualMapForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == FormPanel) {
    switch (Event->type()) {
      case QEvent::Resize:
        FormResize();
        break;
      case QEvent::MouseButtonPress:
        PanelMouseDown(static_cast<QMouseEvent*>(Event));
        break;
      case QEvent::MouseMove:
        PanelMouseMove(static_cast<QMouseEvent*>(Event));
        break;
      case QEvent::MouseButtonRelease:
        PanelMouseUp(static_cast<QMouseEvent*>(Event));
        break;
      default:
        break;
    }
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

void TVirtualMapForm::resizeEvent(QResizeEvent* Event)
{
  TCaptionPanelForm::resizeEvent(Event);
  ZoomScrollBar->setFixedWidth(std::max(50, std::min(100, StatusBar->width() / 2)));
}

void TVirtualMapForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FViewSettings);
  if (DrawShadowMenu->isChecked()) {
    Timer.start();
  }
}

void TVirtualMapForm::closeEvent(QCloseEvent* Event)
{
  Timer.stop();
  SyncFormMenuChecks(this, false);
  TCaptionPanelForm::closeEvent(Event);
}

// ---- Program-wide entry points

void ShowDXOnMaps(const QString& Call, double Lat, double Lon)
{
  ShowCallToCallOnMaps().SetDX(Call, Lat, Lon);
  for (TVirtualMapForm* form :
       {static_cast<TVirtualMapForm*>(AzimuthForm()), static_cast<TVirtualMapForm*>(MapForm())}) {
    if (form != nullptr && form->isVisible()) {
      form->FormPanel->update();
    }
  }
  TGlobeForm* globe = GlobeForm();
  if (globe != nullptr && globe->isVisible()) {
    if (globe->AutoRotateMenu->isChecked()) {
      globe->Globe().Gradient_Beta = RoundEven(Lon) + (Lon < 0 ? 360 : 0);
      globe->FormResize();
    } else {
      globe->FormPanel->update();
    }
  }
}

void RefreshMaps()
{
  for (TVirtualMapForm* form : {static_cast<TVirtualMapForm*>(AzimuthForm()), static_cast<TVirtualMapForm*>(MapForm()),
                                static_cast<TVirtualMapForm*>(GlobeForm())}) {
    if (form != nullptr) {
      form->FormPanel->update();
    }
  }
}

void RedrawMaps()
{
  if (TAzimuthForm* azimuth = AzimuthForm()) {
    azimuth->CentreOnOwnStation();
  }
  for (TVirtualMapForm* form : {static_cast<TVirtualMapForm*>(AzimuthForm()), static_cast<TVirtualMapForm*>(MapForm()),
                                static_cast<TVirtualMapForm*>(GlobeForm())}) {
    if (form != nullptr) {
      form->FormResize();
    }
  }
}

void RegisterMapForms(std::function<TQZIniFile*()> ViewSettingsOf, const TMapsPeer* Peer)
{
  const auto settings = [ViewSettingsOf] { return ViewSettingsOf ? ViewSettingsOf() : nullptr; };
  const auto withPeer = [Peer](TVirtualMapForm* Form) -> QWidget* {
    Form->SetPeer(Peer);
    return Form;
  };
  RegisterFormClass(QStringLiteral("TMapForm"),
                    [settings, withPeer](QWidget* Owner) { return withPeer(new TMapForm(settings(), Owner)); });
  RegisterFormClass(QStringLiteral("TGlobeForm"),
                    [settings, withPeer](QWidget* Owner) { return withPeer(new TGlobeForm(settings(), Owner)); });
  RegisterFormClass(QStringLiteral("TAzimuthForm"),
                    [settings, withPeer](QWidget* Owner) { return withPeer(new TAzimuthForm(settings(), Owner)); });
  // A registration again (tests do) takes the place of the one before.
  TShowCallToCallOnMaps& store = ShowCallToCallOnMaps();
  QObject::disconnect(&store, &TShowCallToCallOnMaps::ListsChanged, qApp, nullptr);
  QObject::connect(&store, &TShowCallToCallOnMaps::ListsChanged, qApp, RefreshMaps);
}
