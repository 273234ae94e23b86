/*
 * A multi-line text editor widget with per-character colours and styles, word wrap, a selection
 * and a text start that can be locked. Keyboard, clipboard and most text calls end in
 * InsertString, which deletes a range, inserts the new pieces, wraps the paragraph again and
 * places the caret. Changes run between BeginUpdate and EndUpdate, and the outermost EndUpdate
 * raises the collected notices and repaints. Places are held as column and line, but are carried
 * across re-wrapping as text positions. SetCaretXY scrolls the caret into view and collapses the
 * selection, so code that extends a selection saves its anchor first.
 */
#include "controls/gui/EditQZ.h"

#include "Utils/ColorFontText.h"
#include "Utils/PropertyPersistence.h"
#include "controls/EditQZLogic.h"
#include "controls/Rounding.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <climits>

namespace {

TFontStyles StylesOf(const QFont& Font)
{
  TFontStyles styles = 0;
  styles |= Font.bold() ? fsBold : 0;
  styles |= Font.italic() ? fsItalic : 0;
  styles |= Font.underline() ? fsUnderline : 0;
  styles |= Font.strikeOut() ? fsStrikeOut : 0;
  return styles;
}

}  // namespace

// Darkens every colour channel by 48, not below 0.
void OverShadow(QImage& Image)
{
  for (int y = 0; y < Image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(Image.scanLine(y));
    for (int x = 0; x < Image.width(); ++x) {
      const QRgb c = line[x];
      // A channel of 200 becomes 152 and one of 30 becomes 0. The row is read as 32-bit pixels, so
      // the image must have a 32-bit format, as the one made in paintEvent has.
      line[x] = qRgb(std::max(qRed(c) - 48, 0), std::max(qGreen(c) - 48, 0), std::max(qBlue(c) - 48, 0));
    }
  }
}

TEditQZ::TEditQZ(QWidget* Parent)
    : QWidget(Parent),
      FMetrics(std::make_unique<TFontCharMetrics>(QFont(QStringLiteral("Tahoma"), 8))),
      FCanvas(FMetrics.get())
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // The line list keeps the address of FCanvas, which in turn was built on the FMetrics pointer,
  // so the three have to be set up in this order.
  FStringListAttr = std::make_unique<TStringListAttr>(&FCanvas);
  // The list starts with one empty line, and ClearAll puts one back, because the caret code looks
  // up a line even when there is no text.
  FStringListAttr->InsertNewLine(0, false);

  FVertScrollBar = new QScrollBar(Qt::Vertical, this);
  FHorzScrollBar = new QScrollBar(Qt::Horizontal, this);
  for (QScrollBar* bar : {FVertScrollBar, FHorzScrollBar}) {
    bar->hide();
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setRange(0, 0);
    // The bars take no focus themselves; using one moves the keyboard to the editor.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { setFocus(Qt::MouseFocusReason); });
  }
  FVertScrollBar->setSingleStep(1);
  connect(FVertScrollBar, &QScrollBar::valueChanged, this, [this](int Value) {
    // UpdateScrollBars changes ranges and values itself. Without this flag those changes would
    // come back here and scroll the text in the middle of the update.
    if (!FUpdatingScrollBars) {
      SetFirstVisibleLine(Value);
    }
  });
  connect(FHorzScrollBar, &QScrollBar::valueChanged, this, [this](int Value) {
    if (!FUpdatingScrollBars) {
      // FOffsetX is zero or negative while the bar counts upwards, so a bar value of 40 means an
      // offset of -40.
      SetOffsetX(-Value);
    }
  });
  connect(&FCaretTimer, &QTimer::timeout, this, [this] {
    FCaretBlinkOn = !FCaretBlinkOn;
    update();
  });

  const QPalette palette = QApplication::palette();
  FCanvas.HighlightColor = palette.color(QPalette::Active, QPalette::Highlight).rgb();
  FCanvas.HighlightTextColor = palette.color(QPalette::Active, QPalette::HighlightedText).rgb();
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  // Called directly so that metrics, styles and the visible line count are set even if setFont
  // finds no change to report.
  ApplyFontChange();
}

TEditQZ::~TEditQZ() = default;

// ---------------------------------------------------------------- update lock

void TEditQZ::BeginUpdate()
{
  // Calls nest, and each needs its own EndUpdate. While the count is above zero paintEvent draws
  // nothing.
  ++FLockUpdate;
}

// An inner call only lowers the count; the outermost one raises the notices, selection first and
// text last. Several edits inside one lock therefore give a single OnChange.
void TEditQZ::EndUpdate()
{
  if (FLockUpdate > 0) {
    --FLockUpdate;
  }
  if (FLockUpdate > 0) {
    return;
  }
  if (FSelChange) {
    FSelChange = false;
    if (OnChangeSelect) {
      OnChangeSelect(this);
    }
  }
  if (FFirstVisibleLineChanged) {
    if (OnFirstVisibleLineChange) {
      OnFirstVisibleLineChange(this);
    }
    FFirstVisibleLineChanged = false;
  }
  if (FLineChanged) {
    // Cleared before the work below: ApplyMaxCount takes a lock of its own, and its EndUpdate
    // comes back through this method. An edit made inside OnChange also sets the flag afresh and
    // gets its own notice.
    FLineChanged = false;
    ApplyMaxCount();
    if (OnChange) {
      OnChange(this);
    }
    UpdateScrollBars();
  }
  update();
}

// OnChangeLine is called at once, with the line's present index, while OnChange waits for the
// outermost EndUpdate.
void TEditQZ::ChangeLine(int Index)
{
  if (OnChangeLine) {
    OnChangeLine(this, Index);
  }
  FLineChanged = true;
}

void TEditQZ::ApplyMaxCount()
{
  if (FMaxCount <= 0 || FStringListAttr->Count() <= FMaxCount) {
    return;
  }
  BeginUpdate();
  while (FStringListAttr->Count() > FMaxCount) {
    DoDeleteLine(0);
  }
  EndUpdate();
}

// ------------------------------------------------------------ text and lines

QString TEditQZ::Text() const
{
  return FStringListAttr->Text();
}

void TEditQZ::SetText(const QString& Value)
{
  BeginUpdate();
  // Set up front so that setting an empty text, which skips InsertString, still raises OnChange.
  FLineChanged = true;
  ClearAll();
  if (!Value.isEmpty()) {
    InsertString(Value, 0, 0, 0, 0, false, true);
  }
  EndUpdate();
}

void TEditQZ::ClearAll()
{
  BeginUpdate();
  FStringListAttr->Clear();
  // The empty line has to exist before SetCaretXY runs, since that call reads the line it lands
  // on.
  FStringListAttr->InsertNewLine(0, false);
  SetCaretXY({0, 0});
  ClearSelection();
  // The locked start refers to the old text. Callers that want one must set it again after SetText
  // or ClearAll.
  FReadOnlyPos = 0;
  EndUpdate();
}

QString TEditQZ::GetStrings(int Value) const
{
  const TCharAttrArray* line = FStringListAttr->GetStrings(Value);
  return line ? line->Str() : QString();
}

