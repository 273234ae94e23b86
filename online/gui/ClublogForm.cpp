/*
 * Connects three parts: the window, the look-up threads it starts and the peer that brings their
 * results back. A search asks TClublogFormPeer for a thread and hands it to the timers' search
 * queue; the finished thread arrives at TClublogFormPeer::ShowResult, which may open the window
 * first and then lets it draw the thread's page. The peer outlives the windows, so it asks
 * ClublogForm() for the present one each time instead of keeping a pointer. GOpenedByLookup links
 * the peer with showEvent, which otherwise starts a search of its own.
 */
#include "online/gui/ClublogForm.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/StringGridQZ.h"
#include "online/CallbookLookup.h"
#include "online/Clublog.h"
#include "online/gui/DXInfoWindow.h"
#include "online/gui/WebForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString cSection = QStringLiteral("ClublogForm");
const QString cAutoShowHideKey = QStringLiteral("AutoShowHideMenu_Checked");
const QString cRequestHint = QStringLiteral("Request QSL Card");
const QColor cFixedColor(0xD3, 0xD3, 0xD3);

// A QPointer turns null by itself when the window is deleted, which closing does through
// WA_DeleteOnClose, so ClublogForm() never returns a dangling pointer.
QPointer<TClublogForm> GClublogForm;
// Set while a look-up opens the window, which then does not search again.
bool GOpenedByLookup = false;

// Read anew on every call, so a change in the menu counts from the next result on. Without view
// settings it is off.
bool AutoShowHide()
{
  const TQZIniFile* view = ViewIniFile();
  return view != nullptr && view->ReadBool(cSection, cAutoShowHideKey, false);
}

// The look-up runner renewed with Thread, which runs at once.
void RunLookup(std::unique_ptr<TThread> Thread)
{
  // Without timers Thread is destroyed at the end of the function and the search simply does not
  // happen.
  if (TTimersZelqo* timers = TimersZelqo()) {
    timers->RenewInetSearchQueue().Add(std::move(Thread), false);
  }
}

}  // namespace

TClublogForm* ClublogForm()
{
  return GClublogForm.data();
}

