/*
 * Drives a Qt widgets program from inside its own process, on orders a test sends as text lines
 * over a local socket. Lines are queued as they arrive and run one at a time from the event loop,
 * each answered with one line that starts with "ok" or "error". Commands that may open a modal
 * window answer first and act afterwards, so the test can go on talking while that window's loop
 * runs. Apart from the commands, an event filter records message boxes from application start. All
 * of it starts from a hook in the application's construction and stays idle unless the socket
 * variable is set.
 */
#include "tests/app/driver/ProgramDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>

namespace {

// Keeps a payload on one answer line. Backslashes are doubled first; done later, that step would
// also double the ones put in for line breaks. CR LF goes before the single characters so that it
// becomes one \n and not two.
QString Escaped(QString Text)
{
  Text.replace(u'\\', QStringLiteral("\\\\"));
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  Text.replace(u'\n', QStringLiteral("\\n"));
  Text.replace(u'\r', QStringLiteral("\\n"));
  return Text;
}

// A cell, title or box text inside one line of a tab-split list.
QString Flat(QString Text)
{
  // CR LF is replaced as a pair first, so "a\r\nb" becomes "a b" with a single space.
  Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  for (const QChar separator : {u'\t', u'\n', u'\r'}) {
    Text.replace(separator, u' ');
  }
  return Text;
}

// The class name must be the widget's own: a subclass is not found under the name of its base
// class.
bool Matches(const QWidget* Widget, const QString& Name)
{
  return Widget->objectName() == Name || QLatin1String(Widget->metaObject()->className()) == Name;
}

// The widget Name, "<window>/<name>" for a child of a matching window; a
// visible one before a hidden one.
QWidget* FindWidget(const QString& Name)
{
  // Only the first slash splits: "TMainForm/edit" looks for "edit" below "TMainForm".
  const qsizetype slash = Name.indexOf(u'/');
  const QString windowName = slash < 0 ? QString() : Name.left(slash);
  const QString childName = slash < 0 ? Name : Name.mid(slash + 1);
  QWidget* hidden = nullptr;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (!Matches(widget, childName)) {
      continue;
    }
    if (!windowName.isEmpty()) {
      bool inside = false;
      // The climb does not stop at window borders, so a dialog whose parent is the main window,
      // and the dialog's children, also count as inside the main window.
      for (QWidget* parent = widget->parentWidget(); parent != nullptr && !inside; parent = parent->parentWidget()) {
        inside = Matches(parent, windowName);
      }
      if (!inside) {
        continue;
      }
    }
    if (widget->isVisible()) {
      return widget;
    }
    // The first hidden match is kept only as a fallback; the search goes on because a visible one
    // may still follow.
    if (hidden == nullptr) {
      hidden = widget;
    }
  }
  return hidden;
}

QString CellText(const QAbstractItemModel& Model, int Row, int Column)
{
  return Model.data(Model.index(Row, Column), Qt::DisplayRole).toString();
}

// The first line is the header, so a model of 3 rows gives 4 lines. Only top-level rows are
// listed, not the children of a tree. Flat keeps tabs and line breaks inside a cell from being
// taken for separators.
QString ModelText(const QAbstractItemModel& Model)
{
  QStringList rows;
  QStringList header;
  for (int column = 0; column < Model.columnCount(); ++column) {
    header << Flat(Model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  }
  rows << header.join(u'\t');
  for (int row = 0; row < Model.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < Model.columnCount(); ++column) {
      cells << Flat(CellText(Model, row, column));
    }
    rows << cells.join(u'\t');
  }
  return rows.join(u'\n');
}

// The first cast that fits decides. Texts come as the widget holds them, so a button keeps its "&"
// here, unlike in ButtonText. An item view without a model, or a widget of another kind, gives its
// window title.
QString WidgetText(QWidget* Widget)
{
  if (auto* label = qobject_cast<QLabel*>(Widget)) {
    return label->text();
  }
  if (auto* edit = qobject_cast<QLineEdit*>(Widget)) {
    return edit->text();
  }
  if (auto* button = qobject_cast<QAbstractButton*>(Widget)) {
    return button->text();
  }
  if (auto* combo = qobject_cast<QComboBox*>(Widget)) {
    return combo->currentText();
  }
  if (auto* text = qobject_cast<QTextEdit*>(Widget)) {
    return text->toPlainText();
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(Widget)) {
    return plain->toPlainText();
  }
  if (auto* view = qobject_cast<QAbstractItemView*>(Widget); view != nullptr && view->model() != nullptr) {
    return ModelText(*view->model());
  }
  return Widget->windowTitle();
}

