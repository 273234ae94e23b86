#include "app/ProgramHotKeyCommands.h"

#include "app/SpotHooks.h"
#include "spots/gui/SpotMachineForm.h"
#include "station/Macros.h"
#include "station/Trx.h"
#include "ui/InsertSpot.h"
#include "ui/gui/QSOEntryForm.h"

namespace {

// The cluster window's "Show only Colored spots" is not consulted yet.
constexpr bool cShowOnlyColoredSpots = false;

// Inserts the spot of Store next above (Up) or below the active radio's
// receive frequency, tuning the radio.
void InsertNeighbourSpot(const TSpotsCall& Store, bool Up)
{
  const TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  if (radio == nullptr) {
    return;
  }
  const quint64 freq = radio->TrxFreqRx();
  const TSpot spot = Up ? Store.GetUpSpot(freq, cShowOnlyColoredSpots) : Store.GetDownSpot(freq, cShowOnlyColoredSpots);
  if (!spot.GetDXCall().isEmpty()) {
    InsertSpot(spot.GetDXCall(), spot.GetInfo(), qint64(spot.Freq), spot.GetMode(), true);
  }
}

}  // namespace

bool TProgramHotKeyCommands::GoToNeighbourSpot(bool Up)
{
  TSpotMachineForm* machine = SpotMachineForm();
  if (QSOEntryForm() == nullptr || machine == nullptr) {
    return false;
  }
  InsertNeighbourSpot(machine->Machine().SpotsData, Up);
  return true;
}

void TProgramHotKeyCommands::RunMacro(const QString& Group)
{
  int length = 0;
  QString name, argument;
  ParseCommandMacros(Group, length, name, argument, FMacros);
}
