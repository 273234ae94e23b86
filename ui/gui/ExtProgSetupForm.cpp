#include "ui/gui/ExtProgSetupForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/SystemInfo.h"
#include "station/Trx.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

template <typename T>
T* Named(T* Widget, const QString& Name)
{
  Widget->setObjectName(Name);
  return Widget;
}

QSpinBox* PortBox(QWidget* Parent, const QString& Name)
{
  auto* box = Named(new QSpinBox(Parent), Name);
  box->setRange(1, 65535);
  return box;
}

// Runs Use on the settings that keep the auto-start flag for ViewName: the
// live store of the current view, or the named view's file.
template <typename F>
void WithAutoStartView(TQZIniFile& CurrentView, const QString& ViewName, F Use)
{
  const QString file = AutoStartViewFile(ViewName, CurrentView.FileName());
  if (file == CurrentView.FileName()) {
    Use(CurrentView);
    return;
  }
  TQZIniFile view(file);
  Use(view);
  view.SaveIfChanged();
}

}  // namespace

TExtProgSetupFrame::TExtProgSetupFrame(const TExtProgPageLayout& Layout, QWidget* Parent)
    : QWidget(Parent), FLayout(Layout)
{
  setObjectName(Layout.FrameName);
  auto* layout = new QVBoxLayout(this);
  if (!FLayout.FileFilter.isEmpty()) {
    layout->addWidget(ProgramBox());
  }
  layout->addWidget(LinkBox());
  if (FLayout.HasUdp) {
    layout->addWidget(UdpBox());
  }
  layout->addStretch();
}

QWidget* TExtProgSetupFrame::ProgramBox()
{
  auto* box = new QGroupBox(QStringLiteral("Program"), this);
  auto* form = new QFormLayout(box);
  auto* row = new QHBoxLayout;
  ExePathEdit = Named(new QLineEdit(box), QStringLiteral("ExePathEdit"));
  ExePathEdit->setPlaceholderText(FLayout.DefaultFile);
  ExePathEdit->setMinimumWidth(320);
  auto* browse = Named(new QPushButton(QStringLiteral("..."), box), QStringLiteral("ExePathButton"));
  browse->setFixedWidth(32);
  connect(browse, &QPushButton::clicked, this, &TExtProgSetupFrame::BrowseProgram);
  row->addWidget(ExePathEdit);
  row->addWidget(browse);
  form->addRow(QStringLiteral("Path"), row);
  ExeParamEdit = Named(new QLineEdit(box), QStringLiteral("ExeParamEdit"));
  form->addRow(QStringLiteral("Parameters"), ExeParamEdit);
  if (FLayout.HasProgramOptions) {
    AutoCloseCheckBox =
        Named(new QCheckBox(QStringLiteral("Close program when stop use"), box), QStringLiteral("AutoCloseCheckBox"));
    StayOnTopCheckBox = Named(new QCheckBox(QStringLiteral("Stay on top"), box), QStringLiteral("StayOnTopCheckBox"));
    CheckAlreadyRunCheckBox = Named(new QCheckBox(QStringLiteral("Do not run if already running"), box),
                                    QStringLiteral("CheckAlreadyRunCheckBox"));
    form->addRow(AutoCloseCheckBox);
    form->addRow(StayOnTopCheckBox);
    form->addRow(CheckAlreadyRunCheckBox);
  }
  return box;
}

