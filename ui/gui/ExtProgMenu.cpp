#include "ui/gui/ExtProgMenu.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "digital/DXSoftUnit.h"
#include "digital/ExtProgLinks.h"
#include "digital/UseExtPrograms.h"
#include "ui/ExtProgChoice.h"
#include "ui/StartupReport.h"
#include "ui/gui/ExtProgSetupForm.h"
#include "ui/gui/MainForm.h"

#include <QApplication>

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString NotUsedItem = QStringLiteral("NotUseExtProgMenu");
const QString StartStopItem = QStringLiteral("StartStopUseExtProgMenu");
const QString ButtonName = QStringLiteral("UseExtProgsButton");
const char* const ImageIndexProperty = "ImageIndex";

// Whether a link was started and not yet freed.
bool LinkRunning = false;
TExtProgBridge* Bridge = nullptr;

void StopLink()
{
  if (Bridge != nullptr) {
    Bridge->Stop();
  }
}

QString MainItemName(const QString& Program)
{
  return Program.isEmpty() ? NotUsedItem : QStringLiteral("Use") + Program + QStringLiteral("Menu");
}

QString PopupItemName(const QString& Program)
{
  return Program.isEmpty() ? QStringLiteral("NotUseExtProg2Menu")
                           : QStringLiteral("Use") + Program + QStringLiteral("2Menu");
}

// The button's image of a program: "not used" first, then by program kind.
int ItemTag(const QString& Program)
{
  const TExtProgKind* kind = FindExtProgKind(Program);
  return kind == nullptr ? 0 : kind->Kind + 1;
}

QAction* Item(const QString& Name)
{
  TMainForm* form = RunningMainForm();
  return form == nullptr ? nullptr : form->findChild<QAction*>(Name);
}

QToolButton* Button()
{
  TMainForm* form = RunningMainForm();
  return form == nullptr ? nullptr : form->findChild<QToolButton*>(ButtonName);
}

void SetChecked(const QString& Name, bool Checked)
{
  if (QAction* item = Item(Name)) {
    item->setChecked(Checked);
  }
}

// The program of an item: the first "2" removed, the text after "Use" up to
// "Menu"; "" for the "not used" items.
QString ProgramOfItem(const QAction* Sender)
{
  QString name = Sender->objectName();
  const int two = name.indexOf(u'2');
  if (two >= 0) {
    name.remove(two, 1);
  }
  const int use = name.indexOf(QStringLiteral("Use"));
  const int menu = name.lastIndexOf(QStringLiteral("Menu"));
  const QString program = use < 0 || menu < use ? QString() : name.mid(use + 3, menu - use - 3);
  return FindExtProgKind(program) == nullptr ? QString() : program;
}

TExtProgMenuState CurrentState()
{
  TExtProgMenuState state;
  const QAction* chosen = GetUseExtProgMenu();
  state.Program = chosen == nullptr ? QString() : ProgramOfItem(chosen);
  state.StartStopChecked = LinkRunning;
  if (const QToolButton* button = Button()) {
    state.ButtonImageIndex = button->property(ImageIndexProperty).toInt();
    state.ButtonHint = button->toolTip();
  }
  return state;
}

void SaveChoice()
{
  if (TQZIniFile* view = ViewIniFile()) {
    SaveExtPogMenu(*view, CurrentState());
  }
}

void ShowOnButton(int ImageIndex, const QString& Hint)
{
  if (QToolButton* button = Button()) {
    button->setProperty(ImageIndexProperty, ImageIndex);
    button->setToolTip(Hint);
    button->setText(Hint);
  }
}

// The link is on: the "Use External program" item checked, the button down.
// A click has already flipped the item's or the button's own check: both
// show the link's state again.
void ShowLinkState()
{
  SetChecked(StartStopItem, LinkRunning);
  if (QAction* item = Item(StartStopItem)) {
    item->setText(LinkRunning ? QStringLiteral("External program used. Stop use External program")
                              : QStringLiteral("Use External program"));
  }
  if (QToolButton* button = Button()) {
    button->setChecked(LinkRunning);
  }
}