void TEditQZ::SetStrings(int Value, const QString& S)
{
  TCharAttrArray* line = FStringListAttr->GetStrings(Value);
  if (line) {
    line->SetStr(S);
  }
}

// The cut comes before the case change, and a negative Room counts as 0: "Hello" with Room 3 and
// upper case gives "HEL". A case change can alter the length, so callers measure the result, not
// S.
QString TEditQZ::PrepareText(const QString& S, int Room) const
{
  QString result = S.left(std::max(Room, 0));
  if (FCharCase == ecUpperCase) {
    result = result.toUpper();
  } else if (FCharCase == ecLowerCase) {
    result = result.toLower();
  }
  return result;
}

void TEditQZ::AddLine(const QString& S)
{
  InsertLine(FStringListAttr->Count(), S);
}

void TEditQZ::InsertLine(int LineIndex, const QString& S)
{
  BeginUpdate();
  TStringListAttr& list = *FStringListAttr;
  LineIndex = std::clamp(LineIndex, 0, list.Count());
  if (LineIndex > 0) {
    // A hard break on the line above keeps the new text out of that line's paragraph when wrapping
    // joins lines.
    Line(LineIndex - 1).LineBreak = true;
  }
  bool endsWithBreak = false;
  const QStringList pieces = SplitTextPieces(S, endsWithBreak);
  const int room = FMaxLength > 0 ? FMaxLength : INT_MAX;
  int y = LineIndex;
  if (S.isEmpty()) {
    list.InsertNewLine(y++, true);
  }
  for (const QString& piece : pieces) {
    list.InsertNewLine(y, true)->SetStr(PrepareText(piece, room));
    ChangeLine(y++);
  }
  if (endsWithBreak) {
    list.InsertNewLine(y++, true);
  }
  const int width = FWordWrap ? TextWidth() : 0;
  if (width > 0) {
    WrapTextLines(*FStringListAttr, LineIndex, y - 1, width);
  }
  EndUpdate();
}

void TEditQZ::DeleteLine(int LineIndex)
{
  BeginUpdate();
  DoDeleteLine(LineIndex);
  EndUpdate();
}

void TEditQZ::DoDeleteLine(int LineIndex)
{
  if (LineIndex < 0 || LineIndex >= FStringListAttr->Count()) {
    return;
  }
  FStringListAttr->DeleteLine(LineIndex);
  // Deleting the last remaining line goes through ClearAll, which restores the single empty line
  // and puts the caret on it.
  if (FStringListAttr->Count() == 0) {
    ClearAll();
    return;
  }
  // Keep the caret on its text.
  if (FCaretY == LineIndex) {
    const int y = std::max(LineIndex - 1, 0);
    SetCaretXY({Line(y).Count(), y});
  } else if (FCaretY > LineIndex) {
    SetCaretXY({FCaretX, FCaretY - 1});
  }
}

// Appends without the locked-text test, so a program can add output to a read-only editor. With
// SetCursorPos false the caret and the view stay where they are.
void TEditQZ::AddString(const QString& S, bool SetCursorPos)
{
  if (S.isEmpty()) {
    return;
  }
  const int last = LastLine();
  const int end = Line(last).Count();
  InsertString(S, end, last, end, last, false, SetCursorPos);
}

void TEditQZ::AddString(const QString& S, const QColor& FontColor, const QColor& BkColor, TFontStyles FontStyles,
                        bool SetCursorPos)
{
  BeginUpdate();
  AddString(S, SetCursorPos);
  const int last = LastLine();
  const int length = Line(last).Count();
  // The range is counted back from the end of the last line: 5 characters added to a line of 15
  // are styled as columns 15 to 19. If S is longer than that line, the range starts at column 0.
  SetFontXY(std::max(length - static_cast<int>(S.size()), 0), last, length - 1, last, FontColor, BkColor, FontStyles);
  EndUpdate();
}

// Writes the pieces at the start point, returns the last line it touched and sets Target to the
// place behind the new text. Pieces must not be empty. Putting X and Y into "abcd" at column 2
// leaves "abX" and "Ycd" with Target at column 1 of the second line; with a final break the lines
// are "abX", "Y" and "cd", with Target at the start of "cd".
int TEditQZ::InsertPieces(const QStringList& Pieces, bool EndsWithBreak, int StartX, int StartY, TCaretCoord& Target)
{
  TStringListAttr& list = *FStringListAttr;
  TCharAttrArray& start = Line(StartY);
  // The first piece shares its line with the text already there. With a limit of 10 and 8
  // characters present, a piece of 5 is cut to 2; later pieces start lines of their own and get
  // the full limit.
  const int room = FMaxLength > 0 ? std::max(FMaxLength - start.Count(), 0) : INT_MAX;
  const QString first = PrepareText(Pieces[0], room);
  start.Insert(StartX, 0, first, true);
  const int after = StartX + static_cast<int>(first.size());
  if (Pieces.size() == 1 && !EndsWithBreak) {
    Target = {after, StartY};
    return StartY;
  }
  // The text behind the insertion point goes below the inserted lines.
  std::unique_ptr<TCharAttrArray> tail = start.Split(after, true);
  int y = StartY;
  for (qsizetype k = 1; k < Pieces.size(); ++k) {
    list.InsertNewLine(++y, true)->SetStr(PrepareText(Pieces[k], FMaxLength > 0 ? FMaxLength : INT_MAX));
  }
  if (EndsWithBreak) {
    list.InsertLine(y + 1, std::move(tail));
    Target = {0, y + 1};
    return y + 1;
  }
  TCharAttrArray& last = Line(y);
  // Read before the join, so that the caret lands between the new text and the old tail.
  Target = {last.Count(), y};
  last.Join(*tail, tail->Count());
  // The joined line now ends where the tail ended, so it takes over the tail's kind of break.
  last.LineBreak = tail->LineBreak;
  return y;
}

// A paragraph is a run of lines that ends at the first one with LineBreak set. It is joined into
// one line and wrapped again together with the other lines just written, and Target is moved to
// match.
void TEditQZ::RelayParagraph(int StartLine, int LastWritten, TCaretCoord& Target)
{
  if (!FWordWrap || TextWidth() <= 0) {
    return;
  }
  TStringListAttr& list = *FStringListAttr;
  int first = StartLine;
  while (first > 0 && !Line(first - 1).LineBreak) {
    --first;
  }
  int end = StartLine;
  while (end < LastLine() && !Line(end).LineBreak) {
    ++end;
  }
  // The caret target is kept as an offset from the paragraph's start, which
  // re-wrapping does not move.
  const int offset = list.XYToTextPos(Target.Char, Target.Line, first);
  JoinTextParagraph(*FStringListAttr, StartLine);
  const int last = end <= LastWritten ? LastWritten - (end - first) : first;
  WrapTextLines(*FStringListAttr, first, last, TextWidth());
  list.TextPosToXY(offset, Target.Char, Target.Line, first);
}

