#pragma once
// The companion programs wired into Zelqo3: the CW keying server link
// (ui/CWServerLink.h) started and stopped by the main form's companion
// steps, the window of the programs started with the log, and DX Atlas,
// BandMaster and HamCAP (ui/MapPrograms.h) with their menu items. Zelqo3
// calls RegisterCompanionHooks once before the main form is made. Main
// thread only.

class TCWServerLink;

void RegisterCompanionHooks();
// The CW keying server link between the LoadCWServer and DeinitCwServer
// steps, else null.
TCWServerLink* CWServerLink();
// Tells HamCAP the new band of a radio (it shows the band's propagation).
void HamCAPChangeBand();
