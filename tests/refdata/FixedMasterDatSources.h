#pragma once
// The partial-call window's peer of the tests: a fixed list of sources.

#include "refdata/gui/MasterDatForm.h"

#include <utility>

class TFixedMasterDatSources : public TMasterDatPeer {
public:
  explicit TFixedMasterDatSources(TMasterDatSources Sources) : FSources(std::move(Sources)) {}
  TMasterDatSources Sources() const override { return FSources; }

private:
  TMasterDatSources FSources;
};
