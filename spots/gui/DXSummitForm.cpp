/*
 * Searches the DX Summit archive for one call and lists the answer in a grid. A search turns the
 * input fields into a request address and starts a short timer, which holds the request back until
 * the previous fetch has ended. The download then runs on a TGetThread, whose finished signal
 * brings the body back to the main thread to be parsed and shown as rows or as a status text.
 * Meanwhile progress arrives as bus messages to the window's handle, so the destructor waits for
 * the thread before it releases that handle.
 */
#include "spots/gui/DXSummitForm.h"

#include "Utils/GlobalTypes.h"
#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WindowHelpers.h"
#include "spots/SpotGrids.h"
#include "spots/gui/SendSpotForm.h"
#include "spots/gui/SingleFormRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

const char* const DXSummitAddressSection = "DXSummit";
const char* const DXSummitAddressIdent = "Address";

namespace {

// The open window, or null. It does not own the window: the constructor sets it and the destructor
// clears it.
TDXSummitForm* GDXSummitForm = nullptr;

// These texts are more than labels: the checked ones go into the query exactly as written here.
const QStringList& BandItems()
{
  static const QStringList items = {
      QStringLiteral("HF"),     QStringLiteral("VHF"),    QStringLiteral("UHF"),    QStringLiteral("WARC"),
      QStringLiteral("LF"),     QStringLiteral("137kHz"), QStringLiteral("1.8Mhz"), QStringLiteral("3.5Mhz"),
      QStringLiteral("5Mhz"),   QStringLiteral("7Mhz"),   QStringLiteral("10Mhz"),  QStringLiteral("14Mhz"),
      QStringLiteral("18Mhz"),  QStringLiteral("21Mhz"),  QStringLiteral("24Mhz"),  QStringLiteral("28Mhz"),
      QStringLiteral("50Mhz"),  QStringLiteral("70Mhz"),  QStringLiteral("144Mhz"), QStringLiteral("220Mhz"),
      QStringLiteral("430Mhz"), QStringLiteral("1.2GHZ"), QStringLiteral("10GHz")};
  return items;
}

QListWidget* CheckList(const QStringList& Items)
{
  auto* list = new QListWidget;
  for (const QString& text : Items) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An item shows a check box only once it has a check state, so this is needed besides the
    // flag.
    item->setCheckState(Qt::Unchecked);
  }
  return list;
}

// The checked items in list order (no item holds a comma).
QStringList CheckedItems(QListWidget* List)
{
  // Skipping empty parts makes "nothing checked" an empty list instead of a list with one empty
  // string.
  return GetCheckedItemsCommaText(List, false).split(u',', Qt::SkipEmptyParts);
}

QDateEdit* DateField()
{
  auto* edit = new QDateEdit;
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  return edit;
}

}  // namespace

// ---- TGetThread

TGetThread::TGetThread(QString URL, TWindowHandle ProgressWindow, QObject* Parent)
    : QThread(Parent), FURL(std::move(URL)), FProgressWindow(ProgressWindow)
{
}

// Runs on the worker thread. The result is written without a lock, so ReceiveText may be read only
// after the thread has finished.
void TGetThread::run()
{
  FReceiveText = HTTPGetText(FURL, FProgressWindow, nullptr, false);
}

// ---- TDXSummitForm

TDXSummitForm* TDXSummitForm::Instance()
{
  return GDXSummitForm;
}

TDXSummitForm::TDXSummitForm(TDXSummitFormContext Context, QWidget* Parent)
    : QWidget(Parent, Qt::Tool), FContext(std::move(Context))
{
  setObjectName(QStringLiteral("DXSummitForm"));
  setWindowTitle(QStringLiteral("DX Summit search"));
  // Closing destroys the window, so the destructor runs then and a later opening starts with a new
  // one.
  setAttribute(Qt::WA_DeleteOnClose);
  GDXSummitForm = this;
  CreateControls();
  FSearchTimer = new QTimer(this);
  // The timer repeats every 10 ms until StartFetch finds no fetch running and stops it.
  FSearchTimer->setInterval(10);
  connect(FSearchTimer, &QTimer::timeout, this, &TDXSummitForm::StartFetch);
  // Without a handle the search runs without progress.
  FHandle = MessageBus::AllocateHandle(this);
  // Comes after CreateControls, so the controls exist when the state is restored.
  SaveRestoreFormState(this, FContext.ViewIni, fsaCreate, {});
}