// Replaces the range with S; an empty S just deletes it. With CheckreadOnlyPos, a range that
// starts in locked text is refused as a whole and the selection collapses onto the caret.
void TEditQZ::InsertString(const QString& S, int StartX, int StartY, int EndX, int EndY, bool CheckreadOnlyPos,
                           bool SetCursorPos)
{
  BeginUpdate();
  TStringListAttr& list = *FStringListAttr;
  list.CheckBeginEndPos(StartX, StartY, EndX, EndY);
  if (CheckreadOnlyPos && !IsEditable(list.XYToTextPos(StartX, StartY))) {
    CollapseSelectionSilently();
    EndUpdate();
    return;
  }
  list.DeleteChars(StartY, StartX, EndY, EndX);
  bool endsWithBreak = false;
  const QStringList pieces = SplitTextPieces(S, endsWithBreak);
  TCaretCoord target{StartX, StartY};
  int lastWritten = StartY;
  if (!pieces.isEmpty()) {
    lastWritten = InsertPieces(pieces, endsWithBreak, StartX, StartY, target);
  }
  // Reported before the paragraph is wrapped again, so the indices are those of the lines as
  // written. A pure deletion still reports StartY.
  for (int y = StartY; y <= lastWritten; ++y) {
    ChangeLine(y);
  }
  RelayParagraph(StartY, lastWritten, target);
  // The caret is set last because RelayParagraph may have moved target to another line.
  if (SetCursorPos) {
    SetCaretXY(target);
  }
  EndUpdate();
}

void TEditQZ::InsertStringPos(const QString& S, int StartPos, int EndPos, bool CheckreadOnlyPos, bool SetCursorPos)
{
  int startX = 0;
  int startY = 0;
  int endX = 0;
  int endY = 0;
  FStringListAttr->TextPosToXY(StartPos, startX, startY);
  FStringListAttr->TextPosToXY(EndPos, endX, endY);
  InsertString(S, startX, startY, endX, endY, CheckreadOnlyPos, SetCursorPos);
}

void TEditQZ::SetFontXY(int XBegin, int YBegin, int XEnd, int YEnd, const QColor& FontColor, const QColor& BkColor,
                        TFontStyles FontStyles)
{
  // Restyling sets no text-changed flag: the lock pair brings the repaint but no OnChange of its
  // own.
  BeginUpdate();
  FStringListAttr->SetFontXY(XBegin, YBegin, XEnd, YEnd, FontColor.rgb(), BkColor.rgb(), FontStyles);
  EndUpdate();
}

void TEditQZ::SetFontForLine(int Line, const QColor& FontColor, const QColor& BkColor, TFontStyles FontStyles)
{
  SetFontXY(0, Line, FStringListAttr->GetLenthAtIndex(Line), Line, FontColor, BkColor, FontStyles);
}

// ---------------------------------------------------------------------- caret

void TEditQZ::SetCaretXY(TCaretCoord Value)
{
  BeginUpdate();
  const int count = FStringListAttr->Count();
  int first = FFirstVisibleLine;
  int line = Value.Line;
  if (line < 0) {
    line = 0;
    first = 0;
  } else if (line > count - 1) {
    line = count - 1;
    first = std::max(0, count - FVisibleLineCount);
  } else {
    if (line < first) {
      first = line;
    } else if (line >= first + FVisibleLineCount) {
      first = line - FVisibleLineCount + 1;
    }
    if (first + FVisibleLineCount > count) {
      first = std::max(0, count - FVisibleLineCount);
    }
  }
  SetFirstVisibleLine(first);
  int column = 0;
  int offset = 0;
  // Column 0 and empty lines take offset 0, which also means FollowCaretX is called with a column
  // of at least 1.
  if (Line(line).Count() > 0 && Value.Char > 0) {
    column = std::min(Value.Char, Line(line).Count());
    offset = FollowCaretX(column, line);
  }
  SetOffsetX(offset);
  FCaretX = column;
  FCaretY = line;
  if (HasSelection()) {
    FSelChange = true;
  }
  // Both ends of the selection follow the caret. LineMove, ColumnMove and mouseMoveEvent copy the
  // start beforehand and set the selection again afterwards.
  FSelStartX = FSelEndX = FCaretX;
  FSelStartY = FSelEndY = FCaretY;
  EndUpdate();
}

// Returns the horizontal offset, zero or negative, that brings the caret into view. Wrapped text
// and text narrower than the view need none, and a caret already in view keeps the present offset.
int TEditQZ::FollowCaretX(int Column, int LineIndex) const
{
  if (FWordWrap) {
    return 0;
  }
  const int textWidth = TextWidth();
  if (textWidth >= FStringListAttr->MaxWidth()) {
    return 0;
  }
  const TCharAttrArray& line = Line(LineIndex);
  if (line.FirstVisibleIndex == -1 || Column < line.FirstVisibleIndex) {
    // One character stays visible left of the caret.
    return -line.GetXFromCharPos(Column - 1);
  }
  if (Column > line.LastVisibleIndex + 1) {
    // The caret and the next character come into view, and the line starts
    // with a whole character.
    const int offset = textWidth - line.GetXFromCharPos(Column + 1);
    // Rounds the scroll distance up to whole characters. With a view of 100 and the next
    // character's position at 130, offset is -30; characters 8 wide add up to 8, 16, 24, 32, so
    // the result is -32.
    int s = 0;
    for (int k = 0; k < line.Count() && s < -offset; ++k) {
      s += line.Items()[k]->W;
    }
    return -s;
  }
  return FOffsetX;
}

int TEditQZ::TextPosition() const
{
  return FStringListAttr->XYToTextPos(FCaretX, FCaretY);
}

void TEditQZ::SetTextPosition(int Value)
{
  TCaretCoord position;
  FStringListAttr->TextPosToXY(Value, position.Char, position.Line);
  SetCaretXY(position);
}

// ------------------------------------------------------------------ selection

bool TEditQZ::HasSelection() const
{
  return FSelStartX != FSelEndX || FSelStartY != FSelEndY;
}

// The start is the anchor and may lie behind the end, as when selecting backwards. The lock turns
// the four setters into one notice.
void TEditQZ::SetSelection(int StartX, int StartY, int EndX, int EndY)
{
  BeginUpdate();
  SetSelStartX(StartX);
  SetSelStartY(StartY);
  SetSelEndX(EndX);
  SetSelEndY(EndY);
  EndUpdate();
}

// Does not set FSelChange, so this call by itself causes no OnChangeSelect.
void TEditQZ::CollapseSelectionSilently()
{
  FSelStartX = FSelEndX = FCaretX;
  FSelStartY = FSelEndY = FCaretY;
}

namespace {

// Changed is set but not cleared here, so a later setter that finds its value unchanged does not
// lose the notice due from an earlier one.
void SetSelValue(int& Field, int Value, bool& Changed)
{
  if (Field != Value) {
    Field = Value;
    Changed = true;
  }
}

}  // namespace

void TEditQZ::SetSelStartX(int Value)
{
  BeginUpdate();
  SetSelValue(FSelStartX, Value, FSelChange);
  EndUpdate();
}

void TEditQZ::SetSelStartY(int Value)
{
  BeginUpdate();
  SetSelValue(FSelStartY, Value, FSelChange);
  EndUpdate();
}

