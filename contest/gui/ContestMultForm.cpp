/*
 * Paints, for each multiplier kind of the contest, the values already worked on a chosen band and
 * mode. Showing the window builds one frame per kind from the contest configuration, sets the
 * frames to the active band and mode, and has a worker thread collect the lists for all of them in
 * one run. The result returns through the main thread's event queue and is matched to the frames
 * by position, with a generation counter to tell whether those frames still exist. Changing a box
 * in a frame skips the worker and refills that frame alone, at once.
 */
#include "contest/gui/ContestMultForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/gui/FormRegistry.h"
#include "contest/ContestCfg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <mutex>

namespace {

constexpr int Margin = 2;
constexpr int Gap = 10;

// The names of the contest's bands or modes, in the plug-in's order.
template <typename TItem>
QStringList NamesOf(const std::vector<TItem> TContestCfg::*Items, QString TItem::*Name)
{
  // The names are copied out under the lock, so the returned list stays valid after it is
  // released.
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  QStringList names;
  for (const TItem& item : ContestCfg().*Items) {
    names << item.*Name;
  }
  return names;
}

}  // namespace

// ---- TContestMultFrame

TContestMultFrame::TContestMultFrame(int Kind, const QString& MultName, QWidget* Parent) : QWidget(Parent), FKind(Kind)
{
  setObjectName(QStringLiteral("ContestMultFrame_") + QString::number(Kind));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout();
  MultNameLabel = new QLabel(MultName, this);
  BandComboBox = new QComboBox(this);
  ModeComboBox = new QComboBox(this);
  top->addWidget(MultNameLabel, 1);
  top->addWidget(BandComboBox);
  top->addWidget(ModeComboBox);
  layout->addLayout(top);
  MultPanel = new QWidget(this);
  MultPanel->installEventFilter(this);
  layout->addWidget(MultPanel, 1);
  const auto refill = [this] {
    MultsStr = WorkedMultValues(FKind, BandComboBox->currentText(), ModeComboBox->currentText());
    MultPanel->update();
  };
  connect(BandComboBox, &QComboBox::currentIndexChanged, this, refill);
  connect(ModeComboBox, &QComboBox::currentIndexChanged, this, refill);
}

void TContestMultFrame::InitBandModesComboBox(const QStringList& Bands, const QStringList& Modes)
{
  // Blocked because clearing and filling a box changes its index, and each change would run the
  // refill. The lists come later from GetMultsList.
  QSignalBlocker bands(BandComboBox);
  QSignalBlocker modes(ModeComboBox);
  BandComboBox->clear();
  BandComboBox->addItems(Bands);
  ModeComboBox->clear();
  ModeComboBox->addItems(Modes);
}

void TContestMultFrame::SelectBandMode(const QString& Band, const QString& Mode)
{
  QSignalBlocker bands(BandComboBox);
  QSignalBlocker modes(ModeComboBox);
  // A name the box does not hold gives index -1, which leaves the box without a selection and its
  // text empty.
  BandComboBox->setCurrentIndex(BandComboBox->findText(Band));
  ModeComboBox->setCurrentIndex(ModeComboBox->findText(Mode));
}

