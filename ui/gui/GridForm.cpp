#include "ui/gui/GridForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "logstore/LogDataModule.h"
#include "platform/DateTime.h"
#include "ui/FlagImages.h"
#include "ui/GridHelpers.h"
#include "ui/gui/GridLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QPointer<TGridForm> GGridForm;

const QString GridSection = QStringLiteral("GridForm");
const QString LayoutSection = QStringLiteral("GridLog");

// A view-setting colour, given as red, green and blue.
QColor ReadSettingColor(const TQZIniFile* Settings, const QString& Key, const QColor& Default)
{
  if (!Settings) {
    return Default;
  }
  const TColor fallback = TColor(Default.red() | (Default.green() << 8) | (Default.blue() << 16));
  const QColor colour = ColorToQColor(Settings->ReadColor(GridSection, Key, fallback));
  return colour.isValid() ? colour : Default;
}

}  // namespace

TGridForm* GridForm()
{
  return GGridForm.data();
}

TGridForm::TGridForm(TLogDataModule& Module, TQZIniFile* ViewSettings, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FModule(Module), FViewSettings(ViewSettings)
{
  setObjectName(QStringLiteral("GridForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  GGridForm = this;
  LoadFlagImages(QCoreApplication::applicationDirPath());
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FInfoPanel = new QLabel(central);
  FInfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  FInfoPanel->setToolTip(QStringLiteral("Info about current QSO"));
  FInfoPanel->setMargin(4);
  layout->addWidget(FInfoPanel);
  BuildGrid();
  layout->addWidget(FGrid, 1);
  BuildSearchPanel();
  layout->addWidget(FSearchPanel);
  setCentralWidget(central);
  BuildStatusBar();
  BuildMenu();
  ReadSettings();
  // The grid follows every reopen of the log (new QSOs, a switched log).
  QPointer<TGridForm> self(this);
  auto previous = FModule.Hooks.LogOpened;
  FModule.Hooks.LogOpened = [self, previous]() {
    if (previous) {
      previous();
    }
    if (self && !self->FSyncing) {
      self->AfterLogOpen();
    }
  };
  AfterLogOpen();
}

TGridForm::~TGridForm()
{
  WriteSettings();
}

void TGridForm::BuildGrid()
{
  FGrid = new QTableView(this);
  FGrid->setObjectName(QStringLiteral("GridLog"));
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setWordWrap(false);
  FGrid->setIconSize(QSize(FlagWidth, FlagHeight));
  // Fixed row heights: the view never measures a million rows.
  FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 4);
  FGrid->verticalHeader()->setVisible(false);
  // Sizes are set before the rows arrive: changing them later would resize
  // (and signal) every one of a million rows.
  FModel = new TLogGridModel(FModule.Rows, &FlagImages(), FGrid);
  FGrid->setModel(FModel);
  FGrid->horizontalHeader()->setSectionsMovable(true);
  FGrid->horizontalHeader()->setSortIndicatorShown(true);
  FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TGridForm::SortByColumn);
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current) { CurrentRowChanged(Current.row()); });
  connect(FGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { FMenu->popup(FGrid->viewport()->mapToGlobal(At)); });
}

