/*
 * Sends spots to the radio back ends that show them. A null radio, or a back end that shows none,
 * ends as a null pointer, which SendSpotToPanoramas skips.
 */
#include "spots/gui/PanoramaSpots.h"

#include "spots/ClusterTables.h"
#include "station/Trx.h"

TRadioBackEnd* SpotShowingBackEnd(const TTrxData* Radio)
{
  if (Radio == nullptr) {
    return nullptr;
  }
  TRadioBackEnd& backEnd = Radio->BackEnd();
  return backEnd.ShowsDXSpots() ? &backEnd : nullptr;
}

TRadioBackEnd* ActiveSpotShowingBackEnd()
{
  return Trx() != nullptr ? SpotShowingBackEnd(Trx()->Active()) : nullptr;
}

void SendSpotToPanorama(TRadioBackEnd& BackEnd, const TSpot& Spot)
{
  // Colours are asked of the back end for each spot, so two radios can show the same spot
  // differently.
  const TDXSpotColours colours = BackEnd.DXSpotColours();
  const TTCISpot spot = TCISpotOf(Spot, {colours.NewCountry, colours.NewBand, colours.NotCfmBand, colours.NotNeed});
  BackEnd.SendDXSpot(spot.Call, spot.Mode, spot.FreqHz, spot.Colour, spot.Text);
}

void SendSpotToPanoramas(const TSpot& Spot)
{
  for (int radio : {1, 2}) {
    if (TRadioBackEnd* backEnd = Trx() != nullptr ? SpotShowingBackEnd(Trx()->GetData(radio)) : nullptr) {
      SendSpotToPanorama(*backEnd, Spot);
    }
  }
}
