#pragma once
// The loopback fake of the online QSL services (tests/online/qsl_peer.py), a
// child of the test: canned answers per path, and every request it got.

#include "online/HTTPSendThread.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RigctldPeer.h"

#include <QJsonArray>
#include <QJsonDocument>

struct TQSLPeer {
  TQSLPeer()
      : Port(FreeTcpPort()),
        Process(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(ZELQO_SOURCE_DIR "/tests/online/qsl_peer.py"), QString::number(Port)})
  {
    Listening = !Process.WaitForLine(QStringLiteral("LISTENING"), 20000).isNull();
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port); }
  // From now on Path is answered with Status and Body, after Delay seconds.
  void SetAnswer(const QString& Path, int Status, const QByteArray& Body, double Delay = 0) const
  {
    HTTPPost(Base() + QStringLiteral("/_answer?path=%1&status=%2&delay=%3").arg(Path).arg(Status).arg(Delay), QString(),
             QStringLiteral("text/plain"), QString::fromLatin1(Body), 0, nullptr, false);
  }
  // Each request: method, path, query, body (bytes as Latin-1 text), type.
  QJsonArray Requests() const
  {
    return QJsonDocument::fromJson(HTTPGetText(Base() + QStringLiteral("/_log"), 0, nullptr, false)).array();
  }
  void Clear() const { HTTPGetText(Base() + QStringLiteral("/_clear"), 0, nullptr, false); }

  const quint16 Port;
  TPeerProcess Process;
  bool Listening = false;
};
