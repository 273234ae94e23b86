#include "ui/gui/SetupTablesPage.h"

#include "Utils/ColorFontText.h"
#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogBandModeDatabase.h"
#include "logstore/StationProfiles.h"
#include "platform/CodePage.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/SetupTables.h"
#include "ui/gui/SelectProfileForm.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <atomic>

namespace {

const QString RDASection = QStringLiteral("RDA");
const QString RDAListKey = QStringLiteral("ListURL");
const QStringList TrxModes = {QStringLiteral("CW"),  QStringLiteral("CW_R"),  QStringLiteral("USB"),
                              QStringLiteral("LSB"), QStringLiteral("DIG_U"), QStringLiteral("DIG_L"),
                              QStringLiteral("FM"),  QStringLiteral("AM")};

// The cell editor of a column with a pick list: a combo box that also takes
// a typed value.
class TPickListDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QHash<int, QStringList> Lists;

  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
  {
    const auto list = Lists.constFind(Index.column());
    if (list == Lists.constEnd()) {
      return QStyledItemDelegate::createEditor(Parent, Option, Index);
    }
    auto* combo = new QComboBox(Parent);
    combo->setEditable(true);
    combo->addItems(*list);
    return combo;
  }
  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
  {
    if (auto* combo = qobject_cast<QComboBox*>(Editor)) {
      combo->setCurrentText(Index.data(Qt::EditRole).toString());
      return;
    }
    QStyledItemDelegate::setEditorData(Editor, Index);
  }
  void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
  {
    if (auto* combo = qobject_cast<QComboBox*>(Editor)) {
      Model->setData(Index, combo->currentText(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(Editor, Model, Index);
  }
};

TPickListDelegate* PickLists(QTableView* Grid)
{
  return static_cast<TPickListDelegate*>(Grid->itemDelegate());
}

QStringList Distinct(QStringList List)
{
  List.removeDuplicates();
  return List;
}

QStringList ProfileNames(const QString& DataFolder)
{
  if (TQZIniFile* profiles = ProfileIniFile()) {
    return StationProfileNames(*profiles);
  }
  const TQZIniFile profiles(DataFolder + QStringLiteral("INI/profile.ini"));
  return StationProfileNames(profiles);
}

QWidget* InBox(const QString& Caption, QWidget* Content)
{
  auto* box = new QGroupBox(Caption);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(Content);
  return box;
}

QWidget* PageOf(QWidget* Content)
{
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Content);
  return page;
}

}  // namespace

TSetupTablePages::TSetupTablePages(const TSetupTableDatabases& Databases, TQZIniFile& MainIni,
                                   const QString& DataFolder, QObject* Parent)
    : QObject(Parent), FDatabases(Databases), FMainIni(MainIni), FDataFolder(DataFolder)
{
  CreateBandPage();
  CreateModePage();
  CreateListPages();
}

TSqlTableEditModel* TSetupTablePages::NewModel(TSqlConnection* Database, const QString& Table,
                                               const QStringList& Columns, const QString& OrderBy)
{
  if (Database == nullptr || !Database->IsOpen() || !Database->TableExists(Table)) {
    return nullptr;
  }
  auto* model = new TSqlTableEditModel(*Database, Table, Columns, OrderBy, this);
  model->Load();
  return model;
}

QTableView* TSetupTablePages::NewGrid(const QString& Name, TSqlTableEditModel* Model)
{
  auto* grid = new QTableView;
  grid->setObjectName(Name);
  grid->setItemDelegate(new TPickListDelegate(grid));
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  if (Model == nullptr) {
    grid->setEnabled(false);
    return grid;
  }
  grid->setModel(Model);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->installEventFilter(this);  // Ctrl+Delete
  return grid;
}

void TSetupTablePages::CreateBandPage()
{
  Bands = NewModel(FDatabases.Log, QStringLiteral("Bands"),
                   {QStringLiteral("BandName"), QStringLiteral("BandADIF"), QStringLiteral("LowFreq"),
                    QStringLiteral("HighFreq"), QStringLiteral("Mode"), QStringLiteral("Color"),
                    QStringLiteral("Visible"), QStringLiteral("Profile"), QStringLiteral("TrxMode")},
                   QStringLiteral("BandName, LowFreq"));
  QTableView* grid = NewGrid(QStringLiteral("BandsGrid"), Bands);
  BandPage = PageOf(grid);
  if (Bands == nullptr) {
    return;
  }
  Bands->SetBooleanColumns({QStringLiteral("Visible")});
  Bands->SetColorColumn(QStringLiteral("Color"));
  Bands->Posted = [this] { ReloadBandPlan(); };
  PickLists(grid)->Lists.insert(Bands->ColumnIndex(QStringLiteral("TrxMode")), TrxModes);
  // Colour and profile are chosen in their dialogs, opened by a double click.
  connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
    if (Index.column() == Bands->ColumnIndex(QStringLiteral("Color"))) {
      ChooseBandColor(Index.row());
    } else if (Index.column() == Bands->ColumnIndex(QStringLiteral("Profile"))) {
      ChooseBandProfile(Index.row());
    }
  });
  AddResetItem(grid, QStringLiteral("Reset BandPlan"));
}

