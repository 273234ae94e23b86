// Left and right modifier keys from X11 key codes, and "either side" where
// no key code told the side.

#include "platform/KeyboardState.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyboardStateTest, SidesFromScanCodes)
{
  TKeyboardState state;
  state.NoteKey(37, true, Qt::ControlModifier);  // Control_L
  EXPECT_EQ(state.State(false), mkCtrl | mkLeftCtrl);
  state.NoteKey(62, true, Qt::ControlModifier | Qt::ShiftModifier);  // Shift_R
  EXPECT_EQ(state.State(false), mkCtrl | mkLeftCtrl | mkShift | mkRightShift);
  state.NoteKey(37, false, Qt::ShiftModifier);
  EXPECT_EQ(state.State(false), mkShift | mkRightShift);
  // Right Alt as AltGr reports no Alt modifier; its key code still counts.
  state.NoteKey(108, true, Qt::ShiftModifier);
  EXPECT_EQ(state.State(false), mkShift | mkRightShift | mkAlt | mkRightAlt);
  state.Reset();
  EXPECT_EQ(state.State(true), 0u);
}

TEST(KeyboardStateTest, EitherSideAndMouse)
{
  TKeyboardState state;
  // A key pressed before the program had the focus: no key code seen.
  state.NoteInput(Qt::AltModifier, Qt::LeftButton | Qt::MiddleButton);
  EXPECT_EQ(state.State(false), mkAlt);
  EXPECT_EQ(state.State(true), mkAlt | mkMouse | mkLeftMouse | mkMiddleMouse);
  // A side whose release was missed stops counting once the modifier is up.
  state.NoteKey(50, true, Qt::ShiftModifier);
  state.NoteInput(Qt::NoModifier, Qt::NoButton);
  EXPECT_EQ(state.State(true), 0u);
  EXPECT_EQ(SideBitOfScanCode(105), mkRightCtrl);
  EXPECT_EQ(SideBitOfScanCode(38), 0u);
}

}  // namespace
