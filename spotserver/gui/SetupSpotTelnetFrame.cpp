/*
 * Builds one spot source's page of filter controls and carries their contents between the widgets
 * and a filter settings file. The constructor creates the tabs and gives the lists object names.
 * ShowSetup and SaveSetup later find the stored lists by those names through the ListSettings
 * table, while the continent boxes go through ContinentGroups as bit masks. Button, double-click
 * and drag-and-drop handlers change widgets only, so an edit reaches the file when SaveSetup runs
 * and is replaced by the stored values when ShowSetup runs.
 */
#include "spotserver/gui/SetupSpotTelnetFrame.h"

#include "Utils/IniFile.h"
#include "refdata/CountryLookup.h"
#include "spotserver/SpotFilters.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Where each list of the page is stored; check lists store their checked
// items.
struct TListSetting {
  // Must equal the object name given when the list is built, as ShowSetup and SaveSetup look the
  // list up by it and use the result unchecked.
  const char* Control;
  const char* Section;
  // Not unique by itself: "Spotter" serves both AllowedSpotter and HideSpotter, and the section
  // tells them apart.
  const char* Ident;
  // True: loading checks items in the existing list and saving writes the checked ones. False:
  // loading replaces the items and saving writes them all.
  bool CheckList;
};

// A name here is the prefix passed to the group's builder plus "ListBox" or "CheckList":
// "HideCalls_" gives "HideCalls_ListBox". A new stored list needs both a row here and a control of
// that name.
const TListSetting ListSettings[] = {
    {"Bands_CheckList", "Bands", "Band", true},
    {"Modes_CheckList", "Modes", "Mode", true},
    {"AllowedSpotter_ListBox", "AllowedSpotter", "Spotter", false},
    {"HideSpotter_ListBox", "HideSpotter", "Spotter", false},
    {"AllowedCountry_CheckList", "AllowedCountry", "Country", true},
    {"HideCountry_CheckList", "HideCountry", "Country", true},
    {"AllowedCalls_ListBox", "AllowedCalls", "Calls", false},
    {"HideCalls_ListBox", "HideCalls", "Calls", false},
    {"ExceptedCountry_CheckList", "ExceptedCountry", "Country", true},
    {"ExceptedCalls_ListBox", "ExceptedCalls", "Calls", false},
};

QListWidget* NewCheckList(const QString& Name, const QStringList& Items, QWidget* Parent)
{
  auto* list = new QListWidget(Parent);
  list->setObjectName(Name);
  for (const QString& text : Items) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An item shows a check box only once it has a check state, so the unchecked state is set
    // explicitly.
    item->setCheckState(Qt::Unchecked);
  }
  return list;
}

void SetAllChecked(QListWidget* List, bool Checked)
{
  for (int i = 0; i < List->count(); ++i) {
    List->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
  }
}

// Checks the stored items; one the list lacks (its table is not loaded, or
// it left the table) is added checked, so saving never drops it.
void CheckStoredItems(QListWidget* List, const QStringList& Stored)
{
  // Marks left from an earlier load or an unsaved edit go first. Items that an earlier call added
  // stay in the list, only unchecked.
  SetAllChecked(List, false);
  for (const QString& text : Stored) {
    // MatchFixedString ignores letter case, so a stored "ssb" checks an item "SSB". Of several
    // matches only the first is checked.
    const QList<QListWidgetItem*> found = List->findItems(text, Qt::MatchFixedString);
    QListWidgetItem* item = found.isEmpty() ? new QListWidgetItem(text, List) : found.first();
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
}

// Texts come in the list's display order, which for a sorting list is its sort order and not the
// order of entry.
QStringList ListItems(const QListWidget* List, bool CheckedOnly)
{
  QStringList items;
  for (int i = 0; i < List->count(); ++i) {
    if (!CheckedOnly || List->item(i)->checkState() == Qt::Checked) {
      items << List->item(i)->text();
    }
  }
  return items;
}

// Keeps the first of equal names and the order of the rest. A repeated name would give two items,
// of which CheckStoredItems checks just the first.
QStringList Distinct(QStringList Items)
{
  Items.removeDuplicates();
  return Items;
}

QStringList BandNames()
{
  QStringList bands;
  FillBandADIFList(bands, true);
  return Distinct(bands);
}

QStringList ModeNames()
{
  QStringList modes;
  FillModeList(modes, true);
  return Distinct(modes);
}

QStringList MainPrefixes()
{
  QStringList prefixes;
  FillMainPrefixList(prefixes, false, QString());
  return prefixes;
}

// Adding a widget to the layout makes the row its parent, whatever parent it was created with.
// Lookups by object name still work, since findChild searches the whole tree below the frame.
QWidget* Row(QWidget* Parent, const QList<QWidget*>& Widgets)
{
  auto* row = new QWidget(Parent);
  auto* layout = new QHBoxLayout(row);
  for (QWidget* widget : Widgets) {
    layout->addWidget(widget);
  }
  return row;
}

QPushButton* NewButton(const QString& Name, const QString& Caption, QWidget* Parent)
{
  auto* button = new QPushButton(Caption, Parent);
  button->setObjectName(Name);
  return button;
}

}  // namespace