void TSetupTablePages::CreateModePage()
{
  const QString mode = QStringLiteral("Mode");
  Modes = NewModel(FDatabases.Log, QStringLiteral("Modes"),
                   {mode, QStringLiteral("ModeDXCC"), QStringLiteral("Report"), QStringLiteral("Visible")}, {});
  SubModes = NewModel(FDatabases.User, QStringLiteral("SubModes"), {QStringLiteral("SubMode"), mode},
                      QStringLiteral("SubMode"));
  LogModesToADIFModes = NewModel(FDatabases.User, QStringLiteral("LogModesToADIFModes"),
                                 {QStringLiteral("LogMode"), QStringLiteral("LogSubMode"), QStringLiteral("ADIFMode"),
                                  QStringLiteral("ADIFSubMode")},
                                 {});
  ADIFModesToLogModes = NewModel(FDatabases.User, QStringLiteral("ADIFModesToLogModes"),
                                 {QStringLiteral("ADIFMode"), QStringLiteral("ADIFSubmode"), QStringLiteral("LogMode"),
                                  QStringLiteral("LogSubmode")},
                                 {});
  ExtProgModesToLogModes =
      NewModel(FDatabases.User, QStringLiteral("ExtProgModesToLogModes"),
               {QStringLiteral("ExtProgMode"), QStringLiteral("LogMode"), QStringLiteral("LogSubMode")},
               QStringLiteral("ExtProgMode"));
  for (TSqlTableEditModel* model :
       {Modes, SubModes, LogModesToADIFModes, ADIFModesToLogModes, ExtProgModesToLogModes}) {
    if (model != nullptr) {
      model->Posted = [this] { ReloadBandPlan(); };
    }
  }
  if (Modes != nullptr) {
    Modes->SetBooleanColumns({QStringLiteral("Visible")});
  }
  QTableView* modes = NewGrid(QStringLiteral("ModesGrid"), Modes);
  modes->verticalHeader()->setSectionsMovable(true);
  AddResetItem(modes, QStringLiteral("Reset Modes"));
  QTableView* subModes = NewGrid(QStringLiteral("SubModesGrid"), SubModes);
  AddResetItem(subModes, QStringLiteral("Reset SubModes"));

  auto* left = new QVBoxLayout;
  left->addWidget(modes, 1);
  left->addWidget(subModes, 1);
  auto* right = new QVBoxLayout;
  // The two lower boxes get a third of the height each; "Log Mode -> ADIF
  // Mode" takes the rest of its column.
  right->addWidget(InBox(QStringLiteral("Log Mode -> ADIF Mode"),
                         NewGrid(QStringLiteral("LogModesToADIFModesGrid"), LogModesToADIFModes)),
                   1);
  right->addWidget(InBox(QStringLiteral("ADIF Mode -> Log Mode"),
                         NewGrid(QStringLiteral("ADIFModesToLogModesGrid"), ADIFModesToLogModes)),
                   1);
  right->addWidget(InBox(QStringLiteral("External program mode -> Log Mode"),
                         NewGrid(QStringLiteral("ExtProgModesToLogModesGrid"), ExtProgModesToLogModes)),
                   1);
  ModePage = new QWidget;
  auto* layout = new QHBoxLayout(ModePage);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(left, 1);
  layout->addLayout(right, 1);
}

void TSetupTablePages::CreateListPages()
{
  IOTA = NewModel(FDatabases.Reference, QStringLiteral("IOTA"), {QStringLiteral("IOTA"), QStringLiteral("Description")},
                  QStringLiteral("IOTA"));
  IOTAPage = PageOf(NewGrid(QStringLiteral("IOTAGrid"), IOTA));
  RDA = NewModel(FDatabases.User, QStringLiteral("RDA"), {QStringLiteral("Call"), QStringLiteral("RDA")},
                 QStringLiteral("Call"));
  QTableView* grid = NewGrid(QStringLiteral("RDAGrid"), RDA);
  RDAPage = PageOf(grid);
  if (RDA == nullptr) {
    return;
  }
  const QString address = RDAListAddress();
  auto* update = new QAction(QStringLiteral("Update from ") + address, grid);
  update->setObjectName(QStringLiteral("UpdateRDAMenu"));
  // Without an address there is nothing to fetch.
  update->setEnabled(!address.isEmpty());
  connect(update, &QAction::triggered, this, &TSetupTablePages::UpdateRDAList);
  grid->addAction(update);
}

void TSetupTablePages::AddResetItem(QTableView* Grid, const QString& Caption)
{
  auto* model = dynamic_cast<TSqlTableEditModel*>(Grid->model());
  if (model == nullptr) {
    return;
  }
  auto* item = new QAction(Caption, Grid);
  item->setObjectName(QStringLiteral("ResetMenu"));
  connect(item, &QAction::triggered, this, [this, model] { ResetTable(model); });
  Grid->addAction(item);
}

