#include "Utils/gui/HintWindowQZ.h"

#include "Utils/HintText.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>

namespace {

constexpr int cFollowInterval = 100;

struct THintModule {
  QPointer<THintWindowQZ> Window;
  QString LastText;
};

THintModule& Module()
{
  static THintModule module;
  return module;
}

QRect ScreenRect()
{
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

THintWindowQZ::THintWindowQZ(QWidget* Owner, int TimeToClose)
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), FOwnerHandle(Owner)
{
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  setContentsMargins(2, 0, 2, 0);
  setBackgroundRole(QPalette::ToolTipBase);
  setForegroundRole(QPalette::ToolTipText);
  setAutoFillBackground(true);
  setWordWrap(true);
  QFont hintFont = font();
  hintFont.setPointSize(10);
  hintFont.setBold(false);
  hintFont.setItalic(false);
  setFont(hintFont);
  const bool follow = TimeToClose == -1;
  FCloseHintTimer.setProperty("Tag", follow ? 1 : 0);
  FCloseHintTimer.setInterval(follow ? cFollowInterval : TimeToClose);
  connect(&FCloseHintTimer, &QTimer::timeout, this, &THintWindowQZ::CloseTimerTick);
  FCloseHintTimer.start();
}

THintWindowQZ::~THintWindowQZ()
{
  THintModule& module = Module();
  if (module.Window == this) {
    module.Window = nullptr;
    module.LastText.clear();
  }
}

QSize THintWindowQZ::HintSize(const QString& Text, int MaxWidth) const
{
  const QRect text = fontMetrics().boundingRect(QRect(0, 0, MaxWidth, 0), Qt::TextWordWrap | Qt::AlignLeft, Text);
  const QMargins margins = contentsMargins();
  return text.size() + QSize(margins.left() + margins.right() + 2, margins.top() + margins.bottom() + 2);
}

void THintWindowQZ::CloseTimerTick()
{
  if (!FollowMode()) {
    FCloseHintTimer.stop();
    HideHintWindow();
    return;
  }
  // The owner's own child widgets count as the owner.
  QWidget* under = QApplication::widgetAt(QCursor::pos());
  const bool overOwner =
      FOwnerHandle != nullptr && under != nullptr && (under == FOwnerHandle || FOwnerHandle->isAncestorOf(under));
  if (!overOwner) {
    FCloseHintTimer.stop();
    deleteLater();
  }
}

THintWindowQZ* HintWindow()
{
  return Module().Window;
}

void HideHintWindow()
{
  THintModule& module = Module();
  delete module.Window.data();
  module.Window = nullptr;
  module.LastText.clear();
}

void ShowHintAt(QWidget* OwnerHandle, const QPoint& Point, const QString& Text, int Placement, int TimeToClose)
{
  THintModule& module = Module();
  if (module.Window != nullptr && module.Window->OwnerHandle() != OwnerHandle) {
    HideHintWindow();
  }
  if (module.Window == nullptr) {
    module.Window = new THintWindowQZ(OwnerHandle, TimeToClose);
  }
  if (Text == module.LastText) {
    return;
  }
  const QRect screen = ScreenRect();
  const QRect place = PlaceHintRect(module.Window->HintSize(Text, screen.width()), Point, Placement, screen.topLeft());
  module.Window->setText(Text);
  module.Window->setGeometry(place);
  module.Window->show();
  module.LastText = Text;
}