// ---- TSpotterListBox

TSpotterListBox::TSpotterListBox(QWidget* Parent) : QListWidget(Parent)
{
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // With sorting on, a call added by a drop, a button or a load goes to its sorted place.
  setSortingEnabled(true);
}

// Refuses drags from other programs, whose source is null, and from this list itself. The current
// item must also be selected, because a list can have a current item with no selection.
bool TSpotterListBox::AcceptsDragFrom(QObject* Source) const
{
  return FPartner != nullptr && Source == FPartner && FPartner->currentItem() != nullptr &&
         FPartner->currentItem()->isSelected();
}

bool TSpotterListBox::MoveSelectedFromPartner()
{
  // Passing the partner as the source makes the source test hold, which leaves the tests for a
  // partner and for a selected call.
  if (!AcceptsDragFrom(FPartner)) {
    return false;
  }
  // The text is copied before the item that holds it is deleted.
  const QString call = FPartner->currentItem()->text();
  // takeItem gives up ownership of the item, so it has to be deleted here.
  delete FPartner->takeItem(FPartner->row(FPartner->currentItem()));
  // A call already here, in any letter case, is not added twice; it still leaves the partner, and
  // the move counts as done.
  if (findItems(call, Qt::MatchFixedString).isEmpty()) {
    addItem(call);
  }
  return true;
}

// The base class handler is not called, so the partner test alone decides whether a drag may
// enter.
void TSpotterListBox::dragEnterEvent(QDragEnterEvent* Event)
{
  if (AcceptsDragFrom(Event->source())) {
    Event->acceptProposedAction();
  } else {
    Event->ignore();
  }
}

// Repeats the test made on entering, since the selection is judged anew at each move and the base
// class would apply its own rules.
void TSpotterListBox::dragMoveEvent(QDragMoveEvent* Event)
{
  if (AcceptsDragFrom(Event->source())) {
    Event->acceptProposedAction();
  } else {
    Event->ignore();
  }
}

// The move is done here; the drag ends as a copy, so the source list does
// not remove anything itself.
void TSpotterListBox::dropEvent(QDropEvent* Event)
{
  if (!MoveSelectedFromPartner()) {
    Event->ignore();
    return;
  }
  Event->setDropAction(Qt::CopyAction);
  // Plain accept keeps the copy action set above; acceptProposedAction would put the proposed
  // action, possibly a move, back in its place.
  Event->accept();
}

// ---- TSetupSpotTelnetFrame

TSetupSpotTelnetFrame::TSetupSpotTelnetFrame(const QString& SourceWord, QWidget* Parent)
    : QWidget(Parent), FSourceWord(SourceWord)
{
  setObjectName(QStringLiteral("SetupSpotTelnetFrame"));
  auto* layout = new QVBoxLayout(this);
  FTopPanel = new QLabel(this);
  FTopPanel->setObjectName(QStringLiteral("TopPanel"));
  FTopPanel->setAlignment(Qt::AlignCenter);
  FTopPanel->setFrameShape(QFrame::Panel);
  FTopPanel->setFrameShadow(QFrame::Raised);
  layout->addWidget(FTopPanel);
  FTabs = new QTabWidget(this);
  FTabs->addTab(CreateBandsModesTab(), QStringLiteral("Bands/Modes"));
  FTabs->addTab(CreateContinentTab(), QStringLiteral("Continent"));
  FTabs->addTab(CreateSpotterTab(), QStringLiteral("Spotter"));
  FTabs->addTab(CreateCountryTab(), QStringLiteral("Country"));
  FTabs->addTab(CreateCallsTab(), QStringLiteral("Calls"));
  FTabs->addTab(CreateExceptionsTab(), QStringLiteral("Exceptions for calls/countries"));
  layout->addWidget(FTabs, 1);
  // Connected after the tabs are added, so the change signal of the first addTab is not seen. The
  // direct call below writes the first caption instead.
  connect(FTabs, &QTabWidget::currentChanged, this, &TSetupSpotTelnetFrame::UpdateTopPanel);
  UpdateTopPanel();
}

