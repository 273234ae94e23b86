// The QSO entry's key table: each key with its modifiers names one command,
// the first row of a key wins, and a modifier the row forbids drops it.

#include "ui/QSOEntryKeys.h"

#include <gtest/gtest.h>

namespace {

struct TKeyCase {
  int Key;
  Qt::KeyboardModifiers Modifiers;
  TEntryKeyCommand Command;
};

}  // namespace

TEST(QSOEntryKeyTableTest, EachKeyWithItsModifiersRunsItsCommand)
{
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers alt = Qt::AltModifier;
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const TKeyCase cases[] = {
      {Qt::Key_Tab, Qt::NoModifier, ekcNextField},
      {Qt::Key_Tab, shift, ekcPreviousField},
      {Qt::Key_Backtab, shift, ekcPreviousField},
      {Qt::Key_Tab, ctrl | shift, ekcFocusCallsQueue},
      {Qt::Key_Backtab, ctrl, ekcFocusCallsQueue},
      {Qt::Key_Return, Qt::NoModifier, ekcEnter},
      {Qt::Key_Enter, Qt::KeypadModifier, ekcEnter},
      {Qt::Key_Return, ctrl, ekcSave},
      {Qt::Key_Enter, shift, ekcSaveAndClose},
      // Alt comes before Ctrl, Ctrl before Shift.
      {Qt::Key_Return, ctrl | alt, ekcAddToCallBook},
      {Qt::Key_Return, ctrl | shift, ekcSave},
      {Qt::Key_Up, Qt::NoModifier, ekcArrowUp},
      {Qt::Key_Down, Qt::NoModifier, ekcArrowDown},
      {Qt::Key_Down, ctrl, ekcNone},
      {Qt::Key_Up, Qt::KeypadModifier, ekcNone},
      {Qt::Key_Delete, ctrl, ekcClearCall},
      {Qt::Key_Delete, Qt::NoModifier, ekcNone},
      {Qt::Key_W, alt, ekcClearCall},
      {Qt::Key_W, ctrl, ekcNone},
      {Qt::Key_QuoteLeft, Qt::NoModifier, ekcGraveClear},
      {Qt::Key_QuoteLeft, shift, ekcGraveClear},
      {Qt::Key_QuoteLeft, ctrl, ekcNone},
      {Qt::Key_QuoteLeft, alt, ekcNone},
      {Qt::Key_A, ctrl, ekcNextRecordOrSelectAll},
      {Qt::Key_A, Qt::NoModifier, ekcNone},
      {Qt::Key_Q, ctrl, ekcEditModeOrPreviousRecord},
      {Qt::Key_Escape, shift, ekcLeaveEditMode},
      {Qt::Key_D, alt, ekcToggleAutoInsert},
      {Qt::Key_S, ctrl, ekcLocalSpot},
      {Qt::Key_S, ctrl | alt, ekcLocalSpot},
      {Qt::Key_S, alt, ekcStateCountyStatistic},
      {Qt::Key_S, Qt::NoModifier, ekcNone},
      {Qt::Key_F5, Qt::NoModifier, ekcNone},
  };
  for (const TKeyCase& c : cases) {
    EXPECT_EQ(EntryKeyCommand(c.Key, c.Modifiers), c.Command)
        << "key 0x" << std::hex << c.Key << " modifiers 0x" << c.Modifiers.toInt();
  }
}
