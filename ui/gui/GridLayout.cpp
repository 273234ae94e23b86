#include "ui/gui/GridLayout.h"

#include "Utils/IniFile.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace {

QString ColumnKey(int Position, const char* Suffix)
{
  return QStringLiteral("Column") + QString::number(Position) + QLatin1Char('_') + QLatin1String(Suffix);
}

QString TitleOf(const QTableView& Grid, int Logical)
{
  return Grid.model()->headerData(Logical, Qt::Horizontal, Qt::DisplayRole).toString();
}

int FindColumn(const QTableView& Grid, const QString& Text)
{
  const int count = Grid.model() ? Grid.model()->columnCount() : 0;
  for (int i = 0; i < count; ++i) {
    if (TitleOf(Grid, i) == Text) {
      return i;
    }
  }
  return -1;
}

const QString FontKey = QStringLiteral("Font");
const QString TitleFontKey = QStringLiteral("TitleFont");
const QString ColorKey = QStringLiteral("Color");

// A stored font applied to Widget; nothing when the section has none.
bool RestoreFont(QWidget& Widget, const TQZIniFile& IniFile, const QString& Section, const QString& Key)
{
  if (IniFile.ReadString(Section, Key, QString()).isEmpty()) {
    return false;
  }
  TFontQZ font = FontFromQFont(Widget.font());
  IniFile.ReadFont(font, Section, Key, font);
  Widget.setFont(FontToQFont(font));
  return true;
}

void RestoreViewLook(QTableView& Grid, const TQZIniFile& IniFile, const QString& Section)
{
  if (RestoreFont(Grid, IniFile, Section, FontKey)) {
    // Rows have one fixed height, taken from the font.
    Grid.verticalHeader()->setDefaultSectionSize(Grid.fontMetrics().height() + 4);
  }
  RestoreFont(*Grid.horizontalHeader(), IniFile, Section, TitleFontKey);
  if (!IniFile.ReadString(Section, ColorKey, QString()).isEmpty()) {
    QPalette palette = Grid.palette();
    const TColor current = QColorToColor(palette.color(QPalette::Base));
    palette.setColor(QPalette::Base, ColorToQColor(IniFile.ReadColor(Section, ColorKey, current)));
    Grid.setPalette(palette);
  }
}

int FontHeight(const QTableView& Grid)
{
  return std::max(Grid.fontMetrics().height(), Grid.horizontalHeader()->fontMetrics().height());
}

}  // namespace

int SaveGridLayout(const QTableView& Grid, TQZIniFile& IniFile, const QString& Section)
{
  const QHeaderView* header = Grid.horizontalHeader();
  IniFile.WriteFont(Section, FontKey, FontFromQFont(Grid.font()));
  IniFile.WriteFont(Section, TitleFontKey, FontFromQFont(header->font()));
  IniFile.WriteColor(Section, ColorKey, QColorToColor(Grid.palette().color(QPalette::Base)));
  for (int position = 0; position < header->count(); ++position) {
    const int logical = header->logicalIndex(position);
    IniFile.WriteString(Section, ColumnKey(position, "FieldName"), TitleOf(Grid, logical));
    IniFile.WriteInteger(Section, ColumnKey(position, "Width"), header->sectionSize(logical));
    IniFile.WriteBool(Section, ColumnKey(position, "Visible"), !header->isSectionHidden(logical));
    IniFile.WriteString(Section, ColumnKey(position, "Title"), TitleOf(Grid, logical));
  }
  return FontHeight(Grid);
}

int RestoreGridColumns(QTableView& Grid, const TQZIniFile& IniFile, const QString& Section)
{
  RestoreViewLook(Grid, IniFile, Section);
  QHeaderView* header = Grid.horizontalHeader();
  for (int position = 0; position < header->count(); ++position) {
    const int logical = FindColumn(Grid, IniFile.ReadString(Section, ColumnKey(position, "FieldName"), QString()));
    if (logical < 0) {
      continue;
    }
    header->moveSection(header->visualIndex(logical), position);
    const int width = IniFile.ReadInteger(Section, ColumnKey(position, "Width"), header->sectionSize(logical));
    if (width > 0) {
      header->resizeSection(logical, width);
    }
    header->setSectionHidden(logical, !IniFile.ReadBool(Section, ColumnKey(position, "Visible"), true));
  }
  return FontHeight(Grid);
}

int FindGridColumnByTitle(const QTableView& Grid, const QString& Text)
{
  return std::max(FindColumn(Grid, Text), 0);
}
