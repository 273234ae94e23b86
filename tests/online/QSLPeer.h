#pragma once
// The loopback fake of the online QSL services (tests/online/qsl_peer.py), a
// child of the test: canned answers per path, and every request it got.

#include "tests/online/LoopbackPeer.h"

#include <QJsonArray>
#include <QJsonDocument>

struct TQSLPeer : TLoopbackPeer {
  TQSLPeer() : TLoopbackPeer("qsl_peer.py") {}
  // From now on Path is answered with Status and Body, after Delay seconds.
  void SetAnswer(const QString& Path, int Status, const QByteArray& Body, double Delay = 0) const
  {
    HTTPPost(Base() + QStringLiteral("/_answer?path=%1&status=%2&delay=%3").arg(Path).arg(Status).arg(Delay), QString(),
             QStringLiteral("text/plain"), QString::fromLatin1(Body), 0, nullptr, false);
  }
  // Each request: method, path, query, body (bytes as Latin-1 text), type.
  QJsonArray Requests() const { return QJsonDocument::fromJson(Get(QStringLiteral("/_log"))).array(); }
  void Clear() const { Get(QStringLiteral("/_clear")); }
};
