#include "app/LogStoreHooks.h"

#include "Utils/ProgramSettings.h"
#include "logstore/DataBaseModule.h"
#include "logstore/StateCounty.h"

#include <memory>

namespace {

// The program's one reference-databases module, alive between the start-up
// step that creates it and the shutdown step that frees it.
std::unique_ptr<TDataBaseModule> ReferenceDataBases;

}  // namespace

bool CreateReferenceDataBases()
{
  ReferenceDataBases = std::make_unique<TDataBaseModule>(DataFolder());
  if (ReferenceDataBases->Tag == -1) {
    ReferenceDataBases.reset();
    return false;
  }
  SetDataBaseModule(ReferenceDataBases.get());
  return true;
}

void FreeReferenceDataBases()
{
  SetDataBaseModule(nullptr);
  ReferenceDataBases.reset();
}
