/*
 * Runs the restart from the event loop: the first show event queues Work, which waits for the main
 * program to end, starts the replacement and quits the application. WaitWhile polls in nested
 * event loops, so the timer that turns the ring keeps repainting it during the wait.
 * RunCommandLine and RunMainProgram report their own failures, and Work quits after either one.
 */
#include "helpers/ReloadForm.h"

#include "Utils/MessageBox.h"
#include "Utils/RunUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace {

constexpr int FormSize = 64;
constexpr int PollMs = 50;
constexpr int WaitLimitMs = 30000;
constexpr int AnimationMs = 80;

}  // namespace

bool WaitWhile(const std::function<bool()>& Running, int TimeoutMs)
{
  QElapsedTimer waited;
  waited.start();
  // The condition is tested before the clock, so one that has already ended gives true even with a
  // limit of 0.
  while (Running()) {
    if (waited.elapsed() >= TimeoutMs) {
      return false;
    }
    QEventLoop loop;
    QTimer::singleShot(PollMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

TReloadForm::TReloadForm(const QStringList& Arguments, const QString& MainProgram)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      FArguments(Arguments),
      FMainProgram(MainProgram)
{
  setObjectName(QStringLiteral("ReloadForm"));
  setFixedSize(FormSize, FormSize);
  if (const QScreen* screen = this->screen()) {
    move(screen->geometry().center() - rect().center());
  }
  auto* animation = new QTimer(this);
  connect(animation, &QTimer::timeout, this, [this] {
    FAngle = (FAngle + 30) % 360;
    update();
  });
  animation->start(AnimationMs);
}

void TReloadForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  if (!FStarted) {
    FStarted = true;
    // Queued, so the window shows before the wait begins.
    QTimer::singleShot(0, this, &TReloadForm::Work);
  }
}

void TReloadForm::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().window());
  // Inset by 8, the ring spans 8 to 56; half of the 8-wide pen reaches out to 4 and 60, inside the
  // 64-pixel window.
  const QRectF ring = QRectF(rect()).adjusted(8, 8, -8, -8);
  painter.setPen(QPen(palette().mid(), 8));
  painter.drawEllipse(ring);
  painter.setPen(QPen(palette().highlight(), 8, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign turns the
  // quarter arc clockwise: FAngle 30 starts it at -480.
  painter.drawArc(ring, -FAngle * 16, 90 * 16);
}

void TReloadForm::changeEvent(QEvent* Event)
{
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    raise();
  }
}

void TReloadForm::Work()
{
  raise();
  if (!WaitWhile([this] { return IsProgramRunning(FMainProgram, true); }, WaitLimitMs)) {
    MSG(QStringLiteral("Can not terminate Zelqo!"), QStringLiteral("Error!"), mbOK | mbIconError);
  } else if (FArguments.isEmpty()) {
    RunMainProgram();
  } else {
    RunCommandLine();
  }
  close();
  // The restarter's one job is done.
  QCoreApplication::quit();
}

// Each argument goes on as it stands, so an argument with blanks arrives
// whole and no text is ever read by a shell.
void TReloadForm::RunCommandLine()
{
  // Work calls this only with a non-empty list, which first() needs.
  const QString program = FArguments.first();
  if (!QFileInfo(program).isFile() || !QProcess::startDetached(program, FArguments.mid(1))) {
    MSG(QStringLiteral("Can not run ") + program, QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void TReloadForm::RunMainProgram()
{
  if (!QFileInfo(FMainProgram).isFile() || !QProcess::startDetached(FMainProgram, {})) {
    MSG(QStringLiteral("Can not run ") + FMainProgram, QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  // A successful start does not yet show the program as running, so the window stays until it is
  // found, up to the limit.
  if (!WaitWhile([this] { return !IsProgramRunning(FMainProgram, true); }, WaitLimitMs)) {
    MSG(QStringLiteral("Can not run Zelqo!"), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}
