#pragma once
// What the QSO entry's line fields do by the log field they are bound to:
// their length and letter case, which take only the state keys, the name a
// field's text goes to the decoder under, what a double click does, the
// capitals of names and QTHs, and which fields a look-up result fills. No
// widget; any thread.

#include <QString>

#include <vector>

struct TEntryLookupResult;

// The longest text the log field holds; 0: no limit (no log column).
int EntryFieldMaxLength(int Field);
// Text cut to the field's length.
QString EntryFieldText(int Field, const QString& Text);
// Fields that take only the keys of state codes and references (Latin
// letters, digits, "-", "/", "?"); they are upper case.
bool EntryFieldTakesStateKeys(int Field);
bool EntryFieldIsUpperCase(int Field);
// The name the decoder knows a field by ("Name", "Locator"); empty: the
// decoder is not told.
QString EntryDecoderFieldName(int Field);
// Name and, when the operator wants it so, QTH get capitals as typed.
bool EntryFieldIsCapitalised(int Field, bool QTHUpperLetter);

enum TEntryDblClickAction {
  edaNone,
  edaPickIOTA,
  edaPickStateCounty,
  edaSelectContest,
  edaPickPropagationMode,
  edaSendEMail,
  // The value the call's last QSO had in this field.
  edaLastValue,
};
TEntryDblClickAction EntryFieldDblClickAction(int Field);

// A field a look-up result writes, and whether only into an empty field.
struct TEntryLookupFill {
  int Field;
  QString Text;
  bool OnlyIfEmpty;
};
// What the result fills: the name, via and e-mail (the e-mail also when it
// is empty), and unless the call is portable the QTH, state, county and
// locator; empty texts are left out except the e-mail.
std::vector<TEntryLookupFill> EntryLookupFills(const TEntryLookupResult& Result, bool Portable);
