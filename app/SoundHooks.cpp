#include "app/SoundHooks.h"

#include "station/RecorderControl.h"
#include "station/gui/RecorderForm.h"
#include "station/gui/VoiceForm.h"
#include "ui/gui/MainForm.h"

#include <QCoreApplication>

void RegisterSoundHooks()
{
  RegisterVoiceForm();
  RegisterRecorderForm();
  RecorderProgramPath() = [] {
    const TMainForm* form = RunningMainForm();
    const QString folder =
        form != nullptr ? form->ProgramFolder() : QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return folder + QStringLiteral("QsoRecorder");
  };
}
