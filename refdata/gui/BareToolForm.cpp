#include "refdata/gui/BareToolForm.h"

#include "Utils/gui/FormState.h"
#include "Utils/gui/WindowPlacement.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

bool ToolWindowsLocked()
{
  return WindowsLocked();
}

TBareToolForm::TBareToolForm(const QString& Name, TQZIniFile* ViewSettings, QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint), FViewSettings(ViewSettings)
{
  setObjectName(Name);
  setAttribute(Qt::WA_DeleteOnClose);
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
}

TBareToolForm::~TBareToolForm()
{
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, FPropList);
}

void TBareToolForm::RestoreState(const QStringList& PropList)
{
  FPropList = PropList;
  SaveRestoreFormState(this, FViewSettings, fsaCreate, FPropList,
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
}

bool TBareToolForm::HandleMouse(QMouseEvent* Event)
{
  switch (Event->type()) {
    case QEvent::MouseButtonPress:
      if (Event->button() == Qt::RightButton) {
        PopupMenu->popup(Event->globalPosition().toPoint());
        return true;
      }
      FDragging = !ToolWindowsLocked();
      FDragOffset = Event->globalPosition().toPoint() - frameGeometry().topLeft();
      return true;
    case QEvent::MouseMove:
      if (FDragging) {
        move(Event->globalPosition().toPoint() - FDragOffset);
        return true;
      }
      return false;
    case QEvent::MouseButtonRelease:
      FDragging = false;
      return false;
    default:
      return false;
  }
}

void TBareToolForm::mousePressEvent(QMouseEvent* Event)
{
  HandleMouse(Event);
}

void TBareToolForm::mouseMoveEvent(QMouseEvent* Event)
{
  HandleMouse(Event);
}

void TBareToolForm::mouseReleaseEvent(QMouseEvent* Event)
{
  HandleMouse(Event);
}

bool TBareToolForm::eventFilter(QObject* Watched, QEvent* Event)
{
  const QEvent::Type type = Event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
    return HandleMouse(static_cast<QMouseEvent*>(Event));
  }
  return QWidget::eventFilter(Watched, Event);
}
