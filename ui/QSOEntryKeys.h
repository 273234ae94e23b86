#pragma once
// The keys of the QSO entry window: which key with which modifiers runs
// which of the window's commands. The window decides, by its state, what a
// command does then (Escape leaves edit mode only in edit mode). Constant
// data; any thread.

#include <Qt>

#include <vector>

enum TEntryKeyCommand {
  ekcNone,
  ekcNextField,
  ekcPreviousField,
  ekcFocusCallsQueue,
  ekcAddToCallBook,
  ekcSave,
  ekcSaveAndClose,
  // Plain Enter: a command typed into the call field, a save when "Enter -
  // save QSO" is ticked, else the next field.
  ekcEnter,
  ekcArrowUp,
  ekcArrowDown,
  ekcClearCall,
  // The grave accent: clears the entry unless the operator turned that off.
  ekcGraveClear,
  ekcNextRecordOrSelectAll,
  ekcEditModeOrPreviousRecord,
  ekcLeaveEditMode,
  ekcToggleAutoInsert,
  ekcLocalSpot,
  ekcStateCountyStatistic,
};

// One key of the table: the key, the modifiers that must be held and those
// that must not be; the first matching row of a key wins.
struct TEntryKeyRow {
  int Key;
  Qt::KeyboardModifiers Required;
  Qt::KeyboardModifiers Forbidden;
  TEntryKeyCommand Command;
};

const std::vector<TEntryKeyRow>& EntryKeyRows();
// The command of a key with the modifiers held; ekcNone for any other key.
TEntryKeyCommand EntryKeyCommand(int Key, Qt::KeyboardModifiers Modifiers);

// The report fields, whose arrows may step the report instead.
bool IsEntryReportField(int Field);
