/*
 * Runs a set of numbered spot table windows, each with its own filters, sort order and settings
 * section. The list of open windows gives each one its number, and the number gives the section
 * name. A window builds its controls, takes its name, reads its settings and only then reacts to
 * filter changes. Registration has to come first, since creating and restoring windows take their
 * context from it. When the operator closes one window the rest are renumbered, while closing the
 * whole set writes the sections again for the next restore.
 */
#include "spots/gui/BandReviewForm.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "spots/SpotMachine.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Windows enter in the constructor and leave in closeEvent or the destructor, so no entry outlives
// its window.
QList<TBandReviewForm*> GForms;
std::function<TSpotWindowContext()> GContextOf;
std::function<void(TBandReviewForm& Form)> GMade;

const QString NamePrefix = QStringLiteral("BandReview");
const QString AllItem = QStringLiteral("ALL");

const QStringList& StateProperties()
{
  static const QStringList props = {QStringLiteral("DoubleClickMenu.Checked"),
                                    QStringLiteral("ShowOnlyColoredSpotsMenu.Checked"),
                                    QStringLiteral("CallInsertOnlyMenu.Checked"), QStringLiteral("DXCallEdit.Text")};
  return props;
}

// Asks for the context afresh on each call. Before registration the result is null, which the
// loops over the sections take as nothing to do.
TQZIniFile* ViewSettings()
{
  return GContextOf ? GContextOf().ViewIni : nullptr;
}

void EraseBandReviewSections()
{
  TQZIniFile* view = ViewSettings();
  // Stops at the first missing number, so it relies on sections numbered from 0 without gaps; the
  // renumbering in closeEvent keeps them so.
  for (int n = 0; view != nullptr && view->SectionExists(NamePrefix + QString::number(n)); ++n) {
    view->EraseSection(NamePrefix + QString::number(n));
  }
}

// "#" + the chosen item + "#", or no filter for "ALL" (the first item).
QString ListFilter(const QComboBox* Box)
{
  // An empty box has index -1 and so gives no filter either.
  return Box->currentIndex() > 0 ? QStringLiteral("#") + Box->currentText() + QStringLiteral("#") : QString();
}

QAction* CheckItem(QMenu* Menu, const char* Name, const char* Caption)
{
  QAction* item = Menu->addAction(QLatin1String(Caption));
  item->setObjectName(QLatin1String(Name));
  item->setCheckable(true);
  return item;
}

}  // namespace

