/*
 * Moves texts from the shared pending list into a read-only memo, in a tool window that stays on
 * top. The constructor installs two program-wide hooks: a notifier that posts a notice event to
 * this window, and a list handler that passes texts to AddMessage. The notice arrives in event(),
 * which has TakePendingMessages empty the list and, if asked, show the window. Place and size are
 * read from the window's ini file at construction, state and form style at a show; the destructor
 * removes the hooks and then writes these values back.
 */
#include "ui/gui/ShowMessagesForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessagesHook.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/EditQZ.h"
#include "ui/MessagesList.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("ShowMessagesForm");

class TNoticeEvent : public QEvent {
public:
  explicit TNoticeEvent(bool AShow) : QEvent(TShowMessagesForm::NoticeEventType()), Show(AShow) {}
  bool Show;
};

}  // namespace

QEvent::Type TShowMessagesForm::NoticeEventType()
{
  // registerEventType hands out a new number on each call, so the static keeps one number for the
  // sender and the receiver.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

TShowMessagesForm::TShowMessagesForm(const QString& DataFolder, TQZIniFile* MainIni)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint),
      FIniFile(std::make_unique<TQZIniFile>(DataFolder + QStringLiteral("INI/Messages.ini"))),
      FMainIni(MainIni)
{
  setObjectName(QStringLiteral("ShowMessagesForm"));
  setWindowTitle(QStringLiteral("Information and messages"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  MessagesMemo = new TEditQZ(this);
  MessagesMemo->setObjectName(QStringLiteral("MessagesMemo"));
  MessagesMemo->SetReadOnly(true);
  MessagesMemo->SetWordWrap(true);
  MessagesMemo->SetScrollBars(ssVertical);
  MessagesMemo->SetColor(Qt::white);
  MessagesMemo->SetBorderStyle(bsSingle);
  layout->addWidget(MessagesMemo);
  resize(500, 300);
  // The resize above makes 500 by 300 the default that width() and height() supply when the file
  // holds no size.
  const QSize size(FIniFile->ReadInteger(Section, QStringLiteral("Width"), width()),
                   FIniFile->ReadInteger(Section, QStringLiteral("Height"), height()));
  resize(size);
  const QPoint stored(FIniFile->ReadInteger(Section, QStringLiteral("Left"), 0),
                      FIniFile->ReadInteger(Section, QStringLiteral("Top"), 0));
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen != nullptr ? screen->size() : QSize(1920, 1080);
  move(KeepFormOnScreen(stored, size, screenSize, static_cast<int>(QGuiApplication::screens().size())));

  // Posted from any thread; on the main thread handled before AddMessage
  // returns.
  QPointer<TShowMessagesForm> self(this);
  SetMessagesWindowNotifier([self](bool Show) {
    QCoreApplication::postEvent(self.data(), new TNoticeEvent(Show));
    // On the main thread the notice is delivered at once; naming its type leaves this window's
    // other posted events to the event loop.
    if (IsMainThread() && self != nullptr) {
      QCoreApplication::sendPostedEvents(self.data(), NoticeEventType());
    }
  });
  SetMessagesListHandler([](const QString& Text) { AddMessage(Text, false); });
}

TShowMessagesForm::~TShowMessagesForm()
{
  // Both hooks are program-wide and would outlive the window, so they are removed before anything
  // else.
  SetMessagesListHandler(nullptr);
  SetMessagesWindowNotifier(nullptr);
  FIniFile->WriteInteger(Section, QStringLiteral("Left"), x());
  FIniFile->WriteInteger(Section, QStringLiteral("Top"), y());
  FIniFile->WriteInteger(Section, QStringLiteral("State"), isMaximized() ? wsMaximized : wsNormal);
  FIniFile->WriteInteger(Section, QStringLiteral("Width"), width());
  FIniFile->WriteInteger(Section, QStringLiteral("Height"), height());
  FIniFile->WriteInteger(Section, QStringLiteral("FormStyle"), FormStyleOf(this));
}

void TShowMessagesForm::TakePendingMessages(bool Show)
{
  // Reading empties the list, so when several notices are queued the first takes all the texts; a
  // later one may add nothing, yet its show flag still counts.
  const QString text = PendingMessages().GetTextAndDelete();
  if (!text.isEmpty()) {
    // A text of "A", CR LF, "B", CR LF splits into "A", "B" and an empty piece, which is then
    // dropped.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();  // the text ends with its last line's CR LF
    MessagesMemo->BeginUpdate();
    for (const QString& line : std::as_const(lines)) {
      // An empty control holds one empty line, which the first text fills.
      if (MessagesMemo->Text().isEmpty()) {
        MessagesMemo->SetText(line);
      } else {
        MessagesMemo->AddLine(line);
      }
    }
    MessagesMemo->EndUpdate();
    MessagesMemo->ScrollToBottom();
  }
  const bool showAlways =
      FMainIni != nullptr && FMainIni->ReadBool(QStringLiteral("MainSetup"), QStringLiteral("ShowErrorWindow"), false);
  if ((Show || showAlways) && isHidden()) {
    show();
  }
}

bool TShowMessagesForm::event(QEvent* Event)
{
  // The type number is registered for TNoticeEvent alone, which is what makes the static_cast
  // valid.
  if (Event->type() == NoticeEventType()) {
    TakePendingMessages(static_cast<TNoticeEvent*>(Event)->Show);
    return true;
  }
  return QWidget::event(Event);
}

void TShowMessagesForm::showEvent(QShowEvent* Event)
{
  // The show event comes before the window is mapped: it opens at its place.
  if (!FShownBefore && PlaceAtFirstShow && !HasKeptPlace(this, FIniFile.get())) {
    PlaceAtFirstShow(this);
  }
  // Set after the first placing, so a later show leaves the window where the user has moved it.
  FShownBefore = true;
  QWidget::showEvent(Event);
  const int state = FIniFile->ReadInteger(Section, QStringLiteral("State"), isMaximized() ? wsMaximized : wsNormal);
  if (state == wsMaximized) {
    setWindowState(Qt::WindowMaximized);
  }
  const int style = FIniFile->ReadInteger(Section, QStringLiteral("FormStyle"), FormStyleOf(this));
  if (style != FormStyleOf(this)) {
    SetFormStyleQuiet(this, style);
  }
}
