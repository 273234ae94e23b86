#pragma once
// A web server for the web cluster tests: Python's http.server
// (tests/online/http_peer.py) as the test's child on a free loopback port,
// serving canned cluster pages from a folder of its own. Main thread of a
// test.

#include "tests/online/HttpPeer.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One spot line of a web cluster page in the default columns: spotter 1-10,
// kHz 12-22, DX call 24-36, comment 37-70, hour 72-73, minute 74-75.
inline QString WebSpotLine(const QString& Spotter, const QString& KHz, const QString& DXCall, const QString& Info,
                           const QString& HHMM)
{
  return Spotter.leftJustified(11) + KHz.leftJustified(12) + DXCall.leftJustified(13) + Info.leftJustified(35) + HHMM +
         QStringLiteral("  ");
}

// The web server serving the files of a folder of its own; Page writes a
// cluster page there whose spot list holds Lines, HTML-escaped.
class TWebClusterServer {
  // First: the server is started on the folder.
  QTemporaryDir FSite;
  THttpPeer FPeer{FSite.path(), {}};

public:
  void Page(const QString& Name, const QStringList& Lines)
  {
    QFile page(FSite.filePath(Name));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(("<html><body><h1>Spots</h1><pre><br>" + Lines.join(u'\n').toHtmlEscaped() +
                QStringLiteral("\n</pre></body></html>"))
                   .toUtf8());
  }

  QString Address(const QString& Path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(Port).arg(Path); }

  const quint16 Port = FPeer.Port;
  const bool Listening = FPeer.Listening;
};