TBandReviewForm::TBandReviewForm(TSpotWindowContext Context, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FContext(std::move(Context))
{
  setAttribute(Qt::WA_DeleteOnClose);
  GForms.append(this);
  CreateControls();
  CreateMenu();
  CreateMainFormMenuItem();
  // The window is already in the list, so size minus 1 is its own number: the third open window
  // becomes BandReview2. The name must be set before ReadSettings, which uses it as the section.
  SetName(NamePrefix + QString::number(GForms.size() - 1));
  resize(560, 260);
  ReadSettings();
  SaveRestoreFormState(this, FContext.ViewIni, fsaCreate, StateProperties(),
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  // Connected only after the settings are read, so restoring the boxes and the call mask starts no
  // refresh for each of them. The single call at the end fills the table with all filters in
  // place.
  const auto resumeAndRefresh = [this] { RefreshSpotTable(true, FView->SortField, false); };
  connect(BandComboBox, &QComboBox::currentIndexChanged, this, resumeAndRefresh);
  connect(ModeComboBox, &QComboBox::currentIndexChanged, this, resumeAndRefresh);
  connect(DXCallEdit, &QLineEdit::textChanged, this, resumeAndRefresh);
  resumeAndRefresh();
}

TBandReviewForm::~TBandReviewForm()
{
  // closeEvent clears the flag; otherwise a window closed by the operator would write its state
  // back under its discarded name.
  if (FSaveOnDestroy) {
    SaveState();
    SaveRestoreFormState(this, FContext.ViewIni, fsaDestroy, StateProperties());
  }
  // After closeEvent this pointer is null and the window has left the list, so both steps then do
  // nothing.
  delete MainFormMenuItem;
  GForms.removeOne(this);
}

void TBandReviewForm::CreateControls()
{
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QWidget(central);
  top->setObjectName(QStringLiteral("TopPanel"));
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(2, 2, 2, 2);
  ModeComboBox = new QComboBox(top);
  ModeComboBox->setObjectName(QStringLiteral("ModeComboBox"));
  BandComboBox = new QComboBox(top);
  BandComboBox->setObjectName(QStringLiteral("BandComboBox"));
  DXCallEdit = new QLineEdit(top);
  DXCallEdit->setObjectName(QStringLiteral("DXCallEdit"));
  DXCallEdit->setToolTip(QStringLiteral("Show only sposts with call (Masks *,?  support)"));
  TopPanelText = new QLabel(top);
  TopPanelText->setObjectName(QStringLiteral("TopPanelText"));
  TopPanelText->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  topLayout->addWidget(ModeComboBox);
  topLayout->addWidget(BandComboBox);
  topLayout->addWidget(DXCallEdit);
  topLayout->addWidget(TopPanelText, 1);
  layout->addWidget(top);
  FView = new TSpotGridView(QStringLiteral("ClusterGrid"), central);
  FView->TitleFlipsOrder = true;
  if (FContext.Machine != nullptr) {
    FView->Store = &FContext.Machine->SpotsData;
  }
  // The view holds a function, not a copy of the filters, so each call reads the controls as they
  // are at that moment.
  FView->Query = [this] { return Query(); };
  connect(FView, &TSpotGridView::PausedChanged, this, [this](bool Paused) {
    TopPanelText->setText(Paused ? QStringLiteral("*** Scrolling paused! ***") : QString());
  });
  connect(FView, &TSpotGridView::GridPressed, this, &TBandReviewForm::GridMouseDown);
  layout->addWidget(FView->Grid, 1);
  setCentralWidget(central);
  // ALL has to be the first item: ListFilter takes index 0 as no filter, and ReadSettings falls
  // back to it.
  ModeComboBox->addItem(AllItem);
  BandComboBox->addItem(AllItem);
  QStringList bands;
  FillBandADIFList(bands, true);
  BandComboBox->addItems(bands);
  QStringList modes;
  FillModeList(modes, true);
  ModeComboBox->addItems(modes);
}

void TBandReviewForm::CreateMenu()
{
  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  ShowOnlyColoredSpotsMenu = CheckItem(MainPopupMenu, "ShowOnlyColoredSpotsMenu", "Show only colored spots");
  DoubleClickMenu = CheckItem(MainPopupMenu, "DoubleClickMenu", "Use double click for insert spots");
  CallInsertOnlyMenu =
      CheckItem(MainPopupMenu, "CallInsertOnlyMenu", "Click DXCall - insert call to QSOEntry without change freq");
  CountryNameMenu = CheckItem(MainPopupMenu, "CountryNameMenu", "Show country name");
  QAction* columns = MainPopupMenu->addAction(QStringLiteral("Setup columns"));
  columns->setObjectName(QStringLiteral("SetupColumnsMenu"));
  // The handler of this item uses Peer without a check, so the item must stay disabled when there
  // is none.
  columns->setEnabled(FContext.Peer != nullptr);
  // Query reads the check mark itself; the handler only has to ask the machine for a refresh.
  connect(ShowOnlyColoredSpotsMenu, &QAction::triggered, this, [this] {
    if (FContext.Machine != nullptr) {
      FContext.Machine->DoEvent(devRefresh);
    }
  });
  connect(DoubleClickMenu, &QAction::triggered, this, [this](bool On) {
    if (FContext.ViewIni != nullptr) {
      FContext.ViewIni->WriteBool(objectName(), QStringLiteral("DoubleClickMenu_Checked"), On);
    }
  });
  connect(CountryNameMenu, &QAction::triggered, this, [this](bool On) { FView->Model->SetShowCountryName(On); });
  connect(columns, &QAction::triggered, this, [this] { FContext.Peer->SetupColumns(*FView->Grid, FContext.ViewIni); });
  FView->Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports this position in viewport coordinates, so the viewport has to map it to
  // the screen. Mapping through the grid would shift the menu by the size of the headers.
  connect(FView->Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { MainPopupMenu->popup(FView->Grid->viewport()->mapToGlobal(At)); });
}

void TBandReviewForm::CreateMainFormMenuItem()
{
  QMenu* menu = FContext.Peer != nullptr ? FContext.Peer->BandReviewMenu() : nullptr;
  if (menu == nullptr) {
    return;
  }
  MainFormMenuItem = menu->addAction(QString());
  MainFormMenuItem->setCheckable(true);
  MainFormMenuItem->setChecked(true);
  connect(MainFormMenuItem, &QAction::triggered, this, [this] {
    // The click has already toggled the check mark, so it is set again and the item stays ticked
    // while its window is open. setChecked does not emit triggered, so the handler does not start
    // itself again.
    MainFormMenuItem->setChecked(true);
    FContext.Peer->CreateAndShow(this);
  });
}

void TBandReviewForm::SetName(const QString& Name)
{
  setObjectName(Name);
  FView->Grid->setObjectName(QStringLiteral("ClusterGrid_") + Name);
  // There is no item without a peer menu, nor after closeEvent has deleted it.
  if (MainFormMenuItem != nullptr) {
    MainFormMenuItem->setObjectName(Name + QStringLiteral("Menu"));
    MainFormMenuItem->setText(Name);
  }
}

void TBandReviewForm::ReadSettings()
{
  if (TQZIniFile* view = FContext.ViewIni) {
    const QString section = objectName();
    FView->SortField = view->ReadString(section, QStringLiteral("SortField"), QString());
    FView->SortASC = view->ReadBool(section, QStringLiteral("SortASC"), true);
    // findText gives -1 for a saved band that is not in the list, and max turns that into 0, the
    // ALL item. The mode below works the same way.
    BandComboBox->setCurrentIndex(
        std::max(0, BandComboBox->findText(view->ReadString(section, QStringLiteral("Band"), AllItem))));
    ModeComboBox->setCurrentIndex(
        std::max(0, ModeComboBox->findText(view->ReadString(section, QStringLiteral("Mode"), AllItem))));
  }
  if (FContext.Peer != nullptr && FContext.ViewIni != nullptr) {
    FContext.Peer->RestoreLayout(*FView->Grid, *FContext.ViewIni);
  }
  if (FContext.MainIni != nullptr) {
    FView->PositionMode = FContext.MainIni->ReadInteger(QStringLiteral("ClusterSetup"), QStringLiteral("SortSpot"), 0);
  }
}

// Writes under the current object name, so a window must have its final number before this is
// called.
void TBandReviewForm::SaveState()
{
  SaveFormState(this);
  if (TQZIniFile* view = FContext.ViewIni) {
    const QString section = objectName();
    view->WriteString(section, QStringLiteral("SortField"), FView->SortField);
    view->WriteBool(section, QStringLiteral("SortASC"), FView->SortASC);
    view->WriteString(section, QStringLiteral("Band"), BandComboBox->currentText());
    view->WriteString(section, QStringLiteral("Mode"), ModeComboBox->currentText());
  }
  if (FContext.Peer != nullptr && FContext.ViewIni != nullptr) {
    FContext.Peer->SaveLayout(*FView->Grid, *FContext.ViewIni);
  }
}

TSpotTableQuery TBandReviewForm::Query() const
{
  TSpotTableQuery query;
  if (FContext.Machine != nullptr) {
    query.TimeLifeSpot = FContext.Machine->Settings().ClusterTimeLifeSpot();
  }
  query.BandFilter = ListFilter(BandComboBox);
  query.ModeFilter = ListFilter(ModeComboBox);
  query.CallMask = DXCallEdit->text();
  query.ShowOnlyColoredSpots = ShowOnlyColoredSpotsMenu->isChecked();
  return query;
}

void TBandReviewForm::RefreshSpotTable(bool ResetStopScrollSpots, const QString& SortFieldName, bool ChangeSortOrder)
{
  FView->Refresh(ResetStopScrollSpots, SortFieldName, ChangeSortOrder);
  // Filter changes all come through here, which keeps the caption in step with the two boxes.
  UpdateCaption();
}

void TBandReviewForm::UpdateCaption()
{
  SetCaption(QStringLiteral("Band: ") + BandComboBox->currentText() + QStringLiteral(" / Mode:") +
             ModeComboBox->currentText());
}

void TBandReviewForm::SetStopScrollSpots(bool Value)
{
  FView->SetPaused(Value);
}

void TBandReviewForm::GlobalCatProc()
{
  // Repaints the rows already in the table and asks for no new query.
  FView->Grid->viewport()->update();
}

void TBandReviewForm::SetScrollMode(int Mode)
{
  FView->PositionMode = Mode;
  FView->ScrollToNewest();
}

void TBandReviewForm::GridMouseDown(QMouseEvent* Event, bool DoubleClick)
{
  if (Event->button() != Qt::LeftButton) {
    return;
  }
  const QModelIndex index = FView->Grid->indexAt(Event->position().toPoint());
  // The menu checks are read at the moment of the click, so a changed setting applies from the
  // next click on. The callback names the spot to delete by its call and frequency, not by its
  // row.
  SpotGridClick(FView->Grid, index, Event->modifiers(), !CallInsertOnlyMenu->isChecked(), DoubleClickMenu->isChecked(),
                DoubleClick, [this](int Row) {
                  if (FContext.Machine != nullptr) {
                    FContext.Machine->DeleteFromSpots(
                        FView->Model->FieldValue(Row, QStringLiteral("DXCall")).toString(),
                        FView->Model->FieldValue(Row, QStringLiteral("Freq")).toULongLong());
                  }
                });
}

void TBandReviewForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FContext.ViewIni);
  if (FContext.Machine != nullptr) {
    FContext.Machine->DoEvent(devRefresh);
  }
}

