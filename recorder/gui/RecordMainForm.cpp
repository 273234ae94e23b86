#include "recorder/gui/RecordMainForm.h"

#include "Utils/IniFile.h"
#include "Utils/gui/FormState.h"
#include "station/SoundDevices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("RecordMainForm");
const QString FormatKey = QStringLiteral("Recorder_PCMFormat");

// Disabled buttons are drawn faded.
void Fade(QWidget* Button, bool Enabled)
{
  Button->setEnabled(Enabled);
  auto* effect = new QGraphicsOpacityEffect(Button);
  effect->setOpacity(Enabled ? 1.0 : 0.2);
  Button->setGraphicsEffect(effect);
}

}  // namespace

TRecordMainForm::TRecordMainForm(const QString& WorkingFolder, QWidget* Parent)
    : QWidget(Parent, Qt::Tool),
      Engine(WorkingFolder),
      FSettings(std::make_unique<TQZIniFile>(WorkingFolder + QStringLiteral("INI/Recorder.ini")))
{
  setObjectName(QStringLiteral("RecordMainForm"));
  setWindowTitle(QStringLiteral("QsoRecorder"));
  BuildControls();
  BuildTray();
  Engine.Init();
  QStringList inputs;
  QStringList outputs;
  FillWaveInDevices(inputs);
  FillWaveOutDevices(outputs);
  RecDeviceComboBox->addItems(inputs);
  PlayDeviceComboBox->addItems(outputs);
  for (const TRecorderFormat& format : RecorderPCMFormats()) {
    FormatComboBox->addItem(format.Name);
  }
  SaveRestoreFormState(this, FSettings.get(), fsaCreate,
                       {QStringLiteral("RecDeviceComboBox.ItemIndex"), QStringLiteral("PlayDeviceComboBox.ItemIndex")});
  FormatComboBox->setCurrentIndex(FSettings->ReadInteger(Section, FormatKey, DefaultRecorderFormat));
  Engine.FormatIndex = FormatComboBox->currentIndex();
  Engine.RecDevice = RecDeviceComboBox->currentIndex();
  Engine.PlayDevice = PlayDeviceComboBox->currentIndex();
  connect(RecDeviceComboBox, &QComboBox::currentIndexChanged, this, [this](int Index) { Engine.RecDevice = Index; });
  connect(PlayDeviceComboBox, &QComboBox::currentIndexChanged, this, [this](int Index) { Engine.PlayDevice = Index; });
  connect(FormatComboBox, &QComboBox::currentIndexChanged, this, [this](int Index) {
    Engine.FormatIndex = Index;
    FSettings->WriteInteger(Section, FormatKey, Index);
    FSettings->SaveIfChanged();
  });
  Engine.OnStateChanged = [this] { ShowState(); };
  Engine.OnLevel = [this](qint64 PositionMs, int Level) { ShowLevel(PositionMs, Level); };
  Engine.OnLength = [this](qint64 LengthMs) {
    PositionGauge->setValue(0);
    PositionGauge->setMaximum(int(qMax<qint64>(1, LengthMs)));
  };
  ShowState();
}

TRecordMainForm::~TRecordMainForm()
{
  Engine.OnStateChanged = nullptr;
  Engine.OnLevel = nullptr;
  Engine.Notify = nullptr;
  SaveRestoreFormState(this, FSettings.get(), fsaDestroy,
                       {QStringLiteral("RecDeviceComboBox.ItemIndex"), QStringLiteral("PlayDeviceComboBox.ItemIndex")});
  FSettings->SaveIfChanged();
}

