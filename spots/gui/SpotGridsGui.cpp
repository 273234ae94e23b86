/*
 * Shows spots in tables and in cluster text, and turns clicks on either into entry input or
 * favourites. TSpotTableModel holds the rows and, when grouped, a display list that mixes band
 * headers with row numbers; TSpotGridDelegate reads cells through the model's roles and picks
 * fonts, colours and the on-frequency frame. Spans and row heights follow the rows of the moment,
 * so they must be renewed after each model reset. Display switches and the active radio's
 * frequency are read at the time of use, so a repaint picks up their current values.
 */
#include "spots/gui/SpotGridsGui.h"

#include "Utils/ColorFontText.h"
#include "Utils/CountryStatus.h"
#include "Utils/HintText.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/HintWindowQZ.h"
#include "controls/gui/EditQZ.h"
#include "logstore/DataBaseModule.h"
#include "platform/DateTime.h"
#include "refdata/CountryLookup.h"
#include "station/Trx.h"

#include <QCursor>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {

// Also compared with a cell's background in paint, to choose a frame colour that stands out.
const QColor HighlightRed(0xFF, 0x00, 0x00);
const QColor HighlightYellow(0xFF, 0xFF, 0x00);
const QColor FrameBlue(0x00, 0x00, 0xFF);

// The receive frequency of the active radio in Hz, 0 without one.
quint64 ActiveRadioFreqRx()
{
  const TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  return radio != nullptr ? radio->TrxFreqRx() : 0;
}

bool IsServiceField(const QString& Field)
{
  return Field == QLatin1String("LoTWUser") || Field == QLatin1String("eQSLUser") ||
         Field == QLatin1String("HamlogUser");
}

TSpotCellText CellText(const QModelIndex& Index)
{
  const QString field = Index.data(TSpotGridModel::FieldRole).toString();
  if (field == QLatin1String("IOTA")) {
    return SpotIOTACellText(Index.data(Qt::DisplayRole).toString());
  }
  // Service flags are read through EditRole, which gives the raw value; DisplayRole would give it
  // as text.
  if (IsServiceField(field)) {
    return SpotServiceCellText(Index.data(Qt::EditRole).toBool());
  }
  return {Index.data(Qt::DisplayRole).toString(), false};
}

const TSpotGridModel* GridModel(QTableView* Grid)
{
  // Gives null for a missing grid or a foreign model, so callers can test both cases at once.
  return Grid != nullptr ? dynamic_cast<const TSpotGridModel*>(Grid->model()) : nullptr;
}

// A data cell of a grid with rows, not on a group header.
bool IsSpotDataCell(QTableView* Grid, const QModelIndex& Index)
{
  // The model comparison rejects an index from another model, whose row number would mean nothing
  // here.
  const TSpotGridModel* model = GridModel(Grid);
  return model != nullptr && model->rowCount() > 0 && Index.isValid() && Index.model() == model &&
         model->GroupText(Index.row()).isEmpty();
}

// A group header: its text in the first column, in bold.
QVariant GroupRowData(const QString& Text, int Column, int Role)
{
  if (Role == Qt::FontRole) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return Role == Qt::DisplayRole && Column == 0 ? QVariant(Text) : QVariant();
}

bool IsGrouped(QTableView* Grid)
{
  // Only TSpotTableModel can group; a grid with another spot model counts as ungrouped.
  const auto* model = dynamic_cast<const TSpotTableModel*>(GridModel(Grid));
  return model != nullptr && model->Grouped();
}

TScrollRange RangeOf(const QScrollBar& Bar)
{
  // A scroll bar's maximum is its last position; a range ends a page later.
  return {Bar.value(), Bar.minimum(), Bar.pageStep(), Bar.maximum() + Bar.pageStep()};
}

}  // namespace

// ---- TSpotGridModel

TSpotGridModel::TSpotGridModel(std::vector<TColumn> Columns, QObject* Parent)
    : QAbstractTableModel(Parent), FColumns(std::move(Columns))
{
}

int TSpotGridModel::columnCount(const QModelIndex& Parent) const
{
  // A table has no child items, so a valid parent has no columns.
  return Parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TSpotGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < columnCount()) {
    return FColumns[size_t(Section)].Title;
  }
  return QAbstractTableModel::headerData(Section, Orientation, Role);
}

QString TSpotGridModel::ColumnField(int Column) const
{
  // An index out of range, including the -1 from ColumnOfField, gives an empty field name.
  return Column >= 0 && Column < columnCount() ? FColumns[size_t(Column)].Field : QString();
}

