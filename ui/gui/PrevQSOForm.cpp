/*
 * Shows earlier QSOs of a call in one grid per log and lets the operator mark, open or edit them
 * there. A search goes from StartSearch through Search, which gets its SQL from Compose and hands
 * the rows to ShowResult; OpenQuery reaches ShowResult directly with a caller's query. ShowResult
 * fills Model, takes the dupe key, restores the columns, sorts and selects a row, in that order.
 * The menu actions hold the frame's options, so RestoreFrame must follow CreateMenu, and SaveFrame
 * must run while the actions exist. The windows replace their frames as a whole when the list of
 * logs changes.
 */
#include "ui/gui/PrevQSOForm.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "logstore/FieldTags.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogTables.h"
#include "online/QRZcom.h"
#include "online/QRZru.h"
#include "online/gui/WebForm.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/EntryRadio.h"
#include "ui/QSOEntryLogic.h"
#include "ui/gui/GridHelpersGui.h"
#include "ui/gui/GridLayout.h"
#include "ui/gui/GridSettingsForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// QPointer clears itself when the window is deleted, so PrevQSOForm() gives null after a close
// without a reset in the destructor.
QPointer<TPrevQSOForm> OpenPrevQSOForm;

// The mask items in TCallMaskType order, and the one checked by default.
const char* const MaskCaptions[] = {"Full compliance", "Full compliance + Slashes", "Use *HomeCall* mask",
                                    "From begin call", "Use *Call* mask"};
// The menu order of the mask items (by TCallMaskType).
const TCallMaskType MaskMenuOrder[] = {cmtExactMatch, cmtExactMatchWithSlashes, cmtAtBegin, cmtUseMask, cmtHomeCall};

// The QSL flags a click switches with "Allowed edit QSL status".
const QStringList QSLFlagFields = {QStringLiteral("QSLR"),     QStringLiteral("QSLS"),    QStringLiteral("LoTWR"),
                                   QStringLiteral("LoTWS"),    QStringLiteral("eQSLR"),   QStringLiteral("eQSLS"),
                                   QStringLiteral("ClublogR"), QStringLiteral("ClublogS")};

// Percent-encodes the call so that a slash stays part of it instead of starting a new path
// segment: CALL/P becomes CALL%2FP.
QString HamQTHStationPageURL(const QString& Call)
{
  return QStringLiteral("https://www.hamqth.com/") + QString::fromLatin1(QUrl::toPercentEncoding(Call));
}

// The frame's grid model: the result as it is, dupe rows in silver.
class TPrevQSOGridModel : public QIdentityProxyModel {
public:
  TPrevQSOGridModel(const TPrevQSOFrame& Frame, QObject* Parent) : QIdentityProxyModel(Parent), FFrame(Frame) {}

  QVariant data(const QModelIndex& Index, int Role) const override
  {
    // An identity proxy keeps the row numbers, so Index.row() is also the row of Model that
    // IsDupeRow reads. The answer is worked out when the view asks for it, so a repaint is enough
    // to switch the colouring.
    if (Role == Qt::BackgroundRole && Index.isValid() && FFrame.IsDupeRow(Index.row())) {
      return QColor(192, 192, 192);
    }
    return QIdentityProxyModel::data(Index, Role);
  }

private:
  const TPrevQSOFrame& FFrame;
};

// Modes match as texts, or by their DXCC mode group with the main setting
// ColorOfCountryStatus/DXCCMode.
bool SameDupeMode(const QString& RowMode, const QString& Mode)
{
  // Without main settings, or with the option off, only the letter case is ignored: ft8 matches
  // FT8, but USB does not match SSB.
  const TQZIniFile* ini = MainIniFile();
  if (ini != nullptr && ini->ReadBool(QStringLiteral("ColorOfCountryStatus"), QStringLiteral("DXCCMode"), false)) {
    return GetModeDXCC(RowMode) == GetModeDXCC(Mode);
  }
  return RowMode.compare(Mode, Qt::CaseInsensitive) == 0;
}

// Gives the stored key, for example SelectDupeQSOMenu.Checked. Changing a menu's object name
// therefore loses its saved state.
QString CheckedKey(const QString& MenuName)
{
  return MenuName + QStringLiteral(".Checked");
}

// Drops the folder and only the last suffix: a file named station.main.db gives station.main.
QString LogDatabaseName(const TLogDataModule& Module)
{
  return QFileInfo(Module.LogConnection.FileName()).completeBaseName();
}

}  // namespace

