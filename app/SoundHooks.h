#pragma once
// The voice keyer and the QSO recorder control wired into Zelqo3: the
// window classes "TVoiceForm" and "TRecorderForm", and the recorder program
// found in the program folder. Zelqo3 calls RegisterSoundHooks once at
// start-up. Main thread only.

class TMacroContext;

// Macros must outlive the program's run.
void RegisterSoundHooks(TMacroContext& Macros);
