/*
 * Searches 425 DX News for a call and shows the answer as a page in the window. The button,
 * showing the window and FollowActiveCall with a new call lead to SearchButtonClick, which arms a
 * timer. The timer's handler waits for the previous page thread to finish, then starts one whose
 * callback puts the result into the viewer. The viewer is hidden while the call is not searchable.
 */
#include "online/gui/Search425Form.h"

#include "Utils/GlobalTypes.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "online/CallbookLookup.h"
#include "online/DXInfoPages.h"
#include "online/DXNews.h"
#include "online/gui/SearchInInternetForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Turns null when the window is destroyed, so Search425Form() never returns a dead window.
QPointer<TSearch425Form> GSearch425Form;

// A result page names remote images and styles; none is fetched.
class TLocalPageBrowser : public QTextBrowser {
public:
  using QTextBrowser::QTextBrowser;
  // The text passed to setHtml does not come through here, so the page itself still shows; only
  // what it refers to stays empty.
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

}  // namespace

TSearch425Form* Search425Form()
{
  return GSearch425Form.data();
}

TSearch425Form::TSearch425Form(TOnlineWindowHost& Host, QWidget* Parent)
    : TDXInfoForm(Host, QStringLiteral("Search425Form"), QStringLiteral("425dxn search"), Parent)
{
  GSearch425Form = this;
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Callsign:"), central));
  CallEdit = new QLineEdit(central);
  CallEdit->setObjectName(QStringLiteral("CallEdit"));
  Host.InstallCallKeyFilter(*CallEdit);
  row->addWidget(CallEdit);
  SearchButton = new QPushButton(QStringLiteral("Search"), central);
  SearchButton->setObjectName(QStringLiteral("SearchButton"));
  SearchButton->setAutoDefault(false);
  connect(SearchButton, &QPushButton::clicked, this, &TSearch425Form::SearchButtonClick);
  row->addWidget(SearchButton);
  row->addStretch(1);
  layout->addLayout(row);
  HtmlViewer = new TLocalPageBrowser(central);
  HtmlViewer->setObjectName(QStringLiteral("HtmlViewer"));
  // If links were opened, a click would load the target through loadResource, which returns
  // nothing, and the result would be lost.
  HtmlViewer->setOpenLinks(false);
  HtmlViewer->document()->setDefaultFont(QFont(QStringLiteral("Times New Roman")));
  layout->addWidget(HtmlViewer, 1);
  setCentralWidget(central);
  // A repeating 10 ms poll, ended by SearchTimerTimer when it starts the thread.
  SearchTimer.setInterval(10);
  connect(&SearchTimer, &QTimer::timeout, this, &TSearch425Form::SearchTimerTimer);
  resize(620, 480);
  RestoreState();
}

TSearch425Form::~TSearch425Form()
{
  // Stopped first so that no new thread can start; the thread then goes while the viewer used by
  // its callback still exists.
  SearchTimer.stop();
  FThread.reset();
}

void TSearch425Form::showEvent(QShowEvent* Event)
{
  TDXInfoForm::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
  // Setting the text starts no search by itself, hence the explicit call below.
  CallEdit->setText(ActiveCall().Call());
  if (!CallEdit->text().isEmpty()) {
    SearchButtonClick();
  }
}

void TSearch425Form::SearchButtonClick()
{
  SearchTimer.stop();
  const bool searchable = Search425CallSearchable(CallEdit->text());
  // The viewer is hidden, not emptied: its former page is visible again with the next searchable
  // call until the new answer replaces it.
  HtmlViewer->setVisible(searchable);
  if (searchable) {
    SearchTimer.start();
  }
}

void TSearch425Form::SearchTimerTimer()
{
  if (!FreeThreadIfFinished(FThread)) {
    return;  // the running search ends first; the timer fires again
  }
  SearchTimer.stop();
  // Taken when the thread can start, and captured by value below so that the result is prepared
  // for the call that was asked.
  const QString call = CallEdit->text();
  FThread = std::make_unique<TGetPageThread>(
      Search425URL(DXNewsAddress(), call), ProgressHandle(), ShowInternetErrors(),
      [this, call](const QString& Page) { HtmlViewer->setHtml(Search425Result(Page, call)); });
  FThread->Start();
}

void TSearch425Form::FollowActiveCall(const QString& Call)
{
  // Being told the same call repeatedly neither restarts the search nor reloads the page.
  if (CallEdit->text() != Call) {
    CallEdit->setText(Call);
    SearchButtonClick();
  }
}

void RegisterSearch425Form(TOnlineWindowHost& Host)
{
  // Host is captured by reference and must outlive the registration's use.
  RegisterFormClass(QStringLiteral("TSearch425Form"),
                    [&Host](QWidget* Owner) { return new TSearch425Form(Host, Owner); });
}