void TGridForm::BuildSearchPanel()
{
  FSearchPanel = new QWidget(this);
  FSearchPanel->setObjectName(QStringLiteral("SearchPanel"));
  auto* layout = new QHBoxLayout(FSearchPanel);
  layout->setContentsMargins(3, 3, 3, 3);
  FSearchCallEdit = new QLineEdit(FSearchPanel);
  FSearchCallEdit->setObjectName(QStringLiteral("SearchCallEdit"));
  FUseCallMask = new QCheckBox(QStringLiteral("Use *Call* mask"), FSearchPanel);
  FUseCallMask->setObjectName(QStringLiteral("UseCallMaskCheckBox"));
  FUseCallMask->setChecked(true);
  FCallAtBegin = new QCheckBox(QStringLiteral("Call at begin"), FSearchPanel);
  FCallAtBegin->setObjectName(QStringLiteral("CallAtBeginCheckBox"));
  FTimeCheck = new QCheckBox(QStringLiteral("Time"), FSearchPanel);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  FFromDate = new QDateEdit(now.date(), FSearchPanel);
  FFromTime = new QTimeEdit(now.time(), FSearchPanel);
  FToDate = new QDateEdit(now.date(), FSearchPanel);
  FToTime = new QTimeEdit(now.time(), FSearchPanel);
  for (QTimeEdit* edit : {FFromTime, FToTime}) {
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
  }
  auto* next = new QPushButton(QStringLiteral("▼"), FSearchPanel);
  auto* prior = new QPushButton(QStringLiteral("▲"), FSearchPanel);
  auto* close = new QPushButton(QStringLiteral("X"), FSearchPanel);
  for (QWidget* widget : std::initializer_list<QWidget*>{FSearchCallEdit, FUseCallMask, FCallAtBegin, FTimeCheck,
                                                         FFromDate, FFromTime, FToDate, FToTime, next, prior, close}) {
    layout->addWidget(widget);
  }
  layout->addStretch();
  FSearchPanel->hide();
  connect(FSearchCallEdit, &QLineEdit::textEdited, this, [this](const QString& Text) {
    // Calls are searched in upper case.
    if (Text != Text.toUpper()) {
      const int caret = FSearchCallEdit->cursorPosition();
      FSearchCallEdit->setText(Text.toUpper());
      FSearchCallEdit->setCursorPosition(caret);
    }
    SearchCallEditChange();
  });
  // Checking one way of matching unchecks the other.
  connect(FUseCallMask, &QCheckBox::toggled, this, [this](bool On) {
    if (On) {
      FCallAtBegin->setChecked(false);
    }
    if (!FSearchCallEdit->text().isEmpty()) {
      SearchCallEditChange();
    }
  });
  connect(FCallAtBegin, &QCheckBox::toggled, this, [this](bool On) {
    if (On) {
      FUseCallMask->setChecked(false);
    }
    if (!FSearchCallEdit->text().isEmpty()) {
      SearchCallEditChange();
    }
  });
  auto rerun = [this]() {
    if (!FSearchCallEdit->text().isEmpty()) {
      SearchCallEditChange();
    }
  };
  connect(FTimeCheck, &QCheckBox::toggled, this, rerun);
  for (QDateEdit* edit : {FFromDate, FToDate}) {
    connect(edit, &QDateEdit::dateChanged, this, rerun);
  }
  for (QTimeEdit* edit : {FFromTime, FToTime}) {
    connect(edit, &QTimeEdit::timeChanged, this, rerun);
  }
  connect(next, &QPushButton::clicked, this, [this]() { GoToKey(FModel->KeyOfRow(FGrid->currentIndex().row() + 1)); });
  connect(prior, &QPushButton::clicked, this, [this]() { GoToKey(FModel->KeyOfRow(FGrid->currentIndex().row() - 1)); });
  connect(close, &QPushButton::clicked, this, &TGridForm::CloseSearchPanel);
}

void TGridForm::BuildStatusBar()
{
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  for (QLabel*& panel : FStatus) {
    panel = new QLabel(bar);
    bar->addWidget(panel, 1);
  }
  auto add = [bar](const QString& Caption, const std::function<void()>& Action) {
    auto* button = new QPushButton(Caption, bar);
    QObject::connect(button, &QPushButton::clicked, button, Action);
    bar->addPermanentWidget(button);
  };
  add(QStringLiteral("Unselect"), [this]() { RunCommand([this]() { SetAllSelected(FModule, false); }, true); });
  add(QStringLiteral("Find"), [this]() { ShowSearchPanel(); });
  add(QStringLiteral("▲"), [this]() { GoToKey(FModel->KeyOfRow(0)); });
  add(QStringLiteral("▼"), [this]() { GoToKey(FModel->KeyOfRow(FModel->rowCount() - 1)); });
}

void TGridForm::AddMarkItem(QMenu* Menu, const QString& Caption, const TFieldValues& Fields)
{
  Menu->addAction(Caption, this, [this, Fields]() {
    const qint64 key = CurrentKey();
    if (key >= 0) {
      RunCommand([this, key, Fields]() { SetQSOFields(FModule, key, Fields); }, false);
    }
  });
}

void TGridForm::AddSelectedItem(QMenu* Menu, const QString& Caption, const TFieldValues& Fields)
{
  Menu->addAction(Caption, this,
                  [this, Fields]() { RunCommand([this, Fields]() { SetSelectedQSOFields(FModule, Fields); }, false); });
}