TPrevQSOForm* PrevQSOForm()
{
  return OpenPrevQSOForm.data();
}

// ---- TPrevQSOFrame

TPrevQSOFrame::TPrevQSOFrame(TLogDataModule& Module, TQZIniFile* ViewSettings, const QString& FrameName,
                             const QString& LogName, bool BandModeFrame, QWidget* Parent)
    : QFrame(Parent),
      Search({[this](const QString& Call, TCallMaskType Kind) { return Compose(Call, Kind); },
              [this] { return FModule.LogConnection.FileName(); }}),
      FModule(Module),
      FViewSettings(ViewSettings),
      FFrameName(FrameName),
      FActiveLog(LogName)
{
  // Search is declared before FModule and so is initialised first. Its two lambdas hold only the
  // frame pointer and must not be called before the other members are set.
  setObjectName(FrameName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  PrevQSONamePanel = new QLabel(this);
  PrevQSONamePanel->setObjectName(QStringLiteral("PrevQSONamePanel"));
  PrevQSONamePanel->setFrameShape(QFrame::Panel);
  layout->addWidget(PrevQSONamePanel);
  PrevQSOGrid = new QTableView(this);
  PrevQSOGrid->setObjectName(QStringLiteral("PrevQSOGrid"));
  PrevQSOGrid->setModel(new TPrevQSOGridModel(*this, this));
  static_cast<QIdentityProxyModel*>(PrevQSOGrid->model())->setSourceModel(&Model);
  PrevQSOGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PrevQSOGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  PrevQSOGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PrevQSOGrid->verticalHeader()->hide();
  PrevQSOGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(PrevQSOGrid);
  connect(PrevQSOGrid, &QTableView::clicked, this, [this](const QModelIndex& Index) {
    CellClick(Index, QApplication::keyboardModifiers() & Qt::ControlModifier);
  });
  connect(PrevQSOGrid, &QTableView::doubleClicked, this,
          [this](const QModelIndex& Index) { LocateRow(Index.row(), true); });
  PrevQSOGrid->horizontalHeader()->setSortIndicatorShown(true);
  PrevQSOGrid->horizontalHeader()->setSectionsClickable(true);
  connect(PrevQSOGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int Column) { SortByColumn(Column); });
  // Needs the grid, whose viewport one of the actions repaints, and must come before RestoreFrame,
  // which ticks the actions.
  CreateMenu(BandModeFrame);
  connect(PrevQSOGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { PopupMenu->popup(PrevQSOGrid->viewport()->mapToGlobal(Pos)); });
  Search.OnClear = [this] {
    Model.Clear();
    SetCaption();
  };
  Search.OnFinding = [this](const QString& Call) {
    PrevQSONamePanel->setText(QStringLiteral("Finding QSO for ") + Call);
  };
  Search.OnResult = [this](TPrevQSOResult& Result) { ShowResult(Result); };
  RestoreFrame();
}

// This body runs before the base class deletes the child menu and grid, so SaveFrame can still
// read them. FViewSettings must still be alive here.
TPrevQSOFrame::~TPrevQSOFrame()
{
  SaveFrame();
}

