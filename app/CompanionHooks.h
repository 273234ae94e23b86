#pragma once
// The companion programs wired into Zelqo3: the CW keying server link
// (ui/CWServerLink.h) started and stopped by the main form's companion
// steps, and DX Atlas, BandMaster and HamCAP (ui/MapPrograms.h). Zelqo3
// calls RegisterCompanionHooks once before the main form is made. Main
// thread only.

#include <QString>

class TCWServerLink;
class TMainForm;

// Connects the maps' DX station to DX Atlas and HamCAP.
void RegisterCompanionHooks();
// The CW keying server's steps of the main form's start-up and shutdown.
void LoadCWServer(const TMainForm& Form);
void DeinitCwServer();
// The view's map programs: those of the checked items start (Start), or the
// view closes: they keep their settings, and at the program's end they stop.
void ApplyMapPrograms(bool Start);
// HamCAP predicts with the own power Watts.
void HamCAPSetTxPower(int Watts);
// The CW keying server link between the LoadCWServer and DeinitCwServer
// steps, else null.
TCWServerLink* CWServerLink();
// The check of a map program's main-menu item changed: the program starts
// or stops ("UseHamCAPMenu" asks for HamCAP's set-up first).
void MapProgramItemToggled(const QString& MenuName);
// Tells HamCAP the new band of a radio (it shows the band's propagation).
void HamCAPChangeBand();
// Fetches the solar indices unless a fetch still runs: the propagation
// window shows them and HamCAP gets the sunspot number.
void FetchSolarIndex();
