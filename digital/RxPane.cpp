/*
 * Turns received characters into pane text and into entries of the current contact. Text collected
 * in FReceivedStr is moved to the view by the timer, and AddCharToRXWindow appends it to a pane
 * and trims that pane. FindCallWords and CallWordStyle pick out and style the call signs of a
 * line, while the click and text helpers decide where a selection goes. A marked call or a changed
 * call field feeds back into automatic CQ.
 */
#include "digital/RxPane.h"

#include "Utils/ColorFontText.h"
#include "Utils/CountryStatus.h"
#include "Utils/GlobalTypes.h"
#include "digital/DigitalTerminal.h"
#include "refdata/CallSignHelpers.h"
#include "spots/SpotStatus.h"
#include "station/bandplan/BandModeFunctionUnit.h"

namespace {

bool IsCallChar(QChar C)
{
  return C == QLatin1Char('/') || (C >= QLatin1Char('0') && C <= QLatin1Char('9')) ||
         (C >= QLatin1Char('A') && C <= QLatin1Char('Z'));
}

}  // namespace

void AddCharToRXWindow(TRxPaneText& Pane, const QString& Str, bool RefreshWindow, bool KeyMouseDown)
{
  if (Str.isEmpty() && !RefreshWindow) {
    return;
  }
  // Read before Append, which may itself move the caret and change the answer.
  const bool following = Pane.Following(KeyMouseDown);
  Pane.BeginUpdate();
  if (!Str.isEmpty()) {
    Pane.Append(Str, following);
  }
  // Cutting lines off the top while the operator has scrolled back or selected text would shift
  // what they are reading, so extra lines wait for the next call in follow mode.
  if (following) {
    while (Pane.LineCount() > RxPaneMaxLines) {
      Pane.DeleteFirstLine();
    }
  }
  Pane.EndUpdate();
}

std::vector<TCallWord> FindCallWords(const QString& Line)
{
  std::vector<TCallWord> words;
  int start = -1;
  // The loop runs one step past the end so that a word touching the line end is closed too: in "CQ
  // DE N0CALL" the last word spans columns 6 to 11.
  for (int i = 0; i <= Line.size(); ++i) {
    const bool inWord = i < Line.size() && IsCallChar(Line[i]);
    if (inWord && start < 0) {
      start = i;
    } else if (!inWord && start >= 0) {
      const QString word = Line.mid(start, i - start);
      if (IsValidCall(word, QString())) {
        words.push_back({start, i - 1, word});
      }
      start = -1;
    }
  }
  return words;
}

TCallStyle CallWordStyle(const QString& Call, const TCallMarkOptions& Options, const QString& OwnCall,
                         const QString& BandADIF, const QString& Mode)
{
  TCallStyle style;
  if (Options.SelectOwnCall && Call == OwnCall) {
    style.Apply = true;
    style.FontColor = QColor(255, 0, 0);
    style.Styles = TFontQZ::fsBold | TFontQZ::fsUnderline;
    return style;
  }
  if (Options.ColorSelectForCall) {
    TFontQZ font;
    TColor color = clNone;
    bool transparent = true;
    GetCountryStatusFont(GetCountryStatusOfCall(Call, BandADIF, Mode), font, color, TFontQZ(), clNone, transparent);
    // A status with neither a colour nor a font style leaves the call unmarked.
    if (color != clNone || font.Style != TFontQZ::TFontStyles()) {
      style.Apply = true;
      style.FontColor = font.Color != clWindowText ? ColorToQColor(font.Color) : QColor();
      style.Styles = quint8(font.Style.toInt());
      if (!transparent && !Options.DefBkColorForCall && color != clNone) {
        style.BkColor = ColorToQColor(color);
      }
    }
  }
  if (Options.UnderlineSelectForCall) {
    style.Apply = true;
    style.Styles |= TFontQZ::fsUnderline;
  }
  return style;
}

TDblClickAction DblClickAction(bool Ctrl, bool Alt, bool SelectionIsCall, bool ContestOpen)
{
  if (Ctrl && Alt) {
    return dcaNextCall;
  }
  if ((!Ctrl && SelectionIsCall) || Alt) {
    return dcaCall;
  }
  if (Ctrl) {
    return ContestOpen ? dcaContestCall : dcaQTH;
  }
  return ContestOpen ? dcaReceivedNr : dcaCopyToPopup;
}

QString TrailingNrChars(const QString& Text)
{
  const QString trimmed = Text.trimmed();
  qsizetype start = trimmed.size();
  // "599 01a" gives an empty string, because the small letter stops the scan at once.
  while (start > 0 && (trimmed[start - 1].isDigit() ||
                       (trimmed[start - 1] >= QLatin1Char('A') && trimmed[start - 1] <= QLatin1Char('Z')))) {
    --start;
  }
  return trimmed.mid(start);
}

QString CapitalizedWord(const QString& Text)
{
  const QString trimmed = Text.trimmed().toLower();
  return trimmed.isEmpty() ? trimmed : trimmed.left(1).toUpper() + trimmed.mid(1);
}

// ---- The terminal's share of the receive side

void TDigitalTerminal::RXTimerTimer()
{
  const QString text = FReceivedStr.GetStrAndClear();
  if (!text.isEmpty()) {
    FView.AddCharToRXWindow(text);
  }
}

void TDigitalTerminal::CallMarked(const QString& Call)
{
  FLastDecodeCall = Call;
  // Only a call marked while receiving is kept; AutoCQTimerTimer ends automatic CQ when it finds
  // one.
  if (AutoCQ() && !FRadios->TxOn()) {
    FAfterAutoCQCall = Call;
  }
}

void TDigitalTerminal::Panel2Control2Change()
{
  SetAutoCQ(false);
  const QString call = FView.Field(dfCall);
  if (ActiveCall().GetQSOEntryCall() != call) {
    ActiveCall().SetQSOEntryCallData(call, FRadios->FreqRx(), false, false);
  }
  ActiveCall().FocusEntry();
  for (TTerminalField field : {dfRSTS, dfRSTR}) {
    // Only empty reports are filled, so one already typed stays.
    if (FView.Field(field).isEmpty()) {
      FView.SetField(field, GetDefaultReport(FRadios->ModeName()));
    }
  }
}