int TSpotGridModel::ColumnOfField(const QString& Field) const
{
  for (size_t i = 0; i < FColumns.size(); ++i) {
    if (FColumns[i].Field == Field) {
      return int(i);
    }
  }
  return -1;
}

QString TSpotGridModel::DisplayText(int Row, const QString& Field) const
{
  const QVariant value = FieldValue(Row, Field);
  if (Field == QLatin1String("Freq")) {
    // The field is in Hz and the text in MHz: 14025000 becomes 14.025 before formatting.
    return SpotFreqText(value.toULongLong() / 1e6);
  }
  if (Field == QLatin1String("DateTimeSpot")) {
    return SpotTimeText(SerialToDateTime(value.toDouble()).time());
  }
  if (Field == QLatin1String("BandName")) {
    return value.toString() + QStringLiteral(" Mhz. ");
  }
  if (Field == QLatin1String("Country") && FShowCountryName) {
    TCountryData country;
    GetCountryDataByMainPrefix(value.toString(), country);
    // A prefix the lookup has no country name for is shown as it is.
    return country.Country.isEmpty() ? value.toString() : country.Country;
  }
  return value.toString();
}

void TSpotGridModel::SetShowCountryName(bool Value)
{
  // The reset makes views read the texts again, but it also drops their selection.
  beginResetModel();
  FShowCountryName = Value;
  endResetModel();
}

QVariant TSpotGridModel::data(const QModelIndex& Index, int Role) const
{
  if (!Index.isValid()) {
    return {};
  }
  const QString field = ColumnField(Index.column());
  const QString group = GroupText(Index.row());
  // Headers are answered before the roles below, so they have no field, status or frequency. The
  // delegate relies on this: an invalid status leaves the header's font and colours alone.
  if (!group.isEmpty()) {
    return GroupRowData(group, Index.column(), Role);
  }
  switch (Role) {
    case Qt::DisplayRole:
      return DisplayText(Index.row(), field);
    case Qt::EditRole:
      return FieldValue(Index.row(), field);
    case FieldRole:
      return field;
    case StatusRole:
      return FieldValue(Index.row(), QStringLiteral("CountryStatus"));
    case FreqRole:
      return FieldValue(Index.row(), QStringLiteral("Freq"));
    default:
      return {};
  }
}

// ---- TSpotTableModel

TSpotTableModel::TSpotTableModel(std::vector<TColumn> Columns, QObject* Parent)
    : TSpotGridModel(std::move(Columns), Parent)
{
}

int TSpotTableModel::rowCount(const QModelIndex& Parent) const
{
  if (Parent.isValid()) {
    return 0;
  }
  // Grouped, the count includes one header line for each band.
  return int(FGrouped ? FDisplay.size() : FRows.size());
}

bool TSpotTableModel::HasField(const QString& Field) const
{
  // Asks about the table's fields, not the columns on screen, so a field without a column can
  // still be read.
  return SpotTableFields().contains(Field);
}

const TSpotTableRow* TSpotTableModel::SpotRow(int Row) const
{
  if (Row < 0 || Row >= rowCount()) {
    return nullptr;
  }
  // A display entry of 0 or more is an index into FRows; a negative one is a band header and has
  // no spot. The returned pointer lasts only until the rows are replaced.
  const int spot = FGrouped ? FDisplay[size_t(Row)] : Row;
  return spot >= 0 ? &FRows[size_t(spot)] : nullptr;
}

QVariant TSpotTableModel::FieldValue(int Row, const QString& Field) const
{
  const TSpotTableRow* row = SpotRow(Row);
  return row != nullptr ? SpotTableValue(*row, Field) : QVariant();
}

QString TSpotTableModel::GroupText(int Row) const
{
  if (!FGrouped || Row < 0 || Row >= int(FDisplay.size()) || FDisplay[size_t(Row)] >= 0) {
    return {};
  }
  // Undoes the header code from BuildGroups: -1 is band 0 and -2 is band 1, so with bands 7 and 14
  // the entry -2 gives "Band: 14 Mhz. ".
  const double band = FBandNames[size_t(-1 - FDisplay[size_t(Row)])];
  return QStringLiteral("Band: ") + QString::number(band) + QStringLiteral(" Mhz. ");
}

