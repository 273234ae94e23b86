#include "ui/QSOEntryKeys.h"

#include "ui/QSOEntryLogic.h"

namespace {

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
// The arrows move between fields only with no modifier at all, keypad's
// included.
constexpr Qt::KeyboardModifiers Any = Qt::KeyboardModifierMask;

}  // namespace

const std::vector<TEntryKeyRow>& EntryKeyRows()
{
  static const std::vector<TEntryKeyRow> rows = {
      {Qt::Key_Tab, Ctrl, None, ekcFocusCallsQueue},
      {Qt::Key_Tab, Shift, None, ekcPreviousField},
      {Qt::Key_Tab, None, None, ekcNextField},
      {Qt::Key_Backtab, Ctrl, None, ekcFocusCallsQueue},
      {Qt::Key_Backtab, None, None, ekcPreviousField},
      {Qt::Key_Return, Alt, None, ekcAddToCallBook},
      {Qt::Key_Return, Ctrl, None, ekcSave},
      {Qt::Key_Return, Shift, None, ekcSaveAndClose},
      {Qt::Key_Return, None, None, ekcEnter},
      {Qt::Key_Enter, Alt, None, ekcAddToCallBook},
      {Qt::Key_Enter, Ctrl, None, ekcSave},
      {Qt::Key_Enter, Shift, None, ekcSaveAndClose},
      {Qt::Key_Enter, None, None, ekcEnter},
      {Qt::Key_Up, None, Any, ekcArrowUp},
      {Qt::Key_Down, None, Any, ekcArrowDown},
      {Qt::Key_Delete, Ctrl, None, ekcClearCall},
      {Qt::Key_W, Alt, None, ekcClearCall},
      {Qt::Key_QuoteLeft, None, Ctrl | Alt, ekcGraveClear},
      {Qt::Key_A, Ctrl, None, ekcNextRecordOrSelectAll},
      {Qt::Key_Q, Ctrl, None, ekcEditModeOrPreviousRecord},
      {Qt::Key_Escape, None, None, ekcLeaveEditMode},
      {Qt::Key_D, Alt, None, ekcToggleAutoInsert},
      {Qt::Key_S, Ctrl, None, ekcLocalSpot},
      {Qt::Key_S, Alt, None, ekcStateCountyStatistic},
  };
  return rows;
}

TEntryKeyCommand EntryKeyCommand(int Key, Qt::KeyboardModifiers Modifiers)
{
  for (const TEntryKeyRow& row : EntryKeyRows()) {
    if (row.Key == Key && (Modifiers & row.Required) == row.Required && !(Modifiers & row.Forbidden)) {
      return row.Command;
    }
  }
  return ekcNone;
}

bool IsEntryReportField(int Field)
{
  return Field == efRSTR || Field == efRSTS;
}
