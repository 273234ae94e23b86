#include "refdata/gui/BeaconsForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "controls/SpectrumSource.h"
#include "controls/gui/FFTPanelQZ.h"
#include "controls/gui/PanelQZ.h"
#include "refdata/NCDXFBeacons.h"
#include "station/Trx.h"
#include "station/gui/SoundMixerSetup.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString cBeacons = QStringLiteral("Beacons");
const QString cBeaconsSetup = QStringLiteral("BeaconsSetup");
constexpr int cRxCarrier = 700;
constexpr int cDefaultWaterfallSpeed = 7;
const QColor cSilver(0xC0, 0xC0, 0xC0);

const std::array<int, 5> cButtonTags = {20, 18, 15, 12, 10};

QString DefaultMapFile()
{
  return DataPath(QStringLiteral("Maps/GreenMap.gif"));
}

TBeaconsForm*& Instance()
{
  static TBeaconsForm* form = nullptr;
  return form;
}

TTrxData* ActiveRadio()
{
  return Trx() != nullptr ? Trx()->Active() : nullptr;
}

// The receive device of a "receive,send" sound-card text; 0 when unreadable.
int ReceiveDevice(const QString& SoundCards)
{
  return SoundCards.section(u',', 0, 0).trimmed().toInt();
}

}  // namespace

TBeaconsFrame::TBeaconsFrame(const QString& Call, QWidget* Parent) : QWidget(Parent)
{
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  CallPanel = new QLabel(Call, this);
  CallPanel->setObjectName(QStringLiteral("CallPanel"));
  CallPanel->setFixedWidth(70);
  layout->addWidget(CallPanel);
  for (size_t i = 0; i < Shapes.size(); ++i) {
    Shapes[i] = new QFrame(this);
    Shapes[i]->setObjectName(QStringLiteral("Shape") + QString::number(i + 1));
    Shapes[i]->setFixedSize(14, 14);
    Shapes[i]->setAutoFillBackground(true);
    layout->addWidget(Shapes[i]);
  }
  layout->addStretch(1);
  SetActiveShape(0);
}

void TBeaconsFrame::SetActiveShape(int ShapeIndex)
{
  for (size_t i = 0; i < Shapes.size(); ++i) {
    QPalette palette = Shapes[i]->palette();
    palette.setColor(QPalette::Window, int(i) + 1 == ShapeIndex ? QColor(Qt::green) : cSilver);
    Shapes[i]->setPalette(palette);
  }
}

