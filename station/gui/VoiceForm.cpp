#include "station/gui/VoiceForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/ColorButtonQZ.h"
#include "station/MacroSettings.h"
#include "station/SoundDevices.h"
#include "station/gui/MacroButtons.h"
#include "station/gui/SoundMixerSetup.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTime>
#include <QVBoxLayout>

namespace {

TVoiceForm* GVoiceForm = nullptr;

const QString ViewSection = QStringLiteral("VoiceForm");
const QString TXSoundDeviceKey = QStringLiteral("TXSoundDevice");
const QString TXLineDeviceKey = QStringLiteral("TXLineDevice");
const QString TXVolumeKey = QStringLiteral("TXVolume");
constexpr int ButtonCount = 12;

const QStringList FormProperties = {QStringLiteral("OutSoundBox.ItemIndex"), QStringLiteral("InSoundBox.ItemIndex"),
                                    QStringLiteral("AutoCreateFilenameMenu.Checked"),
                                    QStringLiteral("ShowButtonHintMenu.Checked")};

QString PositionText(qint64 Ms)
{
  return QTime(0, 0).addMSecs(int(Ms)).toString(QStringLiteral("hh:mm:ss.zzz")).chopped(1);
}

// The file name of an automatically named recording: day, month, year _
// hours, minutes, seconds.
QString AutoRecordFileName()
{
  return VoiceMacrosFolder() + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyy_HHmmss")) +
         QStringLiteral(".wav");
}

}  // namespace

TVoiceForm* VoiceForm()
{
  return GVoiceForm;
}

TVoiceForm::TVoiceForm(TMacroContext& Macros, QWidget* Owner) : TCaptionPanelForm(Owner, Qt::Tool), Keyer(Macros)
{
  setObjectName(QStringLiteral("VoiceForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  GVoiceForm = this;
  BuildControls();
  BuildPopupMenu();
  QStringList outputs;
  QStringList inputs;
  FillWaveOutDevices(outputs);
  FillWaveInDevices(inputs);
  OutSoundBox->addItems(outputs);
  InSoundBox->addItems(inputs);
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, FormProperties);
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteString(ViewSection, TXSoundDeviceKey, OutSoundBox->currentText());
  }
  Keyer.OutputDevice = OutSoundBox->currentIndex();
  Keyer.InputDevice = InSoundBox->currentIndex();
  Keyer.OnStateChanged = [this] { KeyerStateChanged(); };
  Keyer.OnLevel = [this](qint64 PositionMs, int Level) { ShowLevel(PositionMs, Level); };
  Keyer.OnLength = [this](qint64 LengthMs) { ProgressBar->setMaximum(int(qMax<qint64>(1, LengthMs))); };
  SetButtonCaption(0);
  FMacroButtonWindow = AddMacroButtonWindow([this](quint32 Mods) { SetButtonCaption(Mods); });
  CreateMixer();
  KeyerStateChanged();
}

TVoiceForm::~TVoiceForm()
{
  RemoveMacroButtonWindow(FMacroButtonWindow);
  Keyer.OnStateChanged = nullptr;
  Keyer.OnLevel = nullptr;
  Keyer.Escape(0);
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, FormProperties);
  if (TXMixer != nullptr && TXMixer->MixerActive()) {
    if (TQZIniFile* view = ViewIniFile()) {
      view->WriteInteger(ViewSection, TXVolumeKey, TXMixer->GetVolume());
    }
    if (SavedTXVolume >= 0) {
      TXMixer->SetVolume(SavedTXVolume);
    }
  }
  GVoiceForm = nullptr;
}

