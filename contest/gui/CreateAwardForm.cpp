/*
 * Builds an award setup in up to three nested levels, each a field plus a grid of values to tick,
 * and saves, loads or deletes it in the award database or exchanges it as a text file. Choosing a
 * field fills its level with candidates, which for a deeper level depend on the rows ticked in the
 * level above, so a change higher up clears what lies below. The methods change the level tables
 * directly and then call RefreshGrids to update the views. Boxes set from code mostly have their
 * signals blocked, so the handlers do not run halfway through a change. The rows of the deepest
 * level in use are what is saved or exported.
 */
#include "contest/gui/CreateAwardForm.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/WaitForm.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// One level's rows in its grid: the values, then the "*" column that
// chooses a row.
class TAwardLevelModel : public QAbstractTableModel {
public:
  TAwardLevelModel(TAwardLevelTable& Table, QObject* Owner) : QAbstractTableModel(Owner), FTable(Table) {}

  // The form changes the table without telling the model, so a full reset is what makes the view
  // read the row and column counts and the titles again.
  void Reload()
  {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : FTable.Count(); }
  int columnCount(const QModelIndex& Parent) const override
  {
    // The extra column is the tick column. With the titles Country and State there are three
    // columns: 0 and 1 show values, 2 holds the tick.
    return Parent.isValid() ? 0 : int(FTable.Titles.size()) + 1;
  }
  QVariant data(const QModelIndex& Index, int Role) const override
  {
    const bool useColumn = Index.column() == FTable.Titles.size();
    if (Role == Qt::CheckStateRole && useColumn) {
      return FTable.Used(Index.row()) ? Qt::Checked : Qt::Unchecked;
    }
    if (Role == Qt::DisplayRole && !useColumn) {
      // value() gives an empty string when a row holds fewer values than there are titles.
      return FTable.Row(Index.row()).value(Index.column());
    }
    return {};
  }
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
  {
    if (Role != Qt::CheckStateRole || Index.column() != FTable.Titles.size()) {
      return false;
    }
    // The tick goes straight into the level's table, where UsedRows and HasUsedCriteria find it;
    // no reload is needed, as the row and column counts stay the same.
    FTable.SetUsed(Index.row(), Value.toInt() == Qt::Checked);
    emit dataChanged(Index, Index);
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& Index) const override
  {
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without the checkable flag the view would draw the box but not let a click toggle it.
    return Index.column() == FTable.Titles.size() ? flags | Qt::ItemIsUserCheckable : flags;
  }
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
  {
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) {
      return QAbstractTableModel::headerData(Section, Orientation, Role);
    }
    return Section < FTable.Titles.size() ? FTable.Titles[Section] : QStringLiteral("*");
  }

private:
  TAwardLevelTable& FTable;
};

namespace {

// This entry sits at index 0 of each field box, which is why a current index of 0 or less means
// "no field" throughout the form.
const QString SelectField = QStringLiteral("Select field...");
// The number of titles also sets the number of value columns, so level 0 starts with one, level 1
// with two and level 2 with three.
const std::array<QStringList, 3> DefaultTitles = {QStringList{"Value"}, QStringList{"FirstCriteria", "Value"},
                                                  QStringList{"FirstCriteria", "SecondCriteria", "Value"}};
const QStringList FieldNames = {"First", "Second", "Thrid"};

void ShowError(const QString& Text, const QString& Caption = QStringLiteral("Error!"))
{
  MSG(Text, Caption, mbOK | mbIconError);
}

// Change runs at once while the blocker lives; leaving the function restores the control's former
// signal state, also when Change throws.
template <typename T, typename F>
void WithoutSignals(T* Control, F Change)
{
  const QSignalBlocker blocker(Control);
  Change();
}

}  // namespace

