/*
 * Shows the calls that a background searcher finds for the call being entered, and lets the user
 * pick one with the mouse. A changed entry call starts each open window's timer, whose ticks drive
 * the searcher; its results replace CallsArray and repaint the panel. Painting also sets the
 * rectangles that clicks are tested against. The menu fills the call database from a file or from
 * the web, where the download is saved first and then imported like any other file, or empties it.
 */
#include "refdata/gui/MasterDatForm.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/WaitForm.h"
#include "controls/gui/PanelQZ.h"
#include "platform/SqliteDatabase.h"

#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

#include <atomic>

namespace {

const QString cListURL = QStringLiteral("https://www.supercheckpartial.com/MASTER.SCP");

QString GEntryCall;
QList<QPointer<TMasterDatForm>> GForms;

QString MasterDatFile()
{
  return DataPath(QStringLiteral("DATA/MasterDat.mdb"));
}

}  // namespace

// Stores the call in upper case and wakes the open windows. Starting a running timer sets it back
// to its full 100 ms, so quick typing puts the search off until a pause.
void MasterDatEntryCallChanged(const QString& Call)
{
  GEntryCall = Call.toUpper();
  for (const QPointer<TMasterDatForm>& form : GForms) {
    if (form) {
      form->SearchInLogsTimer.start();
    }
  }
}

QString MasterDatEntryCall()
{
  return GEntryCall;
}

