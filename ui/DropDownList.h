#pragma once
// The choices of the drop-down list window (ui/gui/DropDownListForm.h) that
// do not need a window: where it opens against the field and the task bar,
// which entry it preselects and what it returns. Pure logic; any thread.

#include <QRect>
#include <QString>
#include <QStringList>

// The desktop's task bar (panel) as the window system reports it.
struct TTaskBarPlace {
  bool Found = false;  // the task bar and its position are known
  int Top = 0;
  int Height = 0;
};

// Top of a list Height pixels high for a field at FieldRect (screen
// coordinates): above the field when a bottom task bar would cover it,
// below when it fits on the screen or the task bar is at the bottom, else
// above. A task bar counts as at the bottom when its top lies below half the
// screen height.
int DropDownListTop(const QRect& FieldRect, int Height, int ScreenHeight, const TTaskBarPlace& TaskBar);

// The entry equal to CurrentText (letter case ignored), else the first one;
// -1 for an empty list.
int DropDownListInitialIndex(const QStringList& Items, const QString& CurrentText);

// The chosen text: the selected entry on OK, CurrentText on cancel or when
// no entry is selected.
QString DropDownListResult(bool Ok, const QStringList& Items, int SelectedIndex, const QString& CurrentText);