void TBandReviewForm::closeEvent(QCloseEvent* Event)
{
  // A window the operator closes is forgotten: the others move up.
  FSaveOnDestroy = false;
  delete MainFormMenuItem;
  MainFormMenuItem = nullptr;
  GForms.removeOne(this);
  // Takes this window out of the numbering before the others are renamed. With 0, 1 and 2 open,
  // closing 1 turns 2 into BandReview1, and two windows would otherwise share that name until this
  // one is deleted.
  SetName(objectName() + QStringLiteral("_Deleted"));
  for (int n = 0; n < GForms.size(); ++n) {
    GForms[n]->SetName(NamePrefix + QString::number(n));
  }
  // Has to follow the renaming. In the same example sections 0 to 2 are erased and only 0 and 1
  // written, so the next restore does not bring the closed window back.
  SaveBandReviewForms();
  TCaptionPanelForm::closeEvent(Event);
}

void TBandReviewForm::keyPressEvent(QKeyEvent* Event)
{
  // The base handler is not called, so each key event that reaches the window itself goes out
  // through the signal.
  emit UnusedKeyPressed(Event);
}

const QList<TBandReviewForm*>& BandReviewForms()
{
  return GForms;
}

void CreateBandReviewForm()
{
  if (!GContextOf) {
    return;
  }
  const TSpotWindowContext context = GContextOf();
  // With a peer the creation is left to it, and GMade is called here only for a window made
  // directly. That window has no parent and is freed by the delete-on-close attribute set in its
  // constructor.
  if (context.Peer != nullptr) {
    context.Peer->CreateAndShow(nullptr);
  } else {
    auto* form = new TBandReviewForm(context);
    if (GMade) {
      GMade(*form);
    }
    form->show();
  }
}

