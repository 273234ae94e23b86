#pragma once
// Datagrams as WSJT-X writes them: Qt's own QDataStream (Qt_5_4), the
// header with the program's Id, then what the body writer streams.

#include "digital/WSJTMessages.h"

#include <QDataStream>
#include <QIODevice>

#include <functional>

using TStreamWriter = std::function<void(QDataStream& Out)>;

inline QByteArray Stream(const TStreamWriter& Body)
{
  QByteArray buff;
  QDataStream out(&buff, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_5_4);
  Body(out);
  return buff;
}

inline QByteArray WSJTDatagram(quint32 Type, const TStreamWriter& Body = {}, quint32 Schema = 2)
{
  return Stream([&](QDataStream& Out) {
    Out << quint32(WSJTMagic) << Schema << Type << QByteArray("WSJT-X");
    if (Body) {
      Body(Out);
    }
  });
}
