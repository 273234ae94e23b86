#pragma once
// What the QSO entry window computes without a window: the binding of its
// lines to log fields and their settings, the reset values of fields, the
// country, beam and distance texts of a call, the checks before a save with
// their "Save anyway?" questions, the report stepping and name capitals of
// the field editors, and the save itself (insert or update through TQSOSave).
// Called by TQSOEntryForm on the main thread only; never touches a widget.

#include "logstore/FieldTags.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class TQZIniFile;
class TLogDataModule;
class TQSOSave;

inline constexpr const char* QSOEntrySection = "QSOEntryForm";
inline constexpr int MaxLineEditCount = 10;
// The next-call field's Tag: it is bound to no log column.
inline constexpr int NextCallTag = -1;
// Field indexes the entry treats specially.
enum TEntryField {
  efCall = 1,
  efRSTR = 9,
  efRSTS = 10,
  efName = 11,
  efQTH = 12,
  efVia = 14,
  efWWLoc = 16,
  efIOTA = 20,
  efEMail = 21,
  efUser1 = 22,
  efUser2 = 23,
  efUser3 = 24,
  efOperator = 38,
  efMyState = 39,
  efMyCounty = 40,
  efMyIOTA = 41,
  efMyLocator = 42,
  efMyWFF = 43,
  efMyRIG = 44,
  efMyPower = 45,
  efMyAnt = 46,
  efState = 67,
  efCounty = 68,
};

// ---- Lines and their binding ------------------------------------------------

// The binding of one line field (Tag, first element of Tags, TabStop,
// HelpContext, and for a second field whether it is shown).
struct TEntryFieldBinding {
  int Tag = 0;
  int TabOrder = 0;
  bool TabStop = true;
  int ClearFlag = 0;  // 0: reset for a new contact; 1: keeps its text
  bool Visible = true;
};

// The log field of line Line's first (Side 0) or second (Side 1) field when
// the settings name none; 0 (KeyField) beyond the default table.
int DefaultEntryFieldIdent(int Line, int Side);
// "Dop1Edit_3" style component names of a line's fields, labels and frame.
QString EntryFieldName(int Line, int Side);
QString EntryLabelName(int Line, int Side);
QString EntryLineName(int Line);
// LineEditCount of the view settings, kept within 1..10.
int ReadLineEditCount(const TQZIniFile* View);
// The binding of a field from the view settings, starting from its defaults;
// a legacy "_Tag" key is converted and deleted. The call field always has
// tab position 0 and a tab stop.
TEntryFieldBinding ReadEntryFieldBinding(TQZIniFile* View, int Line, int Side);
// Writes "_FieldIdent", and for all but the call field "_TabOrder",
// "_TabStop" and "_ClearField"; for a second field also "_Visible".
void WriteEntryFieldBinding(TQZIniFile& View, int Line, int Side, const TEntryFieldBinding& Binding);
// The text a field of that log field gets when the entry is reset: the
// station's own data for User1..3, Operator and My* fields, else empty.
QString ResetValueForField(int FieldIndex);
// The "Dop1Edit_n" field of lines 1 and up bound to a log field twice:
// "QSO Entry:\r\nField <name> is dupe!" texts, one per repeat.
QStringList DoubledFieldWarnings(const QList<QPair<int, TEntryFieldBinding>>& Fields);

// The log fields the "Set field" dialog offers for field Own of Fields
// (line, binding; first fields are always shown): every text field from
// index 8 up that no other shown field is bound to, plus Own's own field,
// sorted by name.
QStringList SetFieldChoices(const QList<QPair<int, TEntryFieldBinding>>& Fields, int Own);

// ---- Layout of the lines ----------------------------------------------------------

// Heights of the lines for FramesPanel's client height. Without "Auto Font
// Height" the call labels keep CallLabelHeight + 2 and FontSize is 0.
struct TEntryLinesLayout {
  int LineHeight = 0;        // H, lines 1 and up
  int CallLineHeight = 0;    // line 0: H, or H x 1.5 with the big call field
  int CallLabelsHeight = 0;  // the "Call" / "Next Call" caption row
  int FontSize = 0;          // points, with "Auto Font Height" (at least 3)
};
TEntryLinesLayout EntryLinesLayout(int ClientHeight, int Lines, bool AutoFontHeight, bool BigCallField,
                                   int CallLabelHeight, int PixelsPerInch);

// Where the controls of one line of Width x Height go. The call line has
// the call field, the save button and (with Second) the next-call field;
// an edit line has two labels (only their positions) and two fields.
struct TEntryLineGeometry {
  QRect Field1;
  QRect Field2;  // empty without the second field
  QRect Button;  // call line only
  QPoint Label1;
  QPoint Label2;
};
TEntryLineGeometry EntryLineGeometry(bool CallLine, int Width, int Height, bool Second, int Label1Width,
                                     int Label2Width, int Label1Height, int Label2Height);

// ---- Country data and information texts ------------------------------------

struct TCountryData;

// The country data of Call today; a valid Locator replaces the position by
// its square's centre. False when neither a country nor a locator is known.
bool EntryCountryData(const QString& Call, const QString& Locator, TCountryData& Data, bool& HasPrefix,
                      bool& HasLocator);