void TPrevQSOFrame::CreateMenu(bool BandModeFrame)
{
  PopupMenu = new QMenu(this);
  OnTopMenu = PopupMenu->addAction(QStringLiteral("On Top"));
  OnTopMenu->setCheckable(true);
  connect(OnTopMenu, &QAction::triggered, this, [this] { ToggleStayOnTop(window(), OnTopMenu); });
  // Another frame may have switched the window's state since.
  connect(PopupMenu, &QMenu::aboutToShow, this,
          [this] { OnTopMenu->setChecked(FormStyleOf(window()) == fsStayOnTop); });
  QMenu* masks = PopupMenu->addMenu(QStringLiteral("Use \"Mask\" for Call"));
  masks->menuAction()->setVisible(!BandModeFrame);
  auto* group = new QActionGroup(this);
  // The slots are indexed by the TCallMaskType value although the entries are added in menu order,
  // so CheckedMask can turn a slot number straight back into its type.
  UseMaskMenu.resize(std::size(MaskCaptions));
  for (const TCallMaskType kind : MaskMenuOrder) {
    QAction* item = masks->addAction(QLatin1String(MaskCaptions[kind]));
    // The type's number becomes part of the settings key, so renumbering TCallMaskType would move
    // a saved tick to another mask.
    item->setObjectName(QStringLiteral("UseMaskMenu%1").arg(int(kind)));
    item->setCheckable(true);
    item->setChecked(kind == cmtAtBegin);
    group->addAction(item);
    UseMaskMenu[size_t(kind)] = item;
  }
  masks->addSeparator();
  ExactMatchMenu = masks->addAction(QStringLiteral("Full compliance if Call from Spots"));
  ExactMatchMenu->setCheckable(true);
  UseFilterMenu = masks->addAction(QStringLiteral("Use filter"));
  UseFilterMenu->setCheckable(true);
  // The log's main filter only applies to the active log.
  UseFilterMenu->setVisible(FActiveLog == FModule.LogName());
  // The signal triggered does not fire on setChecked, so RestoreFrame can tick these entries
  // without starting a search.
  for (QAction* item : masks->actions()) {
    connect(item, &QAction::triggered, this, [this] { StartSearch(ActiveCall().Call(), false); });
  }
  SelectPeriodMenu = PopupMenu->addAction(QStringLiteral("Select time period"));
  connect(SelectPeriodMenu, &QAction::triggered, this, [this] { SelectTimePeriod(); });
  SelectDupeQSOMenu = PopupMenu->addAction(QStringLiteral("Select dupe QSO"));
  SelectDupeQSOMenu->setObjectName(QStringLiteral("SelectDupeQSOMenu"));
  SelectDupeQSOMenu->setCheckable(true);
  SelectDupeQSOMenu->setVisible(!BandModeFrame);
  // The viewport is the widget that paints the cells. A repaint is enough here, because the rows
  // themselves do not change.
  connect(SelectDupeQSOMenu, &QAction::toggled, PrevQSOGrid->viewport(), qOverload<>(&QWidget::update));
  SelectLogsMenu = PopupMenu->addAction(QStringLiteral("Select logs"));
  SelectLogsMenu->setVisible(!BandModeFrame);
  connect(SelectLogsMenu, &QAction::triggered, this, [this] {
    if (OnSelectLogs) {
      OnSelectLogs();
    }
  });
  AddOpenInMenu(BandModeFrame);
  AddSetupMenu();
  EditQSLStatusMenu = PopupMenu->addAction(QStringLiteral("Allowed edit QSL status"));
  EditQSLStatusMenu->setObjectName(QStringLiteral("EditQSLStatusMenu"));
  EditQSLStatusMenu->setCheckable(true);
  EditQSLStatusMenu->setVisible(!BandModeFrame);
}

void TPrevQSOFrame::AddOpenInMenu(bool BandModeFrame)
{
  PopupMenu->addSeparator()->setVisible(!BandModeFrame);
  const std::pair<const char*, QString (*)(const QString&)> pages[] = {
      {"Open in QRZ.com", QRZcomStationPageURL},
      {"Open in QRZ.ru", QRZruStationPageURL},
      {"Open in HamQTH", HamQTHStationPageURL},
  };
  for (const auto& [caption, page] : pages) {
    // The copy page = page is needed because a structured binding cannot be captured by name
    // before C++20. It also keeps the function pointer after the local array is gone.
    OpenInMenu.push_back(PopupMenu->addAction(QLatin1String(caption), this, [this, page = page] {
      // With no current row this is -1, the call stays empty and no page is opened.
      const int row = PrevQSOGrid->currentIndex().row();
      const QString call = row >= 0 ? Model.FieldValue(row, QStringLiteral("Call")).toString() : QString();
      if (!call.isEmpty()) {
        OpenInBrowser(page(call));
      }
    }));
  }
}

void TPrevQSOFrame::AddSetupMenu()
{
  QMenu* setup = PopupMenu->addMenu(QStringLiteral("Setup..."));
  setup->addAction(QStringLiteral("Setup columns"), this, [this] {
    // Before the first result the model has no columns to set up.
    if (Model.columnCount() > 0) {
      ShowGridSettingsForm(*PrevQSOGrid, QLatin1Char('_') + FActiveLog, FViewSettings);
    }
  });
  setup->addAction(QStringLiteral("Set font"), this, [this] { ChooseGridFont(*PrevQSOGrid); });
  setup->addAction(QStringLiteral("Set color"), this, [this] { ChooseGridColor(*PrevQSOGrid); });
}

void TPrevQSOFrame::SelectTimePeriod()
{
  if (FViewSettings == nullptr) {
    return;
  }
  // SelectDatePeriod changes DatePeriod in place, so a copy is kept for comparison. When it
  // returns true with all four values unchanged, no new search is started.
  const TDatePeriod before = DatePeriod;
  if (DatePeriod.SelectDatePeriod(*FViewSettings, FFrameName) &&
      (before.UseFrom() != DatePeriod.UseFrom() || before.FromDate() != DatePeriod.FromDate() ||
       before.UseTo() != DatePeriod.UseTo() || before.ToDate() != DatePeriod.ToDate())) {
    Research();
  }
}