void TGridForm::BuildMenu()
{
  const QString qslr = QStringLiteral("QSLR"), qsls = QStringLiteral("QSLS"), queue = QStringLiteral("PrintQueue");
  const QString empty = QLatin1String("");
  FMenu = new QMenu(this);
  FMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  QMenu* select = FMenu->addMenu(QStringLiteral("Select, Delete..."));
  select->addAction(QStringLiteral("Select all QSO"), this,
                    [this]() { RunCommand([this]() { SetAllSelected(FModule, true); }, true); });
  select->addAction(QStringLiteral("Unselect all QSO"), this,
                    [this]() { RunCommand([this]() { SetAllSelected(FModule, false); }, true); });
  select->addAction(QStringLiteral("Select/unselect QSO"), this, &TGridForm::ToggleCurrentSelected);
  select->addAction(QStringLiteral("Delete selected QSO (Ctrl+Shift+Del)"), this, &TGridForm::DeleteSelected);
  select->addAction(QStringLiteral("Delete current QSO (Ctrl+Del)"), this, &TGridForm::DeleteCurrent);
  QMenu* bookmarks = FMenu->addMenu(QStringLiteral("Set BookMark"));
  for (int i = 0; i <= 9; ++i) {
    bookmarks->addAction(QStringLiteral("BookMark ") + QString::number(i), this, [this, i]() {
      if (FModule.MainSettings() && CurrentKey() >= 0) {
        SetBookMark(*FModule.MainSettings(), i, CurrentKey());
      }
    });
  }
  FMenu->addAction(QStringLiteral("Find QSO"), this, &TGridForm::ShowSearchPanel);
  QMenu* qsl = FMenu->addMenu(QStringLiteral("QSL..."));
  AddMarkItem(qsl, QStringLiteral("QSL received"), {{qslr, true}});
  AddMarkItem(qsl, QStringLiteral("QSL sent"), {{qsls, true}});
  AddMarkItem(qsl, QStringLiteral("QSL received and sent"), {{qslr, true}, {qsls, true}});
  qsl->addAction(QStringLiteral("QSL received and sent for all QSO with current station"), this, [this]() {
    const TLogRecord* record = FModel->RecordOfRow(FGrid->currentIndex().row());
    if (record) {
      const QString call = (*record)[size_t(GetFieldTagIndex(QStringLiteral("Call")))].toString();
      RunCommand([this, call]() { SetQSLForCall(FModule, call); }, false);
    }
  });
  AddMarkItem(qsl, QStringLiteral("QSL not need"), {{queue, QStringLiteral("N")}});
  AddMarkItem(qsl, QStringLiteral("QSL to Print Queue"), {{queue, QStringLiteral("Q")}});
  AddMarkItem(qsl, QStringLiteral("QSL printed"), {{queue, QStringLiteral("P")}});
  AddMarkItem(qsl, QStringLiteral("Clear Print status"), {{queue, empty}});
  QMenu* selected = FMenu->addMenu(QStringLiteral("Selected QSO..."));
  const double today = TodayDateSerial();
  for (const QString& via : {QStringLiteral("Buro"), QStringLiteral("Direct")}) {
    AddSelectedItem(selected, QStringLiteral("Set as QSL send via ") + via,
                    {{qsls, true}, {QStringLiteral("QSLS_Date"), today}, {QStringLiteral("QSLS_Legend"), via}});
    AddSelectedItem(selected, QStringLiteral("Set as QSL received via ") + via,
                    {{qslr, true}, {QStringLiteral("QSLR_Date"), today}, {QStringLiteral("QSLR_Legend"), via}});
    AddSelectedItem(selected, QStringLiteral("Set as QSL received and Send to Print Queue via ") + via,
                    {{qslr, true},
                     {queue, QStringLiteral("Q")},
                     {QStringLiteral("QSLR_Date"), today},
                     {QStringLiteral("QSLR_Legend"), via}});
  }
  AddSelectedItem(selected, QStringLiteral("Set as \"QSL not need\""), {{queue, QStringLiteral("N")}});
  AddSelectedItem(selected, QStringLiteral("Send to Print Queue"), {{queue, QStringLiteral("Q")}});
  AddSelectedItem(selected, QStringLiteral("Set as QSL printed"), {{queue, QStringLiteral("P")}});
  AddSelectedItem(selected, QStringLiteral("Clear Print status"), {{queue, empty}});
  QMenu* print = FMenu->addMenu(QStringLiteral("Print Queue..."));
  print->addAction(QStringLiteral("Set printed QSL as send"), this,
                   [this]() { RunCommand([this]() { SetPrintedQSLAsSent(FModule, TodayDateSerial()); }, false); });
}