void TEditQZ::SetSelEndX(int Value)
{
  BeginUpdate();
  SetSelValue(FSelEndX, Value, FSelChange);
  EndUpdate();
}

void TEditQZ::SetSelEndY(int Value)
{
  BeginUpdate();
  SetSelValue(FSelEndY, Value, FSelChange);
  EndUpdate();
}

int TEditQZ::SelStart() const
{
  return FStringListAttr->XYToTextPos(FSelStartX, FSelStartY);
}

int TEditQZ::SelEnd() const
{
  return FStringListAttr->XYToTextPos(FSelEndX, FSelEndY);
}

// The position is split into column and line, and both are set under one lock so that no handler
// sees a half-moved start.
void TEditQZ::SetSelStart(int Value)
{
  int x = 0;
  int y = 0;
  FStringListAttr->TextPosToXY(Value, x, y);
  BeginUpdate();
  SetSelStartX(x);
  SetSelStartY(y);
  EndUpdate();
}

void TEditQZ::SetSelEnd(int Value)
{
  int x = 0;
  int y = 0;
  FStringListAttr->TextPosToXY(Value, x, y);
  BeginUpdate();
  SetSelEndX(x);
  SetSelEndY(y);
  EndUpdate();
}

QString TEditQZ::SelText() const
{
  return FStringListAttr->GetStringFromPos(FSelStartX, FSelStartY, FSelEndX, FSelEndY);
}

int TEditQZ::SelLength() const
{
  return static_cast<int>(SelText().size());
}

void TEditQZ::SetSelLength(int Value)
{
  // Keeps the start and moves the end: start 10 with Value 5 puts the end at text position 15.
  SetSelEnd(SelStart() + Value);
}

void TEditQZ::SelectAll()
{
  BeginUpdate();
  const int last = LastLine();
  // The fields are written directly instead of through SetCaretXY, so the caret and the view do
  // not move.
  FSelStartX = FSelStartY = 0;
  FSelEndX = Line(last).Count();
  FSelEndY = last;
  FSelChange = true;
  EndUpdate();
}

void TEditQZ::ClearSelection()
{
  BeginUpdate();
  // Has to be read before the collapse, after which HasSelection is false.
  FSelChange = HasSelection();
  CollapseSelectionSilently();
  EndUpdate();
}

// ------------------------------------------------------------------ clipboard

void TEditQZ::CopyToClipboard()
{
  QGuiApplication::clipboard()->setText(SelText());
}

void TEditQZ::PasteFromClipboard()
{
  const QString text = QGuiApplication::clipboard()->text();
  // A handler replaces the normal paste: it gets the text, and nothing is inserted here.
  if (OnPasteFromClipboard) {
    OnPasteFromClipboard(this, text);
    return;
  }
  InsertString(text, FSelStartX, FSelStartY, FSelEndX, FSelEndY, true, true);
}

void TEditQZ::CutToClipboard()
{
  // Taken before the deletion. In locked text the deletion is refused, so the text is copied but
  // stays in place.
  const QString text = SelText();
  QGuiApplication::clipboard()->setText(text);
  if (!text.isEmpty()) {
    DeleteSelection();
  }
}

// ------------------------------------------------------------------- keyboard

void TEditQZ::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
  // Key is passed by reference. The switch below works on what the handler leaves in it, and
  // keyPressEvent drops the typed characters if it is 0.
  if (OnKeyDown) {
    OnKeyDown(this, Key, Shift);
  }
  const bool shift = Shift.testFlag(Qt::ShiftModifier);
  const bool ctrl = Shift.testFlag(Qt::ControlModifier);
  BeginUpdate();
  switch (Key) {
    case Qt::Key_Backspace:
      // With nothing selected, one character is selected first, so a single deletion passes the
      // same read-only test as a larger one.
      if (!HasSelection()) {
        SelectCharBefore();
      }
      DeleteSelection();
      break;
    case Qt::Key_Delete:
      if (!HasSelection()) {
        SelectCharAt();
      }
      DeleteSelection();
      break;
    case Qt::Key_PageUp:
      LineMove(-FVisibleLineCount, shift);
      break;
    case Qt::Key_PageDown:
      LineMove(FVisibleLineCount, shift);
      break;
    case Qt::Key_Up:
      LineMove(-1, shift);
      break;
    case Qt::Key_Down:
      LineMove(1, shift);
      break;
    case Qt::Key_Home:
      if (ctrl) {
        SetCaretXY({0, 0});
      } else {
        ColumnMove(0, shift);
      }
      break;
    case Qt::Key_End:
      if (ctrl) {
        SetCaretXY({Line(LastLine()).Count(), LastLine()});
      } else {
        ColumnMove(Line(FCaretY).Count(), shift);
      }
      break;
    case Qt::Key_Left:
      ColumnMove(FCaretX - 1, shift);
      break;
    case Qt::Key_Right:
      ColumnMove(FCaretX + 1, shift);
      break;
    default:
      break;
  }
  EndUpdate();
}

// SetCaretXY limits the target line and cuts the column to that line's length. The wanted column
// is not remembered, so passing a short line leaves the caret at the shorter column.
void TEditQZ::LineMove(int Delta, bool Shift)
{
  const int anchorX = FSelStartX;
  const int anchorY = FSelStartY;
  SetCaretXY({FCaretX, FCaretY + Delta});
  if (Shift) {
    SetSelection(anchorX, anchorY, FCaretX, FCaretY);
  } else {
    ClearSelection();
  }
}

// Steps over line ends: column -1 goes to the end of the line above, and a column past the end
// goes to the start of the line below. On the first and last lines SetCaretXY stops it at the
// edge.
void TEditQZ::ColumnMove(int Column, bool Shift)
{
  const int anchorX = FSelStartX;
  const int anchorY = FSelStartY;
  if (Column < 0 && FCaretY > 0) {
    SetCaretXY({Line(FCaretY - 1).Count(), FCaretY - 1});
  } else if (Column > Line(FCaretY).Count() && FCaretY < LastLine()) {
    SetCaretXY({0, FCaretY + 1});
  } else {
    SetCaretXY({Column, FCaretY});
  }
  if (Shift) {
    SetSelection(anchorX, anchorY, FCaretX, FCaretY);
  }
}

// At the start of a line this reaches into the line above. Behind a hard break after "abc" the
// range is column 3 to the next line's column 0, so deleting it joins the lines. At the very start
// of the text nothing is selected.
void TEditQZ::SelectCharBefore()
{
  if (FCaretX > 0) {
    SetSelection(FCaretX - 1, FCaretY, FCaretX, FCaretY);
  } else if (FCaretY > 0) {
    const TCharAttrArray& previous = Line(FCaretY - 1);
    // A hard break is removed; behind a soft break the last character goes.
    const int from = previous.LineBreak ? previous.Count() : std::max(previous.Count() - 1, 0);
    SetSelection(from, FCaretY - 1, FCaretX, FCaretY);
  }
}

