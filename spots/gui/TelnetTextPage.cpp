/*
 * Runs the text control of one telnet connection: line colours, hints, spot insertion by click and
 * the scrolling pause. The pause lives in the control's Tags, -1 while paused and 0 after
 * ContinueScroll. Scrolled sets or ends it from the scroll position, and Fill drops new text while
 * it lasts. ContinueScroll asks the host for a refill, which comes back through Fill. The free
 * functions below fill and colour a control without looking at the pause.
 */
#include "spots/gui/TelnetTextPage.h"

#include "Utils/LockRes.h"
#include "controls/gui/EditQZ.h"
#include "spots/SpotMachine.h"
#include "spots/SpotSources.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QMouseEvent>
#include <QPushButton>

TTelnetTextPage::TTelnetTextPage(int Connection, QWidget* Parent, TTelnetTextHost& Host)
    : QObject(Parent), FConnection(Connection), FHost(Host)
{
  const QString suffix = GetTelnetKeySuffix(Connection);
  FMemo = new TEditQZ(Parent);
  FMemo->setObjectName(QStringLiteral("Telnet") + suffix + QStringLiteral("Memo"));
  FMemo->SetReadOnly(true);
  FMemo->SetShowCaret(false);
  FMemo->SetScrollBars(ssVertical);
  FMemo->SetMaxCount(TSpotMachine::TextListCount);
  FMemo->OnChangeLine = [this](TEditQZ* Sender, int Index) {
    ColourTelnetLine(Sender, Index, FHost.HighlightDXCalls(), TelnetLineColours());
  };
  FMemo->setMouseTracking(true);
  FMemo->OnMouseMove = [this](TEditQZ* Sender, QMouseEvent* Event) {
    const QPoint at = Event->position().toPoint();
    ShowTelnetLineHint(Sender, at.x(), at.y(), FHost.ShowHints());
  };
  FMemo->OnMouseDown = [this](TEditQZ*, QMouseEvent* Event) { MouseDown(Event); };
  FMemo->OnFirstVisibleLineChange = [this](TEditQZ*) { Scrolled(); };
  // A child of the text control, so it floats over the text and takes no room in the layout.
  FScrollButton = new QPushButton(QStringLiteral("Continue scroll"), FMemo);
  FScrollButton->setObjectName(QStringLiteral("ScrollTelnet") + suffix + QStringLiteral("Button"));
  FScrollButton->hide();
  connect(FScrollButton, &QPushButton::clicked, this, [this] { ContinueScroll(); });
}

bool TTelnetTextPage::Paused() const
{
  return FMemo->Tags == -1;
}

void TTelnetTextPage::MouseDown(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton) {
    return;
  }
  const bool doubleClick = Event->type() == QEvent::MouseButtonDblClick;
  // Inserts when the kind of press matches the setting. With double click chosen, a single press
  // gives false == true and inserts nothing, while a double click gives true == true. With single
  // click chosen, only the plain press matches.
  if (doubleClick == FHost.InsertOnDoubleClick()) {
    InsertSpotFromTelnetLine(FMemo, Event->modifiers() & Qt::ControlModifier);
  }
  emit LeftPressed();
}

void TTelnetTextPage::Fill(const TThreadsafeStringList& Text)
{
  // A paused control keeps its text until the operator scrolls back.
  if (Paused()) {
    return;
  }
  // Setting the text and scrolling to the bottom can move the first visible line. Without this
  // flag Scrolled could take that for the operator's scrolling and start a pause.
  FFilling = true;
  FillTelnetText(FMemo, Text, FHost.HighlightDXCalls(), TelnetLineColours());
  FFilling = false;
}

void TTelnetTextPage::Scrolled()
{
  if (FFilling) {
    return;
  }
  const int count = FMemo->StringListAttr().Count();
  if (count > FMemo->VisibleLineCount() && FMemo->FirstVisibleLine() + FMemo->VisibleLineCount() < count) {
    FMemo->Tags = -1;
    FScrollButton->adjustSize();
    FScrollButton->move(FMemo->width() - FScrollButton->width() - 24, FMemo->height() - FScrollButton->height() - 4);
    FScrollButton->show();
  } else if (Paused()) {
    ContinueScroll();
  }
}

void TTelnetTextPage::ContinueScroll()
{
  // Must precede the refresh: Fill returns at once while Tags is still -1.
  FMemo->Tags = 0;
  FScrollButton->hide();
  FHost.RefreshTelnetText(FConnection);
  FMemo->ScrollToLeft();
}

void TTelnetTextPage::Recolour()
{
  RecolourTelnetText(FMemo, FHost.HighlightDXCalls(), TelnetLineColours());
}

// Hands out the one shared set by reference, so a change reaches later colouring everywhere; lines
// already shown keep their colours until they are recoloured.
TTelnetColours& TelnetLineColours()
{
  static TTelnetColours colours;
  return colours;
}

void FillTelnetText(TEditQZ* Memo, const TThreadsafeStringList& Text, bool HighlightDXCalls,
                    const TTelnetColours& Colours)
{
  // The list's text ends with a line break, which would add an empty line.
  QString text = Text.Text();
  // Removes every trailing break, so blank lines at the end go too: "a\r\n\r\n" becomes "a".
  while (text.endsWith(u'\n') || text.endsWith(u'\r')) {
    text.chop(1);
  }
  Memo->SetText(text);
  RecolourTelnetText(Memo, HighlightDXCalls, Colours);
  Memo->ScrollToBottom();
}

void RecolourTelnetText(TEditQZ* Memo, bool HighlightDXCalls, const TTelnetColours& Colours)
{
  for (int line = 0; line < Memo->StringListAttr().Count(); ++line) {
    ColourTelnetLine(Memo, line, HighlightDXCalls, Colours);
  }
  Memo->update();
}

void ChooseTextFont(TEditQZ* Memo, QWidget* Parent)
{
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, Memo->font(), Parent);
  if (ok) {
    Memo->setFont(font);
  }
}

void ChooseTextColor(TEditQZ* Memo, QWidget* Parent)
{
  const QColor colour = QColorDialog::getColor(Memo->Color(), Parent);
  if (colour.isValid()) {
    Memo->SetColor(colour);
  }
}

bool ChooseLineColour(QColor& Colour, QWidget* Parent)
{
  const QColor picked = QColorDialog::getColor(Colour, Parent);
  // A cancelled dialog returns an invalid colour. True therefore means the dialog was accepted,
  // even if the same colour was picked again.
  if (!picked.isValid()) {
    return false;
  }
  Colour = picked;
  return true;
}
