/*
 * Edits a grid's columns live: order, visibility, caption, alignment, font, colour and width. Each
 * list line stands for the visual position of the same number, so a line's column is looked up in
 * the header whenever it is needed. Caption, alignment, font and colour change the look kept by
 * the grid's title header and, when settings were given, write that one key at once.
 * ShowGridSettingsForm then saves the complete layout after the dialog closes, which covers order,
 * visibility and widths as well.
 */
#include "ui/gui/GridSettingsForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/FieldTags.h"
#include "ui/gui/GridHelpersGui.h"
#include "ui/gui/GridLayout.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace {

QString ColumnKey(int Line, const char* Suffix)
{
  // Must give the same names as the ColumnKey of GridLayout.cpp, since RestoreGridColumns reads
  // what is written here; Line is the position there.
  return QStringLiteral("Column") + QString::number(Line) + QLatin1Char('_') + QLatin1String(Suffix);
}

QString FieldOf(const QTableView& Grid, int Logical)
{
  // The model's header text identifies the field and stays the same when the user edits the
  // caption.
  return Grid.model()->headerData(Logical, Qt::Horizontal, Qt::DisplayRole).toString();
}

TGridTitleHeader* TitlesOf(const QTableView& Grid)
{
  return qobject_cast<TGridTitleHeader*>(Grid.horizontalHeader());
}

// Columns that keep their width: the flag pictures and the memo fields.
bool KeepsWidth(const QString& Field)
{
  return Field == QLatin1String("FlagNumer") || GetFieldTagDataType(Field) == ftMemo;
}

void ButtonColor(QPushButton* Button, const QColor& Color)
{
  // The style sheet only paints the button; the property carries the colour itself, which
  // ChooseColor reads back as the dialog's preset.
  Button->setStyleSheet(QStringLiteral("background-color: %1").arg(Color.name()));
  Button->setProperty("Color", Color);
}

}  // namespace

