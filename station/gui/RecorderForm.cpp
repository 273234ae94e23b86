#include "station/gui/RecorderForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace {

TRecorderForm* GRecorderForm = nullptr;

}  // namespace

TRecorderForm* RecorderForm()
{
  return GRecorderForm;
}

TRecorderForm::TRecorderForm(QWidget* Owner) : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("RecorderForm"));
  setWindowTitle(QStringLiteral("QSO recorder"));
  setAttribute(Qt::WA_DeleteOnClose);
  GRecorderForm = this;
  RecorderPanel = new QWidget(this);
  RecorderPanel->setObjectName(QStringLiteral("RecorderPanel"));
  auto* buttons = new QHBoxLayout(RecorderPanel);
  buttons->setContentsMargins(6, 4, 6, 4);
  RecButton = MakeButton("RecButton", QStringLiteral("Rec"), QStyle::SP_DialogYesButton);
  PlayButton = MakeButton("PlayButton", QStringLiteral("Play"), QStyle::SP_MediaPlay);
  PauseButton = MakeButton("PauseButton", QStringLiteral("Pause"), QStyle::SP_MediaPause);
  StopButton = MakeButton("StopButton", QStringLiteral("Stop"), QStyle::SP_MediaStop);
  for (QToolButton* button : {RecButton, PlayButton, PauseButton, StopButton}) {
    buttons->addWidget(button);
  }
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(RecorderPanel);
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, {});
  ShowBusy(false);
  Control = std::make_unique<TRecorderControl>(RecorderProgramPath());
  Control->OnBusyChanged = [this](bool Busy) { ShowBusy(Busy); };
  connect(RecButton, &QToolButton::clicked, this, [this] { Control->RecButtonClick(); });
  connect(PlayButton, &QToolButton::clicked, this, [this] { Control->PlayButtonClick(); });
  connect(PauseButton, &QToolButton::clicked, this, [this] { Control->PauseButtonClick(); });
  connect(StopButton, &QToolButton::clicked, this, [this] { Control->StopButtonClick(); });
  Control->Start();
}

TRecorderForm::~TRecorderForm()
{
  Control.reset();
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, {});
  GRecorderForm = nullptr;
}

QToolButton* TRecorderForm::MakeButton(const char* Name, const QString& Caption, QStyle::StandardPixmap Icon)
{
  auto* button = new QToolButton(RecorderPanel);
  button->setObjectName(QLatin1String(Name));
  button->setText(Caption);
  button->setIcon(style()->standardIcon(Icon));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  button->setMinimumWidth(52);
  return button;
}

void TRecorderForm::ShowBusy(bool Busy)
{
  RecButton->setEnabled(!Busy);
  PlayButton->setEnabled(!Busy);
  PauseButton->setEnabled(Busy);
  StopButton->setEnabled(Busy);
}

void TRecorderForm::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() == Qt::RightButton) {
    return;
  }
  // The window system moves the window, unless "Lock windows" holds it.
  const QWidget* main = ApplicationMainForm();
  const QAction* locked = main ? main->findChild<QAction*>(QStringLiteral("LockWindowsMenu")) : nullptr;
  if ((locked == nullptr || !locked->isChecked()) && windowHandle() != nullptr) {
    windowHandle()->startSystemMove();
  }
}

void RegisterRecorderForm()
{
  RegisterFormClass(QStringLiteral("TRecorderForm"), [](QWidget* Owner) -> QWidget* {
    if (RecorderForm() != nullptr) {
      return RecorderForm();
    }
    return new TRecorderForm(Owner);
  });
}