TBeaconsForm::TBeaconsForm(TQZIniFile* MainSettings, TQZIniFile* ViewSettings, TBeaconsPeer* Peer, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FMainSettings(MainSettings), FViewSettings(ViewSettings), FPeer(Peer)
{
  setObjectName(QStringLiteral("BeaconsForm"));
  setWindowTitle(QStringLiteral("Beacon"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(200, 350);
  resize(620, 320 + 30);
  for (int slot = 1; slot <= 18; ++slot) {
    FPositions[size_t(slot - 1)] = BeaconPosition(slot);
  }
  auto* formPanel = new QWidget(this);
  formPanel->setObjectName(QStringLiteral("FormPanel"));
  auto* layout = new QHBoxLayout(formPanel);
  layout->setContentsMargins(2, 2, 2, 2);

  auto* beaconsPanel = new QWidget(formPanel);
  beaconsPanel->setObjectName(QStringLiteral("BeaconsPanel"));
  beaconsPanel->setFixedWidth(193);
  auto* left = new QVBoxLayout(beaconsPanel);
  left->setContentsMargins(4, 2, 4, 2);
  left->setSpacing(2);
  auto* buttons = new QHBoxLayout();
  auto* group = new QButtonGroup(this);
  const QStringList captions = {QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("21"), QStringLiteral("24"),
                                QStringLiteral("28")};
  for (size_t i = 0; i < BandButtons.size(); ++i) {
    auto* button = new QToolButton(beaconsPanel);
    button->setObjectName(QStringLiteral("Button") + captions[int(i)]);
    button->setText(captions[int(i)]);
    button->setCheckable(true);
    group->addButton(button, cButtonTags[i]);
    buttons->addWidget(button);
    BandButtons[i] = button;
  }
  BandButtons[0]->setChecked(true);
  connect(group, &QButtonGroup::idClicked, this,
          [this](int Tag) { SetActiveBand(QString::number(Tag) + QStringLiteral("M")); });
  left->addLayout(buttons);
  for (int i = 0; i < 18; ++i) {
    BeaconFrame[size_t(i)] = new TBeaconsFrame(QString::fromLatin1(NCDXFBeacons[size_t(i)].Call), beaconsPanel);
    BeaconFrame[size_t(i)]->setObjectName(QStringLiteral("BeaconFrame_") + QString::number(i + 1));
    BeaconFrame[size_t(i)]->setToolTip(QString::fromLatin1(BeaconPlaces[size_t(i)].Country) + QStringLiteral(", ") +
                                       QString::fromLatin1(BeaconPlaces[size_t(i)].Place));
    left->addWidget(BeaconFrame[size_t(i)]);
  }
  left->addStretch(1);
  layout->addWidget(beaconsPanel);

  InfoPageControl = new QTabWidget(formPanel);
  InfoPageControl->setObjectName(QStringLiteral("InfoPageControl"));
  BeaconFFTPanel = new TFFTPanelQZ();
  BeaconFFTPanel->setObjectName(QStringLiteral("BeaconFFTPanel"));
  BeaconFFTPanel->SetViewType(vtWATER);
  BeaconFFTPanel->SetFFTViewType(fftLinear);
  InfoPageControl->addTab(BeaconFFTPanel, QStringLiteral("Spectr"));
  PanelQZ = new TPanelQZ();
  PanelQZ->setObjectName(QStringLiteral("PanelQZ"));
  PanelQZ->OnPaint = [this](TPanelQZ*, QPainter& Canvas) { PaintMap(Canvas); };
  InfoPageControl->addTab(PanelQZ, QStringLiteral("Map"));
  InfoPageControl->setCurrentIndex(1);
  layout->addWidget(InfoPageControl, 1);
  setCentralWidget(formPanel);

  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("MainPopupMenu"));
  menu->addAction(QStringLiteral("Select map"), this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, QString(), DataPath(QStringLiteral("Maps")),
                                                      QStringLiteral("Map files (*.jpg *.gif)"));
    if (!name.isEmpty()) {
      LoadMap(name);
      if (FMainSettings != nullptr) {
        FMainSettings->WriteString(cBeacons, QStringLiteral("MapFile"), name);
      }
    }
  });
  UseCATMenu = menu->addAction(QStringLiteral("Use CAT"));
  UseCATMenu->setObjectName(QStringLiteral("UseCATMenu"));
  UseCATMenu->setCheckable(true);
  menu->addAction(QStringLiteral("Select soundcard"), this, [this] { SelectSoundCard(); });
  menu->addAction(QStringLiteral("Setup Color FFT"), this, [this] {
    if (FPeer != nullptr) {
      FPeer->SetupColorFFT(this);
    }
  });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& Pos) { menu->popup(mapToGlobal(Pos)); });

  BeaconTimer.setInterval(100);
  connect(&BeaconTimer, &QTimer::timeout, this, &TBeaconsForm::TimerStep);
  const QString mapFile = FMainSettings != nullptr
                              ? FMainSettings->ReadString(cBeacons, QStringLiteral("MapFile"), DefaultMapFile())
                              : DefaultMapFile();
  LoadMap(mapFile);
  Instance() = this;
}

TBeaconsForm::~TBeaconsForm()
{
  StopWaterfall();
  ForgetColors();
  if (FMainSettings != nullptr) {
    FMainSettings->WriteString(cBeacons, QStringLiteral("Band"), FActiveBand);
  }
  Instance() = nullptr;
}

void TBeaconsForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  BeaconTimer.start();
  if (FPeer != nullptr) {
    FPeer->FollowFFTColors(*BeaconFFTPanel);
  }
  BeaconFFTPanel->SetWaterfallSpeed(
      FViewSettings != nullptr ? FViewSettings->ReadInteger(QStringLiteral("DigitalSetup"),
                                                            QStringLiteral("WaterfallSpeed"), cDefaultWaterfallSpeed)
                               : cDefaultWaterfallSpeed);
  BeaconFFTPanel->SetWidthFreq(1500);
  BeaconFFTPanel->SetBaseFreq(0);
  BeaconFFTPanel->LockMouse = true;
  StartWaterfall();
  // While shown the radio's carrier is the waterfall's receive carrier.
  if (TTrxData* radio = ActiveRadio(); radio != nullptr && !FRadioTaken) {
    FSavedModeFrom = radio->ModeFrom();
    FRadioTaken = true;
    radio->SetCarrierFreq(cRxCarrier);
  }
  GlobalCatProc();
  SetActiveBand(FViewSettings != nullptr
                    ? FViewSettings->ReadString(QStringLiteral("BeaconForm"), QStringLiteral("ActiveBand"), QString())
                    : QString());
}

void TBeaconsForm::closeEvent(QCloseEvent* Event)
{
  if (TTrxData* radio = ActiveRadio(); radio != nullptr && FRadioTaken) {
    radio->SetCarrierFreq(0);
    radio->SetModeFrom(FSavedModeFrom);
  }
  FRadioTaken = false;
  StopWaterfall();
  ForgetColors();
  TCaptionPanelForm::closeEvent(Event);
}

void TBeaconsForm::StartWaterfall()
{
  StopWaterfall();
  const QString soundCards =
      FMainSettings != nullptr
          ? FMainSettings->ReadString(cBeaconsSetup, QStringLiteral("SoundCards"), QStringLiteral("0,0"))
          : QStringLiteral("0,0");
  if (FPeer != nullptr) {
    FSource = FPeer->OpenSoundCard(ReceiveDevice(soundCards));
  }
  if (FSource != nullptr) {
    FSource->SetwRxCarrier(0, cRxCarrier);
    BeaconFFTPanel->SetMMVARI(FSource.get());
  }
}

void TBeaconsForm::StopWaterfall()
{
  BeaconFFTPanel->SetMMVARI(nullptr);
  FSource.reset();
}

void TBeaconsForm::ForgetColors()
{
  if (FPeer != nullptr) {
    FPeer->ForgetFFTColors(*BeaconFFTPanel);
  }
}

void TBeaconsForm::SelectSoundCard()
{
  TSelectSoundCardForm dialog(this);
  dialog.INISection = cBeaconsSetup;
  if (dialog.exec() == QDialog::Accepted && isVisible()) {
    StartWaterfall();
  }
}

void TBeaconsForm::GlobalCatProc()
{
  const TTrxData* radio = ActiveRadio();
  if (radio == nullptr) {
    return;
  }
  const bool lsb = radio->LSB();
  BeaconFFTPanel->SetLSB(lsb);
  const quint64 rx = radio->TrxFreqRx();
  const quint64 carrier = radio->CarrierFreq();
  BeaconFFTPanel->SetFreqHz(lsb ? rx + carrier : (rx > carrier ? rx - carrier : 0));
  BeaconFFTPanel->update();
  setWindowTitle(QStringLiteral("Beacon / Rx freq: ") + QString::number(radio->TrxFreqRx() / 1000.0, 'f', 1) +
                 QStringLiteral(" kHz"));
}

void TBeaconsForm::SetActiveBand(const QString& Value)
{
  FActiveBand = Value;
  FActiveBeacon = 0;
  TimerStep();
  const TBeaconBand band = BeaconBand(Value);
  for (size_t i = 0; i < BandButtons.size(); ++i) {
    if (cButtonTags[i] == band.ButtonTag) {
      BandButtons[i]->setChecked(true);
    }
  }
  if (UseCATMenu->isChecked()) {
    TuneActiveRadio(band.FreqHz);
  }
  if (FViewSettings != nullptr) {
    FViewSettings->WriteString(QStringLiteral("BeaconForm"), QStringLiteral("ActiveBand"), Value);
  }
}

void TBeaconsForm::TimerStep()
{
  const QTime now = FPeer != nullptr ? FPeer->Now() : QTime::currentTime();
  SetActiveBeacon(ActiveBeaconSlot(FActiveBand, now.minute(), now.second()));
}