// Creates the three levels first, since the handlers reach across all of them, then the loading
// panel and buttons, and opens the database last. ClearAwardData at the end brings boxes and grids
// to the same starting state the "Clear diplom data" button gives.
TCreateAwardForm::TCreateAwardForm(const TCreateAwardSources& Sources, QWidget* Owner)
    : QDialog(Owner), FSources(Sources)
{
  setObjectName(QStringLiteral("CreateAwardForm"));
  setWindowTitle(QStringLiteral("Create award"));
  FAwardsListBox = new QListWidget(this);
  FAwardsListBox->setObjectName(QStringLiteral("AwardsListBox"));
  auto* loadButton = new QPushButton(QStringLiteral("Load"), this);
  auto* deleteButton = new QPushButton(QStringLiteral("Delete"), this);
  FAwardNameEdit = new QLineEdit(this);
  FAwardNameEdit->setObjectName(QStringLiteral("AwardNameEdit"));
  auto* awards = new QVBoxLayout;
  awards->addWidget(FAwardsListBox, 1);
  auto* awardButtons = new QHBoxLayout;
  awardButtons->addWidget(loadButton);
  awardButtons->addWidget(deleteButton);
  awards->addLayout(awardButtons);
  awards->addWidget(new QLabel(QStringLiteral("Award name"), this));
  awards->addWidget(FAwardNameEdit);

  auto* levels = new QHBoxLayout;
  levels->addLayout(awards);
  levels->addWidget(CreateLevel(0, QString(), FirstLevelFields), 1);
  levels->addWidget(CreateLevel(1, QStringLiteral("Use second criteria"), SecondLevelFields), 1);
  levels->addWidget(CreateLevel(2, QStringLiteral("Use thrid criteria"), ThirdLevelFields), 1);

  FLoadingPanel = new QWidget(this);
  auto* loading = new QHBoxLayout(FLoadingPanel);
  loading->addWidget(new QLabel(QStringLiteral("Loading..."), FLoadingPanel));
  FProgress = new QProgressBar(FLoadingPanel);
  // An empty range turns the bar into a busy indicator, as the length of a fill is not known
  // beforehand.
  FProgress->setRange(0, 0);
  loading->addWidget(FProgress, 1);
  FLoadingPanel->hide();

  auto* buttons = new QHBoxLayout;
  const std::vector<std::pair<QString, std::function<void()>>> commands = {
      {QStringLiteral("Save award data"), [this] { SaveAwardButtonClick(); }},
      {QStringLiteral("Clear diplom data"), [this] { ClearAwardData(); }},
      {QStringLiteral("Export Award to txt file"),
       [this] {
         const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export Award to txt file"),
                                                           FAwardNameEdit->text() + QStringLiteral(".txt"));
         if (!file.isEmpty()) {
           ExportAwardFile(file);
         }
       }},
      {QStringLiteral("Import Award from txt file"),
       [this] {
         const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Import Award from txt file"));
         if (!file.isEmpty()) {
           LoadAwardFile(file);
         }
       }},
      {QStringLiteral("Close"), [this] { reject(); }},
  };
  for (const auto& command : commands) {
    auto* button = new QPushButton(command.first, this);
    connect(button, &QPushButton::clicked, this, command.second);
    buttons->addWidget(button);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(levels, 1);
  layout->addWidget(FLoadingPanel);
  layout->addLayout(buttons);
  resize(1000, 560);

  connect(loadButton, &QPushButton::clicked, this, [this] { LoadAward(); });
  connect(FAwardsListBox, &QListWidget::itemDoubleClicked, this, [this] { LoadAward(); });
  connect(deleteButton, &QPushButton::clicked, this, [this] {
    if (FAwardsListBox->currentItem() == nullptr ||
        MSG(QStringLiteral("All award data will be deleted! Are you sure?"), QStringLiteral("Delete award setup"),
            mbOKCancel | mbIconWarning) != idOK) {
      return;
    }
    CreateWaitForm();
    ShowWaitForm(QStringLiteral("Delete award setup"), false);
    // text() returns a string of its own, so the name outlives the list items, which
    // DeleteAwardData removes when it refills the list.
    DeleteAwardData(FAwardsListBox->currentItem()->text());
    HideWaitForm();
  });
  // A "-" would not pass the name check; it becomes "_" as it is typed.
  connect(FAwardNameEdit, &QLineEdit::textEdited, this, [this](const QString& Text) {
    if (Text.contains(QLatin1Char('-'))) {
      // setText moves the cursor to the end, so the position is put back; the replacement keeps
      // the length, so it still fits. setText does not emit textEdited, so this handler does not
      // call itself.
      const int position = FAwardNameEdit->cursorPosition();
      FAwardNameEdit->setText(QString(Text).replace(QLatin1Char('-'), QLatin1Char('_')));
      FAwardNameEdit->setCursorPosition(position);
    }
  });

  QString error;
  // A failed open still leaves a working dialog: the list stays empty and MakeAwardFile returns
  // false, while import and export of text files do not touch this database.
  if (!FAwards.Open(FSources.AwardsBaseFile, somExisting, &error)) {
    ShowError(QStringLiteral("Can't open award database %1: %2").arg(FSources.AwardsBaseFile, error));
  }
  FillAwardsList();
  ClearAwardData();
}

