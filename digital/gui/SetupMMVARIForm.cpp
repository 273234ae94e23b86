#include "digital/gui/SetupMMVARIForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SystemInfo.h"
#include "controls/gui/FloatSpinEditQZ.h"
#include "digital/DigitalTerminal.h"
#include "digital/gui/ChanelForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString PortSection = QStringLiteral("MMVariSetup");
constexpr int FixedPortChoices = 4;

QComboBox* NumberCombo(QWidget* Parent, std::initializer_list<int> Items, int Value)
{
  auto* combo = new QComboBox(Parent);
  for (const int item : Items) {
    combo->addItem(QString::number(item));
  }
  combo->setEditable(true);
  combo->setCurrentText(QString::number(Value));
  return combo;
}

QSpinBox* RangeEdit(QWidget* Parent, int Minimum, int Maximum, int Value)
{
  auto* edit = new QSpinBox(Parent);
  edit->setRange(Minimum, Maximum);
  edit->setValue(Value);
  return edit;
}

int ComboNumber(const QComboBox* Combo)
{
  return Combo->currentText().trimmed().toInt();
}

}  // namespace

QStringList MMVARIPortChoices()
{
  return {QStringLiteral("PTT via log"), QStringLiteral("FSK8250"), QStringLiteral("EXTFSK"),
          QStringLiteral("EXTFSK64")};
}

TSetupMMVARIForm::TSetupMMVARIForm(const TMMVARI& Control, QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("SetupMMVARIForm"));
  setWindowTitle(QStringLiteral("Setup MMVARI"));
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(ClockGroup(Control));
  left->addWidget(SquelchGroups(Control));
  auto* right = new QVBoxLayout;
  right->addWidget(SoundGroups(Control));
  right->addWidget(PortGroup());
  columns->addLayout(left);
  columns->addLayout(right);
  layout->addLayout(columns);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (Store()) {
      accept();
    }
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QWidget* TSetupMMVARIForm::ClockGroup(const TMMVARI& Control)
{
  auto* group = new QGroupBox(QStringLiteral("Clock, Hz"), this);
  auto* form = new QFormLayout(group);
  ClockCombo = NumberCombo(group, {11025, 12000, 6000, 8000, 16000, 18000, 22050, 24000, 44100, 48000},
                           int(std::lround(Control.dblSampleFreq())));
  TxOffsetEdit = new TFloatSpinEditQZ(group);
  TxOffsetEdit->SetIncrement(1.0);
  TxOffsetEdit->SetValue(Control.dblTxOffset());
  form->addRow(QStringLiteral("RX"), ClockCombo);
  form->addRow(QStringLiteral("TX offset"), TxOffsetEdit);
  return group;
}

QWidget* TSetupMMVARIForm::SquelchGroups(const TMMVARI& Control)
{
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* atc = new QGroupBox(QStringLiteral("ATC"), box);
  auto* atcForm = new QFormLayout(atc);
  ATCLevelEdit = RangeEdit(atc, 3, 20, Control.wSQLevel(0));
  ATCLevelEdit->setSuffix(QStringLiteral(" dB"));
  ATCRangeCombo = NumberCombo(atc, {15000, 25000, 40000, 50000}, Control.dwATC());
  atcForm->addRow(QStringLiteral("Sense level(S/N)"), ATCLevelEdit);
  atcForm->addRow(QStringLiteral("Max range +/- (ppm)"), ATCRangeCombo);
  auto* afc = new QGroupBox(QStringLiteral("AFC"), box);
  auto* afcForm = new QFormLayout(afc);
  AFCLevelEdit = RangeEdit(afc, 3, 20, Control.wAFCLevel());
  AFCWidthCombo = NumberCombo(afc, {0, 25, 50, 100, 150, 200, 300, 500, 1000, 2000}, Control.wAFCWidth());
  afcForm->addRow(QStringLiteral("Sense level(S/N)"), AFCLevelEdit);
  afcForm->addRow(QStringLiteral("FREQ width +/- (Hz)"), AFCWidthCombo);
  auto* mfsk = new QGroupBox(QStringLiteral("MFSK"), box);
  auto* mfskLayout = new QVBoxLayout(mfsk);
  CenterMFSKCheck = new QCheckBox(QStringLiteral("Handling center frequency"), mfsk);
  CenterMFSKCheck->setChecked(Control.bTreatCenterMFSK());
  MetricSqCheck = new QCheckBox(QStringLiteral("Use metric level squelch"), mfsk);
  MetricSqCheck->setChecked(Control.bMetricSqMFSK());
  mfskLayout->addWidget(CenterMFSKCheck);
  mfskLayout->addWidget(MetricSqCheck);
  auto* hpf = new QGroupBox(QStringLiteral("HPF (DC ingredients cutter)"), box);
  auto* hpfLayout = new QVBoxLayout(hpf);
  HPFCheck = new QCheckBox(QStringLiteral("Use HPF"), hpf);
  HPFCheck->setChecked(Control.bHPF());
  hpfLayout->addWidget(HPFCheck);
  for (QWidget* group : {static_cast<QWidget*>(atc), static_cast<QWidget*>(afc), static_cast<QWidget*>(mfsk),
                         static_cast<QWidget*>(hpf)}) {
    layout->addWidget(group);
  }
  return box;
}

