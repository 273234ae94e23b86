/*
 * Shows the own-call spots in a TSpotGridView and keeps the window's layout and sorting between
 * sessions. The constructor ties the view to the machine's store, restores the saved state and
 * only then fills the grid; the destructor writes the same state back. Later refreshes, pausing
 * and repainting are passed on to the view, which holds the sort field and the paused state. The
 * machine, the peer and both settings files may each be null, and the part that needs them is then
 * skipped.
 */
#include "spots/gui/MySpotsForm.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "Utils/gui/FormState.h"
#include "spots/SpotMachine.h"
#include "spots/gui/SingleFormRegistry.h"

#include <QMenu>
#include <QTableView>

namespace {

// Set by the constructor and cleared by the destructor, so it is null whenever no window exists.
TMySpotsForm* GMySpotsForm = nullptr;

const QString FormSection = QStringLiteral("MySpotsForm");
const QString MySpotsCaption = QStringLiteral("My spots");

}  // namespace

TMySpotsForm* TMySpotsForm::Instance()
{
  return GMySpotsForm;
}

TMySpotsForm::TMySpotsForm(TSpotWindowContext Context, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FContext(std::move(Context))
{
  setObjectName(QStringLiteral("MySpotsForm"));
  // Closing deletes the window, so a pointer from Instance() must not be kept across a close.
  setAttribute(Qt::WA_DeleteOnClose);
  GMySpotsForm = this;
  SetCaption(MySpotsCaption);
  FView = new TSpotGridView(QStringLiteral("MySpotsGrid"), this);
  setCentralWidget(FView->Grid);
  if (FContext.Machine != nullptr) {
    FView->Store = &FContext.Machine->MyCallSpotsData;
    // All own-call spots of the cluster lifetime, whatever their colour.
    FView->Query = [Machine = FContext.Machine] {
      // The query is built anew at each call, so a changed cluster lifetime takes effect without
      // reopening the window. The lambda holds the bare machine pointer, so the machine must
      // outlive the view.
      TSpotTableQuery query;
      query.TimeLifeSpot = Machine->Settings().ClusterTimeLifeSpot();
      return query;
    };
  }
  connect(FView, &TSpotGridView::PausedChanged, this, [this](bool Paused) {
    SetCaption(Paused ? MySpotsCaption + QStringLiteral(" - *** Scrolling paused! ***") : MySpotsCaption);
  });
  CreateMenu();
  resize(560, 220);
  SaveRestoreFormState(this, FContext.ViewIni, fsaCreate, {}, [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  if (TQZIniFile* view = FContext.ViewIni) {
    // The sort field and direction are read before the refresh at the end of the constructor,
    // which passes SortField on; read later, the first fill would ignore them. Without a saved
    // value the field is empty and the order ascending.
    FView->SortField = view->ReadString(FormSection, QStringLiteral("MySpotsSortField"), QString());
    FView->SortASC = view->ReadBool(FormSection, QStringLiteral("MySpotsSortASC"), true);
  }
  if (FContext.Peer != nullptr && FContext.ViewIni != nullptr) {
    FContext.Peer->RestoreLayout(*FView->Grid, *FContext.ViewIni);
  }
  if (FContext.MainIni != nullptr) {
    // The position mode comes from the main settings, not the view settings, and the destructor
    // does not write it back.
    FView->PositionMode = FContext.MainIni->ReadInteger(QStringLiteral("MySpotsSetup"), QStringLiteral("SortSpot"), 0);
  }
  RefreshMySpotTable(true);
}

TMySpotsForm::~TMySpotsForm()
{
  // The grid and view are children of this window and are freed only after this body, so their
  // state can still be read here.
  SaveRestoreFormState(this, FContext.ViewIni, fsaDestroy, {});
  if (TQZIniFile* view = FContext.ViewIni) {
    view->WriteString(FormSection, QStringLiteral("MySpotsSortField"), FView->SortField);
    view->WriteBool(FormSection, QStringLiteral("MySpotsSortASC"), FView->SortASC);
  }
  if (FContext.Peer != nullptr && FContext.ViewIni != nullptr) {
    FContext.Peer->SaveLayout(*FView->Grid, *FContext.ViewIni);
  }
  // Clears the pointer only if it still names this window, so a newer instance that has registered
  // itself stays reachable.
  if (GMySpotsForm == this) {
    GMySpotsForm = nullptr;
  }
}

void TMySpotsForm::CreateMenu()
{
  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  QAction* close = MainPopupMenu->addAction(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("CloseMenu"));
  connect(close, &QAction::triggered, this, &QWidget::close);
  QAction* columns = MainPopupMenu->addAction(QStringLiteral("Setup columns"));
  columns->setObjectName(QStringLiteral("SetupColumnsMenu"));
  // The handler below uses Peer without a check; disabling the action when there is no peer is
  // what keeps that call from being reached.
  columns->setEnabled(FContext.Peer != nullptr);
  connect(columns, &QAction::triggered, this, [this] { FContext.Peer->SetupColumns(*FView->Grid, FContext.ViewIni); });
  FView->Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt reports the position in viewport coordinates, so it is mapped through the
  // viewport; mapping through the grid would shift the menu by the size of the headers.
  connect(FView->Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { MainPopupMenu->popup(FView->Grid->viewport()->mapToGlobal(At)); });
}

void TMySpotsForm::RefreshMySpotTable(bool ResetStopScrollSpots, const QString& SortFieldName)
{
  FView->Refresh(ResetStopScrollSpots, SortFieldName, false);
}

void TMySpotsForm::RefreshMySpotTable(bool ResetStopScrollSpots)
{
  RefreshMySpotTable(ResetStopScrollSpots, FView->SortField);
}

void TMySpotsForm::SetStopScrollSpots(bool Value)
{
  FView->SetPaused(Value);
}

void TMySpotsForm::GlobalCatProc()
{
  // Only repaints: the rows and their order stay, so no refresh is needed when the radio changes.
  FView->Grid->viewport()->update();
}

void TMySpotsForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FContext.ViewIni);
  if (FContext.Machine != nullptr) {
    FContext.Machine->DoEvent(devMyCallSpots);
  }
}

void TMySpotsForm::closeEvent(QCloseEvent* Event)
{
  SyncFormMenuChecks(this, false);
  TCaptionPanelForm::closeEvent(Event);
}

void RegisterMySpotsForm(std::function<TSpotWindowContext()> ContextOf)
{
  RegisterSingleForm<TMySpotsForm, TSpotWindowContext>(QStringLiteral("TMySpotsForm"), std::move(ContextOf), {});
}