TClublogForm::TClublogForm(TClublogFormPeer& Peer, QWidget* Parent)
    : TSearchInInternetForm(Peer.Host(), Parent), FPeer(Peer)
{
  GClublogForm = this;
  setObjectName(QStringLiteral("ClublogForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  SetCaption(QStringLiteral("Clublog search"));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  // BuildTopPanel adds its panel through central's layout, so that layout has to exist by now;
  // calling it before the grid is added keeps the panel on top.
  BuildTopPanel(central);
  QSOGrid = new TStringGridQZ(central);
  QSOGrid->setObjectName(QStringLiteral("QSOGrid"));
  QSOGrid->horizontalHeader()->hide();
  QSOGrid->verticalHeader()->hide();
  QSOGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The grid and InfoLabel share the room under the panel with equal stretch; ClearForm and
  // ShowResult show one and hide the other.
  layout->addWidget(QSOGrid, 1);
  InfoLabel = new QLabel(QStringLiteral("QSO not found!"), central);
  InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
  InfoLabel->setAlignment(Qt::AlignCenter);
  layout->addWidget(InfoLabel, 1);
  setCentralWidget(central);
  FProgress = new TDownloadProgress(this);

  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  AutoShowHideMenu = MainPopupMenu->addAction(QStringLiteral("Automatically show/hide"));
  AutoShowHideMenu->setObjectName(QStringLiteral("AutoShowHideMenu"));
  AutoShowHideMenu->setCheckable(true);
  AutoShowHideMenu->setChecked(AutoShowHide());
  // `triggered` comes from the operator's click and not from setChecked, so setting the initial
  // check above writes nothing back.
  connect(AutoShowHideMenu, &QAction::triggered, this, [](bool Checked) {
    if (TQZIniFile* view = ViewIniFile()) {
      view->WriteBool(cSection, cAutoShowHideKey, Checked);
    }
  });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { MainPopupMenu->popup(mapToGlobal(At)); });
  resize(640, 300);
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, {}, [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  InstallKeyPreview();
  ClearForm(QString());
  // ClearForm leaves the label blank for an empty text, so the starting text must be set after it.
  InfoLabel->setText(QStringLiteral("QSO not found!"));
}

TClublogForm::~TClublogForm()
{
  // The child widgets still exist here; QWidget's destructor deletes them only after this body has
  // run.
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, {});
}

void TClublogForm::BuildTopPanel(QWidget* Parent)
{
  auto* panel = new QWidget(Parent);
  panel->setObjectName(QStringLiteral("TopPanel"));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  // Each entry holds the address of a member pointer, through which the loop stores the new widget
  // in the member itself. The edits are therefore unusable until the loop has run.
  const std::pair<QLineEdit**, const char*> edits[] = {{&DXCallEdit, "DX Call"}, {&MyCallEdit, "My Call"}};
  for (const auto& [edit, caption] : edits) {
    row->addWidget(new QLabel(QLatin1String(caption), panel));
    *edit = new QLineEdit(panel);
    // `textEdited` is not sent for setText, so the handler does not call itself. setText moves the
    // cursor to the end, hence the saved position: an "a" typed after "DL1" in "DL1BC" leaves the
    // cursor at 4, not at 6.
    connect(*edit, &QLineEdit::textEdited, *edit, [box = *edit](const QString& Text) {
      const int cursor = box->cursorPosition();
      box->setText(Text.toUpper());
      box->setCursorPosition(cursor);
    });
    Host().InstallCallKeyFilter(**edit);
    row->addWidget(*edit);
  }
  DXCallEdit->setObjectName(QStringLiteral("DXCallEdit"));
  MyCallEdit->setObjectName(QStringLiteral("MyCallEdit"));
  MyCallEdit->setFixedWidth(110);
  const std::pair<QPushButton**, const char*> buttons[] = {
      {&SearchButton, "Find"}, {&OpenURLButton, "Open URL"}, {&RequestQSLButton, "QSL"}};
  for (const auto& [button, caption] : buttons) {
    *button = new QPushButton(QLatin1String(caption), panel);
    (*button)->setAutoDefault(false);
    row->addWidget(*button);
  }
  SearchButton->setObjectName(QStringLiteral("SearchButton"));
  OpenURLButton->setObjectName(QStringLiteral("OpenURLButton"));
  RequestQSLButton->setObjectName(QStringLiteral("RequestQSLButton"));
  connect(SearchButton, &QPushButton::clicked, this, &TClublogForm::SearchButtonClick);
  connect(OpenURLButton, &QPushButton::clicked, this, &TClublogForm::OpenURLButtonClick);
  connect(RequestQSLButton, &QPushButton::clicked, this, &TClublogForm::RequestQSLButtonClick);
  row->addStretch(1);
  Parent->layout()->addWidget(panel);
}

TWindowHandle TClublogForm::ProgressHandle() const
{
  return FProgress->Handle();
}

// Puts the window in its state without a result. A non-empty Text is the call that was not found
// and gets the message; an empty one only clears. MyCallEdit keeps its text.
void TClublogForm::ClearForm(const QString& Text)
{
  DXCallEdit->setText(Text);
  DXCallEdit->setFixedWidth(195);
  RequestQSLButton->hide();
  RequestQSLButton->setToolTip(cRequestHint);
  QSOGrid->hide();
  InfoLabel->show();
  InfoLabel->setText(Text.isEmpty() ? QString() : QStringLiteral("Call not registered on Clublog!"));
}

void TClublogForm::SearchButtonClick()
{
  // The thread is given the peer, not this window, so the window may be closed while the look-up
  // runs.
  RunLookup(FPeer.NewLookup(DXCallEdit->text().trimmed(), MyCallEdit->text().trimmed(), ShowInternetErrors()));
}

void TClublogForm::showEvent(QShowEvent* Event)
{
  TSearchInInternetForm::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
  // The call fields are left to ShowResult, which fills in the calls of the finished look-up
  // instead of the active one.
  if (GOpenedByLookup) {
    return;
  }
  DXCallEdit->setText(ActiveCall().Call());
  MyCallEdit->setText(MyData.GetCallsign());
  if (!DXCallEdit->text().isEmpty() && !MyCallEdit->text().isEmpty()) {
    SearchButtonClick();
  }
}

void TClublogForm::ShowResult(const TGetCallDataFromClublogThread& Thread)
{
  const TClublogPage& page = Thread.Result;
  InfoLabel->clear();
  // Row 0 holds the titles, so a page needs at least two rows to show a QSO. FillGrid relies on
  // this too, as it takes the front row unchecked.
  if (page.Rows.size() > 1) {
    FillGrid(page.Rows);
    InfoLabel->hide();
    QSOGrid->show();
  } else {
    QSOGrid->hide();
    InfoLabel->show();
    // With another state and no rows the label stays blank.
    if (page.State == clQSONotFound) {
      InfoLabel->setText(QStringLiteral("QSO not found!"));
    }
  }
  ShowRequestLink(page.QSLRequestLink);
  // The fields may have been edited while the look-up ran; they are set back to the calls this
  // result belongs to.
  DXCallEdit->setText(Thread.DXCall);
  MyCallEdit->setText(Thread.MyCall);
}

void TClublogForm::FillGrid(const std::vector<QStringList>& Rows)
{
  const QStringList& header = Rows.front();
  QSOGrid->SetColCount(int(header.size()));
  QSOGrid->SetRowCount(int(Rows.size()));
  QFont bold = QSOGrid->font();
  bold.setBold(true);
  int headerWidth = 0;
  for (int row = 0; row < int(Rows.size()); ++row) {
    for (int col = 0; col < int(header.size()); ++col) {
      // The title row sets the width: `value` gives an empty text for a missing cell, so with four
      // titles a row of two leaves columns 2 and 3 blank, and cells beyond the fourth are dropped.
      QString text = Rows[size_t(row)].value(col);
      text.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
      QSOGrid->SetCells(col, row, text);
      QTableWidgetItem* item = QSOGrid->item(row, col);
      if (item == nullptr) {
        continue;
      }
      const bool fixed = row == 0 || col == 0;
      item->setBackground(fixed ? cFixedColor : QColor(Qt::white));
      item->setForeground(fixed ? QColor(Qt::black) : QColor(Qt::red));
      item->setFont(bold);
      item->setTextAlignment(Qt::AlignCenter);
    }
  }
  for (const QString& text : header) {
    headerWidth = std::max(headerWidth, QFontMetrics(bold).horizontalAdvance(text));
  }
  // Only the first column is sized, from the widest of all titles in bold plus 15 pixels: titles
  // of 40 and 62 pixels make it 77 wide.
  QSOGrid->setColumnWidth(0, headerWidth + 15);
}

void TClublogForm::ShowRequestLink(const QString& Link)
{
  const bool offered = !Link.isEmpty();
  // The call field gives up 30 pixels while the QSL button is visible.
  DXCallEdit->setFixedWidth(offered ? 165 : 195);
  RequestQSLButton->setVisible(offered);
  RequestQSLButton->setToolTip(offered ? cRequestHint + QStringLiteral("\r\n") + Link : cRequestHint);
}

void TClublogForm::OpenAfterLogin(const QString& Target)
{
  OpenInBrowser(ClublogLoginURL(ClublogAddress()));
  OpenInBrowser(Target);
}

void TClublogForm::OpenURLButtonClick()
{
  OpenAfterLogin(ClublogSearchURL(ClublogAddress(), DXCallEdit->text().trimmed(), MyCallEdit->text().trimmed(), false));
}

void TClublogForm::RequestQSLButtonClick()
{
  const QString link = ClublogQSLRequestLink();
  if (!link.isEmpty()) {
    OpenAfterLogin(link);
  }
}

std::unique_ptr<TThread> TClublogFormPeer::NewLookup(const QString& DXCall, const QString& MyCall, bool ShowError)
{
  return std::make_unique<TGetCallDataFromClublogThread>(*this, DXCall, MyCall, ShowError);
}

TWindowHandle TClublogFormPeer::ProgressWindow()
{
  return ClublogForm() != nullptr ? ClublogForm()->ProgressHandle() : 0;
}

void TClublogFormPeer::ShowResult(const TGetCallDataFromClublogThread& Thread)
{
  if (Thread.Result.State == clCallNotRegistered) {
    ShowLookupResult(ClublogForm(), false, Thread.DXCall);
    return;
  }
  if (AutoShowHide()) {
    // The flag is up only around this call, so a window the operator opens later still searches by
    // itself.
    GOpenedByLookup = true;
    FHost.ShowFormNoFocus(QStringLiteral("Clublog"));
    GOpenedByLookup = false;
    if (ClublogForm() != nullptr) {
      ClublogForm()->Tag = 1;
    }
  }
  // Asked again because the call above may have created the window. With automatic show off and no
  // window open, the result is dropped.
  if (ClublogForm() != nullptr) {
    ClublogForm()->ShowResult(Thread);
  }
}

void RegisterClublogForm(TClublogFormPeer& Peer)
{
  // The factory keeps a reference to Peer, which must outlive every window made through it.
  RegisterFormClass(QStringLiteral("TClublogForm"), [&Peer](QWidget* Owner) { return new TClublogForm(Peer, Owner); });
}
