#include "Utils/gui/FormState.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

const QString KeyLeft = QStringLiteral("Left");
const QString KeyTop = QStringLiteral("Top");
const QString KeyState = QStringLiteral("State");
const QString KeyWidth = QStringLiteral("Width");
const QString KeyHeight = QStringLiteral("Height");
const QString KeyFormStyle = QStringLiteral("FormStyle");
const QString ErrorCaption = QStringLiteral("Error!");
const QString OntopMenuName = QStringLiteral("OntopMenu");
const QString OntopMenuCaptionPanelName = QStringLiteral("OntopMenuCaptionPanel");
// Set on a window while SetFormStyleQuiet re-shows it.
const char* const StyleChangingProperty = "FormStyleChanging";
// The main form's menu item of a window not named after it.
const char* const MenuItemProperty = "FormMenuItem";
// Set once the window's close takes its menu check off.
const char* const CloseWatchedProperty = "FormCloseWatched";
const char* const OnTopClickProperty = "OnTopClick";
// A window is moved back when its edge lies this close to the screen's end.
constexpr int OffScreenMargin = 20;

QPointer<QWidget> MainForm;

// A window of the open-windows list with the store and properties its create
// action was given, which a save of the still open window uses again.
struct TOpenForm {
  QPointer<QWidget> Form;
  TQZIniFile* IniFile;
  QStringList PropList;
};
QList<TOpenForm> OpenFormList;

const TOpenForm* FindOpenForm(const QWidget* Form)
{
  for (const TOpenForm& open : OpenFormList) {
    if (open.Form == Form) {
      return &open;
    }
  }
  return nullptr;
}

void RemoveOpenForm(const QWidget* Form)
{
  OpenFormList.removeIf([Form](const TOpenForm& Open) { return Open.Form == nullptr || Open.Form == Form; });
}

// Runs Step; a failure is shown and logged with Text and its cause and does
// not stop the caller.
template <typename TStep>
void GuardStep(const QString& Text, unsigned Flags, TStep&& Step)
{
  try {
    Step();
  } catch (const std::exception& E) {
    MSG(TextWithCause(Text, E), ErrorCaption, Flags);
  }
}

// Dialog frames and windows that cannot be resized keep their designed
// size: no Width or Height is kept for them. The program's tool windows
// (Qt::Tool) are sizeable and keep theirs.
bool KeepsDesignedSize(const QWidget* Form)
{
  if (Form->windowType() == Qt::Dialog) {
    return true;
  }
  if (Form->minimumSize() == Form->maximumSize()) {
    return true;
  }
  return Form->layout() != nullptr && Form->layout()->sizeConstraint() == QLayout::SetFixedSize;
}

int WindowStateOf(const QWidget* Form)
{
  if (Form->isMaximized()) {
    return wsMaximized;
  }
  return Form->isMinimized() ? wsMinimized : wsNormal;
}

QAction* FindAction(const QWidget* Form, const QString& Name)
{
  return Form->findChild<QAction*>(Name);
}

void SetActionChecked(QAction* Action, bool Checked)
{
  if (Action != nullptr) {
    Action->setCheckable(true);
    Action->setChecked(Checked);
  }
}

// A menu item gets its check, a tool button stays pressed.
void SetCheckedByName(const QWidget* Root, const QString& Name, bool Checked)
{
  QObject* object = Root->findChild<QObject*>(Name);
  if (auto* action = qobject_cast<QAction*>(object)) {
    SetActionChecked(action, Checked);
  } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    button->setCheckable(true);
    button->setChecked(Checked);
  }
}

QWidget* FindTopLevelForm(const QString& Name)
{
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == Name) {
      return widget;
    }
  }
  return nullptr;
}