TCreateAwardForm::~TCreateAwardForm() = default;

// Builds the panel of one level, with Index counting from 0. Level 0 gets a caption instead of a
// "Use" box, as it is part of every award, and level 2 gets no "Visible" box, so code that goes
// through the levels must allow for these missing controls.
QWidget* TCreateAwardForm::CreateLevel(int Index, const QString& UseCaption, const QStringList& Fields)
{
  TLevel& level = FLevels[size_t(Index)];
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!UseCaption.isEmpty()) {
    level.Use = new QCheckBox(UseCaption, panel);
    layout->addWidget(level.Use);
    connect(level.Use, &QCheckBox::toggled, this, [this, Index] {
      // Switching a level on or off empties it either way. For level 1 the third level goes too,
      // because its candidates come from the rows ticked in level 1.
      ResetLevel(Index);
      if (Index == 1) {
        WithoutSignals(FLevels[2].Use, [this] { FLevels[2].Use->setChecked(false); });
        ResetLevel(2);
      }
      ApplyLevelStates();
      RefreshGrids();
    });
  } else {
    layout->addWidget(new QLabel(QStringLiteral("First criteria"), panel));
  }
  level.Field = new QComboBox(panel);
  level.Field->setObjectName(FieldNames[Index] + QStringLiteral("FieldComboBox"));
  level.Field->addItem(SelectField);
  level.Field->addItems(Fields);
  layout->addWidget(level.Field);
  // Connected after the items are added: the first item moves the index from -1 to 0, which would
  // otherwise run FieldChange before the deeper levels are built.
  connect(level.Field, &QComboBox::currentIndexChanged, this, [this, Index] { FieldChange(Index); });
  if (Index < 2) {
    level.Visible = new QCheckBox(Index == 0 ? QStringLiteral("Visible") : QStringLiteral("Visible "), panel);
    level.Visible->setChecked(true);
    layout->addWidget(level.Visible);
    if (Index == 1) {
      // The first level's box needs no such handler, since no other control depends on it; this
      // one decides whether the first level's box is enabled.
      connect(level.Visible, &QCheckBox::toggled, this, [this] { ApplyLevelStates(); });
    }
  }
  level.Table.Titles = DefaultTitles[size_t(Index)];
  level.Model = new TAwardLevelModel(level.Table, this);
  level.Grid = new QTableView(panel);
  level.Grid->setModel(level.Model);
  level.Grid->verticalHeader()->hide();
  level.Grid->verticalHeader()->setDefaultSectionSize(18);
  layout->addWidget(level.Grid, 1);
  const std::vector<std::pair<QString, std::function<void()>>> commands = {
      {QStringLiteral("Select all"),
       [this, Index] {
         Level(Index).SetUseForAll(true);
         RefreshGrids();
       }},
      {QStringLiteral("Unselect all"),
       [this, Index] {
         Level(Index).SetUseForAll(false);
         RefreshGrids();
       }},
      {QStringLiteral("Load from txt file"),
       [this, Index] {
         const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Load from txt file"), QString(),
                                                           QStringLiteral("All files (*)"));
         if (!file.isEmpty()) {
           LoadCriteriaFromText(Index, file);
         }
       }},
  };
  auto* buttons = new QHBoxLayout;
  for (const auto& command : commands) {
    auto* button = new QPushButton(command.first, panel);
    connect(button, &QPushButton::clicked, this, command.second);
    buttons->addWidget(button);
    level.Buttons.push_back(button);
  }
  layout->addLayout(buttons);
  return panel;
}

