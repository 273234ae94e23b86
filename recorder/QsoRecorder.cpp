// QsoRecorder, the QSO audio recorder: started by the main program's
// recorder window, it records the sound input into RecFiles/RecFile.wav of
// its working folder and plays it back, on the commands the main program
// sends over the channel named after this program's path, or from its own
// buttons. It lives in the notification area; a second copy ends at once
// without a word. It ends when the main program asks it to.

#include "Utils/CommandLine.h"
#include "Utils/FileUtils.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/QtMessageSink.h"
#include "platform/MessageSink.h"
#include "recorder/gui/RecordMainForm.h"
#include "spotserver/IPCClientQZ.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  const QString self = QCoreApplication::applicationFilePath();
  bool existed = false;
  const auto instance = CreateGlobalMutex(self + QStringLiteral(".QzMutex"), false, &existed);
  if (existed) {
    return 0;
  }
  const QString dataFolder = CompanionDataFolder();
  SetDataFolder(dataFolder);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  TIPCClientQZ channel(IPCChannelName(self));
  TRecordMainForm form(dataFolder);
  form.Engine.Notify = [&channel](const QString& Text) { channel.WriteString(Text); };
  channel.SetOnReadEvent([&form](TIPCCustomQZ*, const QString& Text) { form.Engine.Command(Text); });
  channel.SetOnCloseOwnerApp([&form](TIPCCustomQZ* Sender) {
    Sender->SetOnReadEvent(nullptr);
    form.Engine.Stop();
    QCoreApplication::quit();
  });
  return QApplication::exec();
}
