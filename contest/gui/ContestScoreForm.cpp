/*
 * Shows the score table as formatted text and turns a click on a line back into a band and mode.
 * UpdateScoreTable rebuilds the whole text from the peer's table, one text block per line; it runs
 * at construction, after a font step and whenever a caller asks. A left click reaches eventFilter,
 * which finds the block under the mouse, and LineClicked then reads the band and mode from that
 * block's own words, so the text of a row serves as the data too.
 */
#include "contest/gui/ContestScoreForm.h"

#include "contest/ContestScoreText.h"

#include <QAction>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QTextCharFormat FormatOf(TScoreLineKind Kind, const QFont& Font)
{
  QTextCharFormat format;
  format.setFont(Font);
  switch (Kind) {
    case slkHeader:
      format.setFontWeight(QFont::Bold);
      format.setBackground(QColor(240, 240, 240));
      break;
    case slkRow:
      format.setBackground(QColor(0, 255, 255));
      break;
    case slkActiveRow:
      format.setForeground(Qt::white);
      format.setBackground(QColor(0, 0, 255));
      break;
    case slkScore:
      format.setFontWeight(QFont::Bold);
      format.setFontUnderline(true);
      break;
    default:
      break;
  }
  return format;
}

}  // namespace

TContestScoreForm::TContestScoreForm(TContestScorePeer& Peer, QWidget* Parent)
    : QWidget(Parent, Qt::Window), FPeer(Peer)
{
  setObjectName(QStringLiteral("ContestScore"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Score"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ScoreMemo = new QTextEdit(this);
  ScoreMemo->setObjectName(QStringLiteral("ScoreMemo"));
  ScoreMemo->setReadOnly(true);
  ScoreMemo->setLineWrapMode(QTextEdit::NoWrap);
  QFont font(QStringLiteral("Courier New"), 10);
  font.setStyleHint(QFont::TypeWriter);
  ScoreMemo->setFont(font);
  ScoreMemo->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* larger = new QAction(QStringLiteral("+ Font"), ScoreMemo);
  auto* smaller = new QAction(QStringLiteral("- Font"), ScoreMemo);
  connect(larger, &QAction::triggered, this, [this] { StepFont(1); });
  connect(smaller, &QAction::triggered, this, [this] { StepFont(-1); });
  ScoreMemo->addActions({larger, smaller});
  ScoreMemo->viewport()->installEventFilter(this);
  layout->addWidget(ScoreMemo);
  resize(360, 220);
  UpdateScoreTable();
}

int TContestScoreForm::FontSize() const
{
  return ScoreMemo->font().pointSize();
}

// The text is rebuilt because each line was inserted with a format that carries its own font;
// setting the widget's font alone would leave the lines at the old size.
void TContestScoreForm::StepFont(int Step)
{
  QFont font = ScoreMemo->font();
  font.setPointSize(StepScoreFontSize(font.pointSize(), Step));
  ScoreMemo->setFont(font);
  UpdateScoreTable();
}

void TContestScoreForm::UpdateScoreTable()
{
  TQZTable* table = FPeer.ScoreTable();
  // Returning before the clear keeps the last text on screen while no table exists.
  if (table == nullptr) {
    return;
  }
  const QString active = FPeer.ActiveBandMode();
  ScoreMemo->clear();
  QTextCursor cursor(ScoreMemo->document());
  bool first = true;
  for (const TScoreLine& line : ScoreTableLines(*table, active)) {
    // The break goes before each line but the first, so no empty block is left at either end and
    // block numbers equal line indexes.
    if (!first) {
      cursor.insertBlock();
    }
    first = false;
    cursor.insertText(line.Text, FormatOf(line.Kind, ScoreMemo->font()));
  }
}

void TContestScoreForm::LineClicked(int Line)
{
  if (Line < 1) {
    return;
  }
  const QStringList parts =
      ScoreMemo->document()->findBlockByNumber(Line).text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() > 2) {
    emit BandModeClicked(parts[0], parts[1]);
  }
}

bool TContestScoreForm::eventFilter(QObject* Watched, QEvent* Event)
{
  // A text edit gets its mouse events on the viewport, whose coordinates are also the ones
  // cursorForPosition expects.
  if (Watched == ScoreMemo->viewport() && Event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    if (mouse->button() == Qt::LeftButton) {
      LineClicked(ScoreMemo->cursorForPosition(mouse->position().toPoint()).blockNumber());
    }
  }
  return QWidget::eventFilter(Watched, Event);
}