void TSetupTablePages::FillPickLists()
{
  if (Bands != nullptr) {
    TPickListDelegate* lists = PickLists(BandPage->findChild<QTableView*>());
    QStringList modes;
    QStringList bandsADIF;
    QStringList bands;
    FillModeList(modes, true);
    FillBandADIFList(bandsADIF, true);
    FillBandList(bands, true);
    lists->Lists.insert(Bands->ColumnIndex(QStringLiteral("Mode")), Distinct(modes));
    lists->Lists.insert(Bands->ColumnIndex(QStringLiteral("BandADIF")), Distinct(bandsADIF));
    lists->Lists.insert(Bands->ColumnIndex(QStringLiteral("BandName")), Distinct(bands));
    lists->Lists.insert(Bands->ColumnIndex(QStringLiteral("Profile")), ProfileNames(FDataFolder));
  }
  if (Modes != nullptr) {
    TPickListDelegate* lists = PickLists(ModePage->findChild<QTableView*>(QStringLiteral("ModesGrid")));
    QStringList names;
    if (TDataBaseModule* references = DataBaseModule()) {
      references->GetAllModesNameList(names, true);
    }
    QStringList groups;
    FillModeDXCCList(groups, true);
    lists->Lists.insert(Modes->ColumnIndex(QStringLiteral("Mode")), Distinct(names));
    lists->Lists.insert(Modes->ColumnIndex(QStringLiteral("ModeDXCC")), groups);
  }
}

void TSetupTablePages::PostPendingEdits()
{
  QWidget* focus = QApplication::focusWidget();
  for (QWidget* page : {BandPage, ModePage, IOTAPage, RDAPage}) {
    if (focus != nullptr && page->isAncestorOf(focus)) {
      focus->clearFocus();  // the grid hands the editor's text to its model
    }
  }
}

// A change of the band, mode or conversion tables is read into the band plan
// at once.
void TSetupTablePages::ReloadBandPlan()
{
  if (FDatabases.Log == nullptr || !FDatabases.Log->IsOpen()) {
    return;
  }
  WithBandModeDatabase(*FDatabases.Log, FDatabases.User,
                       [](TBandModeDatabase& Database) { LoadBandModeTables(Database); });
}

void TSetupTablePages::ResetTable(TSqlTableEditModel* Model)
{
  WithBandModeDatabase(
      *FDatabases.Log, FDatabases.User,
      [this, Model](TBandModeDatabase& Database) {
        if (Model == Bands) {
          ImportBandPlan(Database);
        } else if (Model == Modes) {
          ImportModes(Database);
        } else if (Model == SubModes) {
          ImportSubModes(Database);
        }
      },
      QStringLiteral("Error write table ") + Model->Table());
  Model->Load();
  ReloadBandPlan();
  for (auto* grid : {BandPage, ModePage}) {
    for (QTableView* view : grid->findChildren<QTableView*>()) {
      if (view->model() == Model && Model->rowCount() > 0) {
        view->setCurrentIndex(Model->index(0, 0));
      }
    }
  }
}

QString TSetupTablePages::RDAListAddress() const
{
  return FMainIni.ReadString(RDASection, RDAListKey, QString()).trimmed();
}

void TSetupTablePages::UpdateRDAList()
{
  std::atomic<bool> doBreak{false};
  ShowWaitForm(QStringLiteral("Download: "), false);
  const QByteArray answer = HTTPGetText(RDAListAddress(), WaitFormHandle(), &doBreak, true);
  if (!answer.isEmpty()) {
    MergeRDAList(*RDA, DecodeText8(answer));
  }
  HideWaitForm();
}

void TSetupTablePages::ChooseBandColor(int Row)
{
  const QColor current = ColorToQColor(static_cast<TColor>(Bands->Value(Row, QStringLiteral("Color")).toLongLong()));
  const QColor chosen = QColorDialog::getColor(current, BandPage);
  if (chosen.isValid()) {
    Bands->SetValue(Row, QStringLiteral("Color"), static_cast<qint64>(QColorToColor(chosen)));
  }
}

void TSetupTablePages::ChooseBandProfile(int Row)
{
  TSelectProfileForm picker(ProfileNames(FDataFolder),
                            Bands->Value(Row, QStringLiteral("Profile")).toString().trimmed(), BandPage);
  if (picker.exec() == QDialog::Accepted) {
    Bands->SetValue(Row, QStringLiteral("Profile"), picker.ProfileName.trimmed());
  }
}

bool TSetupTablePages::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    auto* grid = qobject_cast<QTableView*>(Watched);
    if (grid != nullptr && key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
      DeleteCurrentRow(grid);
      return true;
    }
  }
  return QObject::eventFilter(Watched, Event);
}

void TSetupTablePages::DeleteCurrentRow(QTableView* Grid)
{
  auto* model = dynamic_cast<TSqlTableEditModel*>(Grid->model());
  const int row = Grid->currentIndex().row();
  if (model == nullptr || row < 0) {
    return;
  }
  if (MSG(QStringLiteral("Are you sure?"), QStringLiteral("Delete"), mbOKCancel | mbIconQuestion) == idOK) {
    model->DeleteRow(row);
  }
}