void InsertOnTopMenuItem(QWidget* Form, QMenu* Menu, const TOnTopClick& OnTopClick)
{
  const QString formName = Form->objectName();
  QAction* item = nullptr;
  QAction* separator = nullptr;
  const auto failed = [&](const char* Text, const std::exception& E) {
    MSG(TextWithCause(QString::fromLatin1(Text) + formName, E), ErrorCaption, mbOK);
  };
  try {
    item = new QAction(QStringLiteral("Stay on top"), Form);
    item->setObjectName(OntopMenuName);
    item->setCheckable(true);
    item->setProperty(OnTopClickProperty, QVariant::fromValue(OnTopClick));
    QObject::connect(item, &QAction::triggered, item, [item, OnTopClick] { OnTopClick(item); });
  } catch (const std::exception& E) {
    return failed("Error Create OnTopMenu. ", E);
  }
  try {
    const QList<QAction*> actions = Menu->actions();
    Menu->insertAction(actions.isEmpty() ? nullptr : actions.first(), item);
  } catch (const std::exception& E) {
    return failed("Error Insert OnTopMenu. ", E);
  }
  try {
    separator = new QAction(Menu);
    separator->setSeparator(true);
  } catch (const std::exception& E) {
    return failed("Error Create ---. ", E);
  }
  try {
    const QList<QAction*> actions = Menu->actions();
    Menu->insertAction(actions.size() > 1 ? actions.at(1) : nullptr, separator);
  } catch (const std::exception& E) {
    failed("Error Insert ---. ", E);
  }
}

void AddOnTopMenuItem(QWidget* Form, const TOnTopClick& OnTopClick)
{
  auto* menu = Form->findChild<QMenu*>(QStringLiteral("MainPopupMenu"));
  if (OnTopClick && menu != nullptr) {
    InsertOnTopMenuItem(Form, menu, OnTopClick);
  }
}

// Changing the stay-on-top hint re-creates the native window, which hides
// it; it is shown again where it was, without taking the focus.
void ApplyStaysOnTop(QWidget* Form, bool TopMost)
{
  if (Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == TopMost) {
    return;
  }
  const bool visible = Form->isVisible();
  const bool noActivate = Form->testAttribute(Qt::WA_ShowWithoutActivating);
  Form->setWindowFlag(Qt::WindowStaysOnTopHint, TopMost);
  if (visible) {
    Form->setAttribute(Qt::WA_ShowWithoutActivating, true);
    Form->show();
    Form->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
  }
}

// Takes the main form's menu check of a window off when the window closes,
// by its close button, Escape or any other way, so that the view does not
// reopen at the next start a window the operator closed.
class TFormCloseWatcher : public QObject {
public:
  explicit TFormCloseWatcher(QWidget* Form) : QObject(Form) { Form->installEventFilter(this); }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    auto* form = static_cast<QWidget*>(Watched);
    if (form->property(StyleChangingProperty).toBool()) {
      return false;
    }
    if (Event->type() == QEvent::Close) {
      FClosing = true;
    } else if (Event->type() == QEvent::Hide && FClosing) {
      FClosing = false;
      SyncFormMenuChecks(form, false);
    } else if (Event->type() == QEvent::Show) {
      FClosing = false;
    }
    return false;
  }

private:
  // A close is under way: the next hide is the window closing.
  bool FClosing = false;
};

void CreateAction(QWidget* Form, TQZIniFile* IniFile, const QStringList& PropList, const TOnTopClick& OnTopClick)
{
  if (!Form->property(CloseWatchedProperty).toBool()) {
    Form->setProperty(CloseWatchedProperty, true);
    new TFormCloseWatcher(Form);
  }
  if (IniFile != nullptr && !PropList.isEmpty()) {
    GuardStep(QStringLiteral("CreateForm: Can not RestoreCompProp"), mbIconError,
              [&] { IniFile->RestoreCompProp(Form, PropList); });
  }
  GuardStep(QStringLiteral("CreateForm: Can not RestoreFormPos"), mbIconError, [&] {
    if (IniFile != nullptr) {
      RestoreFormPosition(Form, *IniFile, OnTopClick);
    } else {
      AddOnTopMenuItem(Form, OnTopClick);
    }
  });
  RemoveOpenForm(Form);
  OpenFormList.append({Form, IniFile, PropList});
}

void SaveState(QWidget* Form, TQZIniFile* IniFile, const QStringList& PropList)
{
  if (IniFile != nullptr) {
    SaveFormPosition(Form, *IniFile);
    if (!PropList.isEmpty()) {
      IniFile->SaveCompProp(Form, PropList);
    }
  }
}