TMasterDatForm::TMasterDatForm(bool AIsContest, const TMasterDatPeer* Peer, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), IsContest(AIsContest), FPeer(Peer)
{
  setObjectName(AIsContest ? QStringLiteral("ContestMasterDatForm") : QStringLiteral("MasterDatForm"));
  setWindowTitle(QStringLiteral("master.dat"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(320, 120);
  MasterDatPanel = new TPanelQZ(this);
  MasterDatPanel->setObjectName(QStringLiteral("MasterDatPanel"));
  MasterDatPanel->OnPaint = [this](TPanelQZ*, QPainter& Canvas) { PaintPanel(Canvas); };
  setCentralWidget(MasterDatPanel);

  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  MainPopupMenu->addAction(QStringLiteral("Add calls from Master.DAT file"), this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("File to convert"));
    if (!name.isEmpty()) {
      AddCallsFromFile(name);
    }
  });
  MainPopupMenu->addAction(QStringLiteral("Add calls from ") + cListURL, this, [this] { AddCallsFromWeb(); });
  MainPopupMenu->addAction(QStringLiteral("Clear calls"), this, [this] { ClearCalls(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { MainPopupMenu->popup(mapToGlobal(Pos)); });

  SearchInLogsTimer.setInterval(100);
  connect(&SearchInLogsTimer, &QTimer::timeout, this, &TMasterDatForm::SearchInLogsTimerTimer);
  // The searcher asks for the entry call and the sources through these callbacks instead of
  // holding copies, and hands its results to SetEntries.
  FSearcher = std::make_unique<TMasterDatSearcher>(
      MasterDatEntryCall, [this] { return CurrentSources(); },
      [this](const QStringList& Entries) { SetEntries(Entries); });
  GForms.append(this);
}

TMasterDatForm::~TMasterDatForm()
{
  // The QObject base has not yet cleared its guarded pointers, so this window's entry still
  // compares equal. The second call drops entries that are already null.
  GForms.removeAll(QPointer<TMasterDatForm>(this));
  GForms.removeAll(QPointer<TMasterDatForm>());
}

TMasterDatSources TMasterDatForm::CurrentSources() const
{
  if (FPeer != nullptr) {
    return FPeer->Sources();
  }
  // Without a peer only the default database is named; the other two sources stay empty.
  return {MasterDatFile(), QString(), QString()};
}

void TMasterDatForm::SearchInLogsTimerTimer()
{
  // Each tick is one step of the search; false ends the ticking until the next start.
  if (!FSearcher->Tick()) {
    SearchInLogsTimer.stop();
  }
}

void TMasterDatForm::SetEntries(const QStringList& Entries)
{
  CallsArray.clear();
  for (const QString& call : Entries) {
    // The empty rectangle contains no point, so a new call cannot be clicked before it has been
    // painted.
    CallsArray.push_back({call, QRect()});
  }
  MasterDatPanel->update();
}

// Fills columns from top to bottom, using the canvas font's own widths. With a line height of 15
// and a panel height of 70, bottom is 55: calls go at y 1, 16 and 31, and the fourth, which would
// end at 61, opens a new column 15 pixels beyond the widest call. The test y > 1 keeps a very low
// panel from skipping a column that is still empty.
void TMasterDatForm::LayOut(QPainter& Canvas)
{
  const QFontMetrics metrics = Canvas.fontMetrics();
  const int lineHeight = metrics.height();
  const int bottom = MasterDatPanel->height() - lineHeight;
  int x = 1;
  int y = 1;
  int columnWidth = 0;
  for (TCallsArrayEntry& entry : CallsArray) {
    const int width = metrics.horizontalAdvance(entry.S);
    if (y + lineHeight > bottom && y > 1) {
      x += columnWidth + 15;
      y = 1;
      columnWidth = 0;
    }
    if (x + width > MasterDatPanel->width()) {
      entry.Rect = QRect();
      continue;
    }
    entry.Rect = QRect(x, y, width, lineHeight);
    columnWidth = std::max(columnWidth, width);
    y += lineHeight;
  }
}

void TMasterDatForm::PaintPanel(QPainter& Canvas)
{
  Canvas.fillRect(MasterDatPanel->rect(), Qt::white);
  if (CallsArray.empty()) {
    return;
  }
  QFont font = Canvas.font();
  // A lone cMasterDatUnique is a notice, not a call. It is drawn large and never laid out, and
  // PanelClick leaves it out as well.
  if (CallsArray.size() == 1 && CallsArray[0].S == cMasterDatUnique) {
    font.setPointSize(20);
    font.setBold(true);
    Canvas.setFont(font);
    Canvas.setPen(Qt::red);
    // drawText takes the baseline, so the ascent is added to keep the text's top at y 1.
    Canvas.drawText(QPoint(2, 1 + Canvas.fontMetrics().ascent()), cMasterDatUnique);
    return;
  }
  font.setPointSize(10);
  Canvas.setFont(font);
  LayOut(Canvas);
  Canvas.setPen(Qt::black);
  for (const TCallsArrayEntry& entry : CallsArray) {
    if (entry.Rect.isNull()) {
      break;
    }
    QFont callFont = font;
    // Underlines the listed call that equals the entry call, in whatever case.
    callFont.setUnderline(entry.S.compare(GEntryCall, Qt::CaseInsensitive) == 0);
    Canvas.setFont(callFont);
    Canvas.drawText(entry.Rect, Qt::AlignLeft | Qt::AlignVCenter, entry.S);
  }
}

void TMasterDatForm::mousePressEvent(QMouseEvent* Event)
{
  // The rectangles are in panel coordinates, while the event gives the window's.
  PanelClick(MasterDatPanel->mapFrom(this, Event->position().toPoint()));
  TCaptionPanelForm::mousePressEvent(Event);
}

void TMasterDatForm::PanelClick(const QPoint& Pos)
{
  for (const TCallsArrayEntry& entry : CallsArray) {
    if (entry.Rect.contains(Pos) && entry.S != cMasterDatUnique) {
      emit CallChosen(entry.S);
      return;
    }
  }
}

// Imports one file into the call database behind the wait window and returns the number of calls
// added, or 0 after a message when the database cannot be opened. The wait window is shown only
// after a good open, so the early return has nothing to hide.
int TMasterDatForm::ImportWithWait(const QString& FileName)
{
  TSqlConnection connection;
  QString error;
  if (!connection.Open(CurrentSources().MasterDatFile, somExisting, &error)) {
    MSG(error, QStringLiteral("Error!"));
    return 0;
  }
  const QString text = QStringLiteral("Add call from ") + FileName;
  ShowWaitForm(text, true);
  const int added = ImportMasterDatFile(
      connection, FileName,
      [&text](int Line, int Added) {
        return !UpdateWaitProgress(text + QStringLiteral(" (Current call: ") + QString::number(Line) +
                                       QStringLiteral(" / Add calls: ") + QString::number(Added) + QStringLiteral(")"),
                                   true, 0, 0, QString());
      },
      [](const QString& Message) { MSG(Message, QStringLiteral("Error!")); });
  HideWaitForm();
  return added;
}

void TMasterDatForm::AddCallsFromFile(const QString& FileName)
{
  ImportWithWait(FileName);
  // Searches again, as the new calls may match the current entry.
  SearchInLogsTimer.start();
}

void TMasterDatForm::AddCallsFromWeb()
{
  std::atomic<bool> doBreak{false};
  ShowWaitForm(QStringLiteral("Download calls list: "), true);
  const QByteArray answer = HTTPGetText(cListURL, WaitFormHandle(), &doBreak, true);
  HideWaitForm();
  // An empty answer stops here, before the saved list is touched.
  if (answer.isEmpty()) {
    return;
  }
  const QString file = DataPath(QStringLiteral("DATA/Master.dat"));
  // Written whole or not at all: a broken download never replaces the list.
  QSaveFile out(file);
  // The order matters: a failed open or write skips commit, the step that puts the new file in
  // place.
  if (!out.open(QIODevice::WriteOnly) || out.write(StripBlanks(answer)) < 0 || !out.commit()) {
    MSG(QStringLiteral("Can not write ") + file, QStringLiteral("Error!"));
    return;
  }
  AddCallsFromFile(file);
}

void TMasterDatForm::ClearCalls()
{
  if (MSG(QStringLiteral("Are you sure?"), QStringLiteral("Warning!"), mbYesNo | mbIconWarning) != idYes) {
    return;
  }
  TSqlConnection connection;
  QString error;
  if (!connection.Open(CurrentSources().MasterDatFile, somExisting, &error)) {
    MSG(error, QStringLiteral("Error!"));
    return;
  }
  ClearMasterDat(connection);
  // Empties the panel at once, without waiting for a search.
  SetEntries({});
}

// Registers both window kinds. Made may be empty; otherwise it runs on each new window before the
// factory returns it. The factories hold copies of Made but only the bare Peer pointer, so Peer
// must outlive the windows.
void RegisterMasterDatForms(const TMasterDatPeer* Peer, std::function<void(TMasterDatForm& Form)> Made)
{
  const auto made = [Made](TMasterDatForm* Form) -> QWidget* {
    if (Made) {
      Made(*Form);
    }
    return Form;
  };
  RegisterFormClass(QStringLiteral("TMasterDatForm"),
                    [Peer, made](QWidget* Owner) { return made(new TMasterDatForm(false, Peer, Owner)); });
  RegisterFormClass(QStringLiteral("TContestMasterDatForm"),
                    [Peer, made](QWidget* Owner) { return made(new TContestMasterDatForm(Peer, Owner)); });
}
