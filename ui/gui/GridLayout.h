#pragma once
// The kept column layout of a table view in a settings section: per visual
// position i the keys Column<i>_FieldName (the column's header text, the
// field name), Column<i>_Width and Column<i>_Visible. Used by the log grid
// and the other windows that show log tables; main thread only, no state.

#include <QString>

class QTableView;
class TQZIniFile;

// Writes one entry set per column in visual order; returns the pixel height
// of the view's font (callers size rows with it).
int SaveGridLayout(const QTableView& Grid, TQZIniFile& IniFile, const QString& Section);
// Moves each stored field's column to its stored position with its width
// and visibility; a position whose field the view no longer has is skipped,
// stored positions past the view's columns are ignored. Returns the font
// height as SaveGridLayout.
int RestoreGridColumns(QTableView& Grid, const TQZIniFile& IniFile, const QString& Section);
// The logical index of the first column whose header text equals Text
// exactly; 0 when none does.
int FindGridColumnByTitle(const QTableView& Grid, const QString& Text);