QWidget* TSetupSpotTelnetFrame::CreateBandsModesTab()
{
  auto* tab = new QWidget(this);
  auto* bands = new QGroupBox(QStringLiteral("Bands"), tab);
  (new QVBoxLayout(bands))->addWidget(NewCheckList(QStringLiteral("Bands_CheckList"), BandNames(), bands));
  auto* modes = new QGroupBox(QStringLiteral("Modes"), tab);
  (new QVBoxLayout(modes))->addWidget(NewCheckList(QStringLiteral("Modes_CheckList"), ModeNames(), modes));
  auto* layout = new QHBoxLayout(tab);
  layout->addWidget(bands);
  layout->addWidget(modes);
  return tab;
}

// Box i carries ContinentCodes[i] and is stored as bit i of the group's mask. Changing the order
// of the codes would therefore change the meaning of masks already saved.
QGroupBox* TSetupSpotTelnetFrame::CreateContinentGroup(const QString& Title, std::array<QCheckBox*, 6>& Boxes)
{
  auto* group = new QGroupBox(Title, this);
  auto* layout = new QVBoxLayout(group);
  for (size_t i = 0; i < Boxes.size(); ++i) {
    Boxes[i] = new QCheckBox(QString::fromLatin1(ContinentCodes[i]), group);
    layout->addWidget(Boxes[i]);
  }
  layout->addStretch();
  return group;
}

QWidget* TSetupSpotTelnetFrame::CreateContinentTab()
{
  auto* tab = new QWidget(this);
  auto* layout = new QHBoxLayout(tab);
  layout->addWidget(CreateContinentGroup(QStringLiteral("Allowed spotter from"), FSpotterContinents));
  layout->addWidget(CreateContinentGroup(QStringLiteral("Allowed DX from"), FDXContinents));
  return tab;
}

// A call group: its list, an upper-case edit and the buttons "Add call",
// "Delete call" and "Clear calls list", named after the group's prefix.
QGroupBox* TSetupSpotTelnetFrame::CreateCallGroup(const QString& Prefix, const QString& Title, QListWidget* List)
{
  auto* group = new QGroupBox(Title, this);
  // The caller creates the list, which lets the spotter tab pass its drag-and-drop lists and the
  // other tabs plain ones. From here the group owns it.
  List->setParent(group);
  List->setObjectName(Prefix + QStringLiteral("ListBox"));
  auto* edit = new QLineEdit(group);
  edit->setObjectName(Prefix + QStringLiteral("AddCallEdit"));
  // textEdited comes from the user's typing and not from setText, so the handler does not call
  // itself.
  connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& Text) {
    // setText moves the cursor to the end. Typing "b" between "A" and "C" leaves the cursor at 2,
    // and restoring it lets typing go on behind the new "B".
    const int cursor = edit->cursorPosition();
    edit->setText(Text.toUpper());
    edit->setCursorPosition(cursor);
  });
  auto* add = NewButton(Prefix + QStringLiteral("AddCallButton"), QStringLiteral("Add call"), group);
  auto* remove = NewButton(Prefix + QStringLiteral("DeleteCallButton"), QStringLiteral("Delete call"), group);
  auto* clear = NewButton(Prefix + QStringLiteral("ClearCallsButton"), QStringLiteral("Clear calls list"), group);
  connect(add, &QPushButton::clicked, List, [List, edit] {
    if (!edit->text().isEmpty()) {
      List->addItem(edit->text());
      edit->clear();
    }
  });
  connect(remove, &QPushButton::clicked, List, [List] {
    // A current item that is not selected is left alone, so the button deletes only a call the
    // user sees marked.
    if (List->count() > 0 && List->currentItem() != nullptr && List->currentItem()->isSelected()) {
      delete List->takeItem(List->currentRow());
    }
  });
  // Deletes all items of the list at once; the stored list stays as it is until SaveSetup.
  connect(clear, &QPushButton::clicked, List, &QListWidget::clear);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(List, 1);
  layout->addWidget(edit);
  layout->addWidget(Row(group, {add, remove, clear}));
  return group;
}