void TEditQZ::SelectCharAt()
{
  const TCharAttrArray& line = Line(FCaretY);
  if (FCaretX < line.Count()) {
    SetSelection(FCaretX, FCaretY, FCaretX + 1, FCaretY);
  } else if (FCaretY < LastLine()) {
    // A hard break is selected alone, up to column 0. A soft break is no character of its own, so
    // the range takes in the first character of the next line.
    SetSelection(FCaretX, FCaretY, line.LineBreak ? 0 : 1, FCaretY + 1);
  }
}

// Goes through InsertString with no text, which applies the read-only test and leaves the caret
// where the range began.
void TEditQZ::DeleteSelection()
{
  InsertString(QString(), FSelStartX, FSelStartY, FSelEndX, FSelEndY, true, true);
}

void TEditQZ::KeyPress(QChar& Key)
{
  if (OnKeyPress) {
    OnKeyPress(this, Key);
  }
  const char16_t code = Key.unicode();
  if (code == 13) {
    if (!FWantReturns) {
      // The null character tells keyPressEvent that Enter was not used, and the event is then
      // passed on.
      Key = QChar();
      return;
    }
    if (IsEditable(TextPosition())) {
      SplitLineAtCaret();
    }
    return;
  }
  if (code == 9 ? FWantTabs : (code < 32 || code == 127)) {
    return;
  }
  // Two tests work together: this one looks at the caret, and InsertString looks at the start of
  // the selection, which may lie in locked text while the caret does not.
  if (IsEditable(TextPosition())) {
    InsertString(QString(Key), FSelStartX, FSelStartY, FSelEndX, FSelEndY, true, true);
  }
}

void TEditQZ::SplitLineAtCaret()
{
  // Enter only breaks the line: no text-changed notice, the selection stays.
  BeginUpdate();
  // "hello" with the caret at column 2 becomes "he" and "llo", and the caret then goes to the
  // start of "llo".
  FStringListAttr->InsertLine(FCaretY + 1, Line(FCaretY).Split(FCaretX, true));
  SetCaretXY({0, FCaretY + 1});
  EndUpdate();
}

void TEditQZ::KeyUp(int& Key, Qt::KeyboardModifiers Shift)
{
  if (OnKeyUp) {
    OnKeyUp(this, Key, Shift);
  }
}

