#pragma once
// The per-user runtime folder that holds the named objects the system's
// programs share (lock files, message-bus sockets), the file-safe names made
// from object names, and the presence file that tells whether another handle
// of a named object is open. Safe on any thread; never uses a folder that
// another user owns or can write.

#include <QByteArray>
#include <QString>

#include <functional>

// $XDG_RUNTIME_DIR/zelqo, else /tmp/zelqo-<uid>, created with mode 0700.
// Empty, with Error set, when it cannot be made or is not safely ours.
QString RuntimeFolder(QString* Error = nullptr);

// One file-name component for an object name: "/", "\" and ":" (and every
// other byte outside [A-Za-z0-9._-]) become "_". Long names are shortened
// and given a hash of the whole name, so different names stay different.
QByteArray SafeObjectName(const QString& Name);

// An open file in the runtime folder, one per handle of a named object. Every
// open handle holds a shared lock on it, so a handle learns whether others
// (in this or any other process) hold the same object, and the last one to
// close removes the file. A process that dies drops its locks.
class TRuntimeObjectFile {
public:
  TRuntimeObjectFile() = default;
  TRuntimeObjectFile(const TRuntimeObjectFile&) = delete;
  TRuntimeObjectFile& operator=(const TRuntimeObjectFile&) = delete;
  ~TRuntimeObjectFile();

  // Opens FileName (a name inside the runtime folder). WhenFirst runs while
  // no other handle can open the object, when this handle is the first one.
  bool Open(const QByteArray& FileName, const std::function<void()>& WhenFirst, QString* Error);
  // Closes the handle. WhenLast runs, while nobody can open the object, when
  // this was the last handle; the file is then removed.
  void Close(const std::function<void()>& WhenLast = {});

  bool Existed() const { return FExisted; }
  int Fd() const { return FFd; }

private:
  int FFd = -1;
  bool FExisted = false;
  QByteArray FPath;
};
