#include "ui/gui/GridLayout.h"

#include "Utils/IniFile.h"

#include <QHeaderView>
#include <QTableView>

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

}  // namespace

int SaveGridLayout(const QTableView& Grid, TQZIniFile& IniFile, const QString& Section)
{
  const QHeaderView* header = Grid.horizontalHeader();
  for (int position = 0; position < header->count(); ++position) {
    const int logical = header->logicalIndex(position);
    IniFile.WriteString(Section, ColumnKey(position, "FieldName"), TitleOf(Grid, logical));
    IniFile.WriteInteger(Section, ColumnKey(position, "Width"), header->sectionSize(logical));
    IniFile.WriteBool(Section, ColumnKey(position, "Visible"), !header->isSectionHidden(logical));
  }
  return Grid.fontMetrics().height();
}

int RestoreGridColumns(QTableView& Grid, const TQZIniFile& IniFile, const QString& Section)
{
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
  return Grid.fontMetrics().height();
}

int FindGridColumnByTitle(const QTableView& Grid, const QString& Text)
{
  return std::max(FindColumn(Grid, Text), 0);
}