void TGridForm::ReadSettings()
{
  TLogGridColors& colors = FModel->Colors;
  if (FViewSettings) {
    colors.Zebra = FViewSettings->ReadBool(GridSection, QStringLiteral("ZebraMenu_Checked"), false);
    colors.QSLColor = FViewSettings->ReadBool(GridSection, QStringLiteral("QSLColorMenu_Checked"), false);
    colors.OnlyPaperQSL = FViewSettings->ReadBool(GridSection, QStringLiteral("OnlyPaperQSLColorMenu_Checked"), false);
    ShowSelectedCount = FViewSettings->ReadBool(GridSection, QStringLiteral("NumbersSelectedQSOMenu_Checked"), false);
    ShowQSLCount = FViewSettings->ReadBool(GridSection, QStringLiteral("QSLForSelectedQSOMenu_Checked"), false);
    FInfoPanel->setVisible(FViewSettings->ReadBool(GridSection, QStringLiteral("PanelMenu_Checked"), true));
    RestoreGridColumns(*FGrid, *FViewSettings, LayoutSection);
  }
  colors.RColor = ReadSettingColor(FViewSettings, QStringLiteral("RColor"), colors.RColor);
  colors.SColor = ReadSettingColor(FViewSettings, QStringLiteral("SColor"), colors.SColor);
  colors.RSColor = ReadSettingColor(FViewSettings, QStringLiteral("RSColor"), colors.RSColor);
  colors.SQSLRequestColor =
      ReadSettingColor(FViewSettings, QStringLiteral("SQSLRequestColor"), colors.SQSLRequestColor);
  colors.NColor = ReadSettingColor(FViewSettings, QStringLiteral("NColor"), colors.NColor);
  colors.SelectQSOColor = ReadSettingColor(FViewSettings, QStringLiteral("SelectQSOColor"), colors.SelectQSOColor);
}

void TGridForm::WriteSettings()
{
  if (!FViewSettings) {
    return;
  }
  SaveGridLayout(*FGrid, *FViewSettings, LayoutSection);
  FViewSettings->WriteBool(GridSection, QStringLiteral("PanelMenu_Checked"), !FInfoPanel->isHidden());
  FViewSettings->WriteBool(GridSection, QStringLiteral("UseCallMaskCheckBox_Checked"), FUseCallMask->isChecked());
  FViewSettings->WriteBool(GridSection, QStringLiteral("CallAtBeginCheckBox_Checked"), FCallAtBegin->isChecked());
}

void TGridForm::AfterLogOpen()
{
  FSyncing = true;
  FModel->Reload();
  const QString base = FModule.LogBase.Owner() ? QStringLiteral(", Base(Master): ") : QStringLiteral(", Base(Slave): ");
  SetCaption(QStringLiteral("Log: ") + FModule.LogName() + base + FModule.LogConnection.FileName());
  const int column = FModel->ColumnOfField(FModule.Sort.SortField());
  FGrid->horizontalHeader()->setSortIndicator(column, FModule.Sort.ASC ? Qt::AscendingOrder : Qt::DescendingOrder);
  const int row = FModule.RecNo();
  if (row >= 0) {
    const QModelIndex current = FModel->index(row, std::max(FGrid->currentIndex().column(), 0));
    FGrid->setCurrentIndex(current);
    FGrid->scrollTo(current);
  }
  FSyncing = false;
  SetInfoPanel();
  ShowCountSelectedQSO();
  TotalQSOWrite();
}

void TGridForm::CurrentRowChanged(int Row)
{
  if (FSyncing) {
    return;
  }
  FModule.MoveTo(Row);
  SetInfoPanel();
  TotalQSOWrite();
}

void TGridForm::SetInfoPanel()
{
  const TLogRecord* record = FModel->RecordOfRow(FGrid->currentIndex().row());
  if (!record || FInfoPanel->isHidden()) {
    FInfoPanel->clear();
    return;
  }
  auto text = [record](const char* Field) {
    const int index = GetFieldTagIndex(QLatin1String(Field));
    return index < 0 ? QString() : LogValueText(FieldTags[size_t(index)].DataType, (*record)[size_t(index)]);
  };
  FInfoPanel->setText(QStringLiteral("Prefix: ") + text("Prefix") + QStringLiteral("  Cont: ") + text("Continent") +
                      QStringLiteral("  WAZ: ") + text("WAZ") + QStringLiteral("  ITU: ") + text("ITU") +
                      QStringLiteral("  ") + text("Country"));
}

QString TGridForm::StatusText(int Panel) const
{
  return FStatus[Panel]->text();
}

void TGridForm::TotalQSOWrite()
{
  FStatus[0]->setText(QStringLiteral("QSO № ") + QString::number(FGrid->currentIndex().row() + 1) +
                      QStringLiteral(" / Total QSO: ") + QString::number(FModel->rowCount()));
}

