#pragma once
// What the filter window ("Filter window") describes and what it makes of
// it: the window's state as plain values, the main filter of the log built
// from it (values always bound as parameters, field names only those of the
// log field model), the filter files (*.fl, every key in the section with
// the empty name) and the question before custom SQL from a file is used.
// The window (ui/gui/FindForm.h) only moves values between its controls and
// this state. Main thread only.

#include "logstore/LogFilterSort.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class TQZIniFile;

inline constexpr int FindFrameCount = 5;

// One free condition ("FindFrame_1" .. "FindFrame_5").
struct TFindFrameState {
  bool CustomField = false;    // "Use Custom field"
  bool NotEmpty = false;       // "Not empty field"
  bool Empty = false;          // "Empty field"
  bool CustomCommand = false;  // "Custom SQL command"
  QString CustomWHERE;
  QString CustomORDERBY;  // the grouping text ("GROUP BY")
  QString FieldName;
  QString Value;
  bool Unique = false;  // "Unique data"
};

// A QSO-state check box of the window: its component name and the
// comparison it stands for.
struct TFindStateBox {
  const char* Name;
  const char* Field;
  bool Value;
};
// The 23 state boxes in the order their parts are built and stored.
const std::vector<TFindStateBox>& FindStateBoxes();
// The items of the grouping list ("All QSO" ...), index 0 to 8.
const QStringList& DupesQSOItems();
// The continents of the six check boxes, in order.
const QStringList& FindContinents();

struct TFindFilterState {
  bool UseFromDate = false;
  double FromDate = 0;  // day serial
  bool UseToDate = false;
  double ToDate = 0;
  QString Call;       // "*" for any characters
  QStringList Calls;  // the calls list
  // The checked items of the check lists.
  QStringList Bands;
  QStringList Modes;
  QStringList WAZ;
  QStringList ITU;
  QStringList Countries;
  bool UseCountry = false;
  // EU, AS, AF, NA, SA, OC.
  std::array<bool, 6> Continents{};
  // By FindStateBoxes().
  std::vector<bool> States = std::vector<bool>(FindStateBoxes().size(), false);
  bool OrMode = false;  // "Operation OR / AND" checked
  QString ClubName;
  int DupesIndex = 0;  // of DupesQSOItems()
  std::array<TFindFrameState, FindFrameCount> Frames;
};

// The state after "Clear form": everything empty and unchecked, both dates
// Now (a day serial with its time).
TFindFilterState ClearedFindFilterState(double Now);

struct TFindFilterResult {
  TFilterData Filter;
  // The warnings of free conditions whose part was left out (caption
  // "Warning!"); the rest of the filter still applies.
  QStringList Warnings;
};

// Builds the main filter of the log LogName from State. UserDataBaseFile is
// attached for a club condition.
TFindFilterResult BuildFindFilter(const TFindFilterState& State, const QString& LogName,
                                  const QString& UserDataBaseFile);

// Writes State into File (section with the empty name).
void SaveFindFilter(TQZIniFile& File, const TFindFilterState& State);
// Reads File into State: the calls are added to those State holds, missing
// Booleans are False, missing dates Today, missing texts empty, a grouping
// text that is no item gives index 0.
void LoadFindFilter(const TQZIniFile& File, TFindFilterState& State, double Today);
// Custom SQL read from a file is shown to the operator before it can be
// used; on No the frames' custom commands are unchecked and emptied. True
// when there was none or the operator said Yes.
bool ConfirmLoadedCustomSQL(TFindFilterState& State);

// The field names a free condition offers: the log fields from index 8
// (SubMode) on, memo fields left out, sorted.
QStringList FindFrameFieldNames();

// "SELECT DISTINCT Club FROM ClubMembers" of the user database File, read
// over a connection of its own; empty when it cannot be read.
QStringList ClubNamesOf(const QString& File);
