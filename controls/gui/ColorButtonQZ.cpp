/*
 * Paints a push button by hand from stored colours, a picture and a caption, and fills a panel
 * with a grid of such buttons. Button setters store a value and ask for a repaint; paintEvent then
 * draws frame and face, picture, caption and an optional handler's additions in that order.
 * Pressing one button of a group releases its siblings under the same parent. The grid object
 * deletes its own buttons, listens to the panel through an event filter and lays the grid out
 * again when the panel changes size, so it must be destroyed before that panel.
 */
#include "controls/gui/ColorButtonQZ.h"

#include <qdrawutil.h>
#include <QBitmap>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

// ---- TColorButtonQZ

TColorButtonQZ::TColorButtonQZ(QWidget* Parent) : QPushButton(Parent)
{
  setAttribute(Qt::WA_Hover);
}

template <class T>
void TColorButtonQZ::Store(T& Field, const T& Value)
{
  if (Field == Value) {
    return;
  }
  Field = Value;
  update();
}

// The early return skips a repaint and a second release when nothing changes. Releasing siblings
// calls this with false, which does not come back to ReleaseGroup, so the calls end after one
// level.
void TColorButtonQZ::SetDown(bool Value)
{
  if (FDown == Value) {
    return;
  }
  if (FGroupIndex != 0 && Value) {
    ReleaseGroup();
  }
  FDown = Value;
  update();
}

// Direct children of the same parent count as siblings, so equal group numbers under different
// parents do not affect each other.
void TColorButtonQZ::ReleaseGroup()
{
  if (parentWidget() == nullptr) {
    return;
  }
  const auto siblings = parentWidget()->findChildren<TColorButtonQZ*>(Qt::FindDirectChildrenOnly);
  for (TColorButtonQZ* sibling : siblings) {
    if (sibling != this && sibling->FGroupIndex == FGroupIndex) {
      sibling->SetDown(false);
    }
  }
}

void TColorButtonQZ::SetSelectFocused(bool Value)
{
  Store(FSelectFocused, Value);
}

void TColorButtonQZ::SetColor(TColor Value)
{
  Store(FColor, Value);
}

void TColorButtonQZ::SetColorDown(TColor Value)
{
  Store(FColorDown, Value);
}

void TColorButtonQZ::SetOnMouseColor(TColor Value)
{
  Store(FOnMouseColor, Value);
}

void TColorButtonQZ::SetPicture(const QPixmap& Value)
{
  // QPixmap has no equality operator, so this cannot go through Store and repaints on each call.
  FPicture = Value;
  update();
}

void TColorButtonQZ::SetStretchPicture(bool Value)
{
  Store(FStretchPicture, Value);
}

void TColorButtonQZ::SetPictureLayout(TPictureLayout Value)
{
  Store(FPictureLayout, Value);
}

void TColorButtonQZ::SetCaptionLayout(TCaptionLayout Value)
{
  Store(FCaptionLayout, Value);
}

void TColorButtonQZ::SetTransparent(bool Value)
{
  Store(FTransparent, Value);
}

void TColorButtonQZ::SetTransparentColor(TColor Value)
{
  Store(FTransparentColor, Value);
}

void TColorButtonQZ::SetFrame3D(bool Value)
{
  Store(FFrame3D, Value);
}

void TColorButtonQZ::SetFramed(bool Value)
{
  Store(FFramed, Value);
}

void TColorButtonQZ::enterEvent(QEnterEvent* Event)
{
  FOnMouse = true;
  update();
  QPushButton::enterEvent(Event);
}

void TColorButtonQZ::leaveEvent(QEvent* Event)
{
  FOnMouse = false;
  update();
  QPushButton::leaveEvent(Event);
}

void TColorButtonQZ::changeEvent(QEvent* Event)
{
  if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::FontChange) {
    update();
  }
  QPushButton::changeEvent(Event);
}

// odSelected reports Qt's live press, not FDown. The flags add up: a disabled default button gives
// 0x4 | 0x20 = 0x24.
unsigned TColorButtonQZ::ItemState() const
{
  unsigned state = 0;
  if (isDown()) {
    state |= odSelected;
  }
  if (!isEnabled()) {
    state |= odDisabled;
  }
  if (hasFocus()) {
    state |= odFocus;
  }
  if (isDefault()) {
    state |= odDefault;
  }
  return state;
}

TColor TColorButtonQZ::FaceColor(bool Pressed) const
{
  if (Pressed) {
    return FColorDown;
  }
  return FOnMouse ? FOnMouseColor : FColor;
}

