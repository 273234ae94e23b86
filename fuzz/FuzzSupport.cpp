#include "fuzz/FuzzSupport.h"

#include "platform/MessageSink.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// Answers each box as Enter would, silently: the fuzzers meet error boxes on
// nearly every input.
class TQuietSink : public TMessageSink {
public:
  int Show(const QString&, const QString&, unsigned Flags) override { return DefaultButtonOf(Flags); }
};

QTemporaryDir* Scratch = nullptr;

void RemoveScratch()
{
  delete Scratch;
  Scratch = nullptr;
}

}  // namespace

void StartFuzzRun()
{
  if (Scratch != nullptr) {
    return;
  }
  Scratch = new QTemporaryDir;
  std::atexit(RemoveScratch);
  // Lock files, bus sockets and key files of the run stay in its own folder.
  qputenv("XDG_RUNTIME_DIR", Scratch->path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", Scratch->path().toLocal8Bit());
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  SetMessageSink(std::make_shared<TQuietSink>());
}

QString ScratchPath(const QString& Name)
{
  return Scratch->filePath(Name);
}

QString WriteScratchFile(const QString& Name, const std::uint8_t* Data, std::size_t Size)
{
  const QString path = ScratchPath(Name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char*>(Data), qint64(Size)) != qint64(Size)) {
    qFatal("Can not write the scratch file %s", qPrintable(path));
  }
  return path;
}

QByteArray InputBytes(const std::uint8_t* Data, std::size_t Size)
{
  return QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size));
}
