#include "controls/gui/CaptionPanelQZ.h"

#include "Utils/gui/FormState.h"
#include "controls/gui/ColorButtonQZ.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <stdexcept>

namespace {

constexpr int BarWidth = 200;
constexpr int BarHeight = 16;
constexpr int IconSize = 16;
constexpr int EndColorLightening = 125;
constexpr int ButtonFontSize = 14;
// The border a window without the system's frame keeps for resizing.
constexpr int ResizeBorder = 4;
// The smallest width of a window's client area beside its bar.
constexpr int MinClientWidth = 120;
const QString ButtonNamePrefix = QStringLiteral("CaptionPanelButton");

// The bar's pictures ("BITMAP_MIN", ...) as pixel patterns, drawn in the
// button text colour.
const char* const BitmapMin[] = {".....", ".....", ".....", "#####", "#####"};
const char* const BitmapMax[] = {"#####", "#####", "#...#", "#...#", "#####"};
const char* const BitmapClose[] = {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"};
const char* const BitmapRestore[] = {"..#####", "..#####", "#####.#", "#####.#", "#...###", "#...#..", "#####.."};

template <size_t Rows>
QPixmap PatternPixmap(const char* const (&Pattern)[Rows])
{
  const int width = static_cast<int>(qstrlen(Pattern[0]));
  QImage image(width, static_cast<int>(Rows), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  const QRgb ink = QApplication::palette().color(QPalette::ButtonText).rgba();
  for (int y = 0; y < static_cast<int>(Rows); ++y) {
    for (int x = 0; x < width; ++x) {
      if (Pattern[y][x] == '#') {
        image.setPixel(x, y, ink);
      }
    }
  }
  return QPixmap::fromImage(image);
}

// Which edges of Form a point in it lies on, within the resize border.
Qt::Edges BorderEdges(const QWidget* Form, const QPoint& Point)
{
  Qt::Edges edges;
  if (Point.x() < ResizeBorder) {
    edges |= Qt::LeftEdge;
  } else if (Point.x() >= Form->width() - ResizeBorder) {
    edges |= Qt::RightEdge;
  }
  if (Point.y() < ResizeBorder) {
    edges |= Qt::TopEdge;
  } else if (Point.y() >= Form->height() - ResizeBorder) {
    edges |= Qt::BottomEdge;
  }
  return edges;
}

Qt::CursorShape EdgeCursor(Qt::Edges Edges)
{
  const bool horizontal = Edges & (Qt::LeftEdge | Qt::RightEdge);
  const bool vertical = Edges & (Qt::TopEdge | Qt::BottomEdge);
  if (horizontal && vertical) {
    const bool mainDiagonal = Edges == (Qt::LeftEdge | Qt::TopEdge) || Edges == (Qt::RightEdge | Qt::BottomEdge);
    return mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
  }
  if (horizontal) {
    return Qt::SizeHorCursor;
  }
  return vertical ? Qt::SizeVerCursor : Qt::ArrowCursor;
}

QColor ToQColor(TColor Color)
{
  return ColorToQColor(Color);
}

TColor LightenedColor(TColor Color)
{
  return QColorToColor(LightenColor(ToQColor(Color), EndColorLightening));
}

}  // namespace

// ---- TColorButtonCollectionItem ---------------------------------------------

TColorButtonCollectionItem::TColorButtonCollectionItem(TColorButtonsCollection* Collection) : FCollection(Collection) {}

int TColorButtonCollectionItem::Index() const
{
  return FCollection->IndexOf(this);
}

TCaptionPanelQZ* TColorButtonCollectionItem::CaptionPanel() const
{
  return FCollection->Owner();
}

void TColorButtonCollectionItem::SetEnabled(bool Value)
{
  FEnabled = Value;
  Changed();
}

void TColorButtonCollectionItem::SetVisible(bool Value)
{
  FVisible = Value;
  Changed();
}

void TColorButtonCollectionItem::SetAlignment(TWndBtnAlignment Value)
{
  FAlignment = Value;
  Changed();
  CaptionPanel()->ArangeButtons();
}

void TColorButtonCollectionItem::SetCaption(const QString& Value)
{
  FCaption = Value;
  Changed();
}

void TColorButtonCollectionItem::SetOnClick(std::function<void()> Value)
{
  FOnClick = std::move(Value);
  Changed();
}

void TColorButtonCollectionItem::Assign(const TColorButtonCollectionItem& Source)
{
  FCommand = Source.FCommand;
  FEnabled = Source.FEnabled;
  FVisible = Source.FVisible;
  FAlignment = Source.FAlignment;
  FCollection = Source.FCollection;
}

void TColorButtonCollectionItem::Click()
{
  if (FOnClick) {
    FOnClick();
  }
}

void TColorButtonCollectionItem::Changed()
{
  const int index = Index();
  if (index >= 0) {
    CaptionPanel()->InvalidateButton(index);
  }
}

// ---- TColorButtonsCollection ------------------------------------------------

TColorButtonsCollection::TColorButtonsCollection(TCaptionPanelQZ* Owner) : FOwner(Owner) {}

int TColorButtonsCollection::IndexOf(const TColorButtonCollectionItem* Item) const
{
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i].get() == Item) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

TColorButtonCollectionItem* TColorButtonsCollection::Add()
{
  FItems.push_back(std::make_unique<TColorButtonCollectionItem>(this));
  Update();
  return FItems.back().get();
}

void TColorButtonsCollection::Delete(int Index)
{
  FItems.erase(FItems.begin() + Index);
  Update();
}

void TColorButtonsCollection::Clear()
{
  FItems.clear();
  Update();
}

void TColorButtonsCollection::EndUpdate()
{
  --FUpdateCount;
  Update();
}

void TColorButtonsCollection::Update()
{
  if (FUpdateCount == 0) {
    FOwner->BuildButtons();
  }
}

// ---- TCaptionPanelQZ: creation ----------------------------------------------

TCaptionPanelQZ::TCaptionPanelQZ(QMainWindow* AOwner, TSetOfWndSysCommand AWinSizeButton)
    : QWidget(AOwner),
      FForm(AOwner),
      FButtons(std::make_unique<TColorButtonsCollection>(this)),
      FColorActiveStart(clActiveCaption),
      FColorActiveEnd(LightenedColor(clActiveCaption)),
      FColorInactiveStart(clInactiveCaption),
      FColorInactiveEnd(LightenedColor(clInactiveCaption)),
      FFontColorActive(clCaptionText),
      FFontColorInactive(clInactiveCaptionText)
{
  setGeometry(0, 0, BarWidth, BarHeight);
  setFixedHeight(BarHeight);
  SetWinSizeButton({wscMinimized, wscMaximizeRestore, wscClose});
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (auto* form = qobject_cast<TCaptionPanelForm*>(AOwner)) {
    form->SetCaptionPanel(this);
  }
  setObjectName(QStringLiteral("CaptionPanel"));
  QFont barFont(QStringLiteral("MS Sans Serif"), 8, QFont::Bold);
  setFont(barFont);
  SetActive(true);
  BuildPopupMenu(AWinSizeButton);
}

TCaptionPanelQZ::~TCaptionPanelQZ()
{
  // The buttons are children of the bar; Qt frees them after this body, when
  // the collection is already gone, so they must not reach it any more.
  qDeleteAll(findChildren<TColorButtonQZ*>(Qt::FindDirectChildrenOnly));
}

QEvent::Type TCaptionPanelQZ::MaximizeRestoreEventType()
{
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void TCaptionPanelQZ::BuildPopupMenu(TSetOfWndSysCommand AWinSizeButton)
{
  FPopupMenu = new QMenu(FForm);
  const TOnTopClick onTopClick = OnTopClickOf(FForm);
  if (FForm->findChild<QAction*>(QStringLiteral("OntopMenu")) != nullptr) {
    QAction* onTop = FPopupMenu->addAction(QStringLiteral("Stay on top"));
    onTop->setObjectName(QStringLiteral("OntopMenuCaptionPanel"));
    onTop->setCheckable(true);
    if (onTopClick) {
      connect(onTop, &QAction::triggered, onTop, [onTop, onTopClick] { onTopClick(onTop); });
    }
    FPopupMenu->addSeparator();
  }
  if (AWinSizeButton.Contains(wscMinimized)) {
    FPopupMenu->addAction(QStringLiteral("Maximize"), FForm, &QWidget::showMaximized);
    FPopupMenu->addAction(QStringLiteral("Restore"), FForm, &QWidget::showNormal);
    FPopupMenu->addAction(QStringLiteral("Minimize"), FForm, &QWidget::showMinimized);
  }
  FPopupMenu->addSeparator();
  FPopupMenu->addAction(QStringLiteral("Close"), FForm, &QWidget::close);
}

void TCaptionPanelQZ::SetWinSizeButton(TSetOfWndSysCommand Value)
{
  if (FActive) {
    throw std::logic_error("Change WinSizeButton only when Active = False!");
  }
  if (Value == FWinSizeButton && FButtons->Count() > 0) {
    return;
  }
  FWinSizeButton = Value;
  FButtons->BeginUpdate();
  FButtons->Clear();
  for (int command = wscCustom; command >= wscMinimized; --command) {
    const auto sysCommand = static_cast<TWndSysCommand>(command);
    if (Value.Contains(sysCommand)) {
      TColorButtonCollectionItem* item = FButtons->Add();
      item->SetCommand(sysCommand);
      item->SetHint(WndSysCommandHint(sysCommand));
      item->SetShowHint(true);
    }
  }
  FButtons->EndUpdate();
  update();
}

// ---- Activation --------------------------------------------------------------

void TCaptionPanelQZ::SetActive(bool Value)
{
  if (Value == FActive) {
    return;
  }
  FActive = Value;
  if (Value) {
    Activate();
  } else {
    Deactivate();
  }
}

void TCaptionPanelQZ::Activate()
{
  show();
  // The window's menu bar gives way to a tool bar under the bar.
  auto* mainMenu = qobject_cast<QMenuBar*>(FForm->menuWidget());
  if (mainMenu != nullptr) {
    FMainMenu = mainMenu;
    mainMenu->hide();
    mainMenu->setParent(this);
  }
  InstallBar();
  FForm->installEventFilter(this);
  FForm->setMouseTracking(true);
  if (FHideWindowCaption) {
    SetSystemCaption(false);
  }
  FDrawnActive = FForm->isActiveWindow();
}

void TCaptionPanelQZ::InstallBar()
{
  auto* top = new QWidget;
  auto* layout = new QVBoxLayout(top);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(this);
  if (FMainMenu != nullptr) {
    BuildMenuToolBar(FMainMenu);
    layout->addWidget(FToolBar);
  }
  FTop = top;
  FForm->setMenuWidget(top);
  UpdateFrame();
}

void TCaptionPanelQZ::BuildMenuToolBar(QMenuBar* MainMenu)
{
  auto* toolBar = new QToolBar(FForm);
  toolBar->setObjectName(QStringLiteral("CaptionPanelToolBar"));
  toolBar->setMovable(false);
  toolBar->setFloatable(false);
  toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const QList<QAction*> items = MainMenu->actions();
  for (int index = 0; index < items.size(); ++index) {
    QAction* item = items.at(index);
    auto* button = new QToolButton(toolBar);
    const QString itemName = item->menu() != nullptr ? item->menu()->objectName() : item->objectName();
    button->setObjectName(itemName + QStringLiteral("_Button"));
    button->setAutoRaise(true);
    button->setProperty("Tag", index);
    if (item->menu() != nullptr) {
      button->setMenu(item->menu());
      button->setPopupMode(QToolButton::InstantPopup);
    } else {
      connect(button, &QToolButton::clicked, item, &QAction::trigger);
    }
    toolBar->addWidget(button);
  }
  FToolBar = toolBar;
  ReInitMainMenu();
}

void TCaptionPanelQZ::Deactivate()
{
  FForm->removeEventFilter(this);
  SetSystemCaption(true);
  setParent(FForm);
  move(0, 0);
  show();
  // Giving the menu bar back frees the tool bar with the old menu widget.
  if (FMainMenu != nullptr) {
    FForm->setMenuWidget(FMainMenu);
    FMainMenu->show();
  } else {
    FForm->setMenuWidget(nullptr);
  }
  FMainMenu = nullptr;
  UpdateFrame();
}

void TCaptionPanelQZ::SetSystemCaption(bool Visible)
{
  if (FForm->windowFlags().testFlag(Qt::FramelessWindowHint) == !Visible) {
    return;
  }
  // Changing the frame re-creates the native window; it comes back in place.
  const bool shown = FForm->isVisible();
  const QRect geometry = FForm->geometry();
  FForm->setWindowFlag(Qt::FramelessWindowHint, !Visible);
  UpdateFrame();
  if (shown) {
    FForm->setGeometry(geometry);
    FForm->show();
  }
}

void TCaptionPanelQZ::UpdateFrame()
{
  const bool framed =
      FForm->windowFlags().testFlag(Qt::FramelessWindowHint) && !FForm->isMaximized() && !FForm->isFullScreen();
  const int border = framed ? ResizeBorder : 0;
  FForm->setContentsMargins(border, border, border, border);
  FForm->setMinimumSize(2 * border + MinClientWidth, 2 * border + HeightTotal());
}

void TCaptionPanelQZ::SetHideWindowCaption(bool Value)
{
  FHideWindowCaption = Value;
  if (FActive) {
    SetSystemCaption(!Value);
  }
}

int TCaptionPanelQZ::HeightToolBar() const
{
  return FToolBar != nullptr ? FToolBar->sizeHint().height() : 0;
}

void TCaptionPanelQZ::ReInitMainMenu()
{
  if (FMainMenu == nullptr || FToolBar == nullptr) {
    return;
  }
  const QList<QAction*> items = FMainMenu->actions();
  for (auto* button : FToolBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
    const int index = button->property("Tag").toInt();
    if (button->property("Tag").isValid() && index >= 0 && index < items.size()) {
      button->setText(items.at(index)->text());
      button->setEnabled(items.at(index)->isEnabled());
    }
  }
}

// ---- Buttons -----------------------------------------------------------------

void TCaptionPanelQZ::BuildButtons()
{
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  const int buttonHeight = height() - 2 * FMargin;
  if (FAutoButtonsWidth) {
    FButtonsWidth = buttonHeight;
  }
  for (int index = 0; index < FButtons->Count(); ++index) {
    const TColorButtonCollectionItem* item = FButtons->Items(index);
    auto* button = new TColorButtonQZ(this);
    button->setProperty("Tag", index);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(0, FMargin, FButtonsWidth, buttonHeight);
    QFont buttonFont = button->font();
    buttonFont.setPointSize(ButtonFontSize);
    button->setFont(buttonFont);
    button->SetSelectFocused(false);
    button->SetTransparent(false);
    button->SetStretchPicture(false);
    button->setObjectName(ButtonNamePrefix + QString::number(item->Command()));
    if (item->Command() != wscCustom) {
      button->SetPicture(CommandPicture(item->Command()));
      connect(button, &QPushButton::clicked, this, [this, button] {
        WndSysCommand(static_cast<TWndSysCommand>(button->objectName().mid(ButtonNamePrefix.size()).toInt()));
      });
    }
    button->show();
    InvalidateButton(index);
  }
  ArangeButtons();
  update();
}

QPixmap TCaptionPanelQZ::CommandPicture(TWndSysCommand Command) const
{
  switch (Command) {
    case wscMinimized:
      return PatternPixmap(BitmapMin);
    case wscMaximized:
      return PatternPixmap(BitmapMax);
    case wscMaximizeRestore:
      return FForm->isMaximized() ? PatternPixmap(BitmapRestore) : PatternPixmap(BitmapMax);
    case wscClose:
      return PatternPixmap(BitmapClose);
    default:
      return QPixmap();
  }
}

void TCaptionPanelQZ::UpdateMaximizePicture()
{
  // Only the picture changes: the button may be the one whose click is
  // still being handled, so it must not be rebuilt here.
  const QString name = ButtonNamePrefix + QString::number(wscMaximizeRestore);
  if (auto* button = findChild<TColorButtonQZ*>(name, Qt::FindDirectChildrenOnly)) {
    button->SetPicture(CommandPicture(wscMaximizeRestore));
  }
}

void TCaptionPanelQZ::InvalidateButton(int Index)
{
  const TColorButtonCollectionItem* item = FButtons->Items(Index);
  for (auto* button : findChildren<TColorButtonQZ*>(Qt::FindDirectChildrenOnly)) {
    if (button->property("Tag").toInt() != Index) {
      continue;
    }
    button->setToolTip(item->ShowHint() ? item->Hint() : QString());
    button->setEnabled(item->Enabled());
    if (item->Command() == wscCustom) {
      button->setText(item->Caption());
      disconnect(button, &QPushButton::clicked, nullptr, nullptr);
      if (item->OnClick()) {
        connect(button, &QPushButton::clicked, this, item->OnClick());
      }
    }
    button->update();
  }
}

void TCaptionPanelQZ::ArangeButtons()
{
  const QList<TColorButtonQZ*> buttons = findChildren<TColorButtonQZ*>(Qt::FindDirectChildrenOnly);
  std::vector<TWndBtnAlignment> alignments;
  for (const TColorButtonQZ* button : buttons) {
    const int index = button->property("Tag").toInt();
    alignments.push_back(index < FButtons->Count() ? FButtons->Items(index)->Alignment() : wbaRight);
  }
  const bool icon = FormShowsIcon();
  const int iconSpace = FMargin + FIndentIcon + IconSize;
  const std::vector<int> lefts =
      ArrangeButtonLefts(alignments, width(), FMargin, FButtonsWidth, icon && FFormIcon == icoOnLeft ? iconSpace : 0,
                         icon && FFormIcon == icoOnRight ? iconSpace : 0);
  for (int i = 0; i < buttons.size(); ++i) {
    buttons.at(i)->move(lefts.at(static_cast<size_t>(i)), FMargin);
  }
}

void TCaptionPanelQZ::WndSysCommand(TWndSysCommand SysCommand)
{
  switch (SysCommand) {
    case wscMinimized:
      FForm->showMinimized();
      break;
    case wscMaximized:
      FForm->showMaximized();
      break;
    case wscMaximizeRestore:
      MaximizeRestore();
      break;
    case wscClose:
      FForm->close();
      break;
    case wscRestore:
      FForm->showNormal();
      break;
    case wscSize:
      if (FForm->windowHandle() != nullptr) {
        FForm->windowHandle()->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
      }
      break;
    case wscCustom:
      break;
  }
}

void TCaptionPanelQZ::MaximizeRestore()
{
  if (FForm->isMaximized() || FForm->isMinimized()) {
    FForm->showNormal();
  } else {
    FForm->showMaximized();
  }
}

// ---- Properties --------------------------------------------------------------

void TCaptionPanelQZ::SetAutoButtonsWidth(bool Value)
{
  FAutoButtonsWidth = Value;
  BuildButtons();
}

void TCaptionPanelQZ::SetButtonsWidth(int Value)
{
  FButtonsWidth = Value;
  BuildButtons();
}

void TCaptionPanelQZ::SetMargin(int Value)
{
  FMargin = ClampMargin(Value, height());
  BuildButtons();
}

void TCaptionPanelQZ::SetIndentIcon(int Value)
{
  FIndentIcon = ClampIndentIcon(Value);
  BuildButtons();
}

void TCaptionPanelQZ::SetFormIcon(TWndCapIcon Value)
{
  FFormIcon = Value;
  BuildButtons();
}

void TCaptionPanelQZ::SetDrawStyle(TWndCapDrawStyle Value)
{
  if (Value == dsBackground && FBackground.isNull()) {
    if (FDrawStyle == dsBackground) {
      FDrawStyle = dsStartEndGradient;
    }
  } else {
    FDrawStyle = Value;
  }
  update();
}

void TCaptionPanelQZ::SetBackground(const QPixmap& Value)
{
  FBackground = Value;
  if (FBackground.isNull()) {
    FDrawStyle = dsStartEndGradient;
  }
  update();
}

void TCaptionPanelQZ::SetColor(TColor& Field, TColor Value)
{
  Field = Value;
  update();
}

void TCaptionPanelQZ::SetCaptionAlignment(TAlignment Value)
{
  FCaptionAlignment = Value;
  update();
}

// ---- Drawing -----------------------------------------------------------------

bool TCaptionPanelQZ::FormShowsIcon() const
{
  return FFormIcon != icoNone && !FForm->windowIcon().isNull();
}

QRect TCaptionPanelQZ::TextRect(QRect& IconRect) const
{
  QRect text = rect().adjusted(FMargin, FMargin, -FMargin, -FMargin);
  for (int index = 0; index < FButtons->Count(); ++index) {
    if (FButtons->Items(index)->Alignment() == wbaRight) {
      text.setRight(text.right() - FButtonsWidth);
    } else {
      text.setLeft(text.left() + FButtonsWidth);
    }
  }
  IconRect = QRect();
  if (FormShowsIcon()) {
    const int top = (text.height() - IconSize) / 2;
    const int indent = FMargin + FIndentIcon;
    if (FFormIcon == icoOnLeft) {
      IconRect = QRect(indent, top, IconSize, IconSize);
      text.setLeft(text.left() + indent + IconSize);
    } else {
      IconRect = QRect(width() - FIndentIcon - FMargin - IconSize, top, IconSize, IconSize);
      text.setRight(text.right() - indent - IconSize);
    }
  }
  return text.adjusted(-FMargin, 0, FMargin, 0);
}

void TCaptionPanelQZ::DrawBackground(QPainter& Canvas)
{
  TWndCapDrawStyle style = FDrawStyle;
  if (style == dsBackground && FBackground.isNull()) {
    style = dsStartEndGradient;
  }
  if (style == dsStartColorOnly) {
    Canvas.fillRect(rect(), ToQColor(FColorActiveStart));
    return;
  }
  if (style == dsBackground) {
    const int step = std::max(1, FBackground.height());
    for (int i = 0; i < width() / step + 2; ++i) {
      Canvas.drawPixmap(i * step, 0, FBackground);
    }
    return;
  }
  const TColor start = FDrawnActive ? FColorActiveStart : FColorInactiveStart;
  TColor end = FDrawnActive ? FColorActiveEnd : FColorInactiveEnd;
  if (style == dsStartLightGradient) {
    end = LightenedColor(start);
  }
  const TGradientTable table = BuildGradientTable(ToQColor(start), ToQColor(end));
  Canvas.fillRect(rect(), table[0]);
  for (const TGradientStripe& stripe : GradientStripes(width())) {
    Canvas.fillRect(QRect(stripe.Left, 0, stripe.Right - stripe.Left, height()), table[stripe.Entry]);
  }
}

void TCaptionPanelQZ::DrawCaption(QPainter& Canvas)
{
  QRect iconRect;
  const QRect text = TextRect(iconRect);
  if (!iconRect.isNull()) {
    Canvas.drawPixmap(iconRect, FForm->windowIcon().pixmap(IconSize, IconSize));
  }
  const QFontMetrics metrics(font());
  const TCaptionTextPlace place =
      PlaceCaptionText(FForm->windowTitle(), FCaptionAlignment, text, width(),
                       [&metrics](const QString& Text) { return metrics.horizontalAdvance(Text); });
  Canvas.setFont(font());
  Canvas.setPen(ToQColor(FDrawnActive ? FFontColorActive : FFontColorInactive));
  Canvas.drawText(place.Rect, place.HorizontalAlign | Qt::AlignVCenter | Qt::TextSingleLine, place.Text);
}

void TCaptionPanelQZ::paintEvent(QPaintEvent*)
{
  QPainter canvas(this);
  DrawBackground(canvas);
  DrawCaption(canvas);
}

void TCaptionPanelQZ::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  ArangeButtons();
}

// ---- Mouse and the window's events ------------------------------------------

void TCaptionPanelQZ::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() == Qt::RightButton) {
    if (!FForm->isMinimized() && FPopupMenu != nullptr) {
      FPopupMenu->popup(Event->globalPosition().toPoint());
    }
    return;
  }
  // Dragging the bar moves the window, as its own caption would.
  if (Event->button() == Qt::LeftButton && FForm->windowHandle() != nullptr) {
    FForm->windowHandle()->startSystemMove();
  }
}