// Returns the face left inside the frame. As x, y, width, height, a focused 80x24 button goes from
// (0,0,80,24) to (1,1,78,22) inside the focus line, (2,2,76,20) inside the outer line and
// (4,4,72,16) for the face.
QRect TColorButtonQZ::DrawFrame3D(QPainter& Canvas, QRect R, bool Pressed)
{
  const QColor frame = ColorToQColor(clWindowFrame);
  if (FSelectFocused && (isDefault() || hasFocus())) {
    qDrawPlainRect(&Canvas, R, frame);
    R.adjust(1, 1, -1, -1);
  }
  if (!Pressed) {
    if (FFramed) {
      qDrawPlainRect(&Canvas, R, frame);
    }
    // The inset is made with or without FFramed, so the face keeps its size when the outer line is
    // switched.
    R.adjust(1, 1, -1, -1);
    qDrawWinButton(&Canvas, R, palette(), false);
  } else {
    qDrawPlainRect(&Canvas, R, ColorToQColor(clBtnShadow));
    R.adjust(1, 1, -1, -1);
    qDrawWinButton(&Canvas, R, palette(), true);
  }
  // The system's push-button frame is two pixels wide.
  R.adjust(2, 2, -2, -2);
  if (Pressed) {
    R.translate(1, 1);
  }
  Canvas.fillRect(R, ColorToQColor(FaceColor(Pressed)));
  return R;
}

QRect TColorButtonQZ::DrawFrameFlat(QPainter& Canvas, QRect R, bool Pressed)
{
  if (FSelectFocused && (hasFocus() || isDefault())) {
    qDrawPlainRect(&Canvas, R, ColorToQColor(clGray));
    R.adjust(1, 1, -1, -1);
  }
  const QBrush face(ColorToQColor(FaceColor(Pressed)));
  // The brush makes this call fill the inside as well as draw the line, so no separate fill
  // follows as in DrawFrame3D.
  qDrawPlainRect(&Canvas, R, ColorToQColor(clBtnShadow), 1, &face);
  R.adjust(1, 1, -1, -1);
  if (Pressed) {
    R.translate(1, 1);
  }
  return R;
}

void TColorButtonQZ::DrawPicture(QPainter& Canvas, const QRect& R)
{
  if (FPicture.isNull()) {
    return;
  }
  // Masking works on a copy, so FPicture keeps its pixels and a later change of the transparent
  // colour starts from the full picture.
  QPixmap picture = FPicture;
  if (FTransparent) {
    picture.setMask(picture.createMaskFromColor(ColorToQColor(FTransparentColor), Qt::MaskInColor));
  }
  if (FStretchPicture) {
    Canvas.drawPixmap(R, picture);
    return;
  }
  // Placed from the whole button's size, not from R, so an unstretched picture stays put while the
  // button is pressed.
  Canvas.drawPixmap(PicturePosition(FPictureLayout, width(), height(), picture.width(), picture.height()), picture);
}

void TColorButtonQZ::DrawCaption(QPainter& Canvas, const QRect& R)
{
  if (!isEnabled()) {
    // Greyed, centred in the face.
    Canvas.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
    Canvas.drawText(R, Qt::AlignCenter | Qt::TextSingleLine, text());
    return;
  }
  // Indexed by FCaptionLayout, so the entries must stay in the order of the enumeration's values.
  static constexpr Qt::Alignment cAlign[] = {Qt::AlignCenter,                      // ClCenter
                                             Qt::AlignHCenter | Qt::AlignTop,      // ClTop
                                             Qt::AlignLeft | Qt::AlignVCenter,     // ClLeft
                                             Qt::AlignRight | Qt::AlignVCenter,    // ClRight
                                             Qt::AlignHCenter | Qt::AlignBottom};  // ClBottom
  Canvas.setPen(palette().color(QPalette::ButtonText));
  Canvas.drawText(R, cAlign[FCaptionLayout] | Qt::TextSingleLine, text());
}

void TColorButtonQZ::paintEvent(QPaintEvent*)
{
  QPainter canvas(this);
  const bool pressed = FDown || isDown();
  const QRect item = rect();
  const QRect face = FFrame3D ? DrawFrame3D(canvas, item, pressed) : DrawFrameFlat(canvas, item, pressed);
  DrawPicture(canvas, face);
  DrawCaption(canvas, face);
  // Called after the picture and caption so that the handler can draw over them.
  if (OnDrawButton) {
    OnDrawButton(this, canvas, face, ItemState());
  }
  if (FSelectFocused && isDefault() && hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = item.adjusted(4, 4, -4, -4);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &canvas, this);
  }
}

// ---- TColorButtonsQZ

TColorButtonsQZ::TColorButtonsQZ(QWidget* AOwner) : FOwner(AOwner) {}

TColorButtonsQZ::~TColorButtonsQZ()
{
  FreeButtons();
}