void TVoiceForm::BuildControls()
{
  setWindowTitle(Keyer.Caption());
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("MainPanel"));
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  for (int i = 0; i < ButtonCount; ++i) {
    auto* button = new TColorButtonQZ(body);
    button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
    button->setText(QStringLiteral("F%1").arg(i + 1));
    button->setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, i] { FunctionKeyClick(i + 1); });
    grid->addWidget(button, i / 6, i % 6);
    grid->setColumnStretch(i % 6, 1);
    Buttons.push_back(button);
  }
  layout->addLayout(grid);
  auto* row = new QHBoxLayout;
  ButtonESC = new QPushButton(QStringLiteral("ESC"), body);
  ButtonESC->setObjectName(QStringLiteral("ButtonESC"));
  ButtonESC->setFocusPolicy(Qt::NoFocus);
  ButtonESC->installEventFilter(this);
  connect(ButtonESC, &QPushButton::clicked, this, [this] { EscClick(); });
  RecButton = new QPushButton(QStringLiteral("Start Record"), body);
  RecButton->setObjectName(QStringLiteral("RecButton"));
  RecButton->setFocusPolicy(Qt::NoFocus);
  connect(RecButton, &QPushButton::clicked, this, [this] { RecButtonClick(); });
  row->addWidget(ButtonESC);
  row->addWidget(RecButton);
  layout->addLayout(row);

  auto* devices = new QGridLayout;
  OutSoundBox = new QComboBox(body);
  OutSoundBox->setObjectName(QStringLiteral("OutSoundBox"));
  InSoundBox = new QComboBox(body);
  InSoundBox->setObjectName(QStringLiteral("InSoundBox"));
  connect(OutSoundBox, &QComboBox::currentIndexChanged, this, [this](int Index) { Keyer.OutputDevice = Index; });
  connect(InSoundBox, &QComboBox::currentIndexChanged, this, [this](int Index) { Keyer.InputDevice = Index; });
  devices->addWidget(new QLabel(QStringLiteral("Output:"), body), 0, 0);
  devices->addWidget(OutSoundBox, 0, 1);
  devices->addWidget(new QLabel(QStringLiteral("Input"), body), 1, 0);
  devices->addWidget(InSoundBox, 1, 1);
  devices->setColumnStretch(1, 1);
  TXLevelTrackBar = new QSlider(Qt::Vertical, body);
  TXLevelTrackBar->setObjectName(QStringLiteral("TXLevelTrackBar"));
  TXLevelTrackBar->setToolTip(QStringLiteral("TX Level"));
  TXLevelTrackBar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TXLevelTrackBar, &QWidget::customContextMenuRequested, this, [this] { SetupMixer(); });
  auto* lower = new QHBoxLayout;
  auto* meters = new QVBoxLayout;
  meters->addLayout(devices);
  ProgressBar = new QProgressBar(body);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setTextVisible(false);
  AudioLevel = new QProgressBar(body);
  AudioLevel->setObjectName(QStringLiteral("AudioLevel"));
  AudioLevel->setTextVisible(false);
  AudioLevel->setRange(0, 100);
  PositionLabel = new QLabel(QStringLiteral("Position"), body);
  PositionLabel->setObjectName(QStringLiteral("PositionLabel"));
  meters->addWidget(ProgressBar);
  meters->addWidget(AudioLevel);
  meters->addWidget(PositionLabel);
  lower->addLayout(meters, 1);
  lower->addWidget(TXLevelTrackBar);
  layout->addLayout(lower);
  setCentralWidget(body);
  resize(460, 210);
}

void TVoiceForm::BuildPopupMenu()
{
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  PopupMenu->addAction(QStringLiteral("TX Delay"), this, [this] {
    AskNumber(QStringLiteral("TXDelay"), QStringLiteral("TX Delay \r\nin msec."), QStringLiteral("TX Delay"), 0, 0,
              1000, 100);
  });
  QMenu* autoCQ = PopupMenu->addMenu(QStringLiteral("Auto CQ"));
  autoCQ->addAction(QStringLiteral("Start Auto CQ"), this, [this] { Keyer.SetAutoCQ(true); });
  autoCQ->addAction(QStringLiteral("Stop Auto CQ"), this, [this] { Keyer.SetAutoCQ(false); });
  autoCQ->addAction(QStringLiteral("File for Auto CQ"), this, [this] { AskAutoCQFile(); });
  autoCQ->addAction(QStringLiteral("Delay..."), this, [this] {
    const int current = Keyer.MacroFile()->ReadInteger(VoiceMacrosSection, QStringLiteral("AutoCQInt"), 10);
    AskNumber(QStringLiteral("AutoCQInt"), QStringLiteral("Enter AutoCQ \r\ndelay in sec."),
              QStringLiteral("AutoCQ delay"), current, INT_MIN, INT_MAX, 1);
  });
  FAutoCreateFilename = PopupMenu->addAction(QStringLiteral("Auto create filename for save record"));
  FAutoCreateFilename->setObjectName(QStringLiteral("AutoCreateFilenameMenu"));
  FAutoCreateFilename->setCheckable(true);
  PopupMenu->addAction(QStringLiteral("Set Macros file"), this, [this] {
    if (ChooseMacrosFile(this, *Keyer.MacroFile(), VoiceMacrosSection)) {
      SetButtonCaption(GetModifierKeysState());
    }
  });
  FShowButtonHint = PopupMenu->addAction(QStringLiteral("Show button hint"));
  FShowButtonHint->setObjectName(QStringLiteral("ShowButtonHintMenu"));
  FShowButtonHint->setCheckable(true);
  addAction(FAutoCreateFilename);
  addAction(FShowButtonHint);
}

