#include "digital/gui/RadioSpectrumForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/FFTPanelQZ.h"
#include "digital/gui/ColorFFTForm.h"
#include "station/SoundDevices.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int DefaultWaterfallSpeed = 7;
constexpr int MaxBaseFreq = 2799;

TRadioSpectrumForm*& Instance()
{
  static TRadioSpectrumForm* form = nullptr;
  return form;
}

const QStringList& PropList()
{
  static const QStringList list = {QStringLiteral("ShowAsSpectrumMenu.Checked"),
                                   QStringLiteral("ShowAsWaterfallMenu.Checked"),
                                   QStringLiteral("NoShowRigFreqMenu.Checked")};
  return list;
}

}  // namespace

TRadioSpectrumForm* RadioSpectrumForm()
{
  return Instance();
}

TRadioSpectrumForm::TRadioSpectrumForm(QWidget* Owner, std::unique_ptr<TEngineRadio> Radio)
    : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint),
      FRadio(Radio != nullptr ? std::move(Radio) : MakeActiveEngineRadio())
{
  setObjectName(QStringLiteral("RadioSpectrumForm"));
  setWindowTitle(QStringLiteral("Radio spectrum"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  FFTPanelQZ = new TFFTPanelQZ(this);
  FFTPanelQZ->setObjectName(QStringLiteral("FFTPanelQZ"));
  layout->addWidget(FFTPanelQZ, 1);
  auto* grip = new QSizeGrip(this);
  layout->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
  CreateMenu();
  // Any button but the right one moves the window, as its caption bar would.
  FFTPanelQZ->OnMouseDown = [this](TFFTPanelQZ*, QMouseEvent* Event) {
    if (Event->button() == Qt::RightButton) {
      PopupMenu->popup(Event->globalPosition().toPoint());
    } else if (windowHandle() != nullptr) {
      windowHandle()->startSystemMove();
    }
  };
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, PropList());
  resize(420, 140);
  Instance() = this;
}

TRadioSpectrumForm::~TRadioSpectrumForm()
{
  UnregisterFFTPanel(FFTPanelQZ);
  FFTPanelQZ->SetMMVARI(nullptr);
  FSource.Stop();
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, PropList());
  Instance() = nullptr;
}

void TRadioSpectrumForm::CreateMenu()
{
  PopupMenu = new QMenu(this);
  PopupMenu->addAction(QStringLiteral("Spectrum setup"), this, [this] { SpectrumSetup(); });
  PopupMenu->addAction(QStringLiteral("Setup Color FFT"), this, [this] {
    TColorFFTForm editor(this);
    editor.exec();
  });
  PopupMenu->addSeparator();
  auto* views = new QActionGroup(this);
  ShowAsSpectrumMenu = PopupMenu->addAction(QStringLiteral("Show as spectrum"));
  ShowAsWaterfallMenu = PopupMenu->addAction(QStringLiteral("Show as waterfall"));
  ShowAsSpectrumMenu->setObjectName(QStringLiteral("ShowAsSpectrumMenu"));
  ShowAsWaterfallMenu->setObjectName(QStringLiteral("ShowAsWaterfallMenu"));
  for (QAction* item : {ShowAsSpectrumMenu, ShowAsWaterfallMenu}) {
    item->setCheckable(true);
    views->addAction(item);
    addAction(item);
  }
  ShowAsSpectrumMenu->setChecked(true);
  connect(views, &QActionGroup::triggered, this, [this] { ApplyView(); });
  PopupMenu->addSeparator();
  NoShowRigFreqMenu = PopupMenu->addAction(QStringLiteral("No-show the Rig frequency of the sound spectrum"));
  NoShowRigFreqMenu->setObjectName(QStringLiteral("NoShowRigFreqMenu"));
  NoShowRigFreqMenu->setCheckable(true);
  addAction(NoShowRigFreqMenu);
  connect(NoShowRigFreqMenu, &QAction::triggered, this, [this] { GlobalCatProc(); });
}

void TRadioSpectrumForm::ApplyView()
{
  FFTPanelQZ->SetViewType(ShowAsSpectrumMenu->isChecked() ? vtFFT : vtWATER);
}

void TRadioSpectrumForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
  if (const QScreen* screen = this->screen()) {
    setMaximumHeight(screen->availableGeometry().height());
  }
  ReadFFTColors(FFTPanelQZ);
  RegisterFFTPanel(FFTPanelQZ);
  const TQZIniFile* view = ViewIniFile();
  FFTPanelQZ->SetWaterfallSpeed(
      view != nullptr
          ? view->ReadInteger(QStringLiteral("DigitalSetup"), QStringLiteral("WaterfallSpeed"), DefaultWaterfallSpeed)
          : DefaultWaterfallSpeed);
  FFTPanelQZ->LockMouse = true;
  ApplyView();
  SetupRadioSpectrum();
  GlobalCatProc();
}

void TRadioSpectrumForm::closeEvent(QCloseEvent* Event)
{
  SyncFormMenuChecks(this, false);
  QWidget::closeEvent(Event);
}