QWidget* TSetupSpotTelnetFrame::CreateSpotterTab()
{
  auto* tab = new QWidget(this);
  auto* hint = new QLabel(QStringLiteral("Active spotter list: double click - insert call to Allowed spotter list.\r\n"
                                         "Use Drag-and-Drop to move calls between Allowed and Hide spotter list."),
                          tab);
  auto* hide = new TSpotterListBox(tab);
  auto* allowed = new TSpotterListBox(tab);
  // Each list accepts drags from its partner only, so both directions have to be linked.
  hide->SetPartner(allowed);
  allowed->SetPartner(hide);
  auto* active = new QGroupBox(QStringLiteral("Active spotter"), tab);
  // Has no row in ListSettings, so it is neither loaded nor saved; ShowActiveSpotters fills it.
  FActiveSpotters = new QListWidget(active);
  FActiveSpotters->setObjectName(QStringLiteral("ActiveSpotter_ListBox"));
  FActiveSpotters->setSortingEnabled(true);
  (new QVBoxLayout(active))->addWidget(FActiveSpotters);
  connect(FActiveSpotters, &QListWidget::itemDoubleClicked, this, &TSetupSpotTelnetFrame::ActiveSpotterDoubleClicked);
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(hint);
  layout->addWidget(
      Row(tab,
          {CreateCallGroup(QStringLiteral("HideSpotter_"), QStringLiteral("HIDE spots from"), hide),
           CreateCallGroup(QStringLiteral("AllowedSpotter_"), QStringLiteral("Get spots ONLY from"), allowed), active}),
      1);
  return tab;
}

void TSetupSpotTelnetFrame::ActiveSpotterDoubleClicked(QListWidgetItem* Item)
{
  auto* allowed = findChild<QListWidget*>(QStringLiteral("AllowedSpotter_ListBox"));
  // The comparison ignores letter case, so a second double click on the same call adds nothing.
  if (Item != nullptr && allowed->findItems(Item->text(), Qt::MatchFixedString).isEmpty()) {
    allowed->addItem(Item->text());
  }
}

// A country check list with "Check all" and "Uncheck all" under it.
QWidget* TSetupSpotTelnetFrame::CreateCountryCheckList(const QString& Prefix, const QString& Title)
{
  auto* group = new QGroupBox(Title, this);
  QListWidget* list = NewCheckList(Prefix + QStringLiteral("CheckList"), MainPrefixes(), group);
  auto* checkAll = NewButton(Prefix + QStringLiteral("CheckAllButton"), QStringLiteral("Check all"), group);
  auto* uncheckAll = NewButton(Prefix + QStringLiteral("UncheckAllButton"), QStringLiteral("Uncheck all"), group);
  // The list is the connection's context object, so the handler cannot run after the list is gone.
  connect(checkAll, &QPushButton::clicked, list, [list] { SetAllChecked(list, true); });
  connect(uncheckAll, &QPushButton::clicked, list, [list] { SetAllChecked(list, false); });
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(list, 1);
  layout->addWidget(Row(group, {checkAll, uncheckAll}));
  return group;
}

QWidget* TSetupSpotTelnetFrame::CreateCountryTab()
{
  auto* tab = new QWidget(this);
  auto* layout = new QHBoxLayout(tab);
  layout->addWidget(CreateCountryCheckList(QStringLiteral("AllowedCountry_"), QStringLiteral("Allowed country")));
  layout->addWidget(CreateCountryCheckList(QStringLiteral("HideCountry_"), QStringLiteral("Hide country")));
  return tab;
}

