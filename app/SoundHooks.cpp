#include "app/SoundHooks.h"

#include "station/gui/RecorderForm.h"
#include "station/gui/VoiceForm.h"

void RegisterSoundHooks(TMacroContext& Macros)
{
  RegisterVoiceForm(Macros);
  RegisterRecorderForm();
}