int TGridForm::CountSelectedQSO()
{
  try {
    return ::CountSelectedQSO(FModule);
  } catch (const TSqlError&) {
    return 0;
  }
}

void TGridForm::ShowCountSelectedQSO()
{
  if (!ShowSelectedCount && !ShowQSLCount) {
    FStatus[1]->clear();
    return;
  }
  QStringList calls;
  try {
    calls = SelectedCalls(FModule);
  } catch (const TSqlError&) {
    // No log open: nothing selected.
  }
  const int perCard = FModule.MainSettings() ? FModule.MainSettings()->ReadInteger(QStringLiteral("LabelSetup"),
                                                                                   QStringLiteral("QSOOnQSL"), 1)
                                             : 1;
  FStatus[1]->setText(
      SelectedStatusText(ShowSelectedCount, ShowQSLCount, int(calls.size()), QSLCardCount(calls, perCard)));
}

qint64 TGridForm::CurrentKey() const
{
  return FModel->KeyOfRow(FGrid->currentIndex().row());
}

bool TGridForm::GoToKey(qint64 KeyField)
{
  const int row = KeyField < 0 ? -1 : FModule.Rows.IndexOfKey(KeyField);
  if (row < 0) {
    return false;
  }
  const QModelIndex current = FModel->index(row, std::max(FGrid->currentIndex().column(), 0));
  FGrid->setCurrentIndex(current);
  FGrid->scrollTo(current);
  return true;
}

void TGridForm::ReopenKeepingKey(qint64 KeyField)
{
  FSyncing = true;
  FModule.LogDataSetOpenAndSort(false);
  FSyncing = false;
  AfterLogOpen();
  GoToKey(KeyField);
}