void TRadioSpectrumForm::keyPressEvent(QKeyEvent* Event)
{
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TRadioSpectrumForm::SetupRadioSpectrum()
{
  FFTPanelQZ->SetMMVARI(nullptr);
  const TRadioSpectrumSettings settings = ReadRadioSpectrumSettings(ViewIniFile(), FRadio->Number());
  FSource.SetwRxCarrier(0, settings.MarkerFreq);
  FFTPanelQZ->SetFFTViewType(TfftViewType(std::clamp(settings.FFTAmplitude, 0, 2)));
  FFTPanelQZ->SetWidthFreq(settings.SpectrumWidth);
  FFTPanelQZ->SetBaseFreq(std::clamp(settings.SpectrumBaseFreq, 0, MaxBaseFreq));
  FSource.Start(settings.SoundCard, settings.AudioChanal);
  FFTPanelQZ->SetMMVARI(&FSource);
}

void TRadioSpectrumForm::GlobalCatProc()
{
  const bool lsb = FRadio->LSB();
  FFTPanelQZ->SetLSB(lsb);
  FFTPanelQZ->SetFreqHz(SpectrumDialFreq(FRadio->FreqRx(), FRadio->CarrierFreq(), lsb, NoShowRigFreqMenu->isChecked()));
  FFTPanelQZ->update();
}

void TRadioSpectrumForm::SpectrumSetup()
{
  TRadioSpectrumSetupForm dialog(FRadio->Number(), this);
  if (dialog.exec() == QDialog::Accepted) {
    SetupRadioSpectrum();
  }
}

// ---- Setup dialog

TRadioSpectrumSetupForm::TRadioSpectrumSetupForm(int Radio, QWidget* Parent) : QDialog(Parent), RadioNumber(Radio)
{
  setObjectName(QStringLiteral("RadioSpectrumSetupForm"));
  setWindowTitle(QStringLiteral("Spectrum Setup for Radio") + QString::number(RadioNumber));
  const TRadioSpectrumSettings settings = ReadRadioSpectrumSettings(ViewIniFile(), RadioNumber);
  auto* form = new QFormLayout(this);
  const auto combo = [this](const QStringList& Items, int Index) {
    auto* box = new QComboBox(this);
    box->addItems(Items);
    box->setCurrentIndex(Index);
    return box;
  };
  const auto spin = [this](int Minimum, int Maximum, int Value) {
    auto* box = new QSpinBox(this);
    box->setRange(Minimum, Maximum);
    box->setValue(Value);
    return box;
  };
  QStringList devices;
  FillWaveInDevices(devices);
  SoundCardCombo = combo(devices, settings.SoundCard);
  AudioChanalCombo =
      combo({QStringLiteral("Mono"), QStringLiteral("Left"), QStringLiteral("Right")}, settings.AudioChanal);
  FFTAmplitudeCombo = combo({QStringLiteral("Squared"), QStringLiteral("Logarithmic"), QStringLiteral("Max Signal")},
                            settings.FFTAmplitude);
  MarkerFreqEdit = spin(250, 2500, settings.MarkerFreq);
  BaseFreqEdit = spin(0, 400, settings.SpectrumBaseFreq);
  WidthEdit = spin(500, 3000, settings.SpectrumWidth);
  form->addRow(QStringLiteral("Select input sound card:"), SoundCardCombo);
  form->addRow(QStringLiteral("Audio Chanal"), AudioChanalCombo);
  form->addRow(QStringLiteral("FFT Amplitude"), FFTAmplitudeCombo);
  form->addRow(QStringLiteral("Marker freqency (Hz)"), MarkerFreqEdit);
  form->addRow(QStringLiteral("Spectrum base freq (Hz)"), BaseFreqEdit);
  form->addRow(QStringLiteral("Spectrum width (Hz)"), WidthEdit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Store();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TRadioSpectrumSetupForm::Store()
{
  TQZIniFile* view = ViewIniFile();
  if (view == nullptr) {
    return;
  }
  TRadioSpectrumSettings settings;
  // A device that is gone keeps its index rather than becoming -1.
  settings.SoundCard = SoundCardCombo->currentIndex() >= 0 ? SoundCardCombo->currentIndex()
                                                           : ReadRadioSpectrumSettings(view, RadioNumber).SoundCard;
  settings.AudioChanal = AudioChanalCombo->currentIndex();
  settings.FFTAmplitude = FFTAmplitudeCombo->currentIndex();
  settings.MarkerFreq = MarkerFreqEdit->value();
  settings.SpectrumBaseFreq = BaseFreqEdit->value();
  settings.SpectrumWidth = WidthEdit->value();
  WriteRadioSpectrumSettings(*view, RadioNumber, settings);
}

void RadioSpectrumCatProc()
{
  if (TRadioSpectrumForm* form = RadioSpectrumForm()) {
    form->GlobalCatProc();
  }
}

void RadioSpectrumRadioChanged()
{
  if (TRadioSpectrumForm* form = RadioSpectrumForm()) {
    form->SetupRadioSpectrum();
    form->GlobalCatProc();
  }
}

void RegisterRadioSpectrumForm()
{
  RegisterFormClass(QStringLiteral("TRadioSpectrumForm"), [](QWidget* Owner) -> QWidget* {
    if (RadioSpectrumForm() != nullptr) {
      return RadioSpectrumForm();
    }
    return new TRadioSpectrumForm(Owner);
  });
}