bool TContestMultFrame::eventFilter(QObject* Watched, QEvent* Event)
{
  // The panel is painted from here, within its own paint event; returning true keeps the panel's
  // default handling from following.
  if (Watched == MultPanel && Event->type() == QEvent::Paint) {
    PaintMults();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

// The values left to right, each followed by a gap, wrapping at the right
// edge; a line that does not fit the height is not drawn.
void TContestMultFrame::PaintMults()
{
  QPainter painter(MultPanel);
  painter.fillRect(MultPanel->rect(), ColorToQColor(clMoneyGreen));
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::blue);
  const QFontMetrics metrics(font);
  const int lineHeight = metrics.height();
  int x = Margin;
  int y = Margin;
  for (const QString& value : MultsStr) {
    const int width = metrics.horizontalAdvance(value);
    // The first value of a line never wraps, so one wider than the panel leaves no empty line
    // above it. With a panel 100 wide and values 40 wide, they start at 2 and 52; the third would
    // start at 102 and moves to the next line.
    if (x > Margin && x + width >= MultPanel->width()) {
      x = Margin;
      y += lineHeight;
    }
    if (y + lineHeight > MultPanel->height()) {
      break;
    }
    // drawText takes the baseline, hence the ascent added to the line's top.
    painter.drawText(x, y + metrics.ascent(), value);
    x += width + Gap;
  }
}

// ---- TContestMultForm

TContestMultForm::TContestMultForm(TContestMultPeer& Peer, QWidget* Parent) : QWidget(Parent, Qt::Window), FPeer(Peer)
{
  setObjectName(QStringLiteral("ContestMult"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Worked Mults"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FormPanel = new QWidget(this);
  FFramesLayout = new QVBoxLayout(FormPanel);
  FFramesLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FormPanel);
  resize(320, 300);
}

TContestMultForm::~TContestMultForm()
{
  // The worker touches no widget; its queued result finds the window gone.
  JoinWorker();
}

void TContestMultForm::JoinWorker()
{
  // A std::thread still joinable when destroyed or assigned to ends the program, so both the
  // destructor and GetMultsList come through here first.
  if (FWorker.joinable()) {
    FWorker.join();
  }
}

void TContestMultForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  CreateFrames();
}

void TContestMultForm::ClearFrames()
{
  // Marks results still under way as belonging to the deleted frames.
  ++FGeneration;
  for (TContestMultFrame* frame : ContestMultFrames) {
    delete frame;
  }
  ContestMultFrames.clear();
}

void TContestMultForm::CreateFrames()
{
  ClearFrames();
  std::vector<QString> names;
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    for (const TMults& kind : ContestCfg().Mults) {
      names.push_back(kind.MultName);
    }
  }
  const QStringList bands = NamesOf(&TContestCfg::Band, &TBandContest::BandName);
  const QStringList modes = NamesOf(&TContestCfg::Mode, &TModeContest::ModeName);
  for (size_t i = 0; i < names.size(); ++i) {
    // The index serves as the multiplier kind and as the frame's place in ContestMultFrames.
    auto* frame = new TContestMultFrame(int(i), names[i], FormPanel);
    frame->InitBandModesComboBox(bands, modes);
    // Equal stretch: each frame takes an equal share of the height.
    FFramesLayout->addWidget(frame, 1);
    ContestMultFrames.push_back(frame);
  }
  BandModeChangeProc();
}

void TContestMultForm::BandModeChangeProc()
{
  QString band;
  QString mode;
  // Without an active band and mode the boxes keep their selection; the lists are fetched again
  // either way.
  if (FPeer.ActiveBandMode(band, mode)) {
    for (TContestMultFrame* frame : ContestMultFrames) {
      frame->SelectBandMode(band, mode);
    }
  }
  GetMultsList();
}

std::vector<TContestMultForm::TRequest> TContestMultForm::Requests() const
{
  std::vector<TRequest> requests;
  for (const TContestMultFrame* frame : ContestMultFrames) {
    requests.push_back({frame->Kind(), frame->BandComboBox->currentText(), frame->ModeComboBox->currentText()});
  }
  return requests;
}

void TContestMultForm::GetMultsList()
{
  JoinWorker();
  const unsigned generation = FGeneration;
  // The boxes are read here, before the thread starts, since widgets belong to the main thread;
  // the worker gets only copies.
  FWorker = std::thread([requests = Requests(), generation, window = QPointer<TContestMultForm>(this)] {
    std::vector<QStringList> lists;
    for (const TRequest& request : requests) {
      lists.push_back(WorkedMultValues(request.Kind, request.Band, request.Mode));
    }
    // Queued: the worker never waits for the main thread.
    QMetaObject::invokeMethod(
        qApp,
        [window, generation, lists] {
          // Checked on the main thread, where the window is also destroyed, so it cannot vanish
          // between check and use.
          if (window != nullptr) {
            window->ShowLists(generation, lists);
          }
        },
        Qt::QueuedConnection);
  });
}

void TContestMultForm::ShowLists(unsigned Generation, const std::vector<QStringList>& Lists)
{
  // A run started at generation 3 is dropped once the frames were rebuilt as generation 4.
  if (Generation != FGeneration) {
    return;
  }
  for (size_t i = 0; i < Lists.size() && i < ContestMultFrames.size(); ++i) {
    ContestMultFrames[i]->MultsStr = Lists[i];
    ContestMultFrames[i]->MultPanel->update();
  }
}

void RegisterContestMultForm(TContestMultPeer& Peer)
{
  // The factory keeps a reference, so Peer must outlive every window made through it.
  RegisterFormClass(QStringLiteral("TContestMultForm"),
                    [&Peer](QWidget* Owner) -> QWidget* { return new TContestMultForm(Peer, Owner); });
}