void TPrevQSOFrame::Research()
{
  // Reads the active call at this moment, so a search after a mark or a new period uses the call
  // as it stands now.
  StartSearch(ActiveCall().Call(), ActiveCall().QSOEntryCallFromSpot());
}

void TPrevQSOFrame::RestoreFrame()
{
  if (FViewSettings != nullptr) {
    SelectDupeQSOMenu->setChecked(
        FViewSettings->ReadBool(FFrameName, CheckedKey(SelectDupeQSOMenu->objectName()), false));
    // The present tick serves as the default, so without saved keys cmtAtBegin, ticked by
    // CreateMenu, stays chosen.
    for (size_t i = 0; i < UseMaskMenu.size(); ++i) {
      UseMaskMenu[i]->setChecked(
          FViewSettings->ReadBool(FFrameName, CheckedKey(UseMaskMenu[i]->objectName()), UseMaskMenu[i]->isChecked()));
    }
    ExactMatchMenu->setChecked(
        FViewSettings->ReadBool(FFrameName, CheckedKey(QStringLiteral("ExactMatchMenu")), false));
    EditQSLStatusMenu->setChecked(
        FViewSettings->ReadBool(FFrameName, CheckedKey(EditQSLStatusMenu->objectName()), false));
    UseFilterMenu->setChecked(FViewSettings->ReadBool(FFrameName, CheckedKey(QStringLiteral("UseFilterMenu")), false));
  }
  // The settings belong to the frame's position, not to its log, so a saved tick may come from
  // another log. The operator could not remove it from a hidden entry, hence it is dropped.
  UseFilterMenu->setChecked(UseFilterMenu->isChecked() && UseFilterMenu->isVisible());
  // The QSOs of a band and mode never switch QSL flags.
  EditQSLStatusMenu->setChecked(EditQSLStatusMenu->isChecked() && EditQSLStatusMenu->isVisible());
  if (FViewSettings != nullptr) {
    DatePeriod.ReadDatePeriod(*FViewSettings, FFrameName);
    FSortAscending = FViewSettings->ReadBool(FFrameName, QStringLiteral("PrevQSOTableSortASC"), true);
    FSortField = FViewSettings->ReadString(FFrameName, QStringLiteral("PrevQSOSortFieldName"), FSortField);
  }
  // A field the log lacks, and the time (sorted with the date), sort by date.
  if (GetFieldTagIndex(FSortField) < 0 || FSortField == QLatin1String("TimeQSO")) {
    FSortField = QStringLiteral("DateQSO");
  }
  // Must follow the reading of DatePeriod, whose text is part of the caption.
  SetCaption();
}

void TPrevQSOFrame::SaveFrame()
{
  if (FViewSettings == nullptr) {
    return;
  }
  FViewSettings->WriteBool(FFrameName, CheckedKey(SelectDupeQSOMenu->objectName()), SelectDupeQSOMenu->isChecked());
  for (const QAction* item : UseMaskMenu) {
    FViewSettings->WriteBool(FFrameName, CheckedKey(item->objectName()), item->isChecked());
  }
  FViewSettings->WriteBool(FFrameName, CheckedKey(QStringLiteral("ExactMatchMenu")), ExactMatchMenu->isChecked());
  FViewSettings->WriteBool(FFrameName, CheckedKey(EditQSLStatusMenu->objectName()), EditQSLStatusMenu->isChecked());
  FViewSettings->WriteBool(FFrameName, CheckedKey(QStringLiteral("UseFilterMenu")), UseFilterMenu->isChecked());
  FViewSettings->WriteBool(FFrameName, QStringLiteral("PrevQSOTableSortASC"), FSortAscending);
  FViewSettings->WriteString(FFrameName, QStringLiteral("PrevQSOSortFieldName"), FSortField);
  DatePeriod.WriteDatePeriod(*FViewSettings, FFrameName);
  // A grid that never had a result has no columns, and saving it could replace the layout stored
  // for this log.
  if (Model.columnCount() > 0) {
    SaveGridLayout(*PrevQSOGrid, *FViewSettings, QStringLiteral("PrevQSOGrid_") + FActiveLog);
  }
}

