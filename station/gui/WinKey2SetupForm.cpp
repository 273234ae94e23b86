#include "station/gui/WinKey2SetupForm.h"

#include "station/WinKey2.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/SystemInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {

const QStringList KeyerModes = {QStringLiteral("Iambic A"), QStringLiteral("Iambic B"), QStringLiteral("Uitimatic"),
                                QStringLiteral("Bug Mode")};
const QStringList ToneFrequencies = {"4000", "2000", "1333", "1000", "800", "666", "571", "500", "444", "400"};
const QStringList WordSpaces = {"1.0", "1.33", "1.66", "2.0"};
const QStringList PaddleOperations = {QStringLiteral("Normal"), QStringLiteral("Dahs with both paddles pressed"),
                                      QStringLiteral("Dits with both paddles pressed")};

QString Milliseconds(int Position)
{
  return QString::number(Position) + QStringLiteral(" ms.");
}
QString Wpm(int Position)
{
  return QString::number(Position) + QStringLiteral(" WPM");
}
QString Percent(int Position)
{
  return QString::number(Position) + QStringLiteral(" %");
}

QComboBox* NewComboBox(QWidget* Parent, const QString& Name, const QStringList& Items)
{
  auto* box = new QComboBox(Parent);
  box->setObjectName(Name);
  box->addItems(Items);
  return box;
}

QCheckBox* NewCheckBox(QWidget* Parent, const QString& Caption, const QString& Name)
{
  auto* box = new QCheckBox(Caption, Parent);
  box->setObjectName(Name);
  return box;
}

// Selects Text, or the first item when the list does not hold it.
void SelectText(QComboBox* Box, const QString& Text)
{
  Box->setCurrentIndex(qMax(0, Box->findText(Text)));
}

}  // namespace

