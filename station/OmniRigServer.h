#pragma once
// The OmniRig server of this system: each of its two rigs is one serial CAT
// engine (`TRig`) on the rig description files, set up in INI/OmniRig1.ini
// and INI/OmniRig2.ini of the data folder with the engine's RIGSetup keys.
// Both OmniRig versions are served alike. Main thread.

#include <functional>

// Registers the engine as the maker of OmniRig servers.
void RegisterOmniRigEngine();
