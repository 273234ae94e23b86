#include "app/SoundHooks.h"

#include "Utils/FileUtils.h"
#include "station/RecorderControl.h"
#include "station/gui/RecorderForm.h"
#include "station/gui/VoiceForm.h"
#include "ui/gui/MainForm.h"

void RegisterSoundHooks(TMacroContext& Macros)
{
  RegisterVoiceForm(Macros);
  RegisterRecorderForm();
  RecorderProgramPath() = [] {
    const TMainForm* form = RunningMainForm();
    const QString folder = form != nullptr ? form->ProgramFolder() : ProgramFolderPath() + QLatin1Char('/');
    return folder + QStringLiteral("QsoRecorder");
  };
}