void TSpotTableModel::SetRows(std::vector<TSpotTableRow> Rows)
{
  beginResetModel();
  FRows = std::move(Rows);
  // Must follow the new rows inside the same reset, because FDisplay holds indexes into FRows and
  // the old ones would point at wrong or absent rows.
  BuildGroups();
  endResetModel();
}

void TSpotTableModel::SetGrouped(bool Value)
{
  // Without a change there is no reset, so selection and scroll position survive.
  if (Value == FGrouped) {
    return;
  }
  beginResetModel();
  FGrouped = Value;
  BuildGroups();
  endResetModel();
}

// Bands ascending; within a band the table's own order stays.
void TSpotTableModel::BuildGroups()
{
  FDisplay.clear();
  FBandNames.clear();
  if (!FGrouped) {
    return;
  }
  for (const TSpotTableRow& row : FRows) {
    // Exact comparison is enough, as the names in the list are copies of the rows' own values.
    if (std::find(FBandNames.begin(), FBandNames.end(), row.Spot.BandName) == FBandNames.end()) {
      FBandNames.push_back(row.Spot.BandName);
    }
  }
  std::sort(FBandNames.begin(), FBandNames.end());
  for (size_t band = 0; band < FBandNames.size(); ++band) {
    // Band indexes are stored as -1 minus the index so that band 0 cannot be mistaken for row 0.
    // Rows with bands 14, 7, 14 give FBandNames 7, 14 and FDisplay -1, 1, -2, 0, 2.
    FDisplay.push_back(-1 - int(band));
    for (size_t row = 0; row < FRows.size(); ++row) {
      if (FRows[row].Spot.BandName == FBandNames[band]) {
        FDisplay.push_back(int(row));
      }
    }
  }
}

// ---- TSpotGridDelegate

bool TSpotGridDelegate::StatusFont(const QModelIndex& Index, QFont& Font, QColor& FontColor, QColor& Background,
                                   const QStyleOptionViewItem& Option) const
{
  // Returns true only when the status brings its own background; Font and FontColor are set for
  // any valid status. An invalid one, as on a group header, changes nothing.
  const QVariant status = Index.data(TSpotGridModel::StatusRole);
  if (!status.isValid()) {
    return false;
  }
  TFontQZ font;
  TColor colour = QColorToColor(Option.palette.color(QPalette::AlternateBase));
  bool transparent = true;
  GetCountryStatusFont(status.toUInt(), font, colour, FontFromQFont(Option.font), colour, transparent);
  const TSpotGridSwitches& switches = SpotGridSwitches();
  // With the table's own size in use, only the four styles are taken from the status font, so
  // family and size stay and the row height need not change.
  if (switches.UseTableFontSize) {
    Font.setBold(font.Style.testFlag(TFontQZ::fsBold));
    Font.setItalic(font.Style.testFlag(TFontQZ::fsItalic));
    Font.setUnderline(font.Style.testFlag(TFontQZ::fsUnderline));
    Font.setStrikeOut(font.Style.testFlag(TFontQZ::fsStrikeOut));
  } else {
    Font = FontToQFont(font);
  }
  FontColor = ColorToQColor(font.Color);
  if (!transparent) {
    Background = ColorToQColor(colour);
  }
  return !transparent;
}

void TSpotGridDelegate::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const
{
  QStyledItemDelegate::initStyleOption(Option, Index);
  const QString field = Index.data(TSpotGridModel::FieldRole).toString();
  bool highlighted = false;
  // With HighlightCallOnly on, only the call column shows the status; both names are tested
  // because a model may call that column DXCall or Call.
  if (!SpotGridSwitches().HighlightCallOnly || field == QLatin1String("DXCall") || field == QLatin1String("Call")) {
    QFont font = Option->font;
    QColor fontColour = Option->palette.color(QPalette::Text);
    QColor background;
    highlighted = StatusFont(Index, font, fontColour, background, *Option);
    Option->font = font;
    if (fontColour.isValid()) {
      Option->palette.setColor(QPalette::Text, fontColour);
    }
    if (highlighted) {
      Option->backgroundBrush = background;
    }
  }
  const TSpotCellText text = CellText(Index);
  // Set after the base has filled in the plain display text, which this replaces for IOTA and
  // service cells.
  Option->text = text.Text;
  if (text.Emphasised) {
    Option->font.setBold(true);
    // Red text is used only where the status gave no background, so the status colours keep their
    // own text colour.
    if (!highlighted) {
      Option->palette.setColor(QPalette::Text, HighlightRed);
    }
  }
}

void TSpotGridDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
  QStyleOptionViewItem option = Option;
  initStyleOption(&option, Index);
  // The radio is asked on each cell painted, so a changed frequency shows at the next repaint.
  // Without an active radio, 0 is passed.
  const bool onFreq =
      SpotGridSwitches().HighlightOnFreq &&
      IsSpotOnRadioFreq(Index.data(TSpotGridModel::FreqRole).toULongLong(), ActiveRadioFreqRx(), SpotFreqDelta());
  if (onFreq && Index.data(TSpotGridModel::FieldRole).toString() == QLatin1String("Freq")) {
    option.font.setBold(true);
  }
  // Drawn through the style directly: the base paint would run initStyleOption again, and the
  // status font could undo the bold set above.
  option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &option, Painter, option.widget);
  if (onFreq) {
    const bool redCell = option.backgroundBrush.color() == HighlightRed;
    Painter->save();
    Painter->setPen(redCell ? FrameBlue : HighlightRed);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // to stay inside the cell. A frame outside would leave traces when only this cell is
    // repainted.
    Painter->drawRect(Option.rect.adjusted(0, 0, -1, -1));
    Painter->restore();
  }
}

QSize TSpotGridDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
  QStyleOptionViewItem option = Option;
  // Measures with the status font and the replaced text, so the size fits what paint draws.
  initStyleOption(&option, Index);
  return QStyledItemDelegate::sizeHint(option, Index);
}

int GetSpotRowHeight(const QTableView* Grid, quint32 Status)
{
  const int rowHeight = Grid->verticalHeader()->defaultSectionSize();
  if (SpotGridSwitches().UseTableFontSize) {
    return rowHeight;
  }
  TFontQZ font;
  TColor colour = clWhite;
  bool transparent = true;
  GetCountryStatusFont(Status, font, colour, FontFromQFont(Grid->font()), colour, transparent);
  const int growth = QFontMetrics(FontToQFont(font)).height() - Grid->fontMetrics().height();
  // Rows grow but never shrink below the default. With a default of 20 and a grid font 16 high, a
  // status font 19 high gives 23 and one 12 high stays at 20.
  return rowHeight + std::max(0, growth);
}

void MeasureSpotRows(QTableView* Grid)
{
  const TSpotGridModel* model = GridModel(Grid);
  QHeaderView* rows = Grid->verticalHeader();
  // In ResizeToContents mode the header sizes the rows itself, so setting heights here would be
  // pointless.
  if (model == nullptr || rows->sectionResizeMode(0) == QHeaderView::ResizeToContents) {
    return;
  }
  // Few statuses, many rows: each status is measured once.
  QHash<quint32, int> heights;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QVariant status = model->index(row, 0).data(TSpotGridModel::StatusRole);
    // Group headers have no status and keep the height they have.
    if (!status.isValid()) {
      continue;
    }
    auto height = heights.constFind(status.toUInt());
    if (height == heights.cend()) {
      height = heights.insert(status.toUInt(), GetSpotRowHeight(Grid, status.toUInt()));
    }
    // Resizing only rows that differ spares the header needless work on long tables.
    if (*height != rows->sectionSize(row)) {
      rows->resizeSection(row, *height);
    }
  }
}

bool IsSpotGroupRow(QTableView* Grid, int Row)
{
  const TSpotGridModel* model = GridModel(Grid);
  return model != nullptr && !model->GroupText(Row).isEmpty();
}

void SpanSpotGroupRows(QTableView* Grid)
{
  // Old spans go first, even when the grid is no longer grouped; otherwise they would cover cells
  // of rows that now hold spots.
  Grid->clearSpans();
  const TSpotGridModel* model = GridModel(Grid);
  if (model == nullptr || !IsGrouped(Grid)) {
    return;
  }
  for (int row = 0; row < model->rowCount(); ++row) {
    if (IsSpotGroupRow(Grid, row)) {
      // The header text exists only in column 0, so that cell is stretched over the full width.
      Grid->setSpan(row, 0, 1, model->columnCount());
    }
  }
}

// ---- Telnet text controls

