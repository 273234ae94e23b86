#include "online/DXInfoPages.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "platform/CodePage.h"

#include <QUrl>

QString InfoSiteAddress(const QString& Section, const QString& Default)
{
  const TQZIniFile* main = MainIniFile();
  QString value = main != nullptr ? main->ReadString(Section, QStringLiteral("ServiceAddress"), Default) : Default;
  while (value.endsWith(u'/')) {
    value.chop(1);
  }
  return value;
}

QString EncodeQueryValue(const QString& Value)
{
  return QString::fromLatin1(QUrl::toPercentEncoding(Value));
}

QString CleanPageText(const QString& Text)
{
  QString clean;
  clean.reserve(Text.size());
  for (const QChar c : Text) {
    if (c.category() != QChar::Other_Control) {
      clean.append(c);
    }
  }
  return clean;
}

QString WebLinkOnly(const QString& Link)
{
  const QUrl url(Link.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool web = url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
  return web ? Link.trimmed() : QString();
}

TGetPageThread::TGetPageThread(const QString& URL_, TWindowHandle Window, bool ShowError,
                               std::function<void(const QString& Page)> OnPage)
    : URL(URL_), FWindow(Window), FShowError(ShowError), FOnPage(std::move(OnPage))
{
}

TGetPageThread::~TGetPageThread()
{
  TerminateAndWait();
}

void TGetPageThread::Execute()
{
  // The request breaks off by itself when this thread is told to end.
  const QString page = DecodeText8(HTTPGetText(URL, FWindow, nullptr, FShowError));
  // Checked again on the main thread: a window that frees this thread
  // terminates it first and may be half gone while it waits for the end.
  TThreadHelper::SynchronizeSafe(this, [this, &page] {
    if (FOnPage && !Terminated()) {
      FOnPage(page);
    }
  });
}