QWidget* TSetupMMVARIForm::SoundGroups(const TMMVARI& Control)
{
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* gain = new QGroupBox(QStringLiteral("Digital output level"), box);
  auto* gainLayout = new QHBoxLayout(gain);
  ModGainBar = new QSlider(Qt::Horizontal, gain);
  ModGainBar->setRange(0, 32767);
  ModGainBar->setValue(Control.wModGain());
  auto* gainValue = new QLabel(QString::number(Control.wModGain()), gain);
  gainValue->setMinimumWidth(40);
  connect(ModGainBar, &QSlider::valueChanged, gainValue, [gainValue](int V) { gainValue->setNum(V); });
  gainLayout->addWidget(new QLabel(QStringLiteral("Min"), gain));
  gainLayout->addWidget(ModGainBar, 1);
  gainLayout->addWidget(new QLabel(QStringLiteral("Max"), gain));
  gainLayout->addWidget(gainValue);
  auto* fifo = new QGroupBox(QStringLiteral("Sound card FIFO"), box);
  auto* fifoForm = new QFormLayout(fifo);
  RxFIFOCombo = NumberCombo(fifo, {4, 6, 8, 12, 16, 20, 24, 32}, Control.wSoundRxFIFO());
  TxFIFOCombo = NumberCombo(fifo, {4, 6, 8, 12, 16, 20, 24, 32}, Control.wSoundTxFIFO());
  fifoForm->addRow(QStringLiteral("RX"), RxFIFOCombo);
  fifoForm->addRow(QStringLiteral("TX"), TxFIFOCombo);
  auto* chanel = new QGroupBox(QStringLiteral("Sound Chanel"), box);
  auto* chanelLayout = new QHBoxLayout(chanel);
  const char* const chanels[] = {"Mono", "Left", "Right"};
  for (int i = 0; i < 3; ++i) {
    ChanelButtons[size_t(i)] = new QRadioButton(QLatin1String(chanels[i]), chanel);
    ChanelButtons[size_t(i)]->setChecked(Control.wSoundCH() == i);
    chanelLayout->addWidget(ChanelButtons[size_t(i)]);
  }
  auto* loop = new QGroupBox(QStringLiteral("LoopBack"), box);
  auto* loopLayout = new QHBoxLayout(loop);
  auto* internal = new QRadioButton(QStringLiteral("Internal"), loop);
  LoopExternalButton = new QRadioButton(QStringLiteral("External (full-duplex)"), loop);
  (Control.bLoopExternal() ? LoopExternalButton : internal)->setChecked(true);
  loopLayout->addWidget(internal);
  loopLayout->addWidget(LoopExternalButton);
  for (QWidget* group : {static_cast<QWidget*>(gain), static_cast<QWidget*>(fifo), static_cast<QWidget*>(chanel),
                         static_cast<QWidget*>(loop)}) {
    layout->addWidget(group);
  }
  return box;
}