void ColourTelnetLine(TEditQZ* Memo, int LineIndex, bool HighlightDXCalls, const TTelnetColours& Colours)
{
  if (Memo == nullptr || LineIndex < 0) {
    return;
  }
  const QString line = Memo->GetStrings(LineIndex);
  const TTelnetLineColour kind = TelnetLineColour(line, HighlightDXCalls);
  if (kind == tlcNone) {
    return;
  }
  if (kind == tlcDXCall) {
    // Colours only the fixed character positions of the call; the other kinds below colour the
    // whole line.
    Memo->SetFontXY(TelnetDXCallFirst, LineIndex, TelnetDXCallLast, LineIndex, HighlightRed, HighlightYellow, fsBold);
    return;
  }
  const QColor colour = kind == tlcAnnounce ? Colours.Announce : kind == tlcWWV ? Colours.WWV : Colours.Messages;
  Memo->SetFontForLine(LineIndex, colour, Memo->Color(), Memo->StringListAttr().Canvas()->FontStyles);
}

void InsertSpotFromTelnetLine(TEditQZ* Memo, bool CtrlHeld)
{
  if (Memo == nullptr || Memo->StringListAttr().Count() == 0) {
    return;
  }
  Memo->ClearSelection();
  TSpot spot;
  // Works on the caret's line, and does nothing more if that line does not parse as a spot.
  if (!ParseTelnetSpotLine(Memo->GetStrings(Memo->CaretY()), tsuInsert, spot)) {
    return;
  }
  if (CtrlHeld) {
    AddSpotToFavorites(spot.GetDXCall(), spot.Freq, spot.GetBandADIF(), spot.GetMode());
  } else {
    InsertSpotIntoEntry(spot.GetDXCall(), spot.GetInfo(), true, spot.GetMode(), spot.Freq);
  }
}

QString SpotHintText(const TSpot& Spot, const QString& Spotter, const QString& Time)
{
  TCountryData country;
  // The country is looked up for today's date, not the spot's.
  GetCountryDataForCall(Spot.GetDXCall().toUpper(), TodayDayNumber(), country);
  TDXInfoHintValues values = DXInfoHintValuesOf(country);
  values.LoTWUser = Spot.LoTWUser;
  values.EQSLUser = Spot.eQSLUser;
  values.HamlogUser = Spot.HamlogUser;
  // Hz to kHz with one decimal: 14025000 gives 14025.0, with the separators of the current locale.
  values.Freq = QLocale().toString(Spot.Freq / 1000.0, 'f', 1);
  values.Spotter = Spotter;
  values.SpotTime = Time;
  values.Info = Spot.GetInfo();
  values.IOTA = Spot.GetIOTA();
  // Without a database module the clubs stay as they were initialised.
  if (TDataBaseModule* module = DataBaseModule()) {
    values.Clubs = module->GetClubs(Spot.GetDXCall().toUpper());
  }
  return DXInfoHintText(values);
}

void ShowTelnetLineHint(TEditQZ* Memo, int X, int Y, bool ShowHints)
{
  if (Memo == nullptr || !ShowHints) {
    return;
  }
  int column = 0;
  int line = 0;
  Memo->MouseToCursor(X, Y, column, line);
  TSpot spot;
  if (!ParseTelnetSpotLine(Memo->GetStrings(line), tsuHint, spot)) {
    // Leaving a spot line must undo the hand cursor set below, or it would remain over ordinary
    // text.
    Memo->unsetCursor();
    HideHintWindow();
    return;
  }
  Memo->setCursor(Qt::PointingHandCursor);
  // The services are not on a cluster line; the spot machine knows them.
  if (TDataBaseModule* module = DataBaseModule()) {
    module->IsUserOf(spot.GetDXCall(), spot.LoTWUser, spot.eQSLUser, spot.HamlogUser);
  }
  const QString time = SerialToDateTime(spot.DateTimeSpot).toString(QStringLiteral("HH:mm"));
  ShowHintAt(Memo, Memo->mapToGlobal(QPoint(X, Y)), SpotHintText(spot, spot.GetSpotterCall(), time), 1, -1);
}

// ---- Spot grids

