#include "refdata/gui/InstrumentWindows.h"

#include "refdata/gui/BeaconsForm.h"
#include "refdata/gui/CompasForm.h"
#include "refdata/gui/GPSComPort.h"
#include "refdata/gui/GPSSettingForm.h"
#include "refdata/gui/InternalCallbookForm.h"
#include "refdata/gui/MasterDatForm.h"
#include "refdata/gui/NonStandardCallForm.h"
#include "refdata/gui/ReferenceTableForms.h"

void RegisterInstrumentWindows(const TInstrumentWindowsContext& Context)
{
  UseComPortForGPS();
  RegisterGPSSettingForm();
  RegisterCompasForm();
  RegisterBeaconsForm(Context.MainSettings, Context.ViewSettings);
  MasterDatHooks().Sources = Context.MasterDatSources;
  MasterDatHooks().PutCall = Context.PutCall;
  RegisterMasterDatForms();
  RegisterReferenceTableForms();
  RegisterInternalCallbookForm();
  RegisterNonStandardCallForm();
}
