/*
 * Computes what a caption bar needs to paint itself: colours, gradient stripes, button positions
 * and the fitted window text. BuildGradientTable and GradientStripes belong together, as each
 * stripe's Entry is an index into the 256-colour table. The functions keep no state and take sizes
 * and text measurement from the caller.
 */
#include "controls/CaptionPanelLogic.h"

#include <algorithm>
#include <cmath>

namespace {

// Must equal the size of TGradientTable; the divisor 255.0 used below is the number of steps
// between its first and last entry.
constexpr int GradientEntries = 256;
constexpr int MaxIndentIcon = 16;

}  // namespace

TSetOfWndSysCommand::TSetOfWndSysCommand(std::initializer_list<TWndSysCommand> Commands)
{
  // Include sets one bit per command, so repeated commands in the list do no harm.
  for (TWndSysCommand command : Commands) {
    Include(command);
  }
}

QString WndSysCommandHint(TWndSysCommand Command)
{
  switch (Command) {
    case wscMinimized:
      return QStringLiteral("Minimize");
    case wscMaximized:
      return QStringLiteral("Maximize");
    case wscMaximizeRestore:
      return QStringLiteral("Maximize/Restore");
    case wscClose:
      return QStringLiteral("Close");
    case wscRestore:
      return QStringLiteral("Restore");
    case wscSize:
      return QStringLiteral("Size");
    case wscCustom:
      break;
  }
  return QStringLiteral("Custom");
}

QColor LightenColor(const QColor& Color, int Amount)
{
  // Only the upper end is capped: 240 plus 30 gives 255. A negative Amount must not take a
  // component below 0, which QColor treats as invalid. The alpha of Color is not carried over.
  return QColor(std::min(Color.red() + Amount, 255), std::min(Color.green() + Amount, 255),
                std::min(Color.blue() + Amount, 255));
}

TGradientTable BuildGradientTable(const QColor& Start, const QColor& End)
{
  TGradientTable table;
  const double stepRed = (Start.red() - End.red()) / 255.0;
  const double stepGreen = (Start.green() - End.green()) / 255.0;
  const double stepBlue = (Start.blue() - End.blue()) / 255.0;
  double red = Start.red();
  double green = Start.green();
  double blue = Start.blue();
  table[0] = QColor(Start.red(), Start.green(), Start.blue());
  for (int entry = 1; entry < GradientEntries - 1; ++entry) {
    // The running values stay fractional and are truncated just for the table: from 100 to 49 the
    // step is 0.2, so entry 1 is 99.8, stored as 99. The last entry is set directly, free of
    // accumulated rounding.
    red -= stepRed;
    green -= stepGreen;
    blue -= stepBlue;
    table[entry] = QColor(static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue));
  }
  table[GradientEntries - 1] = QColor(End.red(), End.green(), End.blue());
  return table;
}

std::vector<TGradientStripe> GradientStripes(int ClientWidth)
{
  std::vector<TGradientStripe> stripes;
  if (ClientWidth < GradientEntries) {
    for (int i = 0; i <= ClientWidth; ++i) {
      stripes.push_back({i, i + 1, i});
    }
    return stripes;
  }
  const double step = ClientWidth / 255.0;
  for (int i = 0; i < GradientEntries; ++i) {
    // A stripe's right edge and the next one's left edge come from the same product, so truncation
    // leaves neither gap nor overlap. At width 510 the step is 2 and entry 10 covers 20 to 22.
    stripes.push_back({static_cast<int>(i * step), static_cast<int>((i + 1) * step), i});
  }
  return stripes;
}

int ClampMargin(int Margin, int ClientHeight)
{
  // The inner max keeps the upper limit from falling below 0, as std::clamp requires ordered
  // limits.
  return std::clamp(Margin, 0, std::max(0, ClientHeight / 2));
}

int ClampIndentIcon(int IndentIcon)
{
  return std::clamp(IndentIcon, 0, MaxIndentIcon);
}

std::vector<int> ArrangeButtonLefts(const std::vector<TWndBtnAlignment>& Alignments, int ClientWidth, int Margin,
                                    int ButtonsWidth, int IconLeft, int IconRight)
{
  int left = Margin + IconLeft;
  // For width 200, margin 2, buttons 20 wide and no icon, right-aligned buttons start at 178, then
  // 158; left-aligned ones at 2, then 22.
  int right = ClientWidth - Margin - ButtonsWidth - IconRight;
  std::vector<int> lefts;
  for (TWndBtnAlignment alignment : Alignments) {
    if (alignment == wbaRight) {
      lefts.push_back(right);
      right -= ButtonsWidth;
    } else {
      lefts.push_back(left);
      left += ButtonsWidth;
    }
  }
  return lefts;
}

TCaptionTextPlace PlaceCaptionText(const QString& WindowText, TAlignment Alignment, QRect Rect, int ClientWidth,
                                   const std::function<int(const QString&)>& TextWidth)
{
  TCaptionTextPlace place{QString(), Rect, Qt::AlignLeft};
  switch (Alignment) {
    case taLeftJustify:
      place.Text = u' ' + WindowText;
      break;
    case taRightJustify:
      place.Text = WindowText + u' ';
      // A text too wide is aligned left, and the loop at the end then cuts its front.
      place.HorizontalAlign = TextWidth(place.Text) <= Rect.width() ? Qt::AlignRight : Qt::AlignLeft;
      break;
    case taCenter: {
      place.Text = u' ' + WindowText + u' ';
      // Symmetric about the bar's middle, so the text centres on the whole bar.
      const int middle = ClientWidth / 2;
      // Half the widest span around the middle that stays within Rect. For width 200 and Rect from
      // 30 to 190, it is min(70, 90) = 70, giving 30 to 170.
      const int half = std::min(middle - Rect.left(), Rect.left() + Rect.width() - middle);
      QRect symmetric(middle - half, Rect.top(), 2 * half, Rect.height());
      if (TextWidth(place.Text) <= symmetric.width()) {
        place.Rect = symmetric;
        place.HorizontalAlign = Qt::AlignHCenter;
      } else {
        // Too wide to centre, the text gets the space up to Rect's right edge, here 30 to 190.
        // QRect::right() is left plus width minus 1, hence the added 1.
        place.Rect = QRect(symmetric.left(), Rect.top(), Rect.right() - symmetric.left() + 1, Rect.height());
      }
      break;
    }
  }
  // The end of a long text is kept visible: it loses its first characters.
  while (!place.Text.isEmpty() && TextWidth(place.Text) > place.Rect.width()) {
    place.Text.remove(0, 1);
  }
  return place;
}