void DestroyAction(QWidget* Form, TQZIniFile* IniFile, const QStringList& PropList)
{
  SaveState(Form, IniFile, PropList);
  RemoveOpenForm(Form);
}

// The hooks of a window that does not call them itself, run from its events:
// on showing RestoreFormStyleState; on every hide its state is kept (also
// when it is destroyed while shown); a hide that follows a close marks it
// closed in the menus. A hide by the window system (minimised) and the hide
// and show of a style change are neither; a window hidden with the main
// window stays open in the menus, which a view saves.
class TFormStateKeeper : public QObject {
public:
  TFormStateKeeper(QWidget* Form, TQZIniFile* IniFile) : QObject(Form), FIniFile(IniFile)
  {
    Form->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    auto* form = static_cast<QWidget*>(Watched);
    if (Event->spontaneous() || form->property(StyleChangingProperty).toBool()) {
      return false;
    }
    switch (Event->type()) {
      case QEvent::Show:
        RestoreFormStyleState(form, FIniFile);
        break;
      case QEvent::Hide:
        SaveFormState(form);
        break;
      default:
        break;
    }
    return false;
  }

private:
  TQZIniFile* FIniFile;
};

}  // namespace

QWidget* ApplicationMainForm()
{
  return MainForm;
}

void SetApplicationMainForm(QWidget* Form)
{
  MainForm = Form;
}

TOnTopClick OnTopClickOf(const QWidget* Form)
{
  const QAction* item = FindAction(Form, OntopMenuName);
  return item != nullptr ? item->property(OnTopClickProperty).value<TOnTopClick>() : TOnTopClick();
}

void SaveRestoreFormState(QWidget* Form, TQZIniFile* IniFile, int Action, const QStringList& PropList,
                          const TOnTopClick& OnTopClick)
{
  const bool create = Action == fsaCreate;
  try {
    if (create) {
      CreateAction(Form, IniFile, PropList, OnTopClick);
    } else {
      DestroyAction(Form, IniFile, PropList);
    }
  } catch (const std::exception& E) {
    const QString text = QStringLiteral("Error ") + (create ? QStringLiteral("Create") : QStringLiteral("Destroy")) +
                         u' ' + Form->objectName();
    MSG(TextWithCause(text, E), ErrorCaption, mbIconError);
  }
}

void KeepFormState(QWidget* Form, TQZIniFile* IniFile)
{
  SaveRestoreFormState(Form, IniFile, fsaCreate, {});
  new TFormStateKeeper(Form, IniFile);
}

void SaveFormState(QWidget* Form)
{
  if (const TOpenForm* open = FindOpenForm(Form)) {
    SaveState(Form, open->IniFile, open->PropList);
  }
}

bool HasKeptPlace(const QWidget* Form, const TQZIniFile* IniFile)
{
  return IniFile != nullptr && !IniFile->ReadString(Form->objectName(), KeyLeft, QString()).isEmpty();
}

void SaveFormPosition(QWidget* Form, TQZIniFile& IniFile)
{
  const QString section = Form->objectName();
  IniFile.WriteInteger(section, KeyLeft, Form->x());
  IniFile.WriteInteger(section, KeyTop, Form->y());
  IniFile.WriteInteger(section, KeyState, WindowStateOf(Form));
  if (!KeepsDesignedSize(Form)) {
    IniFile.WriteInteger(section, KeyWidth, Form->width());
    IniFile.WriteInteger(section, KeyHeight, Form->height());
  }
  IniFile.WriteInteger(section, KeyFormStyle, FormStyleOf(Form));
}

void RestoreFormPosition(QWidget* Form, TQZIniFile& IniFile, const TOnTopClick& OnTopClick)
{
  const QString section = Form->objectName();
  Form->setWindowState(Qt::WindowNoState);
  Form->move(IniFile.ReadInteger(section, KeyLeft, 0, true), IniFile.ReadInteger(section, KeyTop, 0, true));
  if (!KeepsDesignedSize(Form)) {
    Form->resize(IniFile.ReadInteger(section, KeyWidth, Form->width(), true),
                 IniFile.ReadInteger(section, KeyHeight, Form->height(), true));
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    Form->move(KeepFormOnScreen(Form->pos(), Form->size(), screen->geometry().size(),
                                static_cast<int>(QGuiApplication::screens().size())));
  }
  AddOnTopMenuItem(Form, OnTopClick);
}