TAwardLevelTable& TCreateAwardForm::Level(int Index)
{
  return FLevels[size_t(Index)].Table;
}

// Asks the source on each call instead of keeping the pointer, so a reference database opened or
// closed meanwhile is noticed. The result is null without a source, without a database or while it
// is closed, and callers must allow for that.
TSqlConnection* TCreateAwardForm::Reference() const
{
  TSqlConnection* reference = FSources.ReferenceDatabase ? FSources.ReferenceDatabase() : nullptr;
  return reference != nullptr && reference->IsOpen() ? reference : nullptr;
}

void TCreateAwardForm::FillAwardsList()
{
  // Cleared before the checks, so a closed or damaged database leaves an empty list rather than
  // outdated names.
  FAwardsListBox->clear();
  if (!FAwards.IsOpen()) {
    return;
  }
  try {
    FAwardsListBox->addItems(AwardNames(FAwards));
  } catch (const TSqlError& e) {
    ShowError(QStringLiteral("Award database %1 is damaged: %2").arg(FSources.AwardsBaseFile, e.Text()));
  }
}

// Changing a level's field discards the deeper levels and fills this one.
void TCreateAwardForm::FieldChange(int Index)
{
  ShowLoading(true);
  try {
    if (Index == 0) {
      for (int deeper : {1, 2}) {
        // With signals on, unchecking would run the toggled handler, which updates states and
        // grids while the levels are still being changed.
        WithoutSignals(FLevels[size_t(deeper)].Use, [this, deeper] { FLevels[size_t(deeper)].Use->setChecked(false); });
        ResetLevel(deeper);
      }
      FillFirstLevel();
    } else if (Index == 1) {
      WithoutSignals(FLevels[2].Use, [this] { FLevels[2].Use->setChecked(false); });
      ResetLevel(2);
      FillDeeperLevel(1);
    } else {
      FillDeeperLevel(2);
    }
  } catch (const TSqlError& e) {
    // Control goes on below after an error, so the loading panel is hidden and the grids show what
    // the level holds now.
    ShowError(e.Text());
  }
  ShowLoading(false);
  ApplyLevelStates();
  RefreshGrids();
}

// Puts a level back to no field, no rows and its default titles. The signal of the field box is
// blocked because it would start FieldChange; the grid is not updated here, so the caller has to
// end with RefreshGrids.
void TCreateAwardForm::ResetLevel(int Index)
{
  TLevel& level = FLevels[size_t(Index)];
  WithoutSignals(level.Field, [&level] { level.Field->setCurrentIndex(0); });
  level.Table.Clear();
  level.Table.Titles = DefaultTitles[size_t(Index)];
}

void TCreateAwardForm::FillFirstLevel()
{
  TLevel& level = FLevels[0];
  // The "Select field..." entry is passed on as an empty field, so its caption is never taken for
  // a field name.
  const QString field = level.Field->currentIndex() > 0 ? level.Field->currentText() : QString();
  level.Table.Clear();
  level.Table.Titles = {field.isEmpty() ? DefaultTitles[0].first() : FirstLevelTitle(field)};
  for (const QString& value : FirstLevelCandidates(field, Reference())) {
    level.Table.Append({value});
  }
}