void ShowSpotGridHint(QTableView* Grid, const QPoint& At, bool ShowHints)
{
  const QModelIndex index = Grid->indexAt(At);
  const auto* model = dynamic_cast<const TSpotTableModel*>(Grid->model());
  if (model == nullptr || !IsSpotDataCell(Grid, index)) {
    HideHintWindow();
    return;
  }
  // The pointer cannot be null here: IsSpotDataCell has ruled out group headers and rows out of
  // range.
  const TSpotTableRow& row = *model->SpotRow(index.row());
  const QString field = model->ColumnField(index.column());
  // visualRect is in viewport coordinates, so the viewport, not the grid with its header, has to
  // do the mapping.
  const QPoint corner = Grid->viewport()->mapToGlobal(Grid->visualRect(index).bottomRight());
  if (field == QLatin1String("DXCall") && ShowHints) {
    const QString time = QLocale().toString(SerialToDateTime(row.Spot.DateTimeSpot).time(), QLocale::ShortFormat);
    ShowHintAt(Grid, corner, SpotHintText(row.Spot, row.SpotterCall, time), 3, -1);
  } else if ((field == QLatin1String("Info") || field == QLatin1String("IOTA")) && !row.Spot.GetIOTA().isEmpty()) {
    ShowHintAt(Grid, corner, SpotIOTAHintText(row.Spot.GetIOTA()), 3, -1);
  } else {
    HideHintWindow();
  }
}

void SpotGridClick(QTableView* Grid, const QModelIndex& Index, Qt::KeyboardModifiers Shift, bool ChangeFreq,
                   bool DoubleClickMode, bool DoubleClick, const std::function<void(int Row)>& DeleteRow)
{
  // Ctrl+Alt is tested first and always returns, even when the answer is no; otherwise the Ctrl in
  // it would add the spot to the favourites.
  if ((Shift & Qt::ControlModifier) && (Shift & Qt::AltModifier)) {
    if (!IsSpotDataCell(Grid, Index) || !DeleteRow) {
      return;
    }
    const QString call = GridModel(Grid)->FieldValue(Index.row(), QStringLiteral("DXCall")).toString();
    if (MSG(QStringLiteral("Delete spot of ") + call + u'?', QStringLiteral("Warning!"), mbYesNo) == idYes) {
      DeleteRow(Index.row());
    }
    return;
  }
  // In double-click mode a single press inserts nothing, and that includes Ctrl for favourites,
  // which is handled in InsertSpotFromGrid.
  if (!DoubleClickMode || DoubleClick) {
    InsertSpotFromGrid(Grid, Index, Shift, ChangeFreq);
  }
}

void InsertSpotFromGrid(QTableView* Grid, const QModelIndex& Index, Qt::KeyboardModifiers Shift, bool ChangeFreq)
{
  if (!IsSpotDataCell(Grid, Index)) {
    return;
  }
  const TSpotGridModel& model = *GridModel(Grid);
  const int row = Index.row();
  const auto text = [&](const char* Field) {
    // Fields differ between the spot models, so a missing one gives an empty text.
    return model.HasField(QLatin1String(Field)) ? model.FieldValue(row, QLatin1String(Field)).toString() : QString();
  };
  const quint64 freq = model.FieldValue(row, QStringLiteral("Freq")).toULongLong();
  const QString call = model.HasField(QStringLiteral("DXCall")) ? text("DXCall") : text("Call");
  if (Shift & Qt::ControlModifier) {
    // In the favourites grid itself Ctrl does nothing, rather than adding the entry again or
    // inserting it.
    if (!model.IsFavorites()) {
      AddSpotToFavorites(call, freq, text("BandADIF"), text("Mode"));
    }
    return;
  }
  // A click on the DXCall column asks for a frequency change only if ChangeFreq is set; a click on
  // any other column always asks for it.
  const bool changeFreq = model.ColumnField(Index.column()) != QLatin1String("DXCall") || ChangeFreq;
  InsertSpotIntoEntry(call, text("Info"), changeFreq, text("Mode"), freq);
}

bool IsSpotGridScrolledAway(QTableView* Grid, bool SortAscending, int PositionMode)
{
  if (GridModel(Grid) == nullptr) {
    return false;
  }
  const QScrollBar& bar = *Grid->verticalScrollBar();
  // Hands the scroll bar's state to the overload that decides; equal maximum and minimum mean that
  // there is nothing to scroll.
  return IsSpotGridScrolledAway(true, bar.maximum() == bar.minimum(), RangeOf(bar), SortAscending, PositionMode);
}

void ScrollSpotGrid(QTableView* Grid, bool SortAscending, int PositionMode)
{
  // The target depends on grouping as well as on sort direction and position mode; sstNone leaves
  // the view where it is.
  switch (SpotGridScrollTarget(IsGrouped(Grid), SortAscending, PositionMode)) {
    case sstTop:
      Grid->scrollToTop();
      break;
    case sstBottom:
      Grid->scrollToBottom();
      break;
    case sstNone:
      break;
  }
}