TDXSummitForm::~TDXSummitForm()
{
  SaveRestoreFormState(this, FContext.ViewIni, fsaDestroy, {});
  FSearchTimer->stop();
  if (FThread) {
    // Cuts the finished signal first, so that no result is delivered to a form being destroyed.
    FThread->disconnect(this);
    // Blocks until the download ends. A QThread must not be destroyed while it runs, and this one
    // still sends progress to FHandle, which is released only afterwards.
    FThread->wait();
  }
  if (FHandle != 0) {
    MessageBus::DeallocateHandle(FHandle);
  }
  // Leaves the pointer alone if a newer window has taken it over.
  if (GDXSummitForm == this) {
    GDXSummitForm = nullptr;
  }
}

bool TDXSummitForm::event(QEvent* Event)
{
  if (Event->type() == TBusMessageEvent::EventType()) {
    // A late message of a finished fetch must not hide its result.
    if (FThread && FThread->isRunning()) {
      const auto* message = static_cast<const TBusMessageEvent*>(Event);
      FStatus->setText(QStringLiteral("Download: %1 bytes").arg(message->LParam));
    }
    // Bus messages are consumed even when they are too late to be shown.
    return true;
  }
  return QWidget::event(Event);
}

void TDXSummitForm::CreateControls()
{
  FBands = CheckList(BandItems());
  FModes = CheckList({QStringLiteral("CW"), QStringLiteral("PHONE"), QStringLiteral("DIGI")});
  FCount = new QComboBox;
  FCount->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40"),
                    QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("1000")});
  FCallEdit = new QLineEdit;
  // textEdited reports only edits by the user, so the setText inside does not call this again.
  // setText moves the cursor to the end, hence the saved position.
  connect(FCallEdit, &QLineEdit::textEdited, this, [this](const QString& Text) {
    const int cursor = FCallEdit->cursorPosition();
    FCallEdit->setText(Text.toUpper());
    FCallEdit->setCursorPosition(cursor);
  });
  FCallGroup = new TRadioGroupQZ(QStringLiteral("Call"), {QStringLiteral("DX"), QStringLiteral("DE")});
  FCallGroup->SetItemIndex(0);
  FFrom = DateField();
  FTo = DateField();
  FSearchButton = new QPushButton(QStringLiteral("Search"));
  connect(FSearchButton, &QPushButton::clicked, this, &TDXSummitForm::SearchButtonClick);

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Count:"), FCount);
  fields->addRow(QStringLiteral("Call:"), FCallEdit);
  fields->addRow(FCallGroup);
  fields->addRow(QStringLiteral("From:"), FFrom);
  fields->addRow(QStringLiteral("To:"), FTo);
  fields->addRow(FSearchButton);
  auto* bands = new QVBoxLayout;
  bands->addWidget(new QLabel(QStringLiteral("Bands:")));
  bands->addWidget(FBands);
  auto* modes = new QVBoxLayout;
  modes->addWidget(new QLabel(QStringLiteral("Modes:")));
  modes->addWidget(FModes);
  FModes->setMaximumHeight(70);
  modes->addLayout(fields);
  auto* top = new QHBoxLayout;
  top->addLayout(bands);
  top->addLayout(modes);

  // The column order must match the order of the cells in ShowRows.
  FGrid = new QTableWidget(0, 6);
  FGrid->setHorizontalHeaderLabels({QStringLiteral("SpotterCall"), QStringLiteral("Freq"), QStringLiteral("DXCall"),
                                    QStringLiteral("Info"), QStringLiteral("Time"), QStringLiteral("Date")});
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  FGrid->verticalHeader()->hide();
  FStatus = new QLabel;
  FStatus->setFrameShape(QFrame::StyledPanel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FGrid, 1);
  layout->addWidget(FStatus);
  resize(640, 560);
}

QString TDXSummitForm::StatusText() const
{
  return FStatus->text();
}

// Each showing resets the count, the call and the dates, but leaves the bands, the modes and the
// DX/DE choice as they are. With an active call the search starts at once.
void TDXSummitForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  FCount->setCurrentIndex(0);
  // Upper-cased here as well, because setText does not emit textEdited.
  FCallEdit->setText(ActiveCall().Call().toUpper());
  FFrom->setDate(QDate(1995, 12, 31));
  FTo->setDate(QDateTime::currentDateTimeUtc().date());
  if (!FCallEdit->text().isEmpty()) {
    SearchButtonClick();
  }
}

void TDXSummitForm::keyPressEvent(QKeyEvent* Event)
{
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    SearchButtonClick();
  } else {
    // The event is only valid during this call, so a receiver must handle it directly and not keep
    // the pointer.
    emit UnusedKeyPressed(Event);
  }
}