TCallMaskType TPrevQSOFrame::CheckedMask() const
{
  for (size_t i = 0; i < UseMaskMenu.size(); ++i) {
    if (UseMaskMenu[i]->isChecked()) {
      return TCallMaskType(i);
    }
  }
  // Reached only when no entry is ticked, as with saved settings in which every mask key is false.
  return cmtExactMatch;
}

void TPrevQSOFrame::StartSearch(const QString& Call, bool CallFromSpot)
{
  Search.StartSearch(Call, PrevQSOSearchKind(CheckedMask(), ExactMatchMenu->isChecked(), CallFromSpot));
}

TLogSelectSQL TPrevQSOFrame::Compose(const QString& Call, TCallMaskType Kind) const
{
  // Sort, filter and period are read when Search asks for the SQL, so a change to them reaches the
  // database with the next search. DatePeriod is passed by address.
  return BuildLogSelectSQL(FModule, FActiveLog, Call, PrevQSOOrderBy(FSortField, FSortAscending),
                           UseFilterMenu->isChecked(), &DatePeriod, Kind);
}

void TPrevQSOFrame::ShowResult(TPrevQSOResult& Result)
{
  // Must come before SetResult, which is given the contents of Result. A failed query still goes
  // through all the steps below.
  if (!Result.Error.isEmpty()) {
    qWarning("Previous QSOs of %s: %s", qPrintable(FActiveLog), qPrintable(Result.Error));
  }
  Model.SetResult(std::move(Result));
  // Reads the call from Model.Result(), so it must follow SetResult.
  TakeDupeKey();
  if (FViewSettings != nullptr) {
    RestoreGridColumns(*PrevQSOGrid, *FViewSettings, QStringLiteral("PrevQSOGrid_") + FActiveLog);
  }
  SortRows();
  // Comes after the sort, which moves the rows. The key is then used up, so the next result
  // selects the default row unless another toggle sets a key first.
  GoToKey(FNextKey);
  FNextKey = -1;
  SetCaption();
}