void TVoiceForm::CreateMixer()
{
  TXMixer = std::make_unique<TQZMixer>(MixerPlayback);
  BindVolumeSlider(*TXMixer, TXLevelTrackBar);
  TQZIniFile* view = ViewIniFile();
  if (!RestoreMixerSettings(*TXMixer, MixerPlayback, view, TXLineDeviceKey, OutSoundBox->currentText(),
                            TXSoundDeviceKey, ViewSection)) {
    MSG(QStringLiteral("Can not create TX Mixer!\r\nPulseAudio offers no sound output device (is PulseAudio running?)"),
        QStringLiteral("Error!"), mbOK | mbIconError);
    TXLevelTrackBar->setEnabled(false);
    return;
  }
  SavedTXVolume = TXMixer->GetVolume();
  const int wanted = view != nullptr ? view->ReadInteger(ViewSection, TXVolumeKey, SavedTXVolume) : SavedTXVolume;
  TXMixer->SetVolume(wanted);
  if (SavedTXVolume < 0 || TXMixer->GetVolume() < 0) {
    MSG(QStringLiteral("Can not set TX Mixer volume!\r\nSelect another Mixer!"), QStringLiteral("Error!"),
        mbOK | mbIconError);
    TXLevelTrackBar->setEnabled(false);
    return;
  }
  TXLevelTrackBar->setValue(TXMixer->GetVolume());
}

void TVoiceForm::SetupMixer()
{
  TSetupMixerForm dialog(this, TXMixer.get(), nullptr, QStringLiteral("LineDevice"), QStringLiteral("SoundDevice"),
                         ViewSection, ViewIniFile());
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  const int volume = TXMixer->GetVolume();
  TXLevelTrackBar->setValue(qMax(0, volume));
  TXLevelTrackBar->setEnabled(volume >= 0);
  const QString stored =
      ViewIniFile() != nullptr ? ViewIniFile()->ReadString(ViewSection, TXSoundDeviceKey, QString()) : QString();
  OutSoundBox->setCurrentIndex(qMax(0, OutSoundBox->findText(stored)));
}

void TVoiceForm::SetButtonCaption(quint32 Mods)
{
  TQZIniFile* file = Keyer.MacroFile();
  for (int i = 0; i < ButtonCount; ++i) {
    TColorButtonQZ* button = Buttons[size_t(i)];
    const QString ident = QStringLiteral("F%1").arg(i + 1);
    button->setText(ReadMacroCaption(file, VoiceMacrosSection, ident, ident, Mods));
    const TColor color = ReadMacroColor(file, VoiceMacrosSection, ident, Mods);
    button->SetColor(color);
    button->SetOnMouseColor(color);
    TFontQZ font;
    ReadMacroFont(file, VoiceMacrosSection, ident, font, Mods);
    button->setFont(FontToQFont(font));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, ColorToQColor(font.Color));
    button->setPalette(palette);
  }
}

void TVoiceForm::KeyerStateChanged()
{
  const bool idle = !Keyer.Playing() && !Keyer.Recording();
  for (TColorButtonQZ* button : Buttons) {
    button->setEnabled(idle);
  }
  RecButton->setEnabled(!Keyer.Playing());
  setWindowTitle(Keyer.Caption());
  if (Keyer.Recording()) {
    RecButton->setText(QStringLiteral("Stop Record"));
    RecButton->setStyleSheet(QStringLiteral("color: red"));
  } else {
    RecButton->setText(QStringLiteral("Start Record"));
    RecButton->setStyleSheet(QStringLiteral("color: black"));
  }
  if (idle) {
    PositionLabel->setText(QStringLiteral("Position"));
  }
}

void TVoiceForm::ShowLevel(qint64 PositionMs, int Level)
{
  AudioLevel->setValue(Level);
  if (Keyer.Playing()) {
    ProgressBar->setValue(int(qMin<qint64>(PositionMs, ProgressBar->maximum())));
  }
  if (Keyer.Playing() || Keyer.Recording()) {
    PositionLabel->setText(PositionText(PositionMs));
  }
}

