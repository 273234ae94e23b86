#pragma once
// The kept layout of a table view in a settings section: the view's Font,
// TitleFont and background Color, and per visual position i the keys
// Column<i>_FieldName (the column's header text, the field name),
// Column<i>_Font, _Width, _Visible, _Title, _TitleFont, _Alignment (0 left,
// 1 right, 2 centre) and _Color. A column's own title, fonts, colour and
// alignment live in the view's TGridTitleHeader (GridHelpersGui.h); a view
// without one keeps only places, widths and visibility. Used by the log grid
// and the other windows that show log tables; main thread only, no state.
// Fonts and colours are in the settings store's formats.

#include <QString>

class QTableView;
class TQZIniFile;

// Writes the view's fonts and colour and one entry set per column in visual
// order; returns the largest pixel height of the view's, its titles' and its
// columns' fonts (callers size rows with it).
int SaveGridLayout(const QTableView& Grid, TQZIniFile& IniFile, const QString& Section);
// Applies the stored fonts and colour (rows take the height of the font),
// then moves each stored field's column to its stored position with its
// width, visibility and look; a position whose field the view no longer has is
// skipped, stored positions past the view's columns are ignored. Returns
// the font height as SaveGridLayout.
int RestoreGridColumns(QTableView& Grid, const TQZIniFile& IniFile, const QString& Section);
// The logical index of the first column whose header text equals Text
// exactly; 0 when none does.
int FindGridColumnByTitle(const QTableView& Grid, const QString& Text);
// The same, -1 when no column has that title.
int GridColumnOfTitle(const QTableView& Grid, const QString& Text);
// Gives the rows the height of the view's font.
void FitGridRowsToFont(QTableView& Grid);
