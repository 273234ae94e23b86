#pragma once
// Hot keys 90 "Go to Up Spot" and 91 "Go to Down Spot": the spot of the spot
// machine's store next above (below) the active radio's receive frequency
// goes into the QSO entry, tuning the radio. They work only while the QSO
// entry window and the spot machine exist; otherwise the key goes on to its
// window. The cluster window's "Show only Colored spots" does not narrow
// the choice yet: every spot counts. Zelqo3 calls
// RegisterSpotStepHotKeys once at start-up. Main thread only.

void RegisterSpotStepHotKeys();