bool TEditQZ::event(QEvent* Event)
{
  // With WantTabs the Tab key is delivered to the control, not to the focus chain.
  if (Event->type() == QEvent::KeyPress && FWantTabs) {
    auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(Event);
}

void TEditQZ::keyPressEvent(QKeyEvent* Event)
{
  // A local copy, so a handler can change or clear the key without altering the event. KeyDown
  // deals with movement and deletion, KeyPress with the characters.
  int key = Event->key();
  KeyDown(key, Event->modifiers());
  // Escape is left unaccepted so that it can reach the parent, for instance to close a dialog.
  bool wanted = key != Qt::Key_Escape;
  if (key != 0) {
    const QString text = Event->text();
    for (const QChar c : text) {
      QChar typed = c;
      KeyPress(typed);
      if (typed.isNull()) {
        // A cleared Enter goes on to the window (its default button).
        wanted = false;
      }
    }
  }
  Event->setAccepted(wanted);
}

void TEditQZ::keyReleaseEvent(QKeyEvent* Event)
{
  int key = Event->key();
  KeyUp(key, Event->modifiers());
}

// ----------------------------------------------------------------- properties

int TEditQZ::TextLength() const
{
  // Measured as the text position of the last line's end, so it is in the same units as
  // TextPosition and FReadOnlyPos.
  const int last = LastLine();
  return FStringListAttr->XYToTextPos(Line(last).Count(), last);
}

bool TEditQZ::IsEditable(int TextPos) const
{
  // FReadOnlyPos is the first editable position: with 10, text can be inserted at 10 but not at 9.
  return !FReadOnly && TextPos >= FReadOnlyPos;
}

// The value is limited to the present text, so the text has to be set first. With
// CursorAftertReadOnlyPos a caret left inside the locked part moves to its end.
void TEditQZ::SetReadOnlyPos(int Value)
{
  BeginUpdate();
  FReadOnlyPos = std::clamp(Value, 0, TextLength());
  if (CursorAftertReadOnlyPos && TextPosition() < FReadOnlyPos) {
    SetTextPosition(FReadOnlyPos);
  }
  EndUpdate();
}

void TEditQZ::SetColor(const QColor& Value)
{
  if (Value.rgb() == FCanvas.BrushColor) {
    return;
  }
  FCanvas.BrushColor = Value.rgb();
  FStringListAttr->ColorChanged();
  update();
}

void TEditQZ::SetFontColor(const QColor& Value)
{
  FCanvas.FontColor = Value.rgb();
  ApplyFontChange();
}

void TEditQZ::SetCharCase(TEditCharCase Value)
{
  if (Value == FCharCase) {
    return;
  }
  FCharCase = Value;
  FStringListAttr->CaseChanged(FCharCase);
  update();
}

// 0 means no limit, and negative values are ignored. Existing long lines are split, not cut, while
// inserted text that does not fit is cut by PrepareText.
void TEditQZ::SetMaxLength(int Value)
{
  if (Value < 0 || Value == FMaxLength) {
    return;
  }
  FMaxLength = Value;
  if (FMaxLength > 0) {
    SplitLongLines();
  }
}

void TEditQZ::SplitLongLines()
{
  BeginUpdate();
  // Each longer line breaks at the limit; the broken-off part is checked in turn.
  for (int y = 0; y < FStringListAttr->Count(); ++y) {
    // Count is read again on each round, so the split-off rest is met next: with a limit of 10 a
    // line of 25 becomes lines of 10, 10 and 5.
    if (Line(y).Count() > FMaxLength) {
      FStringListAttr->InsertLine(y + 1, Line(y).Split(FMaxLength, true));
    }
  }
  EndUpdate();
}

void TEditQZ::SetMaxCount(int Value)
{
  // Zero or less leaves the old limit in force and merely applies it again.
  if (Value > 0) {
    FMaxCount = Value;
  }
  BeginUpdate();
  ApplyMaxCount();
  EndUpdate();
}

void TEditQZ::SetWordWrap(bool Value)
{
  if (Value == FWordWrap) {
    return;
  }
  FWordWrap = Value;
  BeginUpdate();
  // Wrapping and joining move line ends, so the caret is kept as a text position and turned back
  // into column and line afterwards.
  const int caret = TextPosition();
  if (FWordWrap) {
    // Written directly because SetOffsetX does nothing once FWordWrap is on.
    FOffsetX = 0;
    if (TextWidth() > 0) {
      WrapTextLines(*FStringListAttr, 0, LastLine(), TextWidth());
    }
  } else {
    JoinAllTextLines(*FStringListAttr);
  }
  TCaretCoord position;
  FStringListAttr->TextPosToXY(caret, position.Char, position.Line);
  // Comes before SetCaretXY because the horizontal bar may come or go, which changes how many
  // lines are visible.
  UpdateScrollBars();
  SetCaretXY(position);
  EndUpdate();
}

void TEditQZ::SetOverShadowNotActive(bool Value)
{
  if (Value != FOverShadowNotActive) {
    // The lock pair is there for the repaint that the outermost EndUpdate asks for.
    BeginUpdate();
    FOverShadowNotActive = Value;
    EndUpdate();
  }
}

void TEditQZ::SetAlignment(TAlignment Value)
{
  if (Value != FAlignment) {
    BeginUpdate();
    FAlignment = Value;
    EndUpdate();
  }
}

void TEditQZ::SetVerticalAlignment(TVerticalAlignment Value)
{
  if (Value != FVerticalAlignment) {
    BeginUpdate();
    FVerticalAlignment = Value;
    EndUpdate();
  }
}

void TEditQZ::SetScrollBars(TScrollStyle Value)
{
  if (Value == FScrollBars) {
    return;
  }
  FScrollBars = Value;
  UpdateScrollBars();
  // Setting the caret to its own place scrolls it back into view if the bars have made the text
  // area smaller. This also collapses the selection.
  SetCaretXY(CaretXY());
}

void TEditQZ::SetShowCaret(bool Value)
{
  if (Value == FShowCaret) {
    return;
  }
  FShowCaret = Value;
  RecreateCaret();
}

void TEditQZ::SetBorderStyle(TBorderStyle Value)
{
  FBorderStyle = Value;
  // The bars sit inside the border, so they are placed again when it appears or goes.
  PlaceScrollBars();
  update();
}

void TEditQZ::SetBorderWidth(int Value)
{
  if (Value < 0 || Value > 5) {
    return;
  }
  FBorderWidth = Value;
  PlaceScrollBars();
  update();
}

void TEditQZ::SetBorderColor(const QColor& Value)
{
  FBorderColor = Value;
  update();
}

void TEditQZ::SetCtl3D(bool Value)
{
  FCtl3D = Value;
  UpdateScrollBars();
  update();
}

// ---------------------------------------------------------------- display

QRect TEditQZ::ClientRect() const
{
  // A border of 2 turns a 100x50 widget into a 96x46 area at (2,2).
  const int b = FBorderStyle == bsSingle ? FBorderWidth : 0;
  return rect().adjusted(b, b, -b, -b);
}

QRect TEditQZ::EditorClientRect() const
{
  QRect result = ClientRect();
  // isHidden tells whether the bar itself was hidden, so it is right before the editor is on
  // screen; isVisible would be false until then.
  if (!FVertScrollBar->isHidden()) {
    result.setRight(result.right() - FVertScrollBar->width());
  }
  if (!FHorzScrollBar->isHidden()) {
    result.setBottom(result.bottom() - FHorzScrollBar->height());
  }
  return result;
}

QRect TEditQZ::EditorTextRect() const
{
  // The innermost rectangle: the widget less border, bars and contents margins. Wrapping, the
  // visible line count and mouse conversion all measure from it.
  return EditorClientRect().marginsRemoved(contentsMargins());
}

int TEditQZ::TextWidth() const
{
  return EditorTextRect().width();
}

int TEditQZ::TextTop() const
{
  return FStringListAttr->TextTop(EditorTextRect(), FVisibleLineCount, FVerticalAlignment);
}

int TEditQZ::LineStart(int LineIndex) const
{
  const TCharAttrArray* line = FStringListAttr->GetStrings(LineIndex);
  if (!line) {
    return FOffsetX;
  }
  // Only centred and right-aligned lines depend on the widest line.
  const int maxWidth = FAlignment == taLeftJustify ? 0 : FStringListAttr->MaxWidth();
  return TStringListAttr::GetOffsetXForLine(FOffsetX, maxWidth, TextWidth(), line->Width(), FAlignment);
}

// Gives the top left corner of a caret place in widget pixels. MouseToCursor adds up the same
// offsets the other way, so a change in one needs the same change in the other.
void TEditQZ::CursorToMouse(int CursorX, int CursorY, int& X, int& Y) const
{
  const TCharAttrArray* line = FStringListAttr->GetStrings(CursorY);
  X = (line ? line->GetXFromCharPos(CursorX) : 0) + EditorTextRect().left() + LineStart(CursorY);
  Y = TextTop() + (CursorY - FFirstVisibleLine) * FStringListAttr->FontHeight();
}

void TEditQZ::MouseToCursor(int X, int Y, int& CursorX, int& CursorY) const
{
  const int top = TextTop();
  const int height = std::max(FStringListAttr->FontHeight(), 1);
  if (Y < top) {
    CursorY = 0;
  } else {
    // The lowest quarter of a line already counts as the next line.
    CursorY = FFirstVisibleLine + RoundEven((Y - top - height / 4.0) / height);
  }
  CursorY = std::clamp(CursorY, 0, LastLine());
  const TCharAttrArray& line = Line(CursorY);
  // The line has to be settled first, since each line has its own start when the text is centred
  // or right-aligned.
  const int column = line.GetCharPosFromX(X - EditorTextRect().left() - LineStart(CursorY));
  CursorX = std::clamp(column, 0, line.Count());
}

// Xb counts from 1: bounds 5 and 8 select columns 4 to 8, four characters. When there is no word
// to look for, the result is empty and Xb and Xe are left untouched.
QString TEditQZ::WordAtXY(int X, int Y, int& Xb, int& Xe, bool Select)
{
  const TCharAttrArray* line = FStringListAttr->GetStrings(Y);
  if (!line || line->Count() == 0 || X < 0 || X > line->Count()) {
    return QString();
  }
  FindWordBounds(*line, X, Xb, Xe);
  if (Select) {
    BeginUpdate();
    SetSelection(Xb - 1, Y, Xe, Y);
    // Forces the notice even when the same word was already selected.
    FSelChange = true;
    EndUpdate();
  }
  return line->GetStringFromPos(Xb - 1, Xe);
}

void TEditQZ::SetFirstVisibleLine(int Value)
{
  BeginUpdate();
  if (Value != FFirstVisibleLine) {
    FFirstVisibleLineChanged = true;
  }
  const int count = FStringListAttr->Count();
  if (Value < 0) {
    Value = 0;
  } else if (Value >= count) {
    Value = std::max(count - 1, 0);
  } else if (Value + FVisibleLineCount > count) {
    // Keeps the last page full: with 100 lines and 10 visible, 95 becomes 90.
    Value = std::max(0, count - FVisibleLineCount);
  }
  FFirstVisibleLine = Value;
  EndUpdate();
  // The bar only has to show the new line; its signal would call this method again.
  const QSignalBlocker blocker(FVertScrollBar);
  FVertScrollBar->setValue(FFirstVisibleLine);
}

void TEditQZ::SetOffsetX(int Value)
{
  if (FWordWrap) {
    return;
  }
  BeginUpdate();
  // A positive offset, or text that fits the view, gives 0, so no gap opens at the left.
  const bool scrollable = Value <= 0 && TextWidth() < FStringListAttr->MaxWidth();
  FOffsetX = scrollable ? Value : 0;
  EndUpdate();
  const QSignalBlocker blocker(FHorzScrollBar);
  FHorzScrollBar->setValue(-FOffsetX);
}

void TEditQZ::ScrollToTop()
{
  SetCaretY(0);
}

void TEditQZ::ScrollToBottom()
{
  SetCaretY(LastLine());
}

void TEditQZ::ScrollToLeft()
{
  // Works as a pressed Home key, so the caret moves too and OnKeyDown is called.
  int key = Qt::Key_Home;
  KeyDown(key, Qt::NoModifier);
}

void TEditQZ::ScrollToRight()
{
  int key = Qt::Key_End;
  KeyDown(key, Qt::NoModifier);
}

void TEditQZ::ActivateEdit()
{
  // Runs after the current event. Only asks the window manager to activate
  // the window; the keyboard is never taken from another program by force.
  QTimer::singleShot(0, this, [this] {
    if (!window()->isActiveWindow()) {
      window()->activateWindow();
    }
    setFocus(Qt::OtherFocusReason);
    update();
  });
}

// --------------------------------------------------------------- scroll bars

void TEditQZ::ComputeVisibleLineCount()
{
  // Counts whole lines, at least one: 100 pixels with a line height of 16 give 6. The inner limit
  // prevents a division by zero.
  FVisibleLineCount = std::max(EditorTextRect().height() / std::max(FStringListAttr->FontHeight(), 1), 1);
}

void TEditQZ::PlaceScrollBars()
{
  const QRect client = ClientRect();
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const bool vertical = !FVertScrollBar->isHidden();
  const bool horizontal = !FHorzScrollBar->isHidden();
  // QRect::right() is the last column inside, hence the + 1. When both bars show, each stops short
  // of the corner, which paintEvent fills.
  FVertScrollBar->setGeometry(client.right() + 1 - extent, client.top(), extent,
                              client.height() - (horizontal ? extent : 0));
  FHorzScrollBar->setGeometry(client.left(), client.bottom() + 1 - extent, client.width() - (vertical ? extent : 0),
                              extent);
}

void TEditQZ::UpdateScrollBars()
{
  FUpdatingScrollBars = true;
  const bool vertical = FScrollBars == ssVertical || FScrollBars == ssBoth;
  const bool horizontal = (FScrollBars == ssHorizontal || FScrollBars == ssBoth) && !FWordWrap;
  // Every appended line comes here; the bars move only when one of them
  // comes or goes (resizing, the border and the style place them too).
  if (vertical == FVertScrollBar->isHidden() || horizontal == FHorzScrollBar->isHidden()) {
    FVertScrollBar->setVisible(vertical);
    FHorzScrollBar->setVisible(horizontal);
    PlaceScrollBars();
  }
  // Counted after the bars are placed, because a horizontal bar takes height from the text.
  ComputeVisibleLineCount();
  const int count = FStringListAttr->Count();
  if (!FVertScrollBar->isHidden()) {
    const bool scrollable = FVisibleLineCount < count;
    FVertScrollBar->setEnabled(scrollable);
    // With 100 lines and 10 visible the range is 0 to 90, the same highest first line that
    // SetFirstVisibleLine allows for a full page.
    FVertScrollBar->setRange(0, scrollable ? count - FVisibleLineCount : 0);
    FVertScrollBar->setPageStep(FVisibleLineCount);
    FVertScrollBar->setValue(FFirstVisibleLine);
  }
  if (!FHorzScrollBar->isHidden()) {
    const int widest = FStringListAttr->MaxWidth();
    const int width = TextWidth();
    const bool scrollable = width < widest;
    FHorzScrollBar->setEnabled(scrollable);
    FHorzScrollBar->setRange(0, scrollable ? widest - width + 1 : 0);
    FHorzScrollBar->setPageStep(std::max(width, 1));
    FHorzScrollBar->setValue(-FOffsetX);
  }
  FUpdatingScrollBars = false;
  update();
}

// ------------------------------------------------------------ painting, events

void TEditQZ::DrawFrame(QPainter& Painter) const
{
  if (FBorderStyle == bsNone) {
    return;
  }
  const QRect r = rect();
  if (FCtl3D) {
    // A sunken frame: dark edges top and left, light edges bottom and right.
    const auto edge = [&](int Inset, const QColor& TopLeft, const QColor& BottomRight) {
      const QRect e = r.adjusted(Inset, Inset, -Inset, -Inset);
      Painter.setPen(TopLeft);
      Painter.drawLine(e.topLeft(), e.topRight());
      Painter.drawLine(e.topLeft(), e.bottomLeft());
      Painter.setPen(BottomRight);
      Painter.drawLine(e.bottomLeft(), e.bottomRight());
      Painter.drawLine(e.topRight(), e.bottomRight());
    };
    edge(0, QColor(128, 128, 128), Qt::white);
    edge(1, Qt::black, QColor(0xD0, 0xD0, 0xD0));
    return;
  }
  if (FBorderWidth > 0) {
    // Fills the whole widget; the text image and bars are painted over the middle, so only the
    // border stays visible.
    Painter.fillRect(r, FBorderColor);
  }
}

bool TEditQZ::CaretInView() const
{
  if (FCaretY < FFirstVisibleLine || FCaretY > FFirstVisibleLine + FVisibleLineCount - 1) {
    return false;
  }
  const TCharAttrArray& line = Line(FCaretY);
  // The + 1 admits the place behind the last visible character, where the caret stands at the end
  // of a line.
  return FCaretX >= line.FirstVisibleIndex && FCaretX <= line.LastVisibleIndex + 1;
}

void TEditQZ::paintEvent(QPaintEvent*)
{
  // The text may be half changed here. The outermost EndUpdate asks for another paint.
  if (FLockUpdate > 0) {
    return;
  }
  QPainter painter(this);
  DrawFrame(painter);
  if (!FVertScrollBar->isHidden() && !FHorzScrollBar->isHidden()) {
    painter.fillRect(QRect(FVertScrollBar->x(), FHorzScrollBar->y(), FVertScrollBar->width(), FHorzScrollBar->height()),
                     palette().window());
  }
  const QRect client = EditorClientRect();
  if (client.isEmpty()) {
    return;
  }
  // The image is kept between paints and made anew only when the area changes size.
  if (FLineBitmap.size() != client.size()) {
    FLineBitmap = QImage(client.size(), QImage::Format_RGB32);
  }
  FLineBitmap.fill(FCanvas.BrushColor);
  {
    // The inner block ends this painter before OverShadow writes to the pixels and the image is
    // drawn. The image starts at the client corner, hence the shifted text rectangle.
    QPainter bitmap(&FLineBitmap);
    FStringListAttr->DrawStrings(bitmap, EditorTextRect().translated(-client.topLeft()), FFirstVisibleLine, FOffsetX,
                                 FSelStartX, FSelStartY, FSelEndX, FSelEndY, FAlignment, FVerticalAlignment);
  }
  if (FOverShadowNotActive && !hasFocus()) {
    OverShadow(FLineBitmap);
  }
  painter.drawImage(client.topLeft(), FLineBitmap);
  // Drawn on the widget after the image, so the shading does not darken it.
  if (FCaretVisible && FCaretBlinkOn && CaretInView()) {
    int x = 0;
    int y = 0;
    CursorToMouse(FCaretX, FCaretY, x, y);
    painter.fillRect(QRect(x, y, 2, FStringListAttr->FontHeight()), QColor::fromRgb(FCanvas.FontColor));
  }
}

void TEditQZ::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  PlaceScrollBars();
  BeginUpdate();
  ComputeVisibleLineCount();
  // Caret and selection are saved as text positions because wrapping to the new width changes
  // lines and columns.
  const int caret = TextPosition();
  const bool selected = HasSelection();
  const int selStart = SelStart();
  const int selEnd = SelEnd();
  if (FWordWrap && TextWidth() > 0) {
    JoinAllTextLines(*FStringListAttr);
    WrapTextLines(*FStringListAttr, 0, LastLine(), TextWidth());
  }
  SetTextPosition(caret);
  // Restored after the caret, since SetTextPosition collapses the selection.
  if (selected) {
    SetSelStart(selStart);
    SetSelEnd(selEnd);
  }
  EndUpdate();
  UpdateScrollBars();
}

