#pragma once
// A DDE client conversation (service, topic, item), the way the ARS rotor
// program of another platform is reached. This system has no DDE: the
// factory's implementation fails to set a link with "DDE is not available
// on this system.", so a rotor of that kind stays unconnected. Tests install
// a factory that makes a fake. Main thread.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TDDEClientConv {
public:
  virtual ~TDDEClientConv() = default;
  // Names the server and topic (manual connect mode); false with Error set
  // when no such server can be reached.
  virtual bool SetLink(const QString& Service, const QString& Topic, QString& Error) = 0;
  virtual bool OpenLink(QString& Error) = 0;
  virtual void CloseLink() = 0;
  // Sends Data to Item; false when the server did not take it.
  virtual bool PokeData(const QString& Item, const QByteArray& Data) = 0;
};

using TDDEClientFactory = std::function<std::unique_ptr<TDDEClientConv>()>;
// Starts with the system's implementation.
TDDEClientFactory& DDEClientFactory();
