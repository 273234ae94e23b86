#pragma once
// The spots on the panoramas of the radios whose back end shows spots (TCI):
// each in the colour of its status that the radio's back end gives. Main
// thread, where the radios live.

class TRadioBackEnd;
class TTrxData;
struct TSpot;

// The back end of Radio when its panorama shows spots; null otherwise.
TRadioBackEnd* SpotShowingBackEnd(const TTrxData* Radio);
// The same for the active radio.
TRadioBackEnd* ActiveSpotShowingBackEnd();
void SendSpotToPanorama(TRadioBackEnd& BackEnd, const TSpot& Spot);
// A new general spot goes to each radio whose panorama shows spots.
void SendSpotToPanoramas(const TSpot& Spot);