void TCaptionPanelQZ::mouseDoubleClickEvent(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton) {
    return;
  }
  QRect iconRect;
  TextRect(iconRect);
  if (!iconRect.isNull() && iconRect.contains(Event->position().toPoint())) {
    FForm->close();
    return;
  }
  QCoreApplication::postEvent(FForm, new QEvent(MaximizeRestoreEventType()));
}

bool TCaptionPanelQZ::HandleFormMouse(QEvent* Event)
{
  auto* mouse = static_cast<QMouseEvent*>(Event);
  if (!FForm->windowFlags().testFlag(Qt::FramelessWindowHint) || FForm->isMaximized()) {
    return false;
  }
  const Qt::Edges edges = BorderEdges(FForm, mouse->position().toPoint());
  if (Event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
    FForm->setCursor(EdgeCursor(edges));
    return false;
  }
  if (Event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges != Qt::Edges() &&
      FForm->windowHandle() != nullptr) {
    FForm->windowHandle()->startSystemResize(edges);
    return true;
  }
  return false;
}

bool TCaptionPanelQZ::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched != FForm) {
    return QWidget::eventFilter(Watched, Event);
  }
  if (Event->type() == MaximizeRestoreEventType()) {
    MaximizeRestore();
    return true;
  }
  switch (Event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
      FDrawnActive = FForm->isActiveWindow();
      update();
      break;
    case QEvent::WindowTitleChange:
      update();
      break;
    case QEvent::WindowStateChange:
      UpdateFrame();
      UpdateMaximizePicture();
      break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
      return HandleFormMouse(Event);
    default:
      break;
  }
  return false;
}

// ---- TCaptionPanelForm ---------------------------------------------------------

TCaptionPanelForm::TCaptionPanelForm(QWidget* Parent, Qt::WindowFlags Flags) : QMainWindow(Parent, Flags) {}

void TCaptionPanelForm::SetCaption(const QString& Value)
{
  if (Value == windowTitle()) {
    return;
  }
  setWindowTitle(Value);
  if (FCaptionPanel != nullptr) {
    FCaptionPanel->update();
  }
}

void TCaptionPanelForm::paintEvent(QPaintEvent* Event)
{
  QMainWindow::paintEvent(Event);
  if (contentsMargins().left() > 0) {
    QPainter canvas(this);
    canvas.setPen(palette().color(QPalette::Dark));
    canvas.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}