QWidget* TSetupMMVARIForm::PortGroup()
{
  auto* group = new QGroupBox(QStringLiteral("MMVari Setup"), this);
  auto* form = new QFormLayout(group);
  const TQZIniFile* main = MainIniFile();
  QStringList ports;
  GetComPortList(ports,
                 main == nullptr || main->ReadBool(QStringLiteral("AutoCOMList"), QStringLiteral("AutoCOM"), true));
  PortCombo = new QComboBox(group);
  PortCombo->addItems(MMVARIPortChoices() + ports);
  const TQZIniFile* view = ViewIniFile();
  const QString port = view != nullptr
                           ? view->ReadString(PortSection, QStringLiteral("MMVariPort"), MMVARIPortChoices().first())
                           : MMVARIPortChoices().first();
  PortCombo->setCurrentIndex(std::max(0, int(PortCombo->findText(port))));
  FStoredPTTLine = view != nullptr ? view->ReadInteger(PortSection, QStringLiteral("MMVariPTTLine"), 0) : 0;
  PTTLineCombo = new QComboBox(group);
  PTTLineCombo->addItems({QStringLiteral("RTS"), QStringLiteral("DTR"), QStringLiteral("Both")});
  form->addRow(QStringLiteral("COM port"), PortCombo);
  form->addRow(QStringLiteral("PTT line"), PTTLineCombo);
  connect(PortCombo, &QComboBox::currentIndexChanged, this, [this] { PortChanged(); });
  PortChanged();
  return group;
}

void TSetupMMVARIForm::PortChanged()
{
  // Only a real serial port has keying lines to choose.
  const bool realPort = PortCombo->currentIndex() >= FixedPortChoices;
  PTTLineCombo->setEnabled(realPort);
  PTTLineCombo->setCurrentIndex(realPort ? std::clamp(FStoredPTTLine, 0, 2) : -1);
}

TMMVARISetupValues TSetupMMVARIForm::Values() const
{
  TMMVARISetupValues values;
  values.SampleBase = ClockCombo->currentText().trimmed().toDouble();
  values.TxOffest = TxOffsetEdit->Value();
  values.SQLevel = ATCLevelEdit->value();
  values.ATCMaxRange = ComboNumber(ATCRangeCombo);
  values.AFCLevel = AFCLevelEdit->value();
  values.AFCWidth = ComboNumber(AFCWidthCombo);
  values.SoundRxFIFO = ComboNumber(RxFIFOCombo);
  values.SoundTxFIFO = ComboNumber(TxFIFOCombo);
  for (int i = 0; i < 3; ++i) {
    if (ChanelButtons[size_t(i)]->isChecked()) {
      values.SoundCH = i;
    }
  }
  values.HPF = HPFCheck->isChecked();
  values.TreatCenterMFSK = CenterMFSKCheck->isChecked();
  values.MetricSqMFSK = MetricSqCheck->isChecked();
  values.ModGain = ModGainBar->value();
  values.LoopExternal = LoopExternalButton->isChecked();
  return values;
}

bool TSetupMMVARIForm::Store()
{
  TQZIniFile file(MMVARIIniFileName());
  file.SaveWhenExit = false;
  if (!StoreMMVARISetup(file, Values())) {
    return false;
  }
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteString(PortSection, QStringLiteral("MMVariPort"), PortCombo->currentText());
    view->WriteInteger(PortSection, QStringLiteral("MMVariPTTLine"), std::max(0, PTTLineCombo->currentIndex()));
  }
  return true;
}

void ShowSetupMMVARI(QWidget* Parent)
{
  const TMMVARI* control = OpenMMVARIControl();
  TDigitalTerminal* terminal = DigitalTerminal();
  if (control == nullptr || terminal == nullptr) {
    return;
  }
  TSetupMMVARIForm dialog(*control, Parent);
  if (dialog.exec() == QDialog::Accepted) {
    terminal->CloseEngine();
    terminal->OpenEngine();
  }
}