QString WindowLine(QWidget* Window)
{
  QString line = QLatin1String(Window->metaObject()->className()) + u'\t' + Window->objectName() + u'\t' +
                 Flat(Window->windowTitle());
  // Only message boxes get a fourth field, so a reader must accept lines of three or four.
  if (auto* box = qobject_cast<QMessageBox*>(Window)) {
    line += u'\t' + Flat(box->text());
  }
  return line;
}

// The caption without its shortcut mark, so that a test can ask for "Yes" when the button holds
// "&Yes".
QString ButtonText(const QAbstractButton* Button)
{
  return QString(Button->text()).remove(u'&');
}

// The top-level widget a modal window or the active window is.
QWidget* TopWindow()
{
  // A modal window blocks the others, so it comes first even when another window counts as active.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    return modal;
  }
  return QApplication::activeWindow();
}

// Has no Q_OBJECT because it declares no signals and connects through member pointers. Commands
// and timers run in the application's event loop, and may run again inside a command that opened a
// nested loop, so the queue state must be right before a command is called.
class TProgramDriver : public QObject {
public:
  explicit TProgramDriver(const QString& SocketPath) : FSocketPath(SocketPath) { AddCommands(); }

  // Every message box is seen from the start, before the driver connects.
  void WatchBoxes() { qApp->installEventFilter(this); }

  void Connect()
  {
    // Connected before the socket is opened, so that the first lines cannot arrive unnoticed. The
    // wait blocks for up to 30 seconds; on failure the program gets a warning and runs on
    // undriven.
    connect(&FSocket, &QLocalSocket::readyRead, this, &TProgramDriver::ReadLines);
    FSocket.connectToServer(FSocketPath);
    if (!FSocket.waitForConnected(30000)) {
      qWarning("program driver: cannot connect to %s", qPrintable(FSocketPath));
    }
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Event->type() == QEvent::Show) {
      // A box that is hidden and shown again is listed once. The list holds QPointers, which turn
      // null when a box is destroyed, so a new box at the same address still counts as new.
      if (auto* box = qobject_cast<QMessageBox*>(Watched); box != nullptr && !FShownBoxes.contains(box)) {
        FShownBoxes << box;
        FBoxes << Flat(box->windowTitle() + u'|' + box->text());
      }
    }
    // The filter only looks on: returning false lets the event reach its receiver.
    return false;
  }