QWidget* TSetupSpotTelnetFrame::CreateCallsTab()
{
  auto* tab = new QWidget(this);
  auto* layout = new QHBoxLayout(tab);
  // A plain list neither sorts nor takes drags, so calls stay in the order they were added.
  layout->addWidget(CreateCallGroup(QStringLiteral("HideCalls_"), QStringLiteral("Hide calls"), new QListWidget(tab)));
  layout->addWidget(
      CreateCallGroup(QStringLiteral("AllowedCalls_"), QStringLiteral("Allowed calls"), new QListWidget(tab)));
  return tab;
}

QWidget* TSetupSpotTelnetFrame::CreateExceptionsTab()
{
  auto* tab = new QWidget(this);
  auto* hint = new QLabel(
      QStringLiteral("Here you can set countries and calls that will not be affected by the filters set in previous "
                     "tabs."),
      tab);
  hint->setWordWrap(true);
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(hint);
  layout->addWidget(
      Row(tab,
          {CreateCountryCheckList(QStringLiteral("ExceptedCountry_"), QStringLiteral("Excepted country")),
           CreateCallGroup(QStringLiteral("ExceptedCalls_"), QStringLiteral("Excepted calls"), new QListWidget(tab))}),
      1);
  return tab;
}

void TSetupSpotTelnetFrame::UpdateTopPanel()
{
  // For the source word TELNET and the first tab this gives "Filters for TELNET: Bands/Modes".
  FTopPanel->setText(QStringLiteral("Filters for ") + FSourceWord + QStringLiteral(": ") +
                     FTabs->tabText(FTabs->currentIndex()));
}

// The pointers lead into this frame's own arrays and are valid as long as the frame. Loading and
// saving both use these pairs, which keeps their keys and boxes the same.
std::array<std::pair<QString, const std::array<QCheckBox*, 6>*>, 2> TSetupSpotTelnetFrame::ContinentGroups() const
{
  return {{{QStringLiteral("Spotter"), &FSpotterContinents}, {QStringLiteral("DX"), &FDXContinents}}};
}

void TSetupSpotTelnetFrame::ShowSetup(const TQZIniFile& SetupFile)
{
  for (const TListSetting& setting : ListSettings) {
    auto* list = findChild<QListWidget*>(QString::fromLatin1(setting.Control));
    QStringList stored;
    SetupFile.ReadClearList(QString::fromLatin1(setting.Section), QString::fromLatin1(setting.Ident), stored);
    if (setting.CheckList) {
      CheckStoredItems(list, stored);
    } else {
      // addItems appends, so the old items must go first or each load would repeat them.
      list->clear();
      list->addItems(stored);
    }
  }
  for (const auto& [ident, boxes] : ContinentGroups()) {
    // Bit i belongs to box i: mask 5 (1 + 4) checks the first and third boxes. A missing key reads
    // as 0, and zero or a negative mask leaves all six unchecked.
    const qint32 mask = SetupFile.ReadInteger(QStringLiteral("Continents"), ident, 0);
    for (size_t i = 0; i < boxes->size(); ++i) {
      (*boxes)[i]->setChecked(mask > 0 && (mask & (1 << i)) != 0);
    }
  }
}

void TSetupSpotTelnetFrame::SaveSetup(TQZIniFile& SetupFile) const
{
  for (const TListSetting& setting : ListSettings) {
    const auto* list = findChild<QListWidget*>(QString::fromLatin1(setting.Control));
    SetupFile.WriteList(QString::fromLatin1(setting.Section), QString::fromLatin1(setting.Ident),
                        ListItems(list, setting.CheckList));
  }
  for (const auto& [ident, boxes] : ContinentGroups()) {
    qint32 mask = 0;
    for (size_t i = 0; i < boxes->size(); ++i) {
      // Six boxes use bits 0 to 5, so the mask lies between 0 and 63 and passes the test for a
      // positive value on loading whenever a box is checked.
      mask |= (*boxes)[i]->isChecked() ? (1 << i) : 0;
    }
    SetupFile.WriteInteger(QStringLiteral("Continents"), ident, mask);
  }
  // Called once, after all lists and both masks have been put into the file object.
  SetupFile.SaveAnyWay();
}

void TSetupSpotTelnetFrame::ShowActiveSpotters(const QStringList& Calls)
{
  // Clearing also drops the selection and the current item, which is why the collector window
  // holds the refresh back while this list has the focus.
  FActiveSpotters->clear();
  FActiveSpotters->addItems(Calls);
}