QWidget* TExtProgSetupFrame::LinkBox()
{
  auto* box = new QGroupBox(QStringLiteral("Link"), this);
  auto* form = new QFormLayout(box);
  UseModeCheckBox = Named(new QCheckBox(FLayout.ModeCaption, box), QStringLiteral("UseModeCheckBox"));
  form->addRow(UseModeCheckBox);
  if (!FLayout.FreqCaption.isEmpty()) {
    UseFreqCheckBox = Named(new QCheckBox(FLayout.FreqCaption, box), QStringLiteral("UseFreqCheckBox"));
    form->addRow(UseFreqCheckBox);
  }
  auto* viewRow = new QHBoxLayout;
  ViewComboBox = Named(new QComboBox(box), QStringLiteral("ViewComboBox"));
  QStringList views;
  ListGeneralViews(views);
  ViewComboBox->addItems(views);
  AutoStartCheckBox = Named(new QCheckBox(QStringLiteral("Auto start"), box), QStringLiteral("AutoStartCheckBox"));
  connect(ViewComboBox, &QComboBox::currentIndexChanged, this, &TExtProgSetupFrame::ShowAutoStart);
  viewRow->addWidget(ViewComboBox, 1);
  viewRow->addWidget(AutoStartCheckBox);
  form->addRow(QStringLiteral("View"), viewRow);
  RadioModeComboBox = Named(new QComboBox(box), QStringLiteral("RadioModeComboBox"));
  RadioModeComboBox->addItems(ExtProgRadioModes());
  form->addRow(QStringLiteral("Radio mode"), RadioModeComboBox);
  CustomCATCommandEdit = Named(new QLineEdit(box), QStringLiteral("CustomCATCommandEdit"));
  form->addRow(CustomCATCommandEdit);
  // The custom command means something only with the custom mode.
  const auto showCustom = [this] {
    CustomCATCommandEdit->setVisible(RadioModeComboBox->currentText() == ExtProgCustomRadioMode);
  };
  connect(RadioModeComboBox, &QComboBox::currentIndexChanged, this, showCustom);
  showCustom();
  if (FLayout.HasCATCommands) {
    BeforeOpenCATCommandEdit = Named(new QLineEdit(box), QStringLiteral("BeforeOpenCATCommandEdit"));
    AfterCloseCATCommandEdit = Named(new QLineEdit(box), QStringLiteral("AfterCloseCATCommandEdit"));
    form->addRow(QStringLiteral("CAT command before open"), BeforeOpenCATCommandEdit);
    form->addRow(QStringLiteral("CAT command after close"), AfterCloseCATCommandEdit);
  }
  return box;
}

QWidget* TExtProgSetupFrame::UdpBox()
{
  auto* box = new QGroupBox(QStringLiteral("UDP"), this);
  auto* form = new QFormLayout(box);
  InterfaceGroup = new QButtonGroup(box);
  auto* interfaces = new QHBoxLayout;
  const QStringList captions = {QStringLiteral("Any"), QStringLiteral("Local host"),
                                QStringLiteral("Ethernet (") + GetLocalIPAddress() + QLatin1Char(')')};
  for (int i = 0; i < captions.size(); ++i) {
    auto* button = new QRadioButton(captions[i], box);
    InterfaceGroup->addButton(button, i);
    interfaces->addWidget(button);
  }
  form->addRow(QStringLiteral("Interface"), interfaces);
  PortEdit = PortBox(box, QStringLiteral("PortEdit"));
  form->addRow(QStringLiteral("Port"), PortEdit);
  if (FLayout.HasMulticast) {
    MulticastCheckBox = Named(new QCheckBox(QStringLiteral("Multicast"), box), QStringLiteral("MulticastCheckBox"));
    MulticastIPEdit = Named(new QLineEdit(box), QStringLiteral("MulticastIPEdit"));
    form->addRow(MulticastCheckBox, MulticastIPEdit);
  }
  if (FLayout.HasRebroadcast) {
    RebroadcastCheckBox =
        Named(new QCheckBox(QStringLiteral("Rebroadcast"), box), QStringLiteral("RebroadcastCheckBox"));
    auto* row = new QHBoxLayout;
    RebroadcastIPEdit = Named(new QLineEdit(box), QStringLiteral("RebroadcastIPEdit"));
    RebroadcastPortEdit = PortBox(box, QStringLiteral("RebroadcastPortEdit"));
    row->addWidget(RebroadcastIPEdit, 1);
    row->addWidget(RebroadcastPortEdit);
    form->addRow(RebroadcastCheckBox, row);
  }
  return box;
}