// The dialog works on the caller's grid by reference and keeps the settings pointer, which may be
// null; both must outlive it.
TGridSettingsForm::TGridSettingsForm(QTableView& Grid, TQZIniFile* ViewSettings, const QString& Section,
                                     QWidget* Parent)
    : QDialog(Parent), FGrid(Grid), FViewSettings(ViewSettings), FSection(Section)
{
  setObjectName(QStringLiteral("GridSettingsForm"));
  setWindowTitle(QStringLiteral("Grid settings (Use Drag-and-Drop)"));
  auto* grid = new QGridLayout(this);
  FieldsListBox = new QListWidget(this);
  FieldsListBox->setObjectName(QStringLiteral("FieldsListBox"));
  FieldsListBox->setDragDropMode(QAbstractItemView::InternalMove);
  connect(FieldsListBox, &QListWidget::itemClicked, this, &TGridSettingsForm::LineClicked);
  // Connected besides itemClicked so that moving through the list by keyboard, or by
  // setCurrentRow, also loads the line's values into the editors.
  connect(FieldsListBox, &QListWidget::currentRowChanged, this, &TGridSettingsForm::LineClicked);
  connect(FieldsListBox, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* Item) { LineChecked(FieldsListBox->row(Item)); });
  // A dropped line: the grid column follows it.
  connect(FieldsListBox->model(), &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int From, int, const QModelIndex&, int To) {
            const int target = To > From ? To - 1 : To;
            // The header moves before the current row is set, because LineClicked looks up the
            // column by its new position.
            FGrid.horizontalHeader()->moveSection(From, target);
            FieldsListBox->setCurrentRow(target);
            RefreshChecks();
          });
  grid->addWidget(FieldsListBox, 0, 0, 9, 1);
  CaptionEdit = new QLineEdit(this);
  CaptionEdit->setObjectName(QStringLiteral("CaptionEdit"));
  // textEdited, unlike textChanged, fires only for the user's typing, so the setText in
  // LineClicked doesn't come back as a change.
  connect(CaptionEdit, &QLineEdit::textEdited, this, &TGridSettingsForm::CaptionChanged);
  AlignmentComboBox = new QComboBox(this);
  AlignmentComboBox->setObjectName(QStringLiteral("AlignmentComboBox"));
  // The order is the stored alignment code, 0 left, 1 right, 2 centre: the item's index is used as
  // the value without translation.
  AlignmentComboBox->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")});
  // activated fires only when the user picks an item, so LineClicked can preset the box without
  // writing anything.
  connect(AlignmentComboBox, &QComboBox::activated, this, &TGridSettingsForm::AlignmentChanged);
  auto* fontButton = new QPushButton(QStringLiteral("Set font"), this);
  connect(fontButton, &QPushButton::clicked, this, &TGridSettingsForm::ChooseFont);
  ColorButton = new QPushButton(QStringLiteral("Set color"), this);
  ColorButton->setObjectName(QStringLiteral("ColorButton"));
  connect(ColorButton, &QPushButton::clicked, this, &TGridSettingsForm::ChooseColor);
  auto* selectAll = new QPushButton(QStringLiteral("Select all"), this);
  connect(selectAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
  auto* unselectAll = new QPushButton(QStringLiteral("Unselect all"), this);
  connect(unselectAll, &QPushButton::clicked, this, [this] { SelectAll(false); });
  auto* saveButton = new QPushButton(QStringLiteral("Save to file"), this);
  connect(saveButton, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save to file"), SavedFolder(),
                                                      QStringLiteral("ini (*.ini)"));
    if (!name.isEmpty()) {
      // A name typed without the ending gets it: "mine" is saved as "mine.ini".
      SaveToFile(name.endsWith(QStringLiteral(".ini")) ? name : name + QStringLiteral(".ini"));
    }
  });
  auto* loadButton = new QPushButton(QStringLiteral("Load from file"), this);
  connect(loadButton, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Load from file"), SavedFolder(),
                                                      QStringLiteral("ini (*.ini)"));
    if (!name.isEmpty()) {
      LoadFromFile(name);
    }
  });
  auto* autoButton = new QPushButton(QStringLiteral("Auto set columns width"), this);
  autoButton->setObjectName(QStringLiteral("AutoColWidthButton"));
  connect(autoButton, &QPushButton::clicked, this, &TGridSettingsForm::AutoColWidth);
  MaxColWidthEdit = new QSpinBox(this);
  MaxColWidthEdit->setObjectName(QStringLiteral("MaxColWidthEdit"));
  MaxColWidthEdit->setRange(20, 1000);
  MaxColWidthEdit->setValue(300);
  grid->addWidget(new QLabel(QStringLiteral("Caption"), this), 0, 1);
  grid->addWidget(CaptionEdit, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Alignment"), this), 1, 1);
  grid->addWidget(AlignmentComboBox, 1, 2);
  grid->addWidget(fontButton, 2, 1);
  grid->addWidget(ColorButton, 2, 2);
  grid->addWidget(selectAll, 3, 1);
  grid->addWidget(unselectAll, 3, 2);
  grid->addWidget(saveButton, 4, 1);
  grid->addWidget(loadButton, 4, 2);
  grid->addWidget(autoButton, 5, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Max width"), this), 6, 1);
  grid->addWidget(MaxColWidthEdit, 6, 2);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch();
  auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
  bottom->addWidget(closeButton);
  bottom->setContentsMargins(0, 0, 5, 0);
  // The list spans rows 0 to 8 beside the editors, so the Close button goes to row 9 across all
  // three columns.
  grid->addLayout(bottom, 9, 0, 1, 3);
  resize(460, 420);
  // Last, since it needs the list box and the grid's present column order.
  FillList();
}

int TGridSettingsForm::LogicalOfLine(int Line) const
{
  // Asks the header each time; a remembered index would be wrong after a move.
  return FGrid.horizontalHeader()->logicalIndex(Line);
}

void TGridSettingsForm::FillList()
{
  // Setting the check states would otherwise emit itemChanged and send every line through
  // LineChecked while the list is being built.
  const QSignalBlocker quiet(FieldsListBox);
  FieldsListBox->clear();
  const int count = FGrid.model() ? FGrid.model()->columnCount() : 0;
  for (int line = 0; line < count; ++line) {
    auto* item = new QListWidgetItem(FieldOf(FGrid, LogicalOfLine(line)), FieldsListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    // A line that accepted drops could take another line onto itself; without the flag a dragged
    // line lands between lines.
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    item->setCheckState(FGrid.isColumnHidden(LogicalOfLine(line)) ? Qt::Unchecked : Qt::Checked);
  }
  // No line is selected at first, and the edit handlers do nothing until one is.
  FieldsListBox->setCurrentRow(-1);
}

void TGridSettingsForm::RefreshChecks()
{
  // The grid is the source here and the list only follows, so the changes must not go back to it
  // through LineChecked.
  const QSignalBlocker quiet(FieldsListBox);
  for (int line = 0; line < FieldsListBox->count(); ++line) {
    FieldsListBox->item(line)->setCheckState(FGrid.isColumnHidden(LogicalOfLine(line)) ? Qt::Unchecked : Qt::Checked);
  }
}

void TGridSettingsForm::MoveLine(int From, int To)
{
  // Both are positions in the list; one outside it makes the call do nothing.
  if (From < 0 || From >= FieldsListBox->count() || To < 0 || To >= FieldsListBox->count()) {
    return;
  }
  {
    // Taking a line out may change the current row, which would run LineClicked while list and
    // header disagree. The blocker ends with this scope, so the setCurrentRow below can load the
    // editors again.
    const QSignalBlocker quiet(FieldsListBox);
    QListWidgetItem* item = FieldsListBox->takeItem(From);
    // To is the line's final position: moving 0 to 2 in A, B, C takes A out and inserts it at 2,
    // giving B, C, A. moveSection counts the same way.
    FieldsListBox->insertItem(To, item);
  }
  // Needed because taking and inserting a line is not reported as rowsMoved, so the constructor's
  // handler doesn't move the column. Keys written earlier for either line keep their old numbers
  // until ShowGridSettingsForm saves the layout.
  FGrid.horizontalHeader()->moveSection(From, To);
  FieldsListBox->setCurrentRow(To);
  RefreshChecks();
}

void TGridSettingsForm::LineClicked()
{
  const int line = FieldsListBox->currentRow();
  if (line < 0) {
    return;
  }
  const int logical = LogicalOfLine(line);
  const TGridColumnLook look = GridColumnLook(FGrid, logical);
  // Parts the column's look leaves unset are shown with the grid's values; showing them doesn't
  // set them in the look.
  CaptionEdit->setText(look.Title.value_or(FieldOf(FGrid, logical)));
  AlignmentComboBox->setCurrentIndex(look.Alignment.value_or(0));
  ButtonColor(ColorButton, look.Color.value_or(FGrid.palette().color(QPalette::Base)));
}

void TGridSettingsForm::LineChecked(int Line)
{
  if (Line >= 0 && Line < FieldsListBox->count()) {
    FGrid.setColumnHidden(LogicalOfLine(Line), FieldsListBox->item(Line)->checkState() != Qt::Checked);
  }
}

void TGridSettingsForm::WriteColumnKey(int Line, const char* Suffix, const QString& Value)
{
  // Without settings the change still shows in the grid but is not stored.
  if (FViewSettings != nullptr) {
    FViewSettings->WriteString(FSection, ColumnKey(Line, Suffix), Value);
  }
}

// The look of the selected line's column changed by Change; the key is
// written by the caller.
template <typename TChange>
static bool ChangeLook(QTableView& Grid, int Logical, TChange Change)
{
  // Only a TGridTitleHeader can keep a look. With another header nothing changes, and the false
  // result stops the callers from writing a key for it.
  TGridTitleHeader* titles = TitlesOf(Grid);
  if (titles == nullptr) {
    return false;
  }
  TGridColumnLook look = titles->ColumnLook(Logical);
  Change(look);
  titles->SetColumnLook(Logical, look);
  // SetColumnLook repaints only the title row; the cells need their own update to show a new font,
  // colour or alignment.
  Grid.viewport()->update();
  return true;
}

void TGridSettingsForm::CaptionChanged(const QString& Text)
{
  const int line = FieldsListBox->currentRow();
  // The lambda may capture Text by reference because ChangeLook runs it before returning.
  if (line >= 0 && ChangeLook(FGrid, LogicalOfLine(line), [&Text](TGridColumnLook& Look) { Look.Title = Text; })) {
    WriteColumnKey(line, "Title", Text);
  }
}

void TGridSettingsForm::AlignmentChanged(int Index)
{
  const int line = FieldsListBox->currentRow();
  if (line >= 0 && ChangeLook(FGrid, LogicalOfLine(line), [Index](TGridColumnLook& Look) { Look.Alignment = Index; })) {
    WriteColumnKey(line, "Alignment", QString::number(Index));
  }
}

void TGridSettingsForm::ChooseFont()
{
  const int line = FieldsListBox->currentRow();
  if (line < 0) {
    return;
  }
  const int logical = LogicalOfLine(line);
  bool ok = false;
  // The dialog opens on the column's own font, or on the grid's when it has none.
  const QFont font = QFontDialog::getFont(&ok, GridColumnLook(FGrid, logical).Font.value_or(FGrid.font()), this);
  const int width = FGrid.columnWidth(logical);
  if (ok && ChangeLook(FGrid, logical, [&font](TGridColumnLook& Look) { Look.Font = font; })) {
    FGrid.setColumnWidth(logical, width);
    if (FViewSettings != nullptr) {
      FViewSettings->WriteFont(FSection, ColumnKey(line, "Font"), FontFromQFont(font));
    }
  }
}

void TGridSettingsForm::ChooseColor()
{
  const int line = FieldsListBox->currentRow();
  if (line < 0) {
    return;
  }
  // The preset is the colour LineClicked stored on the button for the selected line, so the button
  // must be kept in step with the selection.
  QColor color = ColorButton->property("Color").value<QColor>();
  if (!ChooseGridDialogColor(color, this)) {
    return;
  }
  ButtonColor(ColorButton, color);
  // The key is written only when the header took the look, so the settings don't hold a colour the
  // grid doesn't keep.
  if (ChangeLook(FGrid, LogicalOfLine(line), [&color](TGridColumnLook& Look) { Look.Color = color; }) &&
      FViewSettings != nullptr) {
    FViewSettings->WriteColor(FSection, ColumnKey(line, "Color"), QColorToColor(color));
  }
}

void TGridSettingsForm::SelectAll(bool Visible)
{
  for (int line = 0; line < FieldsListBox->count(); ++line) {
    // Sets the grid directly rather than through the check boxes, which RefreshChecks then brings
    // in line.
    FGrid.setColumnHidden(LogicalOfLine(line), !Visible);
  }
  RefreshChecks();
}

QString TGridSettingsForm::SavedFolder() const
{
  const QString folder = DataPath(QStringLiteral("INI/Saved"));
  // mkpath also succeeds when the folder is already there, so this can run before each file
  // dialog.
  QDir().mkpath(folder);
  return folder;
}

void TGridSettingsForm::SaveToFile(const QString& FileName)
{
  TQZIniFile file(QString{});
  // The layout goes under the section LoadFromFile reads, not under FSection, so a saved file
  // isn't tied to one grid's object name.
  SaveGridLayout(FGrid, file, QString());
  file.SaveIniFileAs(FileName);
}

void TGridSettingsForm::LoadFromFile(const QString& FileName)
{
  TQZIniFile file(FileName);
  file.SaveWhenExit = false;
  RestoreGridColumns(FGrid, file, QString());
  // The list still shows the order from before the load and isn't refilled, so the dialog closes.
  // ShowGridSettingsForm then saves the loaded layout as the grid's own.
  accept();
}

bool TGridSettingsForm::AutoColWidth()
{
  QAbstractItemModel* model = FGrid.model();
  if (model == nullptr) {
    return false;
  }
  const int columns = model->columnCount();
  const int maxWidth = MaxColWidthEdit->value();
  // One entry per logical column; -1 marks a column whose width is left alone, here and in the
  // last loop.
  std::vector<int> widths(size_t(columns), -1);
  for (int c = 0; c < columns; ++c) {
    if (!KeepsWidth(FieldOf(FGrid, c)) && !FGrid.horizontalHeader()->isHidden()) {
      const TGridColumnLook look = GridColumnLook(FGrid, c);
      const QFontMetrics title(look.TitleFont.value_or(FGrid.horizontalHeader()->font()));
      // The title plus 5 pixels is the least width. It isn't limited by maxWidth: a title
      // measuring 350 against a limit of 300 stays 350, and its cells are then skipped.
      widths[size_t(c)] = 5 + title.horizontalAdvance(look.Title.value_or(FieldOf(FGrid, c)));
    }
  }
  const int rows = model->rowCount();
  StartWaitProgress(rows);
  bool stopped = false;
  for (int row = 0; row < rows && !stopped; ++row) {
    for (int c = 0; c < columns; ++c) {
      int& width = widths[size_t(c)];
      // A column that has reached the limit can't grow any more, so measuring its other cells
      // would only cost time.
      if (width < 0 || width >= maxWidth) {
        continue;
      }
      const TGridColumnLook look = GridColumnLook(FGrid, c);
      const QFontMetrics cell(look.Font.value_or(FGrid.font()));
      // Left-aligned text gets 5 extra pixels, other text 6. With a limit of 300 and a title width
      // of 80, a left-aligned cell of 120 raises the width to 125, and one of 400 raises it to
      // 300.
      const int measure =
          (look.Alignment.value_or(0) == 0 ? 5 : 6) + cell.horizontalAdvance(model->index(row, c).data().toString());
      width = std::max(width, std::min(measure, maxWidth));
    }
    // A true result ends the row loop after the current row.
    stopped = StepWaitProgress(QStringLiteral("Auto size column with: "), true);
  }
  // Runs for a finished and a stopped pass alike, so the wait window is closed before either
  // return.
  HideWaitForm();
  if (stopped) {
    return false;
  }
  // Widths are applied only after every row has been measured; a stopped pass returns earlier and
  // leaves the grid as it was.
  for (int c = 0; c < columns; ++c) {
    if (widths[size_t(c)] >= 0) {
      FGrid.setColumnWidth(c, widths[size_t(c)]);
    }
  }
  return true;
}

int ShowGridSettingsForm(QTableView& Grid, const QString& SectionSuffix, TQZIniFile* ViewSettings)
{
  // The grid's object name is part of the section, so grids sharing one settings store need
  // different names or suffixes.
  const QString section = Grid.objectName() + SectionSuffix;
  {
    // The inner scope destroys the dialog before the layout is saved.
    TGridSettingsForm dialog(Grid, ViewSettings, section, Grid.window());
    dialog.exec();
  }
  // Changes made in the dialog stay in the grid, but with nowhere to save them the result is 0
  // instead of a font height.
  if (ViewSettings == nullptr) {
    return 0;
  }
  // Saves however the dialog was closed, since its changes are already in the grid. All positions
  // are rewritten, which puts keys written before a column was moved under their right numbers.
  const int height = SaveGridLayout(Grid, *ViewSettings, section);
  ViewSettings->SaveAnyWay();
  return height;
}