// The order matters: the canvas and lines need the new metrics, and the visible line count needs
// the line height that results from them.
void TEditQZ::ApplyFontChange()
{
  BeginUpdate();
  FMetrics->SetFont(font());
  FCanvas.SetMetrics(FMetrics.get());
  FCanvas.FontStyles = StylesOf(font());
  FStringListAttr->FontChanged(FCharCase);
  ComputeVisibleLineCount();
  RecreateCaret();
  EndUpdate();
}

void TEditQZ::changeEvent(QEvent* Event)
{
  QWidget::changeEvent(Event);
  // The pointer tests here and below cover events that arrive before the constructor has made
  // these members.
  if (Event->type() == QEvent::FontChange && FStringListAttr) {
    ApplyFontChange();
  } else if (Event->type() == QEvent::StyleChange && FVertScrollBar) {
    PlaceScrollBars();
  }
}

void TEditQZ::RecreateCaret()
{
  FCaretVisible = FShowCaret && hasFocus();
  FCaretBlinkOn = true;
  const int flash = QApplication::cursorFlashTime();
  if (FCaretVisible && flash > 0) {
    // The flash time covers one on and one off phase, so 1000 ms means a switch every 500 ms. With
    // 0 or less the caret stays on without blinking.
    FCaretTimer.start(flash / 2);
  } else {
    FCaretTimer.stop();
  }
  update();
}