// Levels 2 and 3: the states of the chosen countries and the counties of
// the chosen states from the reference database; any other field starts
// empty.
void TCreateAwardForm::FillDeeperLevel(int Index)
{
  static const struct {
    const char* Field;
    const char* Parent;
    const char* Error;
    QStringList Titles;
  } rules[] = {{"State", "Country", "First criteria must be COUNTRY!", {"Country", "State"}},
               {"County", "State", "Second criteria must be STATE!", {"Country", "State", "County"}}};
  // Index must be 1 or 2: level 1 uses the State rule and level 2 the County rule.
  const auto& rule = rules[Index - 1];
  TLevel& level = FLevels[size_t(Index)];
  const TLevel& parent = FLevels[size_t(Index - 1)];
  level.Table.Clear();
  level.Table.Titles = DefaultTitles[size_t(Index)];
  // Any other field keeps the default titles and no rows; its values come from a text file or from
  // the rows of a loaded award.
  if (level.Field->currentText() != QLatin1String(rule.Field)) {
    return;
  }
  if (parent.Field->currentText() != QLatin1String(rule.Parent)) {
    ShowError(QLatin1String(rule.Error));
    // Back to "Select field..." with signals blocked, or the change of index would call
    // FieldChange again from within this fill.
    WithoutSignals(level.Field, [&level] { level.Field->setCurrentIndex(0); });
    return;
  }
  // Set before the database is checked, so the columns are right for rows added by LoadRows or
  // from a text file even without a reference database.
  level.Table.Titles = rule.Titles;
  TSqlConnection* reference = Reference();
  if (reference == nullptr) {
    return;
  }
  // The ticks of the level above are read at this moment, so they must be set before this level is
  // filled. States need just the country values, while counties need whole rows, as a state is
  // given there together with its country.
  const QVector<TAwardCriteria> rows = Index == 1 ? StateCandidates(*reference, parent.Table.UsedValues())
                                                  : CountyCandidates(*reference, parent.Table.UsedRows());
  for (const TAwardCriteria& row : rows) {
    level.Table.Append(row);
  }
}

// The "Use" and "Visible" boxes: a deeper level is editable only when its
// "Use" box is checked, and a level's "Visible" box matters only when a
// deeper level exists and the level below it is shown.
void TCreateAwardForm::ApplyLevelStates()
{
  const bool second = FLevels[1].Use->isChecked();
  // The third level cannot be used without the second, so LevelsInUse has just three outcomes: 1,
  // 2 or 3.
  if (!second) {
    WithoutSignals(FLevels[2].Use, [this] { FLevels[2].Use->setChecked(false); });
  }
  FLevels[2].Use->setEnabled(second);
  const bool third = second && FLevels[2].Use->isChecked();
  for (int index : {1, 2}) {
    TLevel& level = FLevels[size_t(index)];
    const bool used = index == 1 ? second : third;
    level.Field->setEnabled(used);
    level.Grid->setEnabled(used);
    for (QPushButton* button : level.Buttons) {
      button->setEnabled(used);
    }
  }
  QCheckBox* secondVisible = FLevels[1].Visible;
  QCheckBox* firstVisible = FLevels[0].Visible;
  // The toggled signal of this box calls ApplyLevelStates, so without the block the method would
  // enter itself.
  WithoutSignals(secondVisible, [&] {
    secondVisible->setEnabled(third);
    // With one or two levels the second level has nothing below it to be hidden in favour of, so
    // its box is ticked and locked.
    if (!third) {
      secondVisible->setChecked(true);
    }
  });
  // With three levels and the second one hidden, the first is unticked and locked too. So the
  // boxes allow both shown, the second shown without the first, or both hidden, but not the first
  // shown above a hidden second.
  firstVisible->setEnabled(second && secondVisible->isChecked());
  if (!second) {
    firstVisible->setChecked(true);
  } else if (!secondVisible->isChecked()) {
    firstVisible->setChecked(false);
  }
}

int TCreateAwardForm::LevelsInUse() const
{
  return FLevels[1].Use->isChecked() ? (FLevels[2].Use->isChecked() ? 3 : 2) : 1;
}