void TExtProgSetupFrame::BrowseProgram()
{
  const QString current = ExePathEdit->text().trimmed();
  const QString start = current.isEmpty() ? QDir::home().filePath(FLayout.DefaultFile) : current;
  const QString file = QFileDialog::getOpenFileName(this, FLayout.TabCaption, start,
                                                    FLayout.FileFilter + QStringLiteral(";;All files (*)"));
  if (!file.isEmpty()) {
    ExePathEdit->setText(QDir::toNativeSeparators(file));
  }
}

void TExtProgSetupFrame::ShowAutoStart()
{
  if (FCurrentView == nullptr) {
    return;
  }
  WithAutoStartView(*FCurrentView, ViewComboBox->currentText(), [this](TQZIniFile& View) {
    AutoStartCheckBox->setChecked(View.ReadBool(FLayout.Program, QStringLiteral("AutoStart"), false));
  });
}

void TExtProgSetupFrame::RestoreData(const TQZIniFile& MainIni, TQZIniFile& CurrentView)
{
  FCurrentView = &CurrentView;
  const TExtProgPageData data = ReadExtProgPage(MainIni, FLayout);
  if (ExePathEdit != nullptr) {
    ExePathEdit->setText(data.ExePath);
    ExeParamEdit->setText(data.ExeParam);
  }
  if (AutoCloseCheckBox != nullptr) {
    AutoCloseCheckBox->setChecked(data.AutoClose);
    StayOnTopCheckBox->setChecked(data.StayOnTop);
    CheckAlreadyRunCheckBox->setChecked(data.CheckAlreadyRun);
  }
  UseModeCheckBox->setChecked(data.UseMode);
  if (UseFreqCheckBox != nullptr) {
    UseFreqCheckBox->setChecked(data.UseFreq);
  }
  const int view = ViewComboBox->findText(data.ViewName);
  ViewComboBox->setCurrentIndex(view < 0 ? 0 : view);
  ShowAutoStart();
  const int mode = RadioModeComboBox->findText(data.RadioMode);
  RadioModeComboBox->setCurrentIndex(mode < 0 ? 0 : mode);
  CustomCATCommandEdit->setText(data.CustomCATCommand);
  if (BeforeOpenCATCommandEdit != nullptr) {
    BeforeOpenCATCommandEdit->setText(data.BeforeOpenCATCommand);
    AfterCloseCATCommandEdit->setText(data.AfterCloseCATCommand);
  }
  if (InterfaceGroup != nullptr) {
    QAbstractButton* button = InterfaceGroup->button(data.Interface);
    (button != nullptr ? button : InterfaceGroup->button(0))->setChecked(true);
    PortEdit->setValue(data.Port);
  }
  if (MulticastCheckBox != nullptr) {
    MulticastCheckBox->setChecked(data.MulticastUDP);
    MulticastIPEdit->setText(data.MulticastUDPIP);
  }
  if (RebroadcastCheckBox != nullptr) {
    RebroadcastCheckBox->setChecked(data.RebroadcastUDP);
    RebroadcastIPEdit->setText(data.RebroadcastUDPIP);
    RebroadcastPortEdit->setValue(data.RebroadcastUDPPort);
  }
}

