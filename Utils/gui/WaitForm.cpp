#include "Utils/gui/WaitForm.h"

#include "Utils/MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int cLabelPanelHeight = 41;
constexpr int cProgressPanelHeight = 41;
constexpr int cBreakPanelHeight = 33;

struct TWaitModule {
  QPointer<TWaitForm> Form;
  QList<QPointer<QWidget>> DisabledWindows;
  QPointer<QWidget> ActiveWindow;
  QPointer<QWidget> StartupWindow;
  TWaitProgressState Progress;
};

TWaitModule& Module()
{
  static TWaitModule module;
  return module;
}

QFrame* NewPanel(QWidget* Parent)
{
  auto* panel = new QFrame(Parent);
  panel->setAutoFillBackground(true);
  panel->setBackgroundRole(QPalette::Button);
  return panel;
}

QFont LabelFont(const QString& Family, int Points)
{
  QFont font(Family);
  font.setPointSize(Points);
  return font;
}

void SetLabelLook(QLabel* Label, const QFont& Font, const QColor& Color, Qt::Alignment Alignment)
{
  Label->setFont(Font);
  QPalette palette = Label->palette();
  palette.setColor(QPalette::WindowText, Color);
  Label->setPalette(palette);
  Label->setAlignment(Alignment);
}

// Dispatches what waits for the main thread, as a long loop must let the
// window repaint and the "Break" button be pressed.
void DispatchPending()
{
  PumpMessages();
}

void PlaceNewForm(TWaitForm* Form)
{
  QWidget* startup = Module().StartupWindow;
  if (startup != nullptr) {
    const QRect outer = startup->frameGeometry();
    Form->move(static_cast<int>(std::nearbyint(outer.left() + (outer.width() - Form->width()) / 2.0)),
               outer.top() + outer.height() + 5);
    return;
  }
  QWidget* active = QApplication::activeWindow();
  QScreen* screen = active != nullptr ? active->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    QRect place = Form->frameGeometry();
    place.moveCenter(screen->availableGeometry().center());
    Form->move(place.topLeft());
  }
}

void DisableOtherWindows(TWaitForm* Form)
{
  TWaitModule& module = Module();
  module.ActiveWindow = QApplication::activeWindow();
  module.DisabledWindows.clear();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window != Form && window->isEnabled()) {
      window->setEnabled(false);
      module.DisabledWindows << window;
    }
  }
}

// The window exists and is not locked.
TWaitForm* UsableForm()
{
  CreateWaitForm();
  TWaitForm* form = Module().Form;
  return form != nullptr && !form->FLocked ? form : nullptr;
}

// Between shown updates: lets the window repaint and reports a pressed
// "Break" at most every cWaitDispatchInterval ms.
bool DispatchBetweenUpdates()
{
  TWaitProgressState& progress = Module().Progress;
  const TWaitForm* form = Module().Form;
  if (form == nullptr || form->FLocked || !progress.DispatchDue()) {
    return false;
  }
  progress.LastDispatch = WaitTickCount();
  DispatchPending();
  // The window may have been freed while messages were dispatched.
  return Module().Form != nullptr && Module().Form->BreakeRequest;
}

}  // namespace

// ---- TWaitForm

