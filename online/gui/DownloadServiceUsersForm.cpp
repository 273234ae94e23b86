/*
 * Shows three lists of calls read from text files, one on a tab page, and keeps the active call
 * selected in them. LoadLists fills a string model for the view and a hash from call to row from
 * the same data; FindUser looks a call up in the hash and selects that row in the view. Showing
 * the window runs both, and so do a load from a text file and RenewWindow after a download, in
 * that order, because new model contents drop the old selection. Code outside the class reaches
 * the open window through one guarded pointer.
 */
#include "online/gui/DownloadServiceUsersForm.h"

#include "Utils/FileUtils.h"
#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "platform/CodePage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QStringListModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Becomes null by itself when the window is destroyed, as closing does through WA_DeleteOnClose,
// so no code here resets it.
QPointer<TDownloadServiceUsersForm> GForm;

// The calls of a list file, one a line, without empty lines.
QStringList ReadListFile(const QString& FileName)
{
  QStringList calls;
  // The line comes as a pointer and a length, so the length is passed on instead of relying on a
  // terminating zero.
  ForEachFileLine(FileName, [&calls](const char* Text, int Length) { calls << DecodeText8(QByteArray(Text, Length)); });
  return calls;
}

}  // namespace

TDownloadServiceUsersForm* DownloadServiceUsersForm()
{
  return GForm.data();
}

TDownloadServiceUsersForm::TDownloadServiceUsersForm(QWidget* Parent) : TCaptionPanelForm(Parent)
{
  GForm = this;
  setObjectName(QStringLiteral("DownloadServiceUsersForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  SetCaption(QStringLiteral("Users of"));
  UsersPageControl = new QTabWidget(this);
  UsersPageControl->setObjectName(QStringLiteral("UsersPageControl"));
  // Both arrays are indexed by the list number and need an entry for each TServiceUserList value,
  // in its order.
  const char* const sheets[] = {"LoTWTabSheet", "eQSLTabSheet", "HamlogTabSheet"};
  const char* const boxes[] = {"LoTWListBox", "eQSLListBox", "HamlogListBox"};
  for (int list = 0; list < cServiceUserListCount; ++list) {
    const auto which = TServiceUserList(list);
    const QString name = QLatin1String(ServiceUserListInfo(which).Name);
    auto* page = new QWidget(UsersPageControl);
    page->setObjectName(QLatin1String(sheets[list]));
    auto* layout = new QVBoxLayout(page);
    FModels[list] = new QStringListModel(this);
    ListBoxes[list] = new QListView(page);
    ListBoxes[list]->setObjectName(QLatin1String(boxes[list]));
    // The view takes one row's size for all rows instead of measuring each, which keeps long lists
    // quick to lay out.
    ListBoxes[list]->setUniformItemSizes(true);
    ListBoxes[list]->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBoxes[list]->setModel(FModels[list]);
    layout->addWidget(ListBoxes[list], 1);
    AutoLoadBoxes[list] = new QCheckBox(QStringLiteral("Refresh %1 Users on log start").arg(name), page);
    // The clicked signal does not come from setChecked, so showEvent can fill the boxes without
    // writing the settings back.
    connect(AutoLoadBoxes[list], &QCheckBox::clicked, this,
            [which](bool Checked) { SetServiceUsersAutoLoad(which, Checked); });
    layout->addWidget(AutoLoadBoxes[list]);
    // Pages are added in list order, so a tab index equals its TServiceUserList value; ActiveList
    // and ShowPage cast on that basis.
    UsersPageControl->addTab(page, name);
  }
  setCentralWidget(UsersPageControl);
  // Connected only after the loop: the first addTab already emits currentChanged, and FindUser
  // would then use models that are not created yet.
  connect(UsersPageControl, &QTabWidget::currentChanged, this, [this] { FindUser(ActiveCall().Call()); });

  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  LoadFromTextFileMenu = MainPopupMenu->addAction(QStringLiteral("Load from text file"));
  LoadFromInetMenu = MainPopupMenu->addAction(QString());
  LoadFromInetMenu->setObjectName(QStringLiteral("LoadFromInetMenu"));
  // The address depends on the active page, so the text is set each time the menu is about to
  // open.
  connect(MainPopupMenu, &QMenu::aboutToShow, this,
          [this] { LoadFromInetMenu->setText(QStringLiteral("Load from ") + ServiceUserListURL(ActiveList())); });
  connect(LoadFromInetMenu, &QAction::triggered, this, [this] {
    TServiceUsersWaitWindow window;
    DownloadServiceUserList(ActiveList(), false, window);
  });
  connect(LoadFromTextFileMenu, &QAction::triggered, this, &TDownloadServiceUsersForm::LoadFromTextFile);
  for (QWidget* target : std::initializer_list<QWidget*>{UsersPageControl, ListBoxes[0], ListBoxes[1], ListBoxes[2]}) {
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(target, &QWidget::customContextMenuRequested, this,
            [this, target](const QPoint& At) { MainPopupMenu->popup(target->mapToGlobal(At)); });
  }
  resize(360, 420);
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, {}, [this](QAction* Item) { ToggleStayOnTop(this, Item); });
}

TDownloadServiceUsersForm::~TDownloadServiceUsersForm()
{
  // Runs while the child widgets still exist; the QWidget base destructor deletes them later.
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, {});
}

void TDownloadServiceUsersForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
  for (int list = 0; list < cServiceUserListCount; ++list) {
    AutoLoadBoxes[list]->setChecked(ServiceUsersAutoLoad(TServiceUserList(list)));
  }
  ShowWaitForm(QStringLiteral("Waiting create users list..."), false);
  LoadLists();
  FindUser(ActiveCall().Call());
  HideWaitForm();
}

void TDownloadServiceUsersForm::closeEvent(QCloseEvent* Event)
{
  SyncFormMenuChecks(this, false);
  TCaptionPanelForm::closeEvent(Event);
}

void TDownloadServiceUsersForm::LoadLists()
{
  for (int list = 0; list < cServiceUserListCount; ++list) {
    const QStringList calls = ReadListFile(ServiceUserListFile(TServiceUserList(list)));
    FRows[list].clear();
    FRows[list].reserve(calls.size());
    for (int row = 0; row < calls.size(); ++row) {
      // For a call that occurs twice the later row replaces the earlier: at rows 3 and 7, FindUser
      // selects row 7.
      FRows[list].insert(calls[row], row);
    }
    FModels[list]->setStringList(calls);
  }
  // Must follow the loop, as Count reads the row counts of the models just filled.
  SetCaption(
      QStringLiteral("LoTW: %1/eQSL: %2/Hamlog: %3").arg(Count(sulLoTW)).arg(Count(sulEQSL)).arg(Count(sulHamlog)));
}

int TDownloadServiceUsersForm::Count(TServiceUserList List) const
{
  return FModels[List]->rowCount();
}

void TDownloadServiceUsersForm::FindUser(const QString& Call)
{
  for (int list = 0; list < cServiceUserListCount; ++list) {
    // An empty or unlisted call gives row -1, for which index() returns an invalid index, and the
    // selection is cleared. The match is exact: a call with /P added does not find its plain form.
    const int row = Call.isEmpty() ? -1 : FRows[list].value(Call, -1);
    const QModelIndex index = FModels[list]->index(row, 0);
    ListBoxes[list]->setCurrentIndex(index);
    if (!index.isValid()) {
      ListBoxes[list]->clearSelection();
    } else {
      ListBoxes[list]->scrollTo(index);
    }
  }
}

TServiceUserList TDownloadServiceUsersForm::ActiveList() const
{
  // A tab widget without a current page reports -1, which is raised to 0, the first list.
  return TServiceUserList(std::max(UsersPageControl->currentIndex(), 0));
}

void TDownloadServiceUsersForm::ShowPage(TServiceUserList List)
{
  UsersPageControl->setCurrentIndex(List);
}

void TDownloadServiceUsersForm::LoadFromTextFile()
{
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open file from convert"), DataPath(QString()),
                                                    QStringLiteral("Text files (*.txt)"));
  // Cancelling the dialog gives an empty name, and the loader is then not called. When it returns
  // false, the lists on display stay as they are.
  if (!file.isEmpty() && LoadServiceUserListFromFile(ActiveList(), file)) {
    LoadLists();
    FindUser(ActiveCall().Call());
  }
}

void RegisterDownloadServiceUsersForm()
{
  RegisterFormClass(QStringLiteral("TDownloadServiceUsersForm"),
                    [](QWidget* Owner) { return new TDownloadServiceUsersForm(Owner); });
}

void TServiceUsersWaitWindow::ShowWait(const QString& Text)
{
  ShowWaitForm(Text, true);
}

void TServiceUsersWaitWindow::HideWait()
{
  HideWaitForm();
}

void TServiceUsersWaitWindow::RenewWindow(TServiceUserList List)
{
  if (TDownloadServiceUsersForm* form = DownloadServiceUsersForm()) {
    form->LoadLists();
    form->ShowPage(List);
    // Needed besides ShowPage, which triggers a search only when the page really changes.
    form->FindUser(ActiveCall().Call());
  }
}