void SetLinkRunning(bool Running)
{
  if (!Running) {
    StopLink();
  }
  LinkRunning = Running;
  ShowLinkState();
  SaveChoice();
}

void FreeLink()
{
  if (LinkRunning) {
    SetLinkRunning(false);
  }
}

void BeginUse(const TMainForm& Form)
{
  if (Form.MainIni() == nullptr) {
    return;
  }
  if (BeginUseExtProg(CurrentState(), *Form.MainIni(), Bridge)) {
    SetLinkRunning(true);
  } else {
    UseExtProgMenuClick(nullptr);
  }
}

// A chosen program that cannot be linked here says so at once, not only
// when the link is started.
void TellWhyChoiceCannotLink(const TMainForm& Form, const QString& Program)
{
  const TExtProgKind* kind = FindExtProgKind(Program);
  if (kind == nullptr || Form.MainIni() == nullptr) {
    return;
  }
  if (IsDXSoftKind(qint8(kind->Kind))) {
    DXSoftServerInstalled(qint8(kind->Kind));
    return;
  }
  const QString problem = ExtProgPathProblem(*kind, *Form.MainIni());
  if (!problem.isEmpty()) {
    MSG(problem, QStringLiteral("Warning!"), mbOK | mbIconWarning);
  }
}

// The tool button with the pop-up of the choice, made once on the main tool
// bar.
void EnsureButton(TMainForm& Form)
{
  QToolBar* toolBar = Form.findChild<QToolBar*>(QStringLiteral("MainToolBar"));
  if (toolBar == nullptr || Form.findChild<QToolButton*>(ButtonName) != nullptr) {
    return;
  }
  auto* button = new QToolButton(toolBar);
  button->setObjectName(ButtonName);
  button->setCheckable(true);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  auto* popup = new QMenu(button);
  QStringList programs{QString()};
  for (const TExtProgKind& kind : ExtProgKinds()) {
    programs << kind.Name;
  }
  for (const QString& program : programs) {
    const QAction* twin = Item(MainItemName(program));
    QAction* item = popup->addAction(twin == nullptr ? program : twin->text());
    item->setObjectName(PopupItemName(program));
    item->setCheckable(true);
    QObject::connect(item, &QAction::triggered, item, [&Form, item] { NotUseExtProg2MenuClick(Form, item); });
  }
  button->setMenu(popup);
  // The button's own click stands for the "Use External program" item.
  QObject::connect(button, &QToolButton::clicked, button, [&Form] { StartStopUseExtProgMenuClick(Form); });
  toolBar->addWidget(button);
}

}  // namespace

void StartExternalPrograms(TMainForm& Form)
{
  if (Form.ViewIni() == nullptr) {
    return;
  }
  EnsureButton(Form);
  ExtProgSetButtonAndMenu(RestoreExtPogMenu(*Form.ViewIni(), CurrentState()).Program);
  // The chosen item's image and hint stand where the view keeps none.
  const TExtProgMenuState restored = RestoreExtPogMenu(*Form.ViewIni(), CurrentState());
  ShowOnButton(restored.ButtonImageIndex, restored.ButtonHint);
  const TExtProgKind* kind = FindExtProgKind(restored.Program);
  if (LinkRunning || kind == nullptr) {
    return;
  }
  if (restored.StartStopChecked || Form.ViewIni()->ReadBool(kind->Section, QStringLiteral("AutoStart"), false)) {
    AddStartupMessage(QStringLiteral("Start external programs..."));
    BeginUse(Form);
  }
}

bool TDecoderLinkBridge::Start(const TExtProgKind& Kind)
{
  return StartExtProgLink(qint8(Kind.Kind), FLinks);
}

void TDecoderLinkBridge::Stop()
{
  delete ActiveExtProg();
}

void UseExtProgBridge(TExtProgBridge* Value)
{
  Bridge = Value;
}

