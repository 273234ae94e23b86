/*
 * Writes a table view's look and column order to a settings section and applies them again.
 * Columns are stored by visual position but recognised by the model's header text, so a stored
 * layout still fits after the model's columns change order. Saving resolves each column's look
 * against the grid's own fonts and colour; restoring sets the view's look first and then places,
 * sizes and dresses the columns one position at a time.
 */
#include "ui/gui/GridLayout.h"

#include "Utils/IniFile.h"
#include "ui/gui/GridHelpersGui.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <optional>

namespace {

QString ColumnKey(int Position, const char* Suffix)
{
  // Position 3 with suffix "Width" gives "Column3_Width". GridSettingsForm.cpp builds its keys the
  // same way, so the two must change together.
  return QStringLiteral("Column") + QString::number(Position) + QLatin1Char('_') + QLatin1String(Suffix);
}

QString TitleOf(const QTableView& Grid, int Logical)
{
  // Reads the model, not the caption a TGridTitleHeader paints, so renaming a title doesn't lose
  // the column. It needs a model; the column loops that lead here don't run without one.
  return Grid.model()->headerData(Logical, Qt::Horizontal, Qt::DisplayRole).toString();
}

const QString FontKey = QStringLiteral("Font");
const QString TitleFontKey = QStringLiteral("TitleFont");
const QString ColorKey = QStringLiteral("Color");

bool HasKey(const TQZIniFile& IniFile, const QString& Section, const QString& Key)
{
  // A key stored with an empty value counts as absent, so the readers below leave that part as it
  // is.
  return !IniFile.ReadString(Section, Key, QString()).isEmpty();
}

// The stored font over Current; nothing when the section has none.
std::optional<QFont> ReadFontKey(const TQZIniFile& IniFile, const QString& Section, const QString& Key,
                                 const QFont& Current)
{
  if (!HasKey(IniFile, Section, Key)) {
    return std::nullopt;
  }
  TFontQZ font = FontFromQFont(Current);
  // The font in use is both the starting value and the default for the read.
  IniFile.ReadFont(font, Section, Key, font);
  return FontToQFont(font);
}

std::optional<QColor> ReadColorKey(const TQZIniFile& IniFile, const QString& Section, const QString& Key,
                                   const QColor& Current)
{
  if (!HasKey(IniFile, Section, Key)) {
    return std::nullopt;
  }
  return ColorToQColor(IniFile.ReadColor(Section, Key, QColorToColor(Current)));
}

void RestoreViewLook(QTableView& Grid, const TQZIniFile& IniFile, const QString& Section)
{
  if (const auto font = ReadFontKey(IniFile, Section, FontKey, Grid.font())) {
    Grid.setFont(*font);
    // The row height is measured from the grid's font, so it is refitted only after a stored font
    // has been set.
    FitGridRowsToFont(Grid);
  }
  QHeaderView* header = Grid.horizontalHeader();
  if (const auto font = ReadFontKey(IniFile, Section, TitleFontKey, header->font())) {
    header->setFont(*font);
  }
  QPalette palette = Grid.palette();
  if (const auto color = ReadColorKey(IniFile, Section, ColorKey, palette.color(QPalette::Base))) {
    palette.setColor(QPalette::Base, *color);
    Grid.setPalette(palette);
  }
}

// The look a column has now: its own where the layout gave one, else the
// grid's.
struct TCurrentLook {
  QString Title;
  QFont TitleFont;
  QFont Font;
  QColor Color;
  int Alignment;
};

TCurrentLook CurrentLook(const QTableView& Grid, int Logical)
{
  const TGridColumnLook look = GridColumnLook(Grid, Logical);
  // The values fill TCurrentLook by position and must keep the order of its fields. An unset
  // alignment counts as 0, left.
  return {look.Title.value_or(TitleOf(Grid, Logical)), look.TitleFont.value_or(Grid.horizontalHeader()->font()),
          look.Font.value_or(Grid.font()), look.Color.value_or(Grid.palette().color(QPalette::Base)),
          look.Alignment.value_or(0)};
}

// The column's stored look (what the section holds of it).
TGridColumnLook ReadColumnLook(const QTableView& Grid, const TQZIniFile& IniFile, const QString& Section, int Position,
                               int Logical)
{
  const TCurrentLook current = CurrentLook(Grid, Logical);
  // Starts from the look as kept, with its unset parts, while current holds the resolved values
  // used only as read defaults. A part the section lacks therefore stays unset and goes on
  // following the grid.
  TGridColumnLook look = GridColumnLook(Grid, Logical);
  if (HasKey(IniFile, Section, ColumnKey(Position, "Title"))) {
    look.Title = IniFile.ReadString(Section, ColumnKey(Position, "Title"), current.Title);
  }
  if (const auto font = ReadFontKey(IniFile, Section, ColumnKey(Position, "TitleFont"), current.TitleFont)) {
    look.TitleFont = font;
  }
  if (const auto font = ReadFontKey(IniFile, Section, ColumnKey(Position, "Font"), current.Font)) {
    look.Font = font;
  }
  if (const auto color = ReadColorKey(IniFile, Section, ColumnKey(Position, "Color"), current.Color)) {
    look.Color = color;
  }
  // -1 lies outside the accepted range, so a missing key and a stored value such as 3 both leave
  // the alignment unchanged.
  const int alignment = IniFile.ReadInteger(Section, ColumnKey(Position, "Alignment"), -1);
  if (alignment >= 0 && alignment <= 2) {
    look.Alignment = alignment;
  }
  return look;
}

int FontHeight(const QTableView& Grid)
{
  // Takes the tallest font: with 14 pixels for the grid, 16 for the titles and 20 for one column's
  // own font the result is 20. Columns without a font of their own are covered by the grid's.
  int height = std::max(Grid.fontMetrics().height(), Grid.horizontalHeader()->fontMetrics().height());
  const int count = Grid.model() ? Grid.model()->columnCount() : 0;
  for (int i = 0; i < count; ++i) {
    if (const auto font = GridColumnLook(Grid, i).Font) {
      height = std::max(height, QFontMetrics(*font).height());
    }
  }
  return height;
}

}  // namespace