// Reads the controls into a definition for saving and exporting. A level that is not in use gives
// an empty field, and the loading code tells the number of levels from just that.
TAwardDefinition TCreateAwardForm::Definition() const
{
  const int levels = LevelsInUse();
  const auto field = [this, levels](int Index) {
    const QComboBox* combo = FLevels[size_t(Index)].Field;
    return Index < levels && combo->currentIndex() > 0 ? combo->currentText() : QString(QLatin1String(""));
  };
  TAwardDefinition definition;
  definition.AwardName = FAwardNameEdit->text();
  definition.FirstField = field(0);
  definition.SecondField = field(1);
  definition.ThridField = field(2);
  // The deepest level in use counts as visible whatever its box says. One level gives true and
  // false; two levels give the first box and true; three levels give the states of both boxes.
  definition.FirstFieldVisible = levels == 1 || FLevels[0].Visible->isChecked();
  definition.SecondFieldVisible = levels == 2 || (levels == 3 && FLevels[1].Visible->isChecked());
  return definition;
}

// Checks the levels in use from the first to the deepest, then the name, and stops at the first
// problem after showing it, so the user sees one message at a time.
bool TCreateAwardForm::CheckAwardData()
{
  const int levels = LevelsInUse();
  for (int index = 0; index < levels; ++index) {
    const TLevel& level = FLevels[size_t(index)];
    const QString ordinal = index == 0   ? QStringLiteral("first")
                            : index == 1 ? QStringLiteral("second")
                                         : QStringLiteral("thrid");
    if (level.Field->currentIndex() <= 0) {
      QString name = ordinal;
      name[0] = name[0].toUpper();
      ShowError(name + QStringLiteral(" criteria not presend!"));
      return false;
    }
    if (!level.Table.HasUsedCriteria()) {
      ShowError(QStringLiteral("Select value for ") + ordinal + QStringLiteral(" criteria!"));
      return false;
    }
  }
  // Tested before IsValidAwardName, so a name made of blanks is reported as absent rather than as
  // badly formed.
  if (FAwardNameEdit->text().trimmed().isEmpty()) {
    ShowError(QStringLiteral("Name of award not presend!"));
    return false;
  }
  if (!IsValidAwardName(FAwardNameEdit->text())) {
    ShowError(
        QStringLiteral("The award name may hold only letters, digits, \"_\" and blanks, and may not be "
                       "AwardsList!"));
    return false;
  }
  return true;
}

void TCreateAwardForm::SaveAwardButtonClick()
{
  if (CheckAwardData() && !MakeAwardFile()) {
    ShowError(QStringLiteral("Can't make award!"));
  }
}

bool TCreateAwardForm::MakeAwardFile()
{
  if (!FAwards.IsOpen()) {
    return false;
  }
  const TAwardDefinition definition = Definition();
  // Existing awards are looked up in the list box and not in the database, so the list must be
  // refilled after each save and delete, as both methods do.
  if (!FAwardsListBox->findItems(definition.AwardName, Qt::MatchExactly).isEmpty() &&
      MSG(QStringLiteral("Award already exist!\n\rRewrite?"), QStringLiteral("Warning!"), mbOKCancel | mbIconWarning) !=
          idOK) {
    return false;
  }
  CreateWaitForm();
  ShowWaitForm(QStringLiteral("Create new award setup"), false);
  bool saved = true;
  try {
    // Rows of the deepest level carry the values of the levels above as well: with three levels a
    // row holds country, state and county. That is why the upper tables are not saved separately.
    SaveAward(FAwards, definition, FLevels[size_t(LevelsInUse() - 1)].Table.UsedRows());
  } catch (const TSqlError&) {
    saved = false;  // the save is one transaction: the old award is still there
  }
  HideWaitForm();
  FillAwardsList();
  return saved;
}

void TCreateAwardForm::DeleteAwardData(const QString& AwardName)
{
  try {
    ::DeleteAwardData(FAwards, AwardName);
  } catch (const TSqlError& e) {
    ShowError(e.Text());
  }
  // Refilled after a failure too, so the list shows what the database really holds.
  FillAwardsList();
}

// Brings the levels to the empty one-level state but leaves the award name as it is, so a loader
// has to set the name itself. Signals are blocked on the way, and states and grids are brought up
// to date once at the end.
void TCreateAwardForm::ClearAwardData()
{
  for (int index : {2, 1, 0}) {
    TLevel& level = FLevels[size_t(index)];
    if (level.Use != nullptr) {
      WithoutSignals(level.Use, [&level] { level.Use->setChecked(false); });
    }
    ResetLevel(index);
  }
  FLevels[0].Visible->setChecked(true);
  ApplyLevelStates();
  RefreshGrids();
}