TWinKey2SetupForm::TWinKey2SetupForm(QWidget* Owner, int NumberRadio)
    : QDialog(Owner),
      FNumberRadio(NumberRadio),
      FWinkeySetupFile(std::make_unique<TQZIniFile>(WinKeySetupFileName(NumberRadio)))
{
  setWindowTitle(QStringLiteral("WinKey2 setup"));
  setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);

  auto* left = new QFormLayout;
  COMPortComboBox = NewComboBox(this, QStringLiteral("COMPortComboBox"), {});
  KeyerModeComboBox = NewComboBox(this, QStringLiteral("KeyerModeComboBox"), KeyerModes);
  ToneFreqComboBox = NewComboBox(this, QStringLiteral("ToneFreqComboBox"), ToneFrequencies);
  WordspaceComboBox = NewComboBox(this, QStringLiteral("WordspaceComboBox"), WordSpaces);
  PaddleOperationComboBox = NewComboBox(this, QStringLiteral("PaddleOperationComboBox"), PaddleOperations);
  AutoCOMCheckBox = NewCheckBox(this, QStringLiteral("Auto COM list"), QStringLiteral("AutoCOMCheckBox"));
  left->addRow(QStringLiteral("COM port"), COMPortComboBox);
  left->addRow(QString(), AutoCOMCheckBox);
  left->addRow(QStringLiteral("Keyer mode"), KeyerModeComboBox);
  left->addRow(QStringLiteral("Sidetone, Hz"), ToneFreqComboBox);
  left->addRow(QStringLiteral("Wordspace"), WordspaceComboBox);
  left->addRow(QStringLiteral("Paddle priority"), PaddleOperationComboBox);
  PTTEnabledCheckBox = NewCheckBox(this, QStringLiteral("PTT enabled"), QStringLiteral("PTTEnabledCheckBox"));
  SidetoneEnabledCheckBox =
      NewCheckBox(this, QStringLiteral("Sidetone enabled"), QStringLiteral("SidetoneEnabledCheckBox"));
  PaddleOnlySidetoneCheckBox =
      NewCheckBox(this, QStringLiteral("Paddle only sidetone"), QStringLiteral("PaddleOnlySidetoneCheckBox"));
  SwitchPaddlesCheckBox = NewCheckBox(this, QStringLiteral("Switch paddles"), QStringLiteral("SwitchPaddlesCheckBox"));
  ContestWordspaceCheckBox =
      NewCheckBox(this, QStringLiteral("Contest wordspace"), QStringLiteral("ContestWordspaceCheckBox"));
  AutoSpaceOnCheckBox = NewCheckBox(this, QStringLiteral("Auto space"), QStringLiteral("AutoSpaceOnCheckBox"));
  AnalogSpeedControlCheckBox =
      NewCheckBox(this, QStringLiteral("Speed from the knob"), QStringLiteral("AnalogSpeedControlCheckBox"));
  DisablePaddleMemoryCheckBox =
      NewCheckBox(this, QStringLiteral("Disable paddle memory"), QStringLiteral("DisablePaddleMemoryCheckBox"));
  for (QCheckBox* box :
       {PTTEnabledCheckBox, SidetoneEnabledCheckBox, PaddleOnlySidetoneCheckBox, SwitchPaddlesCheckBox,
        ContestWordspaceCheckBox, AutoSpaceOnCheckBox, AnalogSpeedControlCheckBox, DisablePaddleMemoryCheckBox}) {
    left->addRow(QString(), box);
  }

  auto* right = new QFormLayout;
  PTTLeadDelayTrackBar = AddTrackBar(right, QStringLiteral("PTT lead"), QStringLiteral("PTTLeadDelayTrackBar"), 0, 250,
                                     [](int P) { return Milliseconds(P * 10); });
  PTTTailDelayTrackBar = AddTrackBar(right, QStringLiteral("PTT tail"), QStringLiteral("PTTTailDelayTrackBar"), 0, 250,
                                     [](int P) { return Milliseconds(P * 10); });
  SpeedPotMaxTrackBar =
      AddTrackBar(right, QStringLiteral("Speed pot max"), QStringLiteral("SpeedPotMaxTrackBar"), 5, 99, Wpm);
  SpeedPotMinTrackBar =
      AddTrackBar(right, QStringLiteral("Speed pot min"), QStringLiteral("SpeedPotMinTrackBar"), 5, 99, Wpm);
  FarnsworthSpeedTrackBar =
      AddTrackBar(right, QStringLiteral("Farnsworth speed"), QStringLiteral("FarnsworthSpeedTrackBar"), 5, 99, Wpm);
  DitDahRatioTrackBar =
      AddTrackBar(right, QStringLiteral("Dit/Dah ratio"), QStringLiteral("DitDahRatioTrackBar"), 33, 66,
                  [](int P) { return QStringLiteral("1:") + QString::number(P * 6 / 100.0, 'g', 4); });
  DitDahWeightTrackBar = AddTrackBar(right, QStringLiteral("Weight"), QStringLiteral("DitDahWeightTrackBar"), 10, 90,
                                     [](int P) { return Percent(P * 2 - 100); });
  FirstExtensionTrackBar = AddTrackBar(right, QStringLiteral("First extension"),
                                       QStringLiteral("FirstExtensionTrackBar"), 0, 250, Milliseconds);
  KeyingCompensationTrackBar = AddTrackBar(right, QStringLiteral("Keying compensation"),
                                           QStringLiteral("KeyingCompensationTrackBar"), 0, 250, Milliseconds);
  PaddleSwitchpointTrackBar = AddTrackBar(right, QStringLiteral("Paddle switchpoint"),
                                          QStringLiteral("PaddleSwitchpointTrackBar"), 10, 90, Percent);

  // The knob range stays ordered: each end drags the other along.
  connect(SpeedPotMaxTrackBar, &QSlider::valueChanged, this, [this](int Max) {
    if (Max < SpeedPotMinTrackBar->value()) {
      SpeedPotMinTrackBar->setValue(Max);
    }
  });
  connect(SpeedPotMinTrackBar, &QSlider::valueChanged, this, [this](int Min) {
    if (Min > SpeedPotMaxTrackBar->value()) {
      SpeedPotMaxTrackBar->setValue(Min);
    }
  });
  connect(AutoCOMCheckBox, &QCheckBox::toggled, this, [this] { FillPortList(COMPortComboBox->currentText()); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TWinKey2SetupForm::OKButtonClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addSpacing(16);
  columns->addLayout(right);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(buttons);

  TWinKeySettings settings;
  settings.Read(*FWinkeySetupFile);
  ShowSettings(settings);
}

TWinKey2SetupForm::~TWinKey2SetupForm() = default;

QSlider* TWinKey2SetupForm::AddTrackBar(QFormLayout* Layout, const QString& Caption, const QString& Name, int Min,
                                        int Max, std::function<QString(int)> Format)
{
  auto* bar = new QSlider(Qt::Horizontal, this);
  bar->setObjectName(Name);
  bar->setRange(Min, Max);
  bar->setMinimumWidth(200);
  auto* value = new QLabel(Format(Min), this);
  value->setObjectName(Name + QStringLiteral("Label"));
  value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("2500 ms.")));
  connect(bar, &QSlider::valueChanged, value, [value, Format](int Position) { value->setText(Format(Position)); });
  auto* row = new QHBoxLayout;
  row->addWidget(bar, 1);
  row->addWidget(value);
  Layout->addRow(Caption, row);
  return bar;
}

void TWinKey2SetupForm::FillPortList(const QString& Selected)
{
  QStringList names;
  GetComPortList(names, AutoCOMCheckBox->isChecked());
  if (!names.contains(Selected)) {
    // A stored port that is absent now stays selectable, so OK keeps it.
    names.prepend(Selected);
  }
  COMPortComboBox->clear();
  COMPortComboBox->addItems(names);
  SelectText(COMPortComboBox, Selected);
}