void TBeaconsForm::TuneActiveRadio(quint64 FreqHz)
{
  TTrxData* radio = ActiveRadio();
  if (radio == nullptr) {
    return;
  }
  radio->SetTrxMode(ParamBit(pmSSB_U));
  radio->SetModeFrom(mfRadio);
  radio->SetTrxFreqRx(FreqHz);
}

void TBeaconsForm::SetActiveBeacon(int Value)
{
  if (Value == FActiveBeacon) {
    return;
  }
  FActiveBeacon = Value;
  PanelQZ->update();
  const int shape = BandShapeIndex(FActiveBand);
  for (int i = 0; i < 18; ++i) {
    BeaconFrame[size_t(i)]->SetActiveShape(i + 1 == Value ? shape : 0);
  }
}

void TBeaconsForm::LoadMap(const QString& FileName)
{
  FSrcMapWtoH = 0;
  if (!QFileInfo::exists(FileName)) {
    MSG(QStringLiteral("File ") + FileName + QStringLiteral(" not exists!"), QStringLiteral("Error!"));
    return;
  }
  QImage image;
  if (!image.load(FileName) || image.height() == 0) {
    MSG(QStringLiteral("Error load file ") + FileName, QStringLiteral("Error!"));
    return;
  }
  FSrcMapBmp = image;
  FSrcMapWtoH = double(image.width()) / image.height();
  PanelQZ->update();
}

void TBeaconsForm::PaintMap(QPainter& Canvas)
{
  const QRect area = PanelQZ->rect();
  Canvas.fillRect(area, Qt::gray);
  if (FSrcMapWtoH == 0) {
    return;
  }
  int left = 0;
  int top = 0;
  int pw = area.width();
  int ph = area.height();
  if (double(area.width()) / std::max(1, area.height()) > FSrcMapWtoH) {
    pw = int(std::lround(area.height() * FSrcMapWtoH));
    left = int(std::lround((area.width() - area.height() * FSrcMapWtoH) / 2));
  } else {
    ph = int(std::lround(area.width() / FSrcMapWtoH));
    top = int(std::lround((area.height() - area.width() / FSrcMapWtoH) / 2));
  }
  Canvas.drawImage(QRect(left, top, pw, ph), FSrcMapBmp);
  QFont font = Canvas.font();
  font.setPointSize(8);
  font.setBold(true);
  Canvas.setFont(font);
  const QFontMetrics metrics(font);
  for (int i = 0; i < 18; ++i) {
    const TCoordinate& p = FPositions[size_t(i)];
    const int x = left + int(std::lround(pw / 360.0 * (p.Lon + 180)));
    const int y = top + int(std::lround(ph / 180.0 * (90 - p.Lat)));
    const QColor colour = i + 1 == FActiveBeacon ? QColor(Qt::red) : QColor(Qt::black);
    Canvas.setPen(colour);
    Canvas.setBrush(colour);
    Canvas.drawEllipse(QPoint(x, y), 3, 3);
    const QString call = QString::fromLatin1(NCDXFBeacons[size_t(i)].Call);
    const int w = metrics.horizontalAdvance(call);
    Canvas.drawText(x - w / 2, y + 1 + metrics.ascent(), call);
  }
}

TBeaconsForm* BeaconsForm()
{
  return Instance();
}

void BeaconsCatProc()
{
  if (TBeaconsForm* form = BeaconsForm()) {
    form->GlobalCatProc();
  }
}

void RegisterBeaconsForm(std::function<TQZIniFile*()> MainSettingsOf, std::function<TQZIniFile*()> ViewSettingsOf,
                         TBeaconsPeer* Peer)
{
  RegisterFormClass(QStringLiteral("TBeaconsForm"), [MainSettingsOf, ViewSettingsOf, Peer](QWidget* Owner) {
    return new TBeaconsForm(MainSettingsOf ? MainSettingsOf() : nullptr, ViewSettingsOf ? ViewSettingsOf() : nullptr,
                            Peer, Owner);
  });
}