void TPrevQSOFrame::SortRows()
{
  // The index is -1 when the result lacks the sort field; the header then shows no arrow.
  const int column = Model.Result().Fields.indexOf(FSortField);
  Model.Sort(column, FSortAscending);
  PrevQSOGrid->horizontalHeader()->setSortIndicator(column, FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TPrevQSOFrame::SortByColumn(int Column)
{
  const QString field = Model.headerData(Column, Qt::Horizontal).toString();
  if (GetFieldTagIndex(field) < 0) {
    MSG(QStringLiteral("Can not sort by Calculate field!"), QStringLiteral("Error!"), mbOK | mbIconError);
    // The header has already moved its arrow to the clicked title, so sorting again by the old
    // field puts it back.
    SortRows();
    return;
  }
  // For example, with DateQSO ascending, a click on DateQSO gives DateQSO descending, and a click
  // on Call after that gives Call descending.
  if (field == FSortField) {
    FSortAscending = !FSortAscending;
  } else {
    FSortField = field;
  }
  // Sorts the rows already loaded, without a query. Compose takes the new field and direction into
  // the SQL of the next search.
  SortRows();
  // Ascending the newest QSO is the last row, descending the first.
  GoToKey(-1);
  SetCaption();
}

void TPrevQSOFrame::GoToKey(qint64 Key)
{
  if (Model.rowCount() == 0) {
    return;
  }
  // The key may be missing from the new result, for instance when the call has changed since. The
  // default is the end with the newest QSO when sorted by date: of 5 rows, row 4 ascending or row
  // 0 descending.
  int row = Key >= 0 ? Model.RowOfKey(Key) : -1;
  if (row < 0) {
    row = FSortAscending ? Model.rowCount() - 1 : 0;
  }
  // selectRow does not emit clicked, so choosing a row here does not move the log grid.
  PrevQSOGrid->selectRow(row);
  PrevQSOGrid->scrollTo(Model.index(row, 0));
}

bool TPrevQSOFrame::HotKeys(int IdKey)
{
  // The row is -1 while nothing is current. The false returned then tells the caller that the key
  // was not used.
  const int row = PrevQSOGrid->currentIndex().row();
  if (IdKey != 111 || !Model.IsOpen() || row < 0) {
    return false;
  }
  ToggleQSOFlag(row, QStringLiteral("SelectField"));
  return true;
}

void TPrevQSOFrame::ToggleQSOFlag(int Row, const QString& FieldName)
{
  // The key and the old value come from the shown result, not from a fresh read. An empty flag
  // counts as 0 and so becomes set.
  const QVariant key = Model.FieldValue(Row, QStringLiteral("KeyField"));
  const bool set = Model.FieldValue(Row, FieldName).toLongLong() != 0;
  try {
    // SQL cannot bind names, so the log and the field are quoted into the text, while the new
    // value and the key are bound as parameters 1 and 2.
    TSqlStatement update =
        FModule.LogConnection.Prepare(QStringLiteral("UPDATE ") + QuoteSqlName(FActiveLog) + QStringLiteral(" SET ") +
                                      QuoteSqlName(FieldName) + QStringLiteral(" = ? WHERE KeyField = ?"));
    update.Bind(1, !set);
    update.Bind(2, key);
    update.Step();
  } catch (const TSqlError& E) {
    // After a failure the grid and FNextKey stay as they were and no search is started.
    MSG(QStringLiteral("The QSO was not changed: ") + E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  // A mark moves one row on; a QSL flag keeps the row.
  const bool moveOn = FieldName == QLatin1String("SelectField");
  // Must be set before Research, since ShowResult consumes it. The key is kept instead of the row
  // number because a new result may order the rows differently. In a grid of 10 rows, a mark on
  // row 3 keeps the key of row 4; on row 9, min(10, 9) keeps row 9.
  FNextKey =
      Model.FieldValue(moveOn ? std::min(Row + 1, Model.rowCount() - 1) : Row, QStringLiteral("KeyField")).toLongLong();
  // The log grid holds only the active log, so its data is reopened only when the changed QSO
  // belongs to that log.
  if (FActiveLog == FModule.LogName()) {
    FModule.LogDataSetOpenAndSort(true);
  }
  Research();
}

void TPrevQSOFrame::CellClick(const QModelIndex& Index, bool Edit)
{
  if (!Model.IsOpen() || !Index.isValid()) {
    return;
  }
  const QString field = Model.headerData(Index.column(), Qt::Horizontal).toString();
  // The flag test comes first and returns, so a click that switches a flag does not also move the
  // log grid or open the editor.
  if (EditQSLStatusMenu->isChecked() && QSLFlagFields.contains(field)) {
    ToggleQSOFlag(Index.row(), field);
    return;
  }
  LocateRow(Index.row(), Edit);
}

void TPrevQSOFrame::TakeDupeKey()
{
  FDupeCall = Model.Result().Call;
  FDupeBand.clear();
  FDupeMode.clear();
  const TEntryRadioState radio = ActiveEntryRadio();
  // Converts Hz to MHz: 14074000 gives 14.074. Band and mode are fixed here for the whole result,
  // so tuning the radio afterwards changes no colours until the next result.
  FDupeBand = GetBandADIFFromFreq(double(radio.TxFreqHz) / 1e6);
  FDupeMode = radio.Mode;
}

bool TPrevQSOFrame::IsDupeRow(int Row) const
{
  // Nothing is greyed while the call has two characters or fewer, or while the band is unknown.
  // The call must match in full apart from case, so rows found only through a mask stay plain.
  if (!SelectDupeQSOMenu->isChecked() || FDupeCall.size() <= 2 || FDupeBand.isEmpty() ||
      Model.FieldValue(Row, QStringLiteral("Call")).toString().compare(FDupeCall, Qt::CaseInsensitive) != 0 ||
      Model.FieldValue(Row, QStringLiteral("BandADIF")).toString().compare(FDupeBand, Qt::CaseInsensitive) != 0) {
    return false;
  }
  // When the radio gives no mode, call and band alone decide.
  return FDupeMode.isEmpty() || SameDupeMode(Model.FieldValue(Row, QStringLiteral("Mode")).toString(), FDupeMode);
}

void TPrevQSOFrame::OpenQuery(const QString& CommandText)
{
  // The result's Call is not filled in here, so IsDupeRow has no call to compare with and greys no
  // row.
  TPrevQSOResult result;
  try {
    // replace() works in place, hence the copy of CommandText. Each placeholder becomes the log's
    // name already quoted, so the caller's SQL must not put quotes around it.
    TSqlStatement statement = FModule.LogConnection.Prepare(
        QString(CommandText).replace(QStringLiteral("%LOGNAME%"), QuoteSqlName(FActiveLog)));
    for (int column = 0; column < statement.ColumnCount(); ++column) {
      result.Fields << statement.ColumnName(column);
    }
    while (statement.Step()) {
      std::vector<QVariant> row(size_t(result.Fields.size()));
      for (int column = 0; column < int(row.size()); ++column) {
        row[size_t(column)] = statement.ColumnValue(column);
      }
      result.Rows.push_back(std::move(row));
    }
  } catch (const TSqlError& E) {
    // Rows read before the error stay in the result and go to ShowResult together with the error
    // text.
    result.Error = E.Text();
  }
  ShowResult(result);
}

void TPrevQSOFrame::SetCaption()
{
  const QString period = DatePeriod.GetString();
  PrevQSONamePanel->setText(PrevQSOFrameCaption(FActiveLog, Model.IsOpen(), Model.rowCount()) +
                            (period.isEmpty() ? QString() : QLatin1Char(' ') + period));
}

void TPrevQSOFrame::LocateRow(int Row, bool Edit)
{
  // Only QSOs of the active log are in the log grid.
  if (FActiveLog != FModule.LogName()) {
    return;
  }
  const QVariant key = Model.FieldValue(Row, QStringLiteral("KeyField"));
  // EditCurrentQSOInManualEditor takes the log's current QSO, so going on after a failed Locate
  // would open a different QSO from the one clicked.
  if (key.isNull() || !FModule.Locate(key.toLongLong())) {
    return;
  }
  if (Edit) {
    EditCurrentQSOInManualEditor();
  }
}

// ---- TPrevQSOForm

TPrevQSOForm::TPrevQSOForm(TLogDataModule& Module, TQZIniFile* ViewSettings, QWidget* Parent, const QString& WindowName)
    : TCaptionPanelForm(Parent), FModule(Module), FViewSettings(ViewSettings), FWindowName(WindowName)
{
  setObjectName(WindowName);
  setAttribute(Qt::WA_DeleteOnClose);
  SetCaption(QStringLiteral("Previous QSOs (Ctrl+click or Double click -> Edit QSO)"));
  FormPanel = new QWidget(this);
  FormPanel->setObjectName(QStringLiteral("FormPanel"));
  FFramesLayout = new QVBoxLayout(FormPanel);
  FFramesLayout->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(FormPanel);
  resize(640, 300);
  // Follows resize, so the default size cannot overwrite a restored one.
  SaveRestoreFormState(this, FViewSettings, fsaCreate, {});
  // Only the window with this name becomes the one PrevQSOForm() returns; TQSOForBandModeForm
  // passes another name and leaves the pointer alone.
  if (WindowName == QLatin1String("PrevQSOForm")) {
    OpenPrevQSOForm = this;
  }
}

TPrevQSOForm::~TPrevQSOForm()
{
  // The frames save themselves later, when the base class deletes its children, so the view
  // settings must outlive the window.
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, {});
}

void TPrevQSOForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  // Frames are built on the first show and kept on later ones. If no log was available, the list
  // is still empty and the next show tries again.
  if (!FBandModeForm && PrevQSOFrame.empty()) {
    RebuildPrevQSOFrames();
  }
}

void TPrevQSOForm::RebuildPrevQSOFrames()
{
  QStringList logs;
  ReadLogsList(QStringLiteral("PrevQSOLogs"), logs);
  CreatePrevQSOFrames(logs);
  StartPrevQSOSearch();
}

void TPrevQSOForm::CreatePrevQSOFrames(const QStringList& LogsForSearch)
{
  // The old frames must go before new ones are made. Their destructors save under names such as
  // PrevQSOForm_0, which the new frames read back in their constructors; in the other order the
  // new frames would miss the latest state.
  for (TPrevQSOFrame* frame : PrevQSOFrame) {
    delete frame;
  }
  PrevQSOFrame.clear();
  QStringList logs = LogsForSearch;
  // An empty list falls back to the active log. With no active log either, no frame is made.
  if (logs.isEmpty() && !FModule.LogName().isEmpty()) {
    logs << FModule.LogName();
  }
  for (int i = 0; i < logs.size(); ++i) {
    // The name counts positions, so the second log uses PrevQSOForm_1 whichever log it is; only
    // the grid layout is stored by log name.
    auto* frame = new TPrevQSOFrame(FModule, FViewSettings, FWindowName + QStringLiteral("_%1").arg(i), logs[i],
                                    FBandModeForm, FormPanel);
    frame->OnSelectLogs = [this] { SelectLogs(); };
    // Equal stretch shares the panel's height between the frames.
    FFramesLayout->addWidget(frame, 1);
    PrevQSOFrame.push_back(frame);
  }
}

void TPrevQSOForm::StartPrevQSOSearch()
{
  if (!IsAppRunning(AppState) || FBandModeForm) {
    return;
  }
  // Read once, so that every frame searches for the same call.
  const QString call = ActiveCall().Call();
  const bool fromSpot = ActiveCall().QSOEntryCallFromSpot();
  for (TPrevQSOFrame* frame : PrevQSOFrame) {
    frame->StartSearch(call, fromSpot);
  }
}

// Runs from a menu action of one of the frames. Rebuilding directly would delete that frame and
// its menu while their signal is still being handled, so the rebuild is queued until control is
// back in the event loop.
void TPrevQSOForm::SelectLogs()
{
  QStringList searched;
  for (const TPrevQSOFrame* frame : PrevQSOFrame) {
    searched << frame->LogName();
  }
  TSelectLogsForm dialog(LogTableNames(FModule.LogConnection), searched, this);
  if (dialog.exec() == QDialog::Accepted && FViewSettings != nullptr) {
    // Each active log has its own list: with the database file main.db and the active log Log1,
    // the key is Logs_main_Log1.
    FViewSettings->WriteList(QStringLiteral("PrevQSOLogs"),
                             QStringLiteral("Logs_") + LogDatabaseName(FModule) + QLatin1Char('_') + FModule.LogName(),
                             dialog.CheckedLogs());
    // The program's copy of the list, which other threads read, follows.
    if (TGlobalThreadSaveVariable* variables =
            RunningMainForm() ? RunningMainForm()->GlobalThreadSaveVariable() : nullptr) {
      variables->ReadPrevQSOLogsForSearch();
    }
  }
  // The frames are made again in every case: the logs may have changed.
  QMetaObject::invokeMethod(
      this, [this] { RebuildPrevQSOFrames(); }, Qt::QueuedConnection);
}

// ---- TQSOForBandModeForm

TQSOForBandModeForm::TQSOForBandModeForm(TLogDataModule& Module, TQZIniFile* ViewSettings, QWidget* Parent)
    : TPrevQSOForm(Module, ViewSettings, Parent, QStringLiteral("QSOForBandModeForm"))
{
  // The base constructor has run by now with the flag still false. That does no harm because the
  // frames, which take the flag, are made later.
  FBandModeForm = true;
  SetCaption(QStringLiteral("Alt+Click->Edit QSO | Space->Select QSO"));
}

void TQSOForBandModeForm::CreateQSOForBandModeFrames(const QStringList& LogsForSearch, const QString& CommandText)
{
  // Showing the window builds no frames, because showEvent skips that step when FBandModeForm is
  // set.
  show();
  CreatePrevQSOFrames(LogsForSearch);
  for (TPrevQSOFrame* frame : PrevQSOFrame) {
    frame->OpenQuery(CommandText);
  }
}

// ---- TSelectLogsForm

TSelectLogsForm::TSelectLogsForm(const QStringList& Logs, const QStringList& Checked, QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("SelectLogsForm"));
  setWindowTitle(QStringLiteral("Select Logs"));
  auto* layout = new QVBoxLayout(this);
  LogsListBox = new QListWidget(this);
  LogsListBox->setObjectName(QStringLiteral("LogsListBox"));
  for (const QString& log : Logs) {
    auto* item = new QListWidgetItem(log, LogsListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The state must be set for unchecked logs too, since a list item without a check state shows
    // no box. Names are compared without regard to case.
    item->setCheckState(Checked.contains(log, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
  }
  layout->addWidget(LogsListBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(240, 300);
}

// The names come back in the order of the list box, not in the order in which they were ticked or
// searched before.
QStringList TSelectLogsForm::CheckedLogs() const
{
  QStringList logs;
  for (int i = 0; i < LogsListBox->count(); ++i) {
    if (LogsListBox->item(i)->checkState() == Qt::Checked) {
      logs << LogsListBox->item(i)->text();
    }
  }
  return logs;
}

// ---- Registration

void StartPrevQSOSearchOfOpenForm()
{
  if (TPrevQSOForm* form = PrevQSOForm()) {
    form->StartPrevQSOSearch();
  }
}

void RegisterPrevQSOForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQZIniFile*()> ViewSettingsOf)
{
  // Both functions are called when a window is made, not at registration, so the module may appear
  // later. Without a module no window is made; without settings the window still opens, and its
  // frames neither restore nor save their state.
  RegisterFormClass(QStringLiteral("TPrevQSOForm"), [ModuleOf, ViewSettingsOf](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    if (module == nullptr) {
      return nullptr;
    }
    return new TPrevQSOForm(*module, ViewSettingsOf ? ViewSettingsOf() : nullptr, Owner);
  });
}