struct TCallInfoTexts {
  QString CountryLabel;
  QString AzDistLatLon;
  QString WAZITUSunSet;
  QString Panel0;  // beam and distance
  QString Panel1;  // position
  QString Panel2;  // sun and local time
  // Where the maps show the call: the DX position, or the station's own
  // when neither a country nor a locator is known.
  double MapLat = 0;
  double MapLon = 0;
};

// The information labels and status panels of a call (empty texts when
// neither a country nor a valid locator is known). P150C shows the entity's
// P150C code instead of its main prefix; RotorConnected puts "R:" before
// the beam text. Without the station's own position there is no beam and
// distance: panel 0 stays empty and the label shows only the position.
TCallInfoTexts MakeCallInfoTexts(const QString& Call, const QString& Locator, bool P150C, bool RotorConnected,
                                 const QDateTime& NowUTC);

// Round(beam heading) from the station to the call's country today; false
// when the call's country or the station's own position is unknown.
bool EntryBeamHeading(const QString& Call, int& Heading);

// ---- Field editors ------------------------------------------------------------

// A name or QTH with the first letter and every letter after a blank, ","
// or "." in upper case.
QString CapitalizeNameText(const QString& Text);
// The report after Up (true) or Down (false); unchanged when the text is
// shorter than 2 characters or its strength is not a digit.
QString StepReport(const QString& Text, bool Up);

// The propagation modes of the pick list, in the list's order.
QStringList PropagationModes();

// ---- Keys -----------------------------------------------------------------------

// A command typed into the call field and ended with Enter: a mode name
// sets the radio's mode, a number (kHz, "," or "." as decimal separator)
// tunes the radio: up to 1000 kHz within the current MHz, above that as the
// whole frequency.
enum TCallCommandKind { cckNone, cckMode, cckFreq };
struct TCallFieldCommand {
  TCallCommandKind Kind = cckNone;
  QString Mode;
  quint64 FreqHz = 0;
};
TCallFieldCommand ParseCallFieldCommand(const QString& Text, quint64 CurrentRxHz);

// How the CW window and the entry treat Enter and Space as characters.
enum TCWOperatingMode { cwmNormal, cwmDXpedition, cwmDXHunter };
// The window's character filter: true when the typed character is dropped
// before any field sees it (Enter and Space outside the normal mode, Space
// that moves to the next field, and the unshifted grave accent).
bool DropEntryCharacter(QChar Character, TCWOperatingMode Mode, bool SpaceNextField);

// ---- Checks before a save -------------------------------------------------------

// A word the call field takes as a mode: a mode of the mode table or one of
// the radio's own modes (USB, LSB, CWR, ...).
bool IsEntryModeWord(const QString& Text);
// A call the log takes: one of a call's shape, or a call the country tables
// list by itself (exact calls).
bool IsLoggableCall(const QString& Call);

// A call that is no call refuses the save with a message; then the state,
// county (with CheckStateCounty, against the state and county tables of the
// reference database) and IOTA checks, each failing check asks
// "... Save anyway?" and a No ends with false.
bool CheckEntryFields(const QString& Call, const QString& State, const QString& County, const QString& IOTA,
                      bool CheckStateCounty);

// ---- The radio ------------------------------------------------------------------

// The active radio as the entry sees it (ActiveEntryRadio, ui/EntryRadio.h).
struct TEntryRadioState {
  int NumberRadio = 1;
  quint64 TxFreqHz = 14000000;
  quint64 RxFreqHz = 14000000;
  QString Mode = QStringLiteral("SSB");
  QString SubMode;
};

// ---- Saving ---------------------------------------------------------------------

// The line texts to write, by log field index, in line order (first field
// before second). The next-call field is never among them.
using TEntryFieldTexts = QList<QPair<int, QString>>;

// What the "Set Date/Time/Band/Mode" dialog gives (day serials and MHz).
struct TEntryDateTimeBandMode {
  double BeginDate = 0;
  double BeginTime = 0;
  double EndDate = 0;
  double EndTime = 0;
  QString Band;
  double FreqMHz = 0;
  QString Mode;
  QString SubMode;
};

class TQSOEntrySaver {
public:
  TQSOEntrySaver(TLogDataModule& Module, TQSOSave& Save);

  // A new QSO with the defaults of the radio, the lines over them and the
  // dialog's values over those; its KeyField. TSqlError when the write fails.
  qint64 InsertQSO(const TEntryFieldTexts& Fields, const TEntryRadioState& Radio, const TEntryDateTimeBandMode* Dialog);
  // Updates the QSO of Key with the lines and the dialog's values, or
  // without a dialog with frequency, band and mode from the radio; Key, or
  // -1 when no QSO has that key.
  qint64 UpdateQSO(qint64 Key, const TEntryFieldTexts& Fields, const TEntryRadioState& Radio,
                   const TEntryDateTimeBandMode* Dialog);
  // The last non-empty value of FieldIndex among the QSOs with Call in the
  // active log; empty when there is none.
  QString LastFieldValue(const QString& Call, int FieldIndex);
  // Marks the QSO of Key for QSL printing ("Q").
  void MarkForPrint(qint64 Key);

private:
  TLogDataModule& FModule;
  TQSOSave& FSave;
};

// Copies the texts into Values, each cut to its column's size.
void CopyEntryFieldTexts(const TEntryFieldTexts& Fields, TLogRecord& Values);