// Selects Field without starting FieldChange, so the caller has to fill the level itself. It
// returns false for an empty or unknown name and also for the "Select field..." entry, which is
// found at index 0.
bool TCreateAwardForm::SetField(int Index, const QString& Field)
{
  QComboBox* combo = FLevels[size_t(Index)].Field;
  const int found = Field.isEmpty() ? -1 : combo->findText(Field);
  if (found <= 0) {
    return false;
  }
  WithoutSignals(combo, [combo, found] { combo->setCurrentIndex(found); });
  return true;
}

// Reads the definition and rows of the selected award, turns each stored row into the form of a
// grid row and leaves the rest to LoadRows. The form is cleared first, so nothing of the award
// shown before remains.
void TCreateAwardForm::LoadAward()
{
  if (FAwardsListBox->currentItem() == nullptr || !FAwards.IsOpen()) {
    return;
  }
  const QString name = FAwardsListBox->currentItem()->text();
  ClearAwardData();
  FAwardNameEdit->setText(name);
  try {
    const TAwardDefinition award = ReadAwardDefinition(FAwards, name, QStringLiteral("main"));
    const QStringList fields = {award.FirstField, award.SecondField, award.ThridField};
    // The first empty field ends the count: Country and State with an empty third field make 2
    // levels.
    const int levels = award.ThridField.isEmpty() ? (award.SecondField.isEmpty() ? 1 : 2) : 3;
    QVector<TAwardCriteria> rows;
    for (const TAwardCriteria& stored : LoadAwardRows(FAwards, award)) {
      // A row that cannot be converted is shown with its fields and values and left out; the
      // others still load.
      if (const auto row = GetCriteria(stored, levels)) {
        rows << *row;
        continue;
      }
      QStringList lines;
      for (int level = 0; level < 3; ++level) {
        lines << fields[level] + QStringLiteral(" =  ") + stored.value(level);
      }
      MSG(QStringLiteral("Error in GetCriteria:\r\n") + lines.join(QStringLiteral("\r\n")), QStringLiteral("Error"));
    }
    LoadRows(award, rows);
  } catch (const TSqlError& e) {
    ShowError(e.Text());
  }
}

void TCreateAwardForm::LoadAwardFile(const QString& FileName)
{
  QStringList lines;
  QString error;
  if (!ReadTextLines(FileName, lines, error)) {
    ShowError(error);
    return;
  }
  // Cleared after the file was read but before it is parsed: an unreadable file leaves the form as
  // it was, while one with bad content leaves empty levels.
  ClearAwardData();
  TAwardDefinition award;
  QVector<TAwardCriteria> rows;
  QStringList skipped;
  if (!ReadAwardFile(lines, award, rows, error, skipped)) {
    ShowError(error);
    return;
  }
  for (const QString& line : skipped) {
    MSG(line, QStringLiteral("Error"));
  }
  // The file gives no name to the form, so the file name does: "my-award.txt" becomes "my_award".
  // The "-" is replaced here because setText does not trigger the handler that does it for typed
  // text.
  FAwardNameEdit->setText(QFileInfo(FileName).completeBaseName().replace(QLatin1Char('-'), QLatin1Char('_')));
  try {
    LoadRows(award, rows);
  } catch (const TSqlError& e) {
    ShowError(e.Text());
  }
}