private:
  using TCommand = std::function<void(const QString& Argument)>;

  void ReadLines()
  {
    // One readyRead may bring several lines or only part of one; an unfinished line stays in the
    // socket until its end arrives.
    while (FSocket.canReadLine()) {
      // Trimming takes off the line end, but also spaces at the end of an argument: "type AB "
      // types only "AB".
      FQueue.push_back(QString::fromUtf8(FSocket.readLine()).trimmed());
    }
    // Never inside readyRead: a command may run a modal window's event loop,
    // in which the next commands must still arrive.
    QTimer::singleShot(0, this, &TProgramDriver::RunNext);
  }

  void RunNext()
  {
    // While a wait is pending the queue stands still, so later commands find the widget they
    // waited for. Surplus timer calls end here too.
    if (FWaiting || FQueue.empty()) {
      return;
    }
    const QString line = FQueue.front();
    // Taken off the queue before it runs: the command may enter a modal loop where RunNext is
    // called again, and would otherwise run the same line twice.
    FQueue.pop_front();
    // Splits at the first space only: "wait TMainForm 500" gives the name "wait" and the argument
    // "TMainForm 500".
    const qsizetype space = line.indexOf(u' ');
    const QString name = space < 0 ? line : line.left(space);
    const QString argument = space < 0 ? QString() : line.mid(space + 1);
    const auto command = FCommands.find(name);
    if (command == FCommands.end()) {
      Answer(QStringLiteral("error unknown command ") + name);
    } else {
      command->second(argument);
    }
    if (!FQueue.empty()) {
      QTimer::singleShot(0, this, &TProgramDriver::RunNext);
    }
  }

  void Answer(const QString& Line)
  {
    FSocket.write(Line.toUtf8() + '\n');
    // Flushed at once, because the caller may next enter a modal loop or close the program.
    FSocket.flush();
  }
  void Ok(const QString& Payload = QString())
  {
    // A null payload gives a bare "ok"; an empty one that is not null gives "ok" and a space.
    Answer(Payload.isNull() ? QStringLiteral("ok") : QStringLiteral("ok ") + Escaped(Payload));
  }

  // Runs Action on the widget Name, or answers that there is none.
  void WithWidget(const QString& Name, const std::function<void(QWidget&)>& Action)
  {
    QWidget* widget = FindWidget(Name);
    if (widget == nullptr) {
      Answer(QStringLiteral("error no widget ") + Name);
      return;
    }
    Action(*widget);
  }
  // Action has to send the answer itself; the error answers here are sent only when it is not
  // called.
  void WithModel(const QString& Name, const std::function<void(const QAbstractItemModel&)>& Action)
  {
    WithWidget(Name, [this, &Action](QWidget& Widget) {
      auto* view = qobject_cast<QAbstractItemView*>(&Widget);
      if (view == nullptr || view->model() == nullptr) {
        Answer(QStringLiteral("error not an item view"));
        return;
      }
      Action(*view->model());
    });
  }

  // The application has no focus widget while none of its windows is active; the widget of the
  // last focus command then takes the input. FFocus turns null if that widget is destroyed.
  QWidget* InputTarget() const
  {
    if (QWidget* focus = QApplication::focusWidget()) {
      return focus;
    }
    return FFocus;
  }

  // Answers, then delivers the input of Action to the focus widget.
  void GiveInput(const std::function<void(QWidget&)>& Action)
  {
    QPointer<QWidget> target = InputTarget();
    if (target == nullptr) {
      Answer(QStringLiteral("error no focus widget"));
      return;
    }
    // Answered before the input is delivered: a key may open a modal window, and the call would
    // not return until that window closes.
    Ok();
    Action(*target);
  }

  void Wait(const QString& Argument)
  {
    const QStringList parts = Argument.split(u' ', Qt::SkipEmptyParts);
    // A missing or unreadable time gives 0, which means a single look without waiting.
    const int timeout = parts.size() > 1 ? parts[1].toInt() : 0;
    FWaiting = true;
    FWaitLeft = timeout;
    PollWait(parts.value(0));
  }
  // Looks, then calls itself again by timer, so the program keeps running between looks. The time
  // left is counted in poll steps, not by a clock: with 50 it goes 50, 30, 10, -10, so the fourth
  // look is the last.
  void PollWait(const QString& Name)
  {
    QWidget* widget = FindWidget(Name);
    if ((widget != nullptr && widget->isVisible()) || FWaitLeft <= 0) {
      FWaiting = false;
      if (widget != nullptr && widget->isVisible()) {
        Ok(QLatin1String(widget->metaObject()->className()));
      } else {
        Answer(QStringLiteral("error timeout waiting for ") + Name);
      }
      // RunNext returned early for lines that came during the wait, so it must be started again
      // here or they would lie until another line arrives.
      QTimer::singleShot(0, this, &TProgramDriver::RunNext);
      return;
    }
    FWaitLeft -= PollMs;
    QTimer::singleShot(PollMs, this, [this, Name] { PollWait(Name); });
  }

  void Focus(const QString& Name)
  {
    WithWidget(Name, [this](QWidget& Widget) {
      Widget.window()->raise();
      Widget.window()->activateWindow();
      // The window is made active before setFocus, since a widget gets the keyboard focus only in
      // an active window.
      QApplication::setActiveWindow(Widget.window());
      Widget.setFocus(Qt::OtherFocusReason);
      FFocus = &Widget;
      Ok();
    });
  }

  void Key(const QString& Argument)
  {
    const QKeySequence sequence = QKeySequence::fromString(Argument, QKeySequence::PortableText);
    if (sequence.isEmpty()) {
      Answer(QStringLiteral("error bad key ") + Argument);
      return;
    }
    // Only the first combination is pressed: "Ctrl+K, Ctrl+S" gives just Ctrl+K.
    const QKeyCombination combination = sequence[0];
    GiveInput([combination](QWidget& Target) {
      QTest::keyClick(&Target, combination.key(), combination.keyboardModifiers());
    });
  }

  void Cell(const QString& Argument)
  {
    const QStringList parts = Argument.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 3) {
      Answer(QStringLiteral("error cell <name> <row> <col>"));
      return;
    }
    const int row = parts[1].toInt();
    const int column = parts[2].toInt();
    WithModel(parts[0], [this, row, column](const QAbstractItemModel& Model) {
      // Rows and columns count from 0, so with 3 rows the last valid row is 2.
      if (row >= Model.rowCount() || column >= Model.columnCount()) {
        Answer(QStringLiteral("error no such cell"));
        return;
      }
      Ok(CellText(Model, row, column));
    });
  }

  void Windows()
  {
    QStringList lines;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible()) {
        lines << WindowLine(window);
      }
    }
    // The line breaks between windows are escaped by Ok, so the list still travels as one line and
    // is split after unescaping.
    Ok(lines.join(u'\n'));
  }

  // Where each visible window lies: its frame and its screen's work area.
  void Places()
  {
    const auto rect = [](const QRect& R) {
      return QStringLiteral("%1,%2,%3,%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
    };
    QStringList lines;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && window->screen() != nullptr) {
        lines << QLatin1String(window->metaObject()->className()) + u'\t' + window->objectName() + u'\t' +
                     rect(window->frameGeometry()) + u'\t' + rect(window->screen()->availableGeometry());
      }
    }
    Ok(lines.join(u'\n'));
  }

  // The named actions of the main window's menu bar, in menu order:
  // name, menu path and caption, enabled, checkable, checked.
  void Actions()
  {
    QStringList lines;
    // A std::function because it calls itself for submenus. An item with a submenu only adds to
    // the path and gets no line. An enabled plain item "&Open" named "open" under "&File" gives
    // "open", "File/Open", 1, 0, 0. The menus are not opened, so items that are updated on opening
    // appear in their last state.
    const std::function<void(const QMenu*, const QString&)> walk = [&](const QMenu* Menu, const QString& Path) {
      for (const QAction* action : Menu->actions()) {
        const QString caption = QString(action->text()).remove(u'&');
        if (action->menu() != nullptr) {
          walk(action->menu(), Path + caption + u'/');
        } else if (!action->isSeparator() && !action->objectName().isEmpty()) {
          lines << action->objectName() + u'\t' + Path + caption + u'\t' + QString::number(int(action->isEnabled())) +
                       u'\t' + QString::number(int(action->isCheckable())) + u'\t' +
                       QString::number(int(action->isChecked()));
        }
      }
    };
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* main = qobject_cast<QMainWindow*>(window);
      // The menu bar may have moved under the window's caption panel:
      // it is looked for among the window's children, never made anew.
      if (main != nullptr && QLatin1String(main->metaObject()->className()) == QLatin1String("TMainForm")) {
        for (const QMenuBar* bar : main->findChildren<QMenuBar*>()) {
          for (const QAction* top : bar->actions()) {
            if (top->menu() != nullptr) {
              walk(top->menu(), QString(top->text()).remove(u'&') + u'/');
            }
          }
        }
      }
    }
    Ok(lines.join(u'\n'));
  }

  void Button(const QString& Text)
  {
    QWidget* window = TopWindow();
    if (window == nullptr) {
      Answer(QStringLiteral("error no active window"));
      return;
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      // The caption must match in full. Hidden buttons are passed over, and the first visible
      // match is clicked.
      if (button->isVisible() && ButtonText(button) == Text) {
        QPointer<QAbstractButton> target = button;
        Ok();
        target->click();
        return;
      }
    }
    Answer(QStringLiteral("error no button ") + Text + QStringLiteral(" on ") + WindowLine(window));
  }

  void Menu(const QString& Name)
  {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* action = window->findChild<QAction*>(Name)) {
        // Triggering a disabled action would do nothing, so it is reported as an error. The first
        // action of that name decides; other windows are not searched after it.
        if (!action->isEnabled()) {
          Answer(QStringLiteral("error disabled ") + Name);
          return;
        }
        QPointer<QAction> target = action;
        Ok();
        target->trigger();
        return;
      }
    }
    Answer(QStringLiteral("error no action ") + Name);
  }

  // Goes through close(), so the window's own close handling runs and may ask questions; the
  // answer is already sent by then.
  void Close()
  {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMainWindow*>(window) != nullptr &&
          QLatin1String(window->metaObject()->className()) == QLatin1String("TMainForm")) {
        QPointer<QWidget> target = window;
        Ok();
        target->close();
        return;
      }
    }
    Answer(QStringLiteral("error no main window"));
  }

  void AddCommands()
  {
    FCommands = {
        {QStringLiteral("wait"), [this](const QString& A) { Wait(A); }},
        {QStringLiteral("exists"),
         [this](const QString& A) {
           // Tells three cases apart: "visible", "hidden", and the error of WithWidget when there
           // is no such widget.
           WithWidget(A,
                      [this](QWidget& W) { Ok(W.isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden")); });
         }},
        {QStringLiteral("focus"), [this](const QString& A) { Focus(A); }},
        {QStringLiteral("type"),
         [this](const QString& A) { GiveInput([A](QWidget& Target) { QTest::keyClicks(&Target, A); }); }},
        {QStringLiteral("key"), [this](const QString& A) { Key(A); }},
        {QStringLiteral("text"),
         [this](const QString& A) { WithWidget(A, [this](QWidget& W) { Ok(WidgetText(&W)); }); }},
        {QStringLiteral("cell"), [this](const QString& A) { Cell(A); }},
        {QStringLiteral("rows"),
         [this](const QString& A) {
           WithModel(A, [this](const QAbstractItemModel& M) { Ok(QString::number(M.rowCount())); });
         }},
        {QStringLiteral("click"),
         [this](const QString& A) {
           // Finds the button by widget name in any window, while the "button" command goes by
           // caption in the top window.
           WithWidget(A, [this](QWidget& W) {
             auto* button = qobject_cast<QAbstractButton*>(&W);
             if (button == nullptr) {
               Answer(QStringLiteral("error not a button"));
               return;
             }
             QPointer<QAbstractButton> target = button;
             Ok();
             target->click();
           });
         }},
        {QStringLiteral("windows"), [this](const QString&) { Windows(); }},
        {QStringLiteral("places"), [this](const QString&) { Places(); }},
        {QStringLiteral("actions"), [this](const QString&) { Actions(); }},
        {QStringLiteral("boxes"), [this](const QString&) { Ok(FBoxes.join(u'\n')); }},
        {QStringLiteral("button"), [this](const QString& A) { Button(A); }},
        {QStringLiteral("menu"), [this](const QString& A) { Menu(A); }},
        {QStringLiteral("close"), [this](const QString&) { Close(); }},
        {QStringLiteral("closewindow"),
         [this](const QString& A) {
           WithWidget(A, [this](QWidget& W) {
             // The name may be that of a child: the window that holds it is closed.
             QPointer<QWidget> target = W.window();
             Ok();
             target->close();
           });
         }},
    };
  }

  static constexpr int PollMs = 20;

  QString FSocketPath;
  std::map<QString, TCommand> FCommands;
  QLocalSocket FSocket;
  std::deque<QString> FQueue;
  // Set from the start of a wait until its answer; RunNext takes nothing from the queue meanwhile.
  bool FWaiting = false;
  int FWaitLeft = 0;
  QPointer<QWidget> FFocus;
  QList<QPointer<QMessageBox>> FShownBoxes;
  // Grows by one "title|text" entry per box, taken when it is first shown; later changes of its
  // text are not recorded.
  QStringList FBoxes;
};

void StartProgramDriver()
{
  const QString path = qEnvironmentVariable("ZELQO_DRIVER_SOCKET");
  if (path.isEmpty()) {
    return;
  }
  // Only the program the test started is driven: the programs it starts in
  // turn (ClusterRelay, ...) neither load the driver nor connect.
  qunsetenv("ZELQO_DRIVER_SOCKET");
  qunsetenv("LD_PRELOAD");
  // The application is still being made; the driver connects from the
  // first event loop, once the program's windows can exist.
  auto* driver = new TProgramDriver(path);
  // Installed at once and not from the timer, so boxes shown before the event loop first runs are
  // recorded too.
  driver->WatchBoxes();
  QTimer::singleShot(0, driver, [driver] { driver->Connect(); });
}

}  // namespace

// Registers the function when the library is loaded; Qt calls it while the application object is
// constructed, so the program needs no code of its own for the driver.
Q_COREAPP_STARTUP_FUNCTION(StartProgramDriver)
