/*
 * Hands registration on to the GPS setup and compass windows' own functions.
 */
#include "refdata/gui/InstrumentWindows.h"

#include "refdata/gui/CompasForm.h"
#include "refdata/gui/GPSSettingForm.h"

void RegisterInstrumentWindows()
{
  RegisterGPSSettingForm();
  RegisterCompasForm();
}