void TEditQZ::MouseDown(QMouseEvent* Event, bool DoubleClick)
{
  if (!hasFocus()) {
    setFocus(Qt::MouseFocusReason);
  }
  RecreateCaret();
  int column = 0;
  int line = 0;
  const QPoint position = Event->position().toPoint();
  MouseToCursor(position.x(), position.y(), column, line);
  // A double click selects the word and does not set FMouseCaptured, so moving the mouse
  // afterwards does not change that selection.
  if (DoubleClick) {
    int begin = 0;
    int end = 0;
    WordAtXY(column, line, begin, end, true);
  } else {
    // A right click inside the selection leaves it alone; elsewhere it moves the caret like a left
    // click.
    const bool keepSelection = Event->button() == Qt::RightButton && HasSelection() &&
                               FStringListAttr->IsPosInRec(column, line, FSelStartX, FSelStartY, FSelEndX, FSelEndY);
    if (!keepSelection) {
      // Kept so that a pop-up menu can act on the selection.
      FMouseCaptured = true;
      BeginUpdate();
      SetCaretXY({column, line});
      ClearSelection();
      EndUpdate();
    }
  }
  if (OnMouseDown) {
    OnMouseDown(this, Event);
  }
}

void TEditQZ::mousePressEvent(QMouseEvent* Event)
{
  MouseDown(Event, false);
}

void TEditQZ::mouseDoubleClickEvent(QMouseEvent* Event)
{
  MouseDown(Event, true);
}

void TEditQZ::mouseMoveEvent(QMouseEvent* Event)
{
  if (FMouseCaptured && Event->buttons().testFlag(Qt::LeftButton)) {
    int column = 0;
    int line = 0;
    const QPoint position = Event->position().toPoint();
    MouseToCursor(position.x(), position.y(), column, line);
    BeginUpdate();
    // SetCaretXY would overwrite the anchor. As it also scrolls, dragging beyond the visible lines
    // brings more text into view.
    const int anchorX = FSelStartX;
    const int anchorY = FSelStartY;
    SetCaretXY({column, line});
    SetSelection(anchorX, anchorY, FCaretX, FCaretY);
    EndUpdate();
  }
  if (OnMouseMove) {
    OnMouseMove(this, Event);
  }
}

void TEditQZ::mouseReleaseEvent(QMouseEvent* Event)
{
  FMouseCaptured = false;
  if (FCopyAfterSelect && Event->button() == Qt::LeftButton && HasSelection()) {
    CopyToClipboard();
  }
  if (OnMouseUp) {
    OnMouseUp(this, Event);
  }
}

void TEditQZ::wheelEvent(QWheelEvent* Event)
{
  const int delta = Event->angleDelta().y();
  if (delta != 0) {
    BeginUpdate();
    // Three lines per wheel event whatever the size of delta, and the caret stays on its line,
    // possibly out of view.
    SetFirstVisibleLine(FFirstVisibleLine + (delta < 0 ? 3 : -3));
    EndUpdate();
  }
  Event->accept();
}

void TEditQZ::focusInEvent(QFocusEvent* Event)
{
  QWidget::focusInEvent(Event);
  RecreateCaret();
}

void TEditQZ::focusOutEvent(QFocusEvent* Event)
{
  // A pop-up menu taking the focus must still find the selection to act on.
  if (Event->reason() != Qt::PopupFocusReason) {
    ClearSelection();
  }
  FCaretVisible = false;
  FCaretTimer.stop();
  update();
  QWidget::focusOutEvent(Event);
}

// Adds "Font" and "Color" as properties that are read and written through functions. Each cast
// relies on the entry being used with a TEditQZ, the class it is registered for.
void RegisterEditQZProperties()
{
  RegisterVirtualProperty({&TEditQZ::staticMetaObject, QStringLiteral("Font"), pkClass,
                           [](const QObject* Object) {
                             const auto* edit = static_cast<const TEditQZ*>(Object);
                             return QVariant::fromValue(FontFromQFont(edit->font(), QColorToColor(edit->FontColor())));
                           },
                           [](QObject* Object, const QVariant& Value) {
                             auto* edit = static_cast<TEditQZ*>(Object);
                             const TFontQZ font = Value.value<TFontQZ>();
                             edit->setFont(FontToQFont(font));
                             // The font value carries the text colour as well, which QFont cannot
                             // hold, so it is set separately.
                             edit->SetFontColor(ColorToQColor(font.Color));
                             return true;
                           }});
  RegisterVirtualProperty(
      {&TEditQZ::staticMetaObject, QStringLiteral("Color"), pkInteger,
       [](const QObject* Object) { return QVariant(int(QColorToColor(static_cast<const TEditQZ*>(Object)->Color()))); },
       [](QObject* Object, const QVariant& Value) {
         static_cast<TEditQZ*>(Object)->SetColor(ColorToQColor(TColor(Value.toInt())));
         return true;
       }});
}