void TWinKey2SetupForm::ShowSettings(const TWinKeySettings& S)
{
  AutoCOMCheckBox->blockSignals(true);
  AutoCOMCheckBox->setChecked(S.AutoCOM);
  AutoCOMCheckBox->blockSignals(false);
  FillPortList(S.PortName);
  SelectText(KeyerModeComboBox, S.KeyerMode);
  ToneFreqComboBox->setCurrentIndex(S.ToneIndex);
  WordspaceComboBox->setCurrentIndex(S.WordspaceIndex);
  PaddleOperationComboBox->setCurrentIndex(S.PaddleOperationIndex);
  PTTEnabledCheckBox->setChecked(S.PTTEnabled);
  SidetoneEnabledCheckBox->setChecked(S.SidetoneEnabled);
  PaddleOnlySidetoneCheckBox->setChecked(S.PaddleOnlySidetone);
  SwitchPaddlesCheckBox->setChecked(S.SwitchPaddles);
  ContestWordspaceCheckBox->setChecked(S.ContestWordspace);
  AutoSpaceOnCheckBox->setChecked(S.AutoSpace);
  AnalogSpeedControlCheckBox->setChecked(S.AnalogSpeedControl);
  DisablePaddleMemoryCheckBox->setChecked(S.DisablePaddleMemory);
  PTTLeadDelayTrackBar->setValue(S.PTTLead);
  PTTTailDelayTrackBar->setValue(S.PTTTail);
  // Both ends set without dragging each other, as stored.
  SpeedPotMinTrackBar->blockSignals(true);
  SpeedPotMaxTrackBar->blockSignals(true);
  SpeedPotMaxTrackBar->setValue(S.SpeedPotMax);
  SpeedPotMinTrackBar->setValue(S.SpeedPotMin);
  SpeedPotMinTrackBar->blockSignals(false);
  SpeedPotMaxTrackBar->blockSignals(false);
  FarnsworthSpeedTrackBar->setValue(S.Farnsworth);
  DitDahRatioTrackBar->setValue(S.DitDahRatio);
  DitDahWeightTrackBar->setValue(S.Weight);
  FirstExtensionTrackBar->setValue(S.FirstExtension);
  KeyingCompensationTrackBar->setValue(S.KeyingCompensation);
  PaddleSwitchpointTrackBar->setValue(S.PaddleSwitchpoint);
  // Labels of bars whose value did not change still show the position.
  for (QSlider* bar : findChildren<QSlider*>()) {
    emit bar->valueChanged(bar->value());
  }
}

TWinKeySettings TWinKey2SetupForm::ShownSettings() const
{
  TWinKeySettings S;
  S.PortName = COMPortComboBox->currentText();
  S.KeyerMode = KeyerModeComboBox->currentText();
  S.ToneIndex = ToneFreqComboBox->currentIndex();
  S.WordspaceIndex = WordspaceComboBox->currentIndex();
  S.PaddleOperationIndex = PaddleOperationComboBox->currentIndex();
  S.AutoCOM = AutoCOMCheckBox->isChecked();
  S.PTTEnabled = PTTEnabledCheckBox->isChecked();
  S.SidetoneEnabled = SidetoneEnabledCheckBox->isChecked();
  S.PaddleOnlySidetone = PaddleOnlySidetoneCheckBox->isChecked();
  S.SwitchPaddles = SwitchPaddlesCheckBox->isChecked();
  S.ContestWordspace = ContestWordspaceCheckBox->isChecked();
  S.AutoSpace = AutoSpaceOnCheckBox->isChecked();
  S.AnalogSpeedControl = AnalogSpeedControlCheckBox->isChecked();
  S.DisablePaddleMemory = DisablePaddleMemoryCheckBox->isChecked();
  S.PTTLead = PTTLeadDelayTrackBar->value();
  S.PTTTail = PTTTailDelayTrackBar->value();
  S.SpeedPotMax = SpeedPotMaxTrackBar->value();
  S.SpeedPotMin = SpeedPotMinTrackBar->value();
  S.Farnsworth = FarnsworthSpeedTrackBar->value();
  S.DitDahRatio = DitDahRatioTrackBar->value();
  S.Weight = DitDahWeightTrackBar->value();
  S.FirstExtension = FirstExtensionTrackBar->value();
  S.KeyingCompensation = KeyingCompensationTrackBar->value();
  S.PaddleSwitchpoint = PaddleSwitchpointTrackBar->value();
  return S;
}

void TWinKey2SetupForm::OKButtonClick()
{
  ShownSettings().Write(*FWinkeySetupFile);
  // A failed save keeps the window open, so the settings are not lost.
  if (!FWinkeySetupFile->SaveAnyWay()) {
    MSG(QStringLiteral("Can not save ") + WinKeySetupFileName(FNumberRadio), QStringLiteral("Error"));
    return;
  }
  accept();
}

bool ShowWinKey2Setup(QWidget* Owner, int NumberRadio)
{
  TWinKey2SetupForm form(Owner, NumberRadio);
  return form.exec() == QDialog::Accepted;
}