void TRecordMainForm::BuildControls()
{
  RecDeviceComboBox = new QComboBox(this);
  RecDeviceComboBox->setObjectName(QStringLiteral("RecDeviceComboBox"));
  PlayDeviceComboBox = new QComboBox(this);
  PlayDeviceComboBox->setObjectName(QStringLiteral("PlayDeviceComboBox"));
  FormatComboBox = new QComboBox(this);
  FormatComboBox->setObjectName(QStringLiteral("FormatComboBox"));
  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Record device:"), this), 0, 0);
  lists->addWidget(RecDeviceComboBox, 0, 1);
  lists->addWidget(new QLabel(QStringLiteral("Play device:"), this), 1, 0);
  lists->addWidget(PlayDeviceComboBox, 1, 1);
  lists->addWidget(new QLabel(QStringLiteral("Format:"), this), 2, 0);
  lists->addWidget(FormatComboBox, 2, 1);
  lists->setColumnStretch(1, 1);
  const auto button = [this](const char* Name, const QString& Caption, QStyle::StandardPixmap Icon) {
    auto* result = new QPushButton(style()->standardIcon(Icon), Caption, this);
    result->setObjectName(QLatin1String(Name));
    return result;
  };
  RecButton = button("RecButton", QStringLiteral("Rec"), QStyle::SP_DialogYesButton);
  PlayButton = button("PlayButton", QStringLiteral("Play"), QStyle::SP_MediaPlay);
  StopButton = button("StopButton", QStringLiteral("Stop"), QStyle::SP_MediaStop);
  PauseButton = button("PauseButton", QStringLiteral("Pause"), QStyle::SP_MediaPause);
  connect(RecButton, &QPushButton::clicked, this, [this] { Engine.Rec(); });
  connect(PlayButton, &QPushButton::clicked, this, [this] { Engine.Play(); });
  connect(StopButton, &QPushButton::clicked, this, [this] { Engine.Stop(); });
  connect(PauseButton, &QPushButton::clicked, this, [this] { Engine.Pause(); });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* item : {RecButton, PlayButton, StopButton, PauseButton}) {
    buttons->addWidget(item);
  }
  PositionGauge = new QProgressBar(this);
  PositionGauge->setObjectName(QStringLiteral("PositionGauge"));
  PositionGauge->setTextVisible(false);
  LevelProgressBar = new QProgressBar(this);
  LevelProgressBar->setObjectName(QStringLiteral("LevelProgressBar"));
  LevelProgressBar->setRange(0, 100);
  LevelProgressBar->setTextVisible(false);
  PosLabel = new QLabel(QStringLiteral("Position"), this);
  PosLabel->setObjectName(QStringLiteral("PosLabel"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(buttons);
  layout->addWidget(PositionGauge);
  layout->addWidget(LevelProgressBar);
  layout->addWidget(PosLabel);
  resize(380, 210);
}

void TRecordMainForm::BuildTray()
{
  PopupMenu = new QMenu(this);
  FStayOnTop = PopupMenu->addAction(QStringLiteral("Stay on top"));
  FStayOnTop->setCheckable(true);
  connect(FStayOnTop, &QAction::toggled, this, [this](bool On) {
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, On);
    if (visible) {
      show();
    }
  });
  FShowHide = PopupMenu->addAction(QStringLiteral("Show"), this, [this] { ToggleVisible(); });
  PopupMenu->addAction(QStringLiteral("Exit"), qApp, &QApplication::quit);
  FTray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_MediaVolume), this);
  FTray->setToolTip(QStringLiteral("QsoRecorder"));
  FTray->setContextMenu(PopupMenu);
  connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason Reason) {
    if (Reason == QSystemTrayIcon::Trigger) {
      ToggleVisible();
    }
  });
  FTray->show();
}

void TRecordMainForm::ToggleVisible()
{
  setVisible(!isVisible());
}

void TRecordMainForm::showEvent(QShowEvent* Event)
{
  ShowState();
  FShowHide->setText(QStringLiteral("Hide"));
  QWidget::showEvent(Event);
}

void TRecordMainForm::hideEvent(QHideEvent* Event)
{
  FShowHide->setText(QStringLiteral("Show"));
  QWidget::hideEvent(Event);
}

void TRecordMainForm::ShowState()
{
  const bool busy = Engine.Busy();
  FormatComboBox->setEnabled(!busy);
  Fade(RecButton, !busy);
  Fade(PlayButton, !busy && QFile::exists(Engine.RecFile()));
  Fade(PauseButton, busy);
  Fade(StopButton, busy);
  PositionGauge->setEnabled(Engine.Playing());
  if (!busy) {
    PosLabel->setText(QStringLiteral("Position"));
    PositionGauge->setValue(0);
  }
  if (isVisible()) {
    (busy ? StopButton : PlayButton)->setFocus();
  }
}

void TRecordMainForm::ShowLevel(qint64 PositionMs, int Level)
{
  if (!Engine.Busy()) {
    return;
  }
  PosLabel->setText(RecorderTimeText(PositionMs));
  LevelProgressBar->setValue(Level);
  if (Engine.Playing()) {
    PositionGauge->setValue(int(qMin<qint64>(PositionMs, PositionGauge->maximum())));
  }
}