void RestoreBandReviewForms()
{
  TQZIniFile* view = ViewSettings();
  for (int n = 0; view != nullptr && view->SectionExists(NamePrefix + QString::number(n)); ++n) {
    CreateBandReviewForm();
  }
}

void SaveBandReviewForms()
{
  EraseBandReviewSections();
  for (TBandReviewForm* form : GForms) {
    form->SaveState();
  }
}

void CloseBandReviewForms()
{
  // Erasing comes first because each destructor then writes its own section; done afterwards, it
  // would throw away the state just saved.
  EraseBandReviewSections();
  // Each destructor removes its window from GForms, so the loop has to run over a copy.
  const QList<TBandReviewForm*> forms = GForms;
  for (TBandReviewForm* form : forms) {
    delete form;
  }
  GForms.clear();
}

void RefreshBandReviewForms(bool ResetStopScrollSpots)
{
  for (TBandReviewForm* form : GForms) {
    // Hands each window its own sort field and asks for no change of order, so a refresh from
    // outside leaves the operator's sorting alone.
    form->RefreshSpotTable(ResetStopScrollSpots, form->View()->SortField, false);
  }
}

void BandReviewGlobalCatProc()
{
  for (TBandReviewForm* form : GForms) {
    form->GlobalCatProc();
  }
}

void SetBandReviewScrollMode(int Mode)
{
  for (TBandReviewForm* form : GForms) {
    form->SetScrollMode(Mode);
  }
}

void RegisterBandReviewForms(std::function<TSpotWindowContext()> ContextOf,
                             std::function<void(TBandReviewForm& Form)> Made)
{
  GContextOf = ContextOf;
  GMade = Made;
  // The function captures nothing and reads both globals when a window is made, so a later
  // registration also applies to windows made through an earlier one.
  RegisterFormClass(QStringLiteral("TBandReviewForm"), [](QWidget* Owner) -> QWidget* {
    auto* form = new TBandReviewForm(GContextOf(), Owner);
    if (GMade) {
      GMade(*form);
    }
    return form;
  });
}
