/*
 * Runs a callbook window whose answer is text in a read-only memo, and lets the operator send
 * selected text to the clipboard or to a field of the QSO entry. The constructor builds the common
 * widgets, and FinishCreate must follow to restore the saved state and clear the form.
 * BuildCopyMenu rebuilds the pop-up menu just before it opens, so its items match the selection at
 * that moment.
 */
#include "online/gui/CallbookMemoForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "online/CallbookLookup.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The names before the dot are the object names set in the constructor, so renaming an action
// there means changing it here too.
const QStringList cProperties = {QStringLiteral("AutoShowHideMenu.Checked"),
                                 QStringLiteral("FindOnlyHomeCallMenu.Checked")};
constexpr int cCallField = 1;

}  // namespace

TCallbookMemoForm::TCallbookMemoForm(TOnlineWindowHost& Host, const QString& Section, QWidget* Parent)
    : TSearchInInternetForm(Host, Parent), FSection(Section)
{
  setAttribute(Qt::WA_DeleteOnClose);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  Panel1 = new QWidget(central);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(0, 0, 0, 0);
  // The call box and the search button are children of Panel1 but are not added to its layout
  // here; PanelLayout gives a derived window the row to place them in.
  CallEdit = NewCallEdit(Panel1);
  SearchButton = new QPushButton(Panel1);
  SearchButton->setObjectName(QStringLiteral("SearchButton"));
  SearchButton->setAutoDefault(false);
  connect(SearchButton, &QPushButton::clicked, this, &TCallbookMemoForm::SearchButtonClick);
  layout->addWidget(Panel1);
  Memo = new QPlainTextEdit(central);
  Memo->setReadOnly(true);
  layout->addWidget(Memo, 1);
  setCentralWidget(central);
  StatusBar = new QStatusBar(this);
  setStatusBar(StatusBar);

  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  AutoShowHideMenu = MainPopupMenu->addAction(QStringLiteral("Automatically show/hide"));
  AutoShowHideMenu->setObjectName(QStringLiteral("AutoShowHideMenu"));
  FindOnlyHomeCallMenu = MainPopupMenu->addAction(QStringLiteral("Find only home call"));
  FindOnlyHomeCallMenu->setObjectName(QStringLiteral("FindOnlyHomeCallMenu"));
  for (QAction* item : {AutoShowHideMenu, FindOnlyHomeCallMenu}) {
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item](bool Checked) {
      if (TQZIniFile* view = ViewIniFile()) {
        // The key is built from the object name: AutoShowHideMenu is stored as
        // "AutoShowHideMenu_Checked", the key that CallbookWindowForResult asks for.
        view->WriteBool(FSection, item->objectName() + QStringLiteral("_Checked"), Checked);
      }
    });
  }
  for (QWidget* target : std::initializer_list<QWidget*>{this, Memo}) {
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(target, &QWidget::customContextMenuRequested, this, [this, target](const QPoint& At) {
      BuildCopyMenu();
      MainPopupMenu->popup(target->mapToGlobal(At));
    });
  }
  resize(420, 300);
}

TCallbookMemoForm::~TCallbookMemoForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, cProperties);
}

QHBoxLayout* TCallbookMemoForm::PanelLayout()
{
  // The cast holds because the constructor gives Panel1 a QHBoxLayout; another layout type there
  // would break it.
  return static_cast<QHBoxLayout*>(Panel1->layout());
}

void TCallbookMemoForm::FinishCreate(const QString& ClearCaption)
{
  // Must be set before ClearForm runs below, which puts it into the caption.
  FClearCaption = ClearCaption;
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, cProperties,
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  InstallKeyPreview();
  ClearForm(QString());
}

void TCallbookMemoForm::showEvent(QShowEvent* Event)
{
  TSearchInInternetForm::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
}

bool TCallbookMemoForm::eventFilter(QObject* Watched, QEvent* Event)
{
  // The memo is a scroll area, so its mouse events go to the viewport and not to the memo itself.
  if (Watched == Memo->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
    // The position is copied out now, because the event no longer exists when the timer fires.
    const QPoint at = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
    // The memo selects the word first; the menu follows once it has.
    QTimer::singleShot(0, this, [this, at] {
      if (Memo->textCursor().hasSelection()) {
        BuildCopyMenu();
        MainPopupMenu->popup(at);
      }
    });
  }
  return TSearchInInternetForm::eventFilter(Watched, Event);
}

void TCallbookMemoForm::ClearForm(const QString& Text)
{
  CallEdit->clear();
  SetCaption(FClearCaption);
  Memo->setPlainText(Text);
}

void TCallbookMemoForm::BuildCopyMenu()
{
  // Deleting an action also takes it out of the menu. The list must be cleared right after, as it
  // still holds the dead pointers.
  qDeleteAll(FCopyItems);
  FCopyItems.clear();
  const bool selected = Memo->textCursor().hasSelection();
  for (QAction* item : {AutoShowHideMenu, FindOnlyHomeCallMenu}) {
    // The two options give way to the copy items while text is selected, and return without a
    // selection.
    item->setVisible(!selected);
  }
  if (!selected) {
    return;
  }
  // Negative numbers are not entry fields: -1 stands for the clipboard and -2 for the separator.
  // Field 1 becomes "Copy to Call".
  QList<QPair<int, QString>> items = {
      {-1, QStringLiteral("Copy to clipboard")}, {-2, QString()}, {cCallField, QStringLiteral("Call")}};
  items += Host().Entry().VisibleEntryFields();
  for (const auto& [field, name] : items) {
    QAction* item = MainPopupMenu->addAction(field == -1 ? name : QStringLiteral("Copy to ") + name);
    item->setSeparator(field == -2);
    const int target = field;
    connect(item, &QAction::triggered, this, [this, target] { CopySelection(target); });
    FCopyItems << item;
  }
}

void TCallbookMemoForm::CopySelection(int Field)
{
  const QString text = Memo->textCursor().selectedText().trimmed();
  TCallbookEntry& entry = Host().Entry();
  QString entryCall;
  bool portable = false;
  // The clipboard is also the fallback when EntryCall returns false, so the selection is not lost.
  // The call and the portable flag it fills in are not used.
  if (Field > 0 && entry.EntryCall(entryCall, portable)) {
    entry.SetEntryField(Field, text, false);
  } else {
    QApplication::clipboard()->setText(text);
  }
}