TWaitForm::TWaitForm() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("WaitForm"));
  setWindowTitle(QStringLiteral("Please wait!"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  FTextFont = LabelFont(QStringLiteral("Tahoma"), 12);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  MainPanel = new QFrame(this);
  MainPanel->setFrameShape(QFrame::Box);
  outer->addWidget(MainPanel);
  auto* column = new QVBoxLayout(MainPanel);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);

  LabelPanel = new QWidget(MainPanel);
  LabelPanel->setObjectName(QStringLiteral("LabelPanel"));
  LabelPanel->setAttribute(Qt::WA_OpaquePaintEvent);
  LabelPanel->setFixedHeight(cLabelPanelHeight);
  LabelPanel->installEventFilter(this);
  column->addWidget(LabelPanel);

  ProgressPanel = NewPanel(MainPanel);
  ProgressPanel->setFixedHeight(cProgressPanelHeight);
  auto* progressColumn = new QVBoxLayout(ProgressPanel);
  progressColumn->setContentsMargins(8, 2, 8, 2);
  auto* progressRow = new QHBoxLayout;
  DopProgressLabel = new QLabel(ProgressPanel);
  ProgressLabel = new QLabel(QStringLiteral("0"), ProgressPanel);
  ProgressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  progressRow->addWidget(DopProgressLabel, 1);
  progressRow->addWidget(ProgressLabel);
  progressColumn->addLayout(progressRow);
  ProgressBar = new QProgressBar(ProgressPanel);
  ProgressBar->setTextVisible(false);
  ProgressBar->setMaximumHeight(12);
  progressColumn->addWidget(ProgressBar);
  column->addWidget(ProgressPanel);

  BreakButtonPanel = NewPanel(MainPanel);
  BreakButtonPanel->setFixedHeight(cBreakPanelHeight);
  BreakButton = new QPushButton(QStringLiteral("Break"), BreakButtonPanel);
  BreakButton->resize(75, 25);
  BreakButton->move(CentredLeft(333, BreakButton->width()), 4);
  connect(BreakButton, &QPushButton::clicked, this, [this] { BreakeRequest = true; });
  column->addWidget(BreakButtonPanel);

  resize(333, cLabelPanelHeight + cProgressPanelHeight + cBreakPanelHeight + 4);
  FHandle = MessageBus::AllocateHandle(this);
}

TWaitForm::~TWaitForm()
{
  if (FHandle != 0) {
    MessageBus::DeallocateHandle(FHandle);
  }
}

void TWaitForm::SetText(const QString& Value)
{
  if (Value == FText) {
    return;
  }
  FText = Value;
  const int width = WaitFormWidthForText(QFontMetrics(FTextFont).horizontalAdvance(FText));
  setFixedWidth(width);
  BreakButton->move(CentredLeft(width, BreakButton->width()), BreakButton->y());
  LabelPanel->repaint();
  DispatchPending();
}

void TWaitForm::FitHeight()
{
  int height = cLabelPanelHeight + 4;
  height += ProgressPanel->isHidden() ? 0 : cProgressPanelHeight;
  height += BreakButtonPanel->isHidden() ? 0 : cBreakPanelHeight;
  setFixedHeight(height);
}

void TWaitForm::PaintLabelPanel()
{
  // The text goes through an off-screen image, copied in one block.
  QImage bitmap(LabelPanel->size(), QImage::Format_RGB32);
  bitmap.fill(LabelPanel->palette().color(QPalette::Button));
  QPainter canvas(&bitmap);
  canvas.setFont(FTextFont);
  canvas.setPen(Qt::red);
  const QFontMetrics metrics(FTextFont);
  const int left = LabelPanel->width() / 2 - metrics.horizontalAdvance(FText) / 2;
  const int top = LabelPanel->height() / 2 - metrics.height() / 2;
  canvas.drawText(left, top + metrics.ascent(), FText);
  canvas.end();
  QPainter(LabelPanel).drawImage(0, 0, bitmap);
}

