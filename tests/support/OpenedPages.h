#pragma once
// The browser as a test sees it: while one lives, the web pages the program
// asks the desktop to open (http and https) are recorded here instead.
// Main thread.

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

class TOpenedPages : public QObject {
  Q_OBJECT

public:
  TOpenedPages()
  {
    for (const char* scheme : {"http", "https"}) {
      QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
    }
  }
  ~TOpenedPages() override
  {
    for (const char* scheme : {"http", "https"}) {
      QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
  }

  QStringList URLs;

public slots:
  // As the browser gets it, every reserved character still encoded.
  void Open(const QUrl& URL) { URLs << URL.toString(QUrl::FullyEncoded); }
};