// Fills each level of Award from its candidates and chooses the rows' values,
// appending those that are not candidates.
void TCreateAwardForm::LoadRows(const TAwardDefinition& Award, const QVector<TAwardCriteria>& Rows)
{
  // SetField starts no handler, so the levels are filled by hand below, one after the other.
  if (!SetField(0, Award.FirstField)) {
    ShowError(QStringLiteral("Primary criteria not found!"));
    return;
  }
  ShowLoading(true);
  FillFirstLevel();
  const QStringList fields = {Award.FirstField, Award.SecondField, Award.ThridField};
  const QStringList missing = {QString(), QStringLiteral("Second criteria not found!"),
                               QStringLiteral("Thrid criteria not found!")};
  for (int index = 0; index < 3; ++index) {
    if (fields[index].isEmpty()) {
      break;
    }
    if (index > 0) {
      if (!SetField(index, fields[index])) {
        ShowError(missing[index]);
        continue;
      }
      // The level above has had its rows ticked in the previous pass, and the candidates here are
      // picked from those ticks. Filling all levels first and ticking afterwards would find no
      // chosen countries or states.
      FillDeeperLevel(index);
    }
    TAwardLevelTable& table = Level(index);
    for (const TAwardCriteria& row : Rows) {
      // Each level takes the leading part of a row. From {A, B, C} level 0 gets {A}, level 1 {A,
      // B} and level 2 {A, B, C}, so rows that share a country lead to the same entry in level 0.
      table.MarkOrAppend(row.mid(0, index + 1));
    }
    // Appended values stand at the end until the table is sorted.
    table.Sort();
  }
  ShowLoading(false);
  SetLoadedChecks(Award);
  RefreshGrids();
}

// Sets the boxes from the loaded definition. ApplyLevelStates must come last, as it overrides
// flags that do not suit the number of levels: with two levels the second box ends up ticked
// whatever was stored.
void TCreateAwardForm::SetLoadedChecks(const TAwardDefinition& Award)
{
  const int levels = Award.ThridField.isEmpty() ? (Award.SecondField.isEmpty() ? 1 : 2) : 3;
  WithoutSignals(FLevels[1].Use, [&] { FLevels[1].Use->setChecked(levels >= 2); });
  WithoutSignals(FLevels[2].Use, [&] { FLevels[2].Use->setChecked(levels == 3); });
  WithoutSignals(FLevels[1].Visible, [&] { FLevels[1].Visible->setChecked(Award.SecondFieldVisible); });
  FLevels[0].Visible->setChecked(Award.FirstFieldVisible);
  ApplyLevelStates();
}

void TCreateAwardForm::ExportAwardFile(const QString& FileName)
{
  // Export requires a field in each level in use; the name and the ticks are not checked here.
  const int levels = LevelsInUse();
  for (int index = 0; index < levels; ++index) {
    if (FLevels[size_t(index)].Field->currentIndex() <= 0) {
      ShowError(QStringLiteral("Error in Award data!"), QStringLiteral("Error export Award data!"));
      return;
    }
  }
  QString error;
  if (!WriteTextLines(FileName, AwardFileLines(Definition(), Level(levels - 1).UsedRows()), error)) {
    ShowError(error);
  }
}

// Adds the lines to the rows already in the level, skipping blank ones. Level counts from 0, so a
// line for level 2 is read as 3 values, the parents included.
void TCreateAwardForm::LoadCriteriaFromText(int Level, const QString& FileName)
{
  QStringList lines;
  QString error;
  if (!ReadTextLines(FileName, lines, error)) {
    ShowError(error);
    return;
  }
  for (const QString& line : lines) {
    if (!line.trimmed().isEmpty()) {
      // The parameter hides the method of the same name, hence the explicit this.
      this->Level(Level).Append(ValueListLine(line, Level + 1));
    }
  }
  RefreshGrids();
}

// Has to follow any change made to a level's table outside its grid; the columns are then fitted
// to the new contents.
void TCreateAwardForm::RefreshGrids()
{
  for (TLevel& level : FLevels) {
    level.Model->Reload();
    level.Grid->resizeColumnsToContents();
  }
}

void TCreateAwardForm::ShowLoading(bool Visible)
{
  FLoadingPanel->setVisible(Visible);
  if (Visible) {
    // The fill that follows runs on this thread and keeps the event loop waiting, so the panel
    // must be painted right now to be seen at all.
    FLoadingPanel->repaint();
  }
}

// Runs the dialog modally and returns when it is closed, so the form can live on the stack.
void ShowCreateAwardForm(const TCreateAwardSources& Sources, QWidget* Owner)
{
  TCreateAwardForm form(Sources, Owner);
  form.exec();
}