bool TWaitForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == LabelPanel && Event->type() == QEvent::Paint) {
    PaintLabelPanel();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

bool TWaitForm::event(QEvent* Event)
{
  if (Event->type() == TBusMessageEvent::EventType()) {
    const auto* message = static_cast<TBusMessageEvent*>(Event);
    if (message->Msg == cDownloadProgressMessage || message->Msg == cUploadProgressMessage) {
      UpdateWaitProgress(QStringLiteral("-"), true, message->LParam, message->WParam, QStringLiteral("bytes"));
      return true;
    }
  }
  return QWidget::event(Event);
}

// ---- The routines

TWaitForm* WaitForm()
{
  return Module().Form;
}

TWindowHandle WaitFormHandle()
{
  return Module().Form != nullptr ? Module().Form->Handle() : 0;
}

void SetWaitFormStartupWindow(QWidget* Window)
{
  Module().StartupWindow = Window;
}

void CreateWaitForm()
{
  TWaitModule& module = Module();
  if (module.Form != nullptr) {
    return;
  }
  auto* form = new TWaitForm;
  module.Form = form;
  PlaceNewForm(form);
  DisableOtherWindows(form);
  form->show();
  form->raise();
}

void HideWaitForm()
{
  TWaitModule& module = Module();
  if (module.Form == nullptr) {
    return;
  }
  for (const QPointer<QWidget>& window : std::as_const(module.DisabledWindows)) {
    if (window != nullptr) {
      window->setEnabled(true);
    }
  }
  module.DisabledWindows.clear();
  if (module.ActiveWindow != nullptr) {
    module.ActiveWindow->activateWindow();
  }
  delete module.Form.data();
  module.Form = nullptr;
}

bool ShowWaitForm(const QString& Text, bool ShowBreakButton)
{
  TWaitForm* form = UsableForm();
  if (form == nullptr) {
    return false;
  }
  form->ProgressPanel->hide();
  form->BreakButtonPanel->setVisible(ShowBreakButton);
  form->FitHeight();
  if (Text != QStringLiteral("-")) {
    form->SetText(Text);
  }
  Module().Progress.Touch();
  return form->BreakeRequest;
}

namespace {

void ShowCountLine(TWaitForm* Form, qint64 Position, const QString& UnitText)
{
  Form->ProgressPanel->show();
  Form->ProgressBar->hide();
  Form->ProgressLabel->hide();
  SetLabelLook(Form->DopProgressLabel, LabelFont(QStringLiteral("Times New Roman"), 16), Qt::blue, Qt::AlignCenter);
  Form->DopProgressLabel->setText(WaitCountLine(Position, UnitText));
}

void ShowProgressLine(TWaitForm* Form, qint64 Position, qint64 Total, const QString& UnitText)
{
  const int percent = WaitPercent(Position, Total);
  if (percent == Form->ProgressBar->value() && !Form->ProgressPanel->isHidden()) {
    return;
  }
  Form->ProgressPanel->show();
  Form->ProgressBar->show();
  Form->ProgressLabel->show();
  SetLabelLook(Form->DopProgressLabel, LabelFont(QStringLiteral("MS Sans Serif"), 8), Qt::black,
               Qt::AlignLeft | Qt::AlignVCenter);
  Form->DopProgressLabel->setText(WaitProgressLine(Position, Total, UnitText));
  Form->ProgressBar->setValue(percent);
  Form->ProgressLabel->setText(WaitPercentText(percent));
}

}  // namespace

bool UpdateWaitProgress(const QString& Text, bool ShowBreakButton, qint64 Position, qint64 Total,
                        const QString& UnitText)
{
  if (!Module().Progress.UpdateDue()) {
    return DispatchBetweenUpdates();
  }
  TWaitForm* form = UsableForm();
  if (form == nullptr) {
    return false;
  }
  form->BreakButtonPanel->setVisible(ShowBreakButton);
  if (Total <= 0) {
    ShowCountLine(form, Position, UnitText);
  } else {
    ShowProgressLine(form, Position, Total, UnitText);
  }
  form->FitHeight();
  if (Text != QStringLiteral("-") && Text != form->Text()) {
    form->SetText(Text);
  } else {
    DispatchPending();
  }
  // The window may have been freed while messages were dispatched.
  if (Module().Form == nullptr) {
    return false;
  }
  Module().Progress.Touch();
  return form->BreakeRequest;
}

bool StartWaitProgress(int Total)
{
  Module().Progress.Step = 0;
  Module().Progress.StepTotal = Total;
  return ShowWaitForm(QStringLiteral("Please wait!"), false);
}

bool StepWaitProgress(const QString& Text, bool ShowBreakButton)
{
  TWaitProgressState& progress = Module().Progress;
  ++progress.Step;
  return UpdateWaitProgress(Text, ShowBreakButton, progress.Step, progress.StepTotal, QString());
}

void HideWaitFormWithCount(const QString& Text1, const QString& Text2, const QString& Caption)
{
  HideWaitForm();
  const TWaitProgressState& progress = Module().Progress;
  MSG(Text1 + QString::number(progress.StepTotal) + QStringLiteral("\r\n") + Text2 + QString::number(progress.Step),
      Caption, mbOK);
}

void LockWaitForm()
{
  if (Module().Form != nullptr) {
    Module().Form->FLocked = true;
  }
}

void UnlockWaitForm()
{
  if (Module().Form != nullptr) {
    Module().Form->FLocked = false;
  }
}