void TVoiceForm::FunctionKeyClick(int Number)
{
  Keyer.FunctionKey(Number, GetModifierKeysState());
}

void TVoiceForm::EscClick()
{
  Keyer.Escape(GetModifierKeysState());
}

void TVoiceForm::RecButtonClick()
{
  if (Keyer.Recording()) {
    Keyer.StopRecord();
    return;
  }
  if (InSoundBox->currentIndex() < 0) {
    MSG(QStringLiteral("Select input device for soun record!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  QString file;
  if (FAutoCreateFilename->isChecked()) {
    file = AutoRecordFileName();
  } else {
    file = QFileDialog::getSaveFileName(this, QStringLiteral("Record macros"), VoiceMacrosFolder(),
                                        QStringLiteral("Wav file (*.wav)"));
    if (file.isEmpty()) {
      return;
    }
    if (!file.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
      file += QStringLiteral(".wav");
    }
  }
  Keyer.StartRecord(file);
}

void TVoiceForm::EditButton(int Index)
{
  const QString ident = Index < 0 ? QStringLiteral("ESC") : QStringLiteral("F%1").arg(Index + 1);
  const QPushButton* button = Index < 0 ? ButtonESC : Buttons[size_t(Index)];
  EditMacroButton(this, Keyer.MacroFile(), VoiceMacrosSection, ident, button->text());
  SetButtonCaption(GetModifierKeysState());
}

QString TVoiceForm::ButtonHint(int Index) const
{
  const QString ident = Index < 0 ? QStringLiteral("ESC") : QStringLiteral("F%1").arg(Index + 1);
  return ReadMacroString(Keyer.MacroFile(), VoiceMacrosSection, ident, GetModifierKeysState());
}

bool TVoiceForm::eventFilter(QObject* Watched, QEvent* Event)
{
  int index = Watched == ButtonESC ? -1 : -2;
  for (int i = 0; i < ButtonCount && index == -2; ++i) {
    if (Watched == Buttons[size_t(i)]) {
      index = i;
    }
  }
  if (index == -2) {
    return TCaptionPanelForm::eventFilter(Watched, Event);
  }
  if (Event->type() == QEvent::ContextMenu) {
    EditButton(index);
    return true;
  }
  if (Event->type() == QEvent::ToolTip) {
    if (FShowButtonHint->isChecked()) {
      ShowMacroHint(*static_cast<QHelpEvent*>(Event), static_cast<QWidget*>(Watched), ButtonHint(index));
    }
    return true;
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

void TVoiceForm::keyPressEvent(QKeyEvent* Event)
{
  const int key = Event->key();
  if (key == Qt::Key_Escape) {
    EscClick();
  } else if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    FunctionKeyClick(key - Qt::Key_F1 + 1);
  } else {
    TCaptionPanelForm::keyPressEvent(Event);
  }
}

void TVoiceForm::contextMenuEvent(QContextMenuEvent* Event)
{
  PopupMenu->popup(Event->globalPos());
}

void TVoiceForm::AskNumber(const QString& Key, const QString& Prompt, const QString& Title, int Default, int Min,
                           int Max, int Step)
{
  bool ok = false;
  const int current = Keyer.MacroFile()->ReadInteger(VoiceMacrosSection, Key, Default);
  const int value = QInputDialog::getInt(this, Title, Prompt, current, Min, Max, Step, &ok);
  if (ok) {
    Keyer.MacroFile()->WriteInteger(VoiceMacrosSection, Key, value);
    Keyer.MacroFile()->SaveIfChanged();
  }
}

void TVoiceForm::AskAutoCQFile()
{
  bool ok = false;
  const QString key = QStringLiteral("FileForAutoCQ");
  const QString value =
      QInputDialog::getText(this, QStringLiteral("Select file for Auto CQ"), QStringLiteral("File name:"),
                            QLineEdit::Normal, Keyer.MacroFile()->ReadString(VoiceMacrosSection, key, QString()), &ok);
  if (ok) {
    Keyer.MacroFile()->WriteString(VoiceMacrosSection, key, value);
    Keyer.MacroFile()->SaveIfChanged();
  }
}

void RegisterVoiceForm(TMacroContext& Macros)
{
  RegisterFormClass(QStringLiteral("TVoiceForm"), [&Macros](QWidget* Owner) -> QWidget* {
    if (VoiceForm() != nullptr) {
      return VoiceForm();
    }
    return new TVoiceForm(Macros, Owner);
  });
}