int GridColumnOfTitle(const QTableView& Grid, const QString& Text)
{
  const int count = Grid.model() ? Grid.model()->columnCount() : 0;
  for (int i = 0; i < count; ++i) {
    // The first match wins, so of two columns with the same header text the second is never found
    // by name.
    if (TitleOf(Grid, i) == Text) {
      return i;
    }
  }
  return -1;
}

// Adds 4 pixels to the font height: a 16 pixel font gives 20 pixel rows. VisibleRowCount reads
// this same default size to work out a page.
void FitGridRowsToFont(QTableView& Grid)
{
  // Rows have one fixed height, taken from the font.
  Grid.verticalHeader()->setDefaultSectionSize(Grid.fontMetrics().height() + 4);
}

int SaveGridLayout(const QTableView& Grid, TQZIniFile& IniFile, const QString& Section)
{
  const QHeaderView* header = Grid.horizontalHeader();
  IniFile.WriteFont(Section, FontKey, FontFromQFont(Grid.font()));
  IniFile.WriteFont(Section, TitleFontKey, FontFromQFont(header->font()));
  IniFile.WriteColor(Section, ColorKey, QColorToColor(Grid.palette().color(QPalette::Base)));
  for (int position = 0; position < header->count(); ++position) {
    // Keys are numbered by visual position while the look, size and visibility are asked for by
    // logical index; the two differ once a column has been moved.
    const int logical = header->logicalIndex(position);
    const TCurrentLook look = CurrentLook(Grid, logical);
    IniFile.WriteString(Section, ColumnKey(position, "FieldName"), TitleOf(Grid, logical));
    // The resolved font is written even when the column has none of its own. After a restore the
    // column therefore holds its own copy and no longer follows the grid's font until
    // ChooseGridFont clears it.
    IniFile.WriteFont(Section, ColumnKey(position, "Font"), FontFromQFont(look.Font));
    // Qt reports size 0 for a hidden section, so a hidden column is stored with width 0; the
    // restore treats that as no width.
    IniFile.WriteInteger(Section, ColumnKey(position, "Width"), header->sectionSize(logical));
    IniFile.WriteBool(Section, ColumnKey(position, "Visible"), !header->isSectionHidden(logical));
    IniFile.WriteString(Section, ColumnKey(position, "Title"), look.Title);
    IniFile.WriteFont(Section, ColumnKey(position, "TitleFont"), FontFromQFont(look.TitleFont));
    IniFile.WriteInteger(Section, ColumnKey(position, "Alignment"), look.Alignment);
    IniFile.WriteColor(Section, ColumnKey(position, "Color"), QColorToColor(look.Color));
  }
  return FontHeight(Grid);
}

int RestoreGridColumns(QTableView& Grid, const TQZIniFile& IniFile, const QString& Section)
{
  // Must come before the columns, whose missing parts are resolved against the grid's fonts and
  // colour.
  RestoreViewLook(Grid, IniFile, Section);
  QHeaderView* header = Grid.horizontalHeader();
  for (int position = 0; position < header->count(); ++position) {
    const int logical =
        GridColumnOfTitle(Grid, IniFile.ReadString(Section, ColumnKey(position, "FieldName"), QString()));
    if (logical < 0) {
      continue;
    }
    // Positions are filled from the left. With columns A, B, C and stored order C, A, B, position
    // 0 moves C from 2 to 0, giving C, A, B, and the next two steps find A and B already in place.
    // The visual index is asked anew each time because earlier moves shift it.
    header->moveSection(header->visualIndex(logical), position);
    const int width = IniFile.ReadInteger(Section, ColumnKey(position, "Width"), header->sectionSize(logical));
    // A stored 0, as written for a hidden column, leaves the current width alone.
    if (width > 0) {
      header->resizeSection(logical, width);
    }
    // A column whose section has no visibility key is shown.
    header->setSectionHidden(logical, !IniFile.ReadBool(Section, ColumnKey(position, "Visible"), true));
    if (auto* titles = qobject_cast<TGridTitleHeader*>(header)) {
      titles->SetColumnLook(logical, ReadColumnLook(Grid, IniFile, Section, position, logical));
    }
  }
  // Measured last so that the fonts just restored to the columns count.
  return FontHeight(Grid);
}

int FindGridColumnByTitle(const QTableView& Grid, const QString& Text)
{
  // A caller can't tell a missing title from the first column by this result, and a grid without
  // columns gives 0 too; GridColumnOfTitle keeps the difference.
  return std::max(GridColumnOfTitle(Grid, Text), 0);
}