void RestoreFormStyleState(QWidget* Form, TQZIniFile* IniFile)
{
  if (Form->property(StyleChangingProperty).toBool()) {
    return;
  }
  const QString section = Form->objectName();
  const int width = Form->width();
  int state = WindowStateOf(Form);
  int style = FormStyleOf(Form);
  if (IniFile != nullptr) {
    state = IniFile->ReadInteger(section, KeyState, state, true);
    style = IniFile->ReadInteger(section, KeyFormStyle, style, true);
  }
  if (state == wsMaximized) {
    Form->setWindowState(Qt::WindowMaximized);
  } else {
    // A minimised window comes back normal.
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(width, Form->height());
  }
  SetFormStyleQuiet(Form, style);
  SetActionChecked(FindAction(Form, OntopMenuName), style == fsStayOnTop);
  SetActionChecked(FindAction(Form, OntopMenuCaptionPanelName), style == fsStayOnTop);
  SyncFormMenuChecks(Form, true);
}

void SyncFormMenuChecks(QWidget* Form, bool Checked)
{
  if (Form == MainForm) {
    return;
  }
  const QString name = FormBaseName(Form->objectName());
  if (MainForm != nullptr) {
    const QString item = Form->property(MenuItemProperty).toString();
    SetCheckedByName(MainForm, item.isEmpty() ? name + QStringLiteral("Menu") : item, Checked);
    SetCheckedByName(MainForm, name + QStringLiteral("Button"), Checked);
  }
  if (const QWidget* entry = FindTopLevelForm(QStringLiteral("QSOEntryForm"))) {
    SetCheckedByName(entry, name + QStringLiteral("Menu"), Checked);
    SetCheckedByName(entry, name + QStringLiteral("Menu2"), Checked);
  }
}

void SetFormMenuItemName(QWidget* Form, const QString& MenuName)
{
  Form->setProperty(MenuItemProperty, MenuName);
}

void SetFormStyleQuiet(QWidget* Form, int Style)
{
  Form->setProperty(StyleChangingProperty, true);
  ApplyStaysOnTop(Form, Style == fsStayOnTop);
  Form->setProperty(StyleChangingProperty, QVariant());
}

int FormStyleOf(const QWidget* Form)
{
  return Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? fsStayOnTop : fsNormal;
}

void ToggleStayOnTop(QWidget* Form, QAction* Item)
{
  const bool onTop = Item->isChecked();
  SetFormStyleQuiet(Form, onTop ? fsStayOnTop : fsNormal);
  SetActionChecked(FindAction(Form, OntopMenuName), onTop);
  SetActionChecked(FindAction(Form, OntopMenuCaptionPanelName), onTop);
}

void SetWindowTopMost(QWidget* Form, bool TopMost)
{
  ApplyStaysOnTop(Form, TopMost);
}

QList<QWidget*> OpenForms()
{
  QList<QWidget*> forms;
  for (const TOpenForm& open : OpenFormList) {
    if (open.Form != nullptr) {
      forms.append(open.Form);
    }
  }
  return forms;
}

QString FormBaseName(const QString& FormName)
{
  const qsizetype form = FormName.indexOf(QStringLiteral("Form"));
  return form >= 0 ? FormName.left(form) : FormName;
}

QPoint KeepFormOnScreen(QPoint TopLeft, QSize FormSize, QSize ScreenSize, int MonitorCount)
{
  if (MonitorCount != 1) {
    return TopLeft;
  }
  if (TopLeft.x() >= ScreenSize.width() - OffScreenMargin) {
    TopLeft.setX(std::max(0, ScreenSize.width() - FormSize.width()));
  }
  if (TopLeft.y() >= ScreenSize.height() - OffScreenMargin) {
    TopLeft.setY(std::max(0, ScreenSize.height() - FormSize.height()));
  }
  return TopLeft;
}