TDXSummitQuery TDXSummitForm::Query() const
{
  TDXSummitQuery query;
  query.Call = FCallEdit->text().trimmed();
  // Index 1 is "DE", the call as spotter; index 0 is "DX".
  query.AsSpotter = FCallGroup->ItemIndex() == 1;
  query.Bands = CheckedItems(FBands);
  query.Modes = CheckedItems(FModes);
  query.Count = FCount->currentText().toInt();
  query.From = FFrom->date();
  query.To = FTo->date();
  return query;
}

// Empties the grid and the status, then prepares the address and leaves the start to the timer. A
// call that is not searchable ends here with the window left empty.
void TDXSummitForm::SearchButtonClick()
{
  // Drops a search still waiting for its turn, so it cannot start if the new call is refused.
  FSearchTimer->stop();
  FGrid->setRowCount(0);
  FStatus->clear();
  const TDXSummitQuery query = Query();
  if (!IsSearchableCall(query.Call)) {
    return;
  }
  const QString address =
      FContext.MainIni ? FContext.MainIni->ReadString(QLatin1String(DXSummitAddressSection),
                                                      QLatin1String(DXSummitAddressIdent), DefaultDXSummitAddress())
                       : DefaultDXSummitAddress();
  // StartFetch reads this member when it gets its turn, so several searches asked for during one
  // fetch lead to a single request, for the last of them.
  URL = DXSummitRequestUrl(address, query).toString(QUrl::FullyEncoded);
  FSearchTimer->start();
}

// Waits (on the timer) until the previous fetch has ended, then starts one.
void TDXSummitForm::StartFetch()
{
  // The timer keeps running, so this is tried again at the next tick.
  if (FThread && FThread->isRunning()) {
    return;
  }
  FSearchTimer->stop();
  // Destroys the previous thread object, which is allowed since it no longer runs.
  FThread = std::make_unique<TGetThread>(URL, FHandle);
  TGetThread* thread = FThread.get();
  connect(thread, &QThread::finished, this, [this, thread] {
    // The finished signal is delivered through the event queue and may arrive after a newer thread
    // has replaced this one. The pointers are compared first, so a replaced thread is never
    // dereferenced.
    if (FThread.get() == thread) {
      ParsePage(thread->ReceiveText());
    }
  });
  FStatus->setText(QStringLiteral("Searching..."));
  thread->start();
}

void TDXSummitForm::ParsePage(const QByteArray& Reply)
{
  // An empty body is what the HTTP layer gives for a failed request.
  if (Reply.isEmpty()) {
    FStatus->setText(QStringLiteral("DX Summit search failed: no answer from %1").arg(QUrl(URL).host()));
    return;
  }
  const auto rows = ParseDXSummitReply(Reply);
  // No value means the reply could not be read as a spot list, while an empty list is a proper
  // answer without spots.
  if (!rows) {
    FStatus->setText(QStringLiteral("DX Summit search failed: the reply is no spot list"));
  } else if (rows->empty()) {
    FStatus->setText(QStringLiteral("CALL NOT FOUND!"));
  } else {
    FStatus->setText(QStringLiteral("%1 spots").arg(rows->size()));
    ShowRows(*rows);
  }
}

void TDXSummitForm::ShowRows(const std::vector<TDXSummitRow>& Rows)
{
  FGrid->setRowCount(int(Rows.size()));
  for (int r = 0; r < int(Rows.size()); ++r) {
    const TDXSummitRow& row = Rows[size_t(r)];
    // The value is divided by 1000 before formatting, so 14025 kHz goes in as 14.025. A missing
    // frequency, like an invalid time or date, gives an empty cell.
    const QString freq = row.FreqKHz ? SpotFreqText(*row.FreqKHz / 1000.0) : QString();
    const QString time = row.Time.isValid() ? SpotTimeText(row.Time) : QString();
    const QString date = row.Date.isValid() ? SpotDateText(row.Date) : QString();
    const QStringList cells = {row.SpotterCall, freq, row.DXCall, row.Info, time, date};
    for (int c = 0; c < cells.size(); ++c) {
      // The grid takes ownership of the item.
      FGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
  }
  // Done after filling, because the widths are taken from the cell contents.
  FGrid->resizeColumnsToContents();
}

void RegisterDXSummitForm(std::function<TDXSummitFormContext()> ContextOf,
                          std::function<void(TDXSummitForm& Form)> Made)
{
  RegisterSingleForm<TDXSummitForm, TDXSummitFormContext>(QStringLiteral("TDXSummitForm"), std::move(ContextOf),
                                                          std::move(Made));
}