void TExtProgSetupFrame::SaveData(TQZIniFile& MainIni) const
{
  TExtProgPageData data;
  if (ExePathEdit != nullptr) {
    data.ExePath = ExePathEdit->text().trimmed();
    data.ExeParam = ExeParamEdit->text();
  }
  if (AutoCloseCheckBox != nullptr) {
    data.AutoClose = AutoCloseCheckBox->isChecked();
    data.StayOnTop = StayOnTopCheckBox->isChecked();
    data.CheckAlreadyRun = CheckAlreadyRunCheckBox->isChecked();
  }
  data.UseMode = UseModeCheckBox->isChecked();
  data.UseFreq = UseFreqCheckBox != nullptr && UseFreqCheckBox->isChecked();
  data.ViewName = ViewComboBox->currentText();
  data.RadioMode = RadioModeComboBox->currentText();
  data.CustomCATCommand = CustomCATCommandEdit->text();
  if (BeforeOpenCATCommandEdit != nullptr) {
    data.BeforeOpenCATCommand = BeforeOpenCATCommandEdit->text();
    data.AfterCloseCATCommand = AfterCloseCATCommandEdit->text();
  }
  if (InterfaceGroup != nullptr) {
    data.Interface = InterfaceGroup->checkedId();
    data.Port = PortEdit->value();
  }
  if (MulticastCheckBox != nullptr) {
    data.MulticastUDP = MulticastCheckBox->isChecked();
    data.MulticastUDPIP = MulticastIPEdit->text().trimmed();
  }
  if (RebroadcastCheckBox != nullptr) {
    data.RebroadcastUDP = RebroadcastCheckBox->isChecked();
    data.RebroadcastUDPIP = RebroadcastIPEdit->text().trimmed();
    data.RebroadcastUDPPort = RebroadcastPortEdit->value();
  }
  WriteExtProgPage(MainIni, FLayout, data);
  const bool autoStart = AutoStartCheckBox->isChecked();
  WithAutoStartView(*FCurrentView, data.ViewName, [this, autoStart](TQZIniFile& View) {
    View.WriteBool(FLayout.Program, QStringLiteral("AutoStart"), autoStart);
  });
}

TExtProgSetupForm::TExtProgSetupForm(TQZIniFile& MainIni, TQZIniFile& ViewIni, const QString& Program, QWidget* Parent)
    : QDialog(Parent), FMainIni(MainIni), FViewIni(ViewIni)
{
  setObjectName(QStringLiteral("ExtProgSetupForm"));
  setWindowTitle(QStringLiteral("Setup for external programs"));
  auto* layout = new QVBoxLayout(this);
  PageControl = Named(new QTabWidget(this), QStringLiteral("PageControl"));
  // Every program's tab in sight: the window is as wide as the tabs.
  PageControl->setUsesScrollButtons(false);
  for (const TExtProgPageLayout& page : ExtProgPageLayouts()) {
    auto* frame = new TExtProgSetupFrame(page, PageControl);
    frame->RestoreData(FMainIni, FViewIni);
    Frames.push_back(frame);
    PageControl->addTab(frame, page.TabCaption);
  }
  PageControl->setCurrentIndex(ExtProgPageIndex(Program));
  layout->addWidget(PageControl);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("Use Radio for external programs"), this));
  UseRadioComboBox = Named(new QComboBox(this), QStringLiteral("UseRadioComboBox"));
  UseRadioComboBox->addItems({QStringLiteral("Both"), QStringLiteral("Radio1"), QStringLiteral("Radio2")});
  UseRadioComboBox->setCurrentIndex(ReadExtProgRadio(FMainIni));
  bottom->addWidget(UseRadioComboBox);
  bottom->addStretch();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons->button(QDialogButtonBox::Save), &QPushButton::clicked, this, &TExtProgSetupForm::SaveAll);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  bottom->addWidget(buttons);
  layout->addLayout(bottom);
}

void TExtProgSetupForm::SaveAll()
{
  for (const TExtProgSetupFrame* frame : Frames) {
    frame->SaveData(FMainIni);
  }
  WriteExtProgRadio(FMainIni, UseRadioComboBox->currentIndex());
  FMainIni.SaveIfChanged();
  FViewIni.SaveIfChanged();
  if (TTrx* pair = Trx()) {
    for (int radio = 1; radio <= 2; ++radio) {
      if (TTrxData* data = pair->GetData(radio)) {
        data->CheckWorkWithExtProg();
      }
    }
  }
}

void TExtProgSetupForm::accept()
{
  SaveAll();
  QDialog::accept();
}
