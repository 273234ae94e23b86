#pragma once
// The system's own text control: coloured, wrapped, scrolling text with a
// caret, a selection and a read-only prefix, for the entry fields and the
// cluster, digital-mode, CW and message panes. Keeps its text as attributed
// lines (controls/StringListAttr.h) and paints through an off-screen image.
// Main thread only; worker threads hand text to the owning window, which calls
// AddString or AddLine. Notices are batched between BeginUpdate and EndUpdate.

#include "controls/StringListAttr.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollBar;

// Darkens every colour channel of a 32-bit image by 48, not below 0: how an
// inactive field is shaded.
void OverShadow(QImage& Image);

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TBorderStyle { bsNone, bsSingle };

class TEditQZ : public QWidget {
  Q_OBJECT
public:
  // A (column, line) position.
  struct TCaretCoord {
    int Char = 0;
    int Line = 0;
  };
  using TNotifyEvent = std::function<void(TEditQZ* Sender)>;
  using TOnChangeLine = std::function<void(TEditQZ* Sender, int Index)>;
  using TOnPasteFromClipboard = std::function<void(TEditQZ* Sender, const QString& S)>;
  // Key is a Qt key code; a handler may change it or clear it to 0.
  using TKeyEvent = std::function<void(TEditQZ* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
  using TKeyPressEvent = std::function<void(TEditQZ* Sender, QChar& Key)>;
  using TMouseEvent = std::function<void(TEditQZ* Sender, QMouseEvent* Event)>;

  explicit TEditQZ(QWidget* Parent = nullptr);
  ~TEditQZ() override;

  TNotifyEvent OnChange;
  TOnChangeLine OnChangeLine;
  TNotifyEvent OnChangeSelect;
  TOnPasteFromClipboard OnPasteFromClipboard;
  TNotifyEvent OnFirstVisibleLineChange;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // Data of the owner; never read by the control.
  int Tags = 0;
  // Writing ReadOnlyPos moves a caret that lies in the read-only part behind it.
  bool CursorAftertReadOnlyPos = false;

  TStringListAttr& StringListAttr() { return *FStringListAttr; }
  const TStringListAttr& StringListAttr() const { return *FStringListAttr; }

  // Update lock: notices wait and painting stops until the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  void ChangeLine(int Index);

  // Whole text and lines.
  QString Text() const;
  void SetText(const QString& Value);
  void ClearAll();
  QString GetStrings(int Value) const;
  void SetStrings(int Value, const QString& S);
  void AddLine(const QString& S);
  void InsertLine(int LineIndex, const QString& S);
  void DeleteLine(int LineIndex);
  void AddString(const QString& S, bool SetCursorPos = false);
  void AddString(const QString& S, const QColor& FontColor, const QColor& BkColor, TFontStyles FontStyles,
                 bool SetCursorPos = false);
  void InsertString(const QString& S, int StartX, int StartY, int EndX, int EndY, bool CheckreadOnlyPos,
                    bool SetCursorPos);
  void InsertStringPos(const QString& S, int StartPos, int EndPos, bool CheckreadOnlyPos, bool SetCursorPos);
  void SetFontXY(int XBegin, int YBegin, int XEnd, int YEnd, const QColor& FontColor, const QColor& BkColor,
                 TFontStyles FontStyles);
  void SetFontForLine(int Line, const QColor& FontColor, const QColor& BkColor, TFontStyles FontStyles);

  // Caret.
  TCaretCoord CaretXY() const { return {FCaretX, FCaretY}; }
  void SetCaretXY(TCaretCoord Value);
  int CaretX() const { return FCaretX; }
  int CaretY() const { return FCaretY; }
  void SetCaretX(int Value) { SetCaretXY({Value, FCaretY}); }
  void SetCaretY(int Value) { SetCaretXY({FCaretX, Value}); }
  int TextPosition() const;
  void SetTextPosition(int Value);

  // Selection: the start is the anchor, the end moves with the caret.
  int SelStartX() const { return FSelStartX; }
  int SelStartY() const { return FSelStartY; }
  int SelEndX() const { return FSelEndX; }
  int SelEndY() const { return FSelEndY; }
  void SetSelStartX(int Value);
  void SetSelStartY(int Value);
  void SetSelEndX(int Value);
  void SetSelEndY(int Value);
  int SelStart() const;
  int SelEnd() const;
  void SetSelStart(int Value);
  void SetSelEnd(int Value);
  QString SelText() const;
  int SelLength() const;
  void SetSelLength(int Value);
  void SelectAll();
  void ClearSelection();

  // Clipboard; the control binds no clipboard keys itself.
  void CopyToClipboard();
  void PasteFromClipboard();
  void CutToClipboard();

  // Keyboard handling as the key events run it; public so that owners can
  // forward keys.
  void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
  void KeyPress(QChar& Key);
  void KeyUp(int& Key, Qt::KeyboardModifiers Shift);

  // Properties.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  int ReadOnlyPos() const { return FReadOnlyPos; }
  void SetReadOnlyPos(int Value);
  QColor Color() const { return QColor::fromRgb(FCanvas.BrushColor); }
  void SetColor(const QColor& Value);
  QColor FontColor() const { return QColor::fromRgb(FCanvas.FontColor); }
  void SetFontColor(const QColor& Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  int MaxCount() const { return FMaxCount; }
  void SetMaxCount(int Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  bool CopyAfterSelect() const { return FCopyAfterSelect; }
  void SetCopyAfterSelect(bool Value) { FCopyAfterSelect = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool OverShadowNotActive() const { return FOverShadowNotActive; }
  void SetOverShadowNotActive(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool ShowCaret() const { return FShowCaret; }
  void SetShowCaret(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  QColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(const QColor& Value);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);

  // Display and scrolling.
  int VisibleLineCount() const { return FVisibleLineCount; }
  int FirstVisibleLine() const { return FFirstVisibleLine; }
  void SetFirstVisibleLine(int Value);
  int OffsetX() const { return FOffsetX; }
  void SetOffsetX(int Value);
  QRect ClientRect() const;
  QRect EditorClientRect() const;
  QRect EditorTextRect() const;
  void CursorToMouse(int CursorX, int CursorY, int& X, int& Y) const;
  void MouseToCursor(int X, int Y, int& CursorX, int& CursorY) const;
  QString WordAtXY(int X, int Y, int& Xb, int& Xe, bool Select);
  void ScrollToTop();
  void ScrollToBottom();
  void ScrollToLeft();
  void ScrollToRight();
  // Asks for the keyboard focus once the current event is done; the window
  // manager decides whether the window comes to the front.
  void ActivateEdit();

  QScrollBar* VertScrollBar() const { return FVertScrollBar; }
  QScrollBar* HorzScrollBar() const { return FHorzScrollBar; }

protected:
  bool event(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;

private:
  TCharAttrArray& Line(int Index) const { return *FStringListAttr->List()[Index]; }
  int LastLine() const { return FStringListAttr->Count() - 1; }
  int TextLength() const;
  bool IsEditable(int TextPos) const;
  bool HasSelection() const;
  QString PrepareText(const QString& S, int Room) const;
  void SetSelection(int StartX, int StartY, int EndX, int EndY);
  void CollapseSelectionSilently();
  void DoDeleteLine(int LineIndex);
  void ApplyMaxCount();
  int FollowCaretX(int Column, int LineIndex) const;
  int InsertPieces(const QStringList& Pieces, bool EndsWithBreak, int StartX, int StartY, TCaretCoord& Target);
  void RelayParagraph(int StartLine, int LastWritten, TCaretCoord& Target);

  // Column and line moves of the arrow keys.
  void LineMove(int Delta, bool Shift);
  void ColumnMove(int Column, bool Shift);
  void SelectCharBefore();
  void SelectCharAt();
  void DeleteSelection();
  void SplitLineAtCaret();

  // Word wrap.
  int TextWidth() const;
  void SplitLongLines();

  // Display.
  int TextTop() const;
  int LineStart(int LineIndex) const;
  void ComputeVisibleLineCount();
  void UpdateScrollBars();
  void PlaceScrollBars();
  void ApplyFontChange();
  void DrawFrame(QPainter& Painter) const;
  bool CaretInView() const;
  void RecreateCaret();
  void MouseDown(QMouseEvent* Event, bool DoubleClick);

  std::unique_ptr<TFontCharMetrics> FMetrics;
  TCharCanvas FCanvas;
  std::unique_ptr<TStringListAttr> FStringListAttr;
  int FLockUpdate = 0;
  bool FLineChanged = false;
  bool FFirstVisibleLineChanged = false;
  int FOffsetX = 0;
  int FSelStartX = 0;
  int FSelStartY = 0;
  int FSelEndX = 0;
  int FSelEndY = 0;
  bool FSelChange = false;
  int FCaretX = 0;
  int FCaretY = 0;
  int FFirstVisibleLine = 0;
  int FVisibleLineCount = 1;
  bool FShowCaret = true;
  bool FCaretVisible = false;
  bool FCaretBlinkOn = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
  bool FWordWrap = false;
  bool FOverShadowNotActive = false;
  TAlignment FAlignment = taLeftJustify;
  TVerticalAlignment FVerticalAlignment = taAlignTop;
  int FMaxLength = 0;
  int FMaxCount = 0;
  TEditCharCase FCharCase = ecNormal;
  bool FCopyAfterSelect = false;
  bool FReadOnly = false;
  int FReadOnlyPos = 0;
  TBorderStyle FBorderStyle = bsSingle;
  int FBorderWidth = 1;
  QColor FBorderColor = QColor(128, 128, 128);
  bool FCtl3D = false;
  TScrollStyle FScrollBars = ssNone;
  QScrollBar* FVertScrollBar = nullptr;
  QScrollBar* FHorzScrollBar = nullptr;
  bool FUpdatingScrollBars = false;
  bool FMouseCaptured = false;
  QImage FLineBitmap;
  QTimer FCaretTimer;
};

// The text control's own font with its colour and its background colour as
// the settings names "Font" and "Color", which windows keep with their
// state. Called once at start-up after RegisterWidgetProperties.
void RegisterEditQZProperties();