// Replaces an earlier grid. With 12 rows and VisibleRow 5 the buttons go into a scroll area; with
// VisibleRow 12 or more they sit directly on the panel.
void TColorButtonsQZ::CreateButtons(int Columns, int Rows, int VisibleRow, int GroupCount, TClickHandler OnClick,
                                    TMouseDownHandler OnMouseDown)
{
  FreeButtons();
  FColumns = Columns;
  FRows = Rows;
  FGroupCount = GroupCount;
  QWidget* container = FOwner;
  if (VisibleRow < Rows) {
    FVisibleRow = VisibleRow;
    FScrollBox = new QScrollArea(FOwner);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScrollBox->setWidget(new QWidget);
    FScrollBox->show();
    container = FScrollBox->widget();
  } else {
    FVisibleRow = Rows;
  }
  FButtons.assign(Rows, std::vector<TColorButtonQZ*>(Columns, nullptr));
  for (auto& row : FButtons) {
    for (TColorButtonQZ*& button : row) {
      button = new TColorButtonQZ(container);
      if (OnClick) {
        // The button is also the connection's context, so deleting it drops the handler. OnClick
        // is copied into each connection.
        QObject::connect(button, &QPushButton::clicked, button, [OnClick, button] { OnClick(button); });
      }
      if (OnMouseDown) {
        button->installEventFilter(this);
      }
      button->show();
    }
  }
  FMouseDown = std::move(OnMouseDown);
  FOwner->installEventFilter(this);
  LayoutButtons();
}

// Also runs on an empty grid, before the first CreateButtons. The buttons go before the scroll
// area, whose content widget is their parent and would otherwise delete them first.
void TColorButtonsQZ::FreeButtons()
{
  FOwner->removeEventFilter(this);
  for (auto& row : FButtons) {
    for (TColorButtonQZ* button : row) {
      button->setParent(nullptr);
      delete button;
    }
  }
  FButtons.clear();
  delete FScrollBox;
  FScrollBox = nullptr;
}

TColorButtonQZ* TColorButtonsQZ::GetButton(int Col, int Row) const
{
  // FButtons.size() is tested rather than FRows, because FreeButtons empties the list but leaves
  // FRows and FColumns as they were.
  if (Row < 0 || Row >= static_cast<int>(FButtons.size()) || Col < 0 || Col >= FColumns) {
    return nullptr;
  }
  return FButtons[Row][Col];
}

TColorButtonQZ* TColorButtonsQZ::GetButton(int Index) const
{
  // Rules out a division by zero before a grid exists. With 4 columns, index 6 gives column 2, row
  // 1.
  if (FColumns <= 0 || Index < 0) {
    return nullptr;
  }
  return GetButton(Index % FColumns, Index / FColumns);
}

TColorButtonQZ* TColorButtonsQZ::ButtonByName(const QString& Name) const
{
  for (const auto& row : FButtons) {
    for (TColorButtonQZ* button : row) {
      if (button->objectName() == Name) {
        return button;
      }
    }
  }
  return nullptr;
}

bool TColorButtonsQZ::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == FOwner && Event->type() == QEvent::Resize) {
    LayoutButtons();
  } else if (Event->type() == QEvent::MouseButtonPress && FMouseDown) {
    auto* button = qobject_cast<TColorButtonQZ*>(Watched);
    if (button != nullptr) {
      FMouseDown(button, static_cast<QMouseEvent*>(Event));
    }
  }
  // False lets the event go on to the panel or button, so presses and clicks keep their normal
  // effect.
  return false;
}

void TColorButtonsQZ::LayoutButtons()
{
  if (FButtons.empty()) {
    return;
  }
  QSize client = FOwner->contentsRect().size();
  if (FScrollBox != nullptr) {
    FScrollBox->setGeometry(FOwner->contentsRect());
    client = FScrollBox->maximumViewportSize();
  }
  const std::vector<QRect> rects =
      ColorButtonsLayout(client.width(), client.height(), FColumns, FRows, FVisibleRow, FGroupCount);
  if (FScrollBox != nullptr) {
    const int rowHeight = ColorButtonsRowHeight(client.height(), FVisibleRow);
    FScrollBox->widget()->resize(client.width(), rowHeight * FRows + 2);
    FScrollBox->verticalScrollBar()->setSingleStep(rowHeight);
    FScrollBox->verticalScrollBar()->setPageStep(rowHeight * FVisibleRow);
  }
  // The rectangles are used row by row, so the list must hold one for each button in that order.
  size_t index = 0;
  for (const auto& row : FButtons) {
    for (TColorButtonQZ* button : row) {
      button->setGeometry(rects[index++]);
    }
  }
}
