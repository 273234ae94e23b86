#pragma once
// The GPS receiver's sounds in this program: the system beep for a bad
// sentence and the fix-loss tones played as a WAV through the alarm sound
// player, neither holding up the receiver. Main thread only.

#include "refdata/GPS.h"

class TGPSSoundsQt final : public TGPSSounds {
public:
  void PlayTones(const std::vector<TGPSTone>& Tones, int GapMs) const override;
  void Beep() const override;
};