void TGridForm::RunCommand(const std::function<void()>& Action, bool Reopen)
{
  const qint64 key = CurrentKey();
  try {
    Action();
  } catch (const TSqlError& E) {
    MSG(E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
  }
  if (Reopen) {
    ReopenKeepingKey(key);
    return;
  }
  FModel->Refresh();
  FModule.Locate(key);
  ShowCountSelectedQSO();
}

void TGridForm::UpdateLogDataSet()
{
  ReopenKeepingKey(CurrentKey());
}

void TGridForm::SetFieldForKeyField(qint64 KeyField, const QString& FieldName)
{
  const qint64 key = KeyField == -1 ? CurrentKey() : KeyField;
  RunCommand([this, key, FieldName]() { SetQSOFields(FModule, key, {{FieldName, true}}); }, false);
}

void TGridForm::UpdateSelectedField(const QString& FieldName, const QVariant& Value)
{
  RunCommand([this, FieldName, Value]() { SetSelectedQSOFields(FModule, {{FieldName, Value}}); }, false);
}

void TGridForm::ToggleCurrentSelected()
{
  const TLogRecord* record = FModel->RecordOfRow(FGrid->currentIndex().row());
  if (!record) {
    return;
  }
  const bool selected = (*record)[size_t(GetFieldTagIndex(QStringLiteral("SelectField")))].toLongLong() != 0;
  RunCommand(
      [this, selected]() {
        SetQSOFields(FModule, CurrentKey(), {{QStringLiteral("SelectField"), !selected}});
      },
      false);
  GoToKey(FModel->KeyOfRow(FGrid->currentIndex().row() + 1));
}

void TGridForm::DeleteSelected()
{
  if (CountSelectedQSO() == 0) {
    DeleteCurrent();
    return;
  }
  RunCommand([this]() { DeleteSelectedQSOs(FModule); }, true);
}

void TGridForm::DeleteCurrent()
{
  const qint64 key = CurrentKey();
  if (key < 0 ||
      MSG(QStringLiteral("Are you sure?"), QStringLiteral("Delete current QSO"), mbOKCancel | mbIconQuestion) != idOK) {
    return;
  }
  RunCommand([this, key]() { DeleteQSO(FModule, key); }, true);
}

void TGridForm::HotKeys(int IdKey)
{
  if (IdKey >= 101 && IdKey <= 109) {
    const qint64 key = FModule.MainSettings() ? BookMark(*FModule.MainSettings(), IdKey - 100) : -1;
    if (!GoToKey(key)) {
      MSG(QStringLiteral("Wrong BookMark!"), QStringLiteral("Error!"), mbOK | mbIconError);
    }
    return;
  }
  const QString queue = QStringLiteral("PrintQueue");
  const QString empty = QLatin1String("");
  const qint64 key = CurrentKey();
  switch (IdKey) {
    case 111:
      ToggleCurrentSelected();
      break;
    case 115:
    case 116:
      if (key >= 0) {
        const QString state = IdKey == 115 ? QStringLiteral("Q") : empty;
        RunCommand([this, key, queue, state]() { SetQSOFields(FModule, key, {{queue, state}}); }, false);
      }
      break;
    case 117:
    case 118:
      UpdateSelectedField(queue, IdKey == 117 ? QStringLiteral("Q") : empty);
      break;
    default:
      break;
  }
}

void TGridForm::ShowSearchPanel()
{
  FSearchPanel->show();
  FSearchCallEdit->setFocus();
}

void TGridForm::CloseSearchPanel()
{
  FSearchPanel->hide();
  FModule.Filter.ClearAdditionalFilterStrings();
  ReopenKeepingKey(CurrentKey());
}

void TGridForm::SearchCallEditChange()
{
  if (FSearchPanel->isHidden()) {
    return;
  }
  FModule.Filter.ClearAdditionalFilterStrings();
  if (FTimeCheck->isChecked()) {
    auto time = std::make_unique<TFilterData>();
    time->FilterStr = QStringLiteral(
        " ((DateQSO + TimeQSO) >= (:FindBeginDateQSO + :FindBeginTimeQSO)) AND ((DateQSO + TimeQSO) <= "
        "(:FindEndDateQSO + :FindEndTimeQSO)) ");
    time->Params = {{QStringLiteral("FindBeginDateQSO"), ftFloat, DateToSerial(FFromDate->date())},
                    {QStringLiteral("FindBeginTimeQSO"), ftFloat, TimeToSerial(FFromTime->time())},
                    {QStringLiteral("FindEndDateQSO"), ftFloat, DateToSerial(FToDate->date())},
                    {QStringLiteral("FindEndTimeQSO"), ftFloat, TimeToSerial(FToTime->time())}};
    FModule.Filter.AddAdditionalFilters(time);
  }
  const TCallMaskType kind =
      FUseCallMask->isChecked() ? cmtUseMask : (FCallAtBegin->isChecked() ? cmtAtBegin : cmtExactMatch);
  auto call = std::make_unique<TFilterData>(GetCallMaskCondition(FSearchCallEdit->text(), kind));
  FModule.Filter.AddAdditionalFilters(call);
  FSyncing = true;
  FModule.LogDataSetOpenAndSort(false);
  FSyncing = false;
  AfterLogOpen();
  FSearchCallEdit->setFocus();
}

void TGridForm::SortByColumn(int Column)
{
  const QString field = FieldTags[size_t(FModel->FieldIndexOfColumn(Column))].FieldName;
  if (FModule.Sort.SortField() == GetSortFieldName(field) && !FModule.Sort.Fields.isEmpty()) {
    FModule.Sort.ASC = !FModule.Sort.ASC;
  }
  FModule.Sort.Fields = ColumnSortFields(field);
  FModule.SaveToViewFile();
  ReopenKeepingKey(CurrentKey());
}

void TGridForm::keyPressEvent(QKeyEvent* Event)
{
  const bool ctrl = Event->modifiers() & Qt::ControlModifier;
  const bool shift = Event->modifiers() & Qt::ShiftModifier;
  if (ctrl && Event->key() == Qt::Key_Delete) {
    shift ? DeleteSelected() : DeleteCurrent();
    return;
  }
  if (ctrl && Event->key() == Qt::Key_Home) {
    GoToKey(FModel->KeyOfRow(0));
    return;
  }
  if (ctrl && Event->key() == Qt::Key_End) {
    GoToKey(FModel->KeyOfRow(FModel->rowCount() - 1));
    return;
  }
  if (Event->key() == Qt::Key_Escape && FSearchPanel->isVisible()) {
    if (FSearchCallEdit->text().isEmpty()) {
      CloseSearchPanel();
    } else {
      FSearchCallEdit->clear();
      SearchCallEditChange();
    }
    return;
  }
  TCaptionPanelForm::keyPressEvent(Event);
}

void RegisterGridForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQZIniFile*()> ViewSettingsOf)
{
  RegisterFormClass(QStringLiteral("TGridForm"), [ModuleOf, ViewSettingsOf](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    if (!module) {
      return nullptr;
    }
    return new TGridForm(*module, ViewSettingsOf ? ViewSettingsOf() : nullptr, Owner);
  });
}
