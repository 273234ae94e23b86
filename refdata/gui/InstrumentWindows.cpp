#include "refdata/gui/InstrumentWindows.h"

#include "refdata/gui/CompasForm.h"
#include "refdata/gui/GPSComPort.h"
#include "refdata/gui/GPSSettingForm.h"

void RegisterInstrumentWindows()
{
  UseComPortForGPS();
  RegisterGPSSettingForm();
  RegisterCompasForm();
}