void FreeLinkKeepingChoice()
{
  if (!LinkRunning) {
    return;
  }
  SaveChoice();
  StopLink();
  LinkRunning = false;
  ShowLinkState();
}

void ShowExtProgInUse()
{
  LinkRunning = true;
  ShowLinkState();
  if (QToolButton* button = Button()) {
    const QAction* chosen = GetUseExtProgMenu();
    button->setToolTip(chosen == nullptr ? QString() : chosen->text().remove(u'&'));
  }
}

void ExtProgLinkEnded()
{
  FreeLink();
}

bool ExtProgInUse()
{
  return LinkRunning;
}

QString ExtProgModeInUse()
{
  return GetExtProgMode(CurrentState());
}

QAction* GetUseExtProgMenu()
{
  for (const TExtProgKind& kind : ExtProgKinds()) {
    QAction* item = Item(MainItemName(kind.Name));
    if (item != nullptr && item->isChecked()) {
      return item;
    }
  }
  return Item(NotUsedItem);
}

void ExtProgSetButtonAndMenu(const QString& ExtProgName)
{
  const QString program = FindExtProgKind(ExtProgName) == nullptr ? QString() : ExtProgName;
  SetChecked(MainItemName(QString()), program.isEmpty());
  SetChecked(PopupItemName(QString()), program.isEmpty());
  for (const TExtProgKind& kind : ExtProgKinds()) {
    SetChecked(MainItemName(kind.Name), kind.Name == program);
    SetChecked(PopupItemName(kind.Name), kind.Name == program);
  }
  const QAction* chosen = Item(MainItemName(program));
  ShowOnButton(ItemTag(program), chosen == nullptr ? QString() : chosen->text().remove(u'&'));
}

void UseExtProgMenuClick(const QAction* Sender)
{
  ExtProgSetButtonAndMenu(Sender == nullptr ? QString() : ProgramOfItem(Sender));
  if (Sender == nullptr) {
    FreeLink();
  }
  SaveChoice();
}

void NotUseExtProg2MenuClick(TMainForm& Form, const QAction* Sender)
{
  FreeLink();
  UseExtProgMenuClick(Sender);
  if (!ProgramOfItem(Sender).isEmpty()) {
    StartStopUseExtProgMenuClick(Form);
  }
}

namespace {

// "Setup for external programs" on the page of the chosen program.
void ExtProgSetupMenuClick(TMainForm& Form)
{
  if (Form.MainIni() == nullptr || Form.ViewIni() == nullptr) {
    return;
  }
  TExtProgSetupForm setup(*Form.MainIni(), *Form.ViewIni(), CurrentState().Program, &Form);
  setup.exec();
}

// A program item: the program is chosen, and the operator learns why it
// cannot link where it cannot.
void ChooseExtProgClick(TMainForm& Form, const QString& MenuName)
{
  const QAction* item = Form.findChild<QAction*>(MenuName);
  UseExtProgMenuClick(item);
  if (item != nullptr) {
    TellWhyChoiceCannotLink(Form, ProgramOfItem(item));
  }
}

}  // namespace

void StartStopUseExtProgMenuClick(TMainForm& Form)
{
  if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
    ExtProgSetupMenuClick(Form);
    return;
  }
  if (LinkRunning) {
    SetLinkRunning(false);
  } else {
    BeginUse(Form);
  }
  ShowLinkState();
}

void AddExtProgMenuCommands(TMenuCommands& Commands)
{
  Commands[NotUsedItem] = ChooseExtProgClick;
  for (const TExtProgKind& kind : ExtProgKinds()) {
    Commands[MainItemName(kind.Name)] = ChooseExtProgClick;
  }
  Commands[StartStopItem] = [](TMainForm& Form, const QString&) { StartStopUseExtProgMenuClick(Form); };
  Commands[QStringLiteral("ExtProgSetupMenu")] = ItemCommand<ExtProgSetupMenuClick>;
}
