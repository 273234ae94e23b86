#pragma once
// A radio back end of a test's own: it opens, reads nothing and ignores
// every command, and its panorama shows spots while Shows() says so. A test
// derives from it to record the spots it is sent.

#include "station/RadioBackEnd.h"

class TPanoramaBackEnd : public TRadioBackEnd {
public:
  quint8 Type() const override { return ctTCI; }
  bool Open(const TRadioBackEndContext&) override { return true; }
  void Close() override {}
  quint32 ReadableParams() const override { return 0; }
  quint32 WriteableParams() const override { return 0; }
  bool Read(TRadioReading&) const override { return false; }
  void SetFreq(quint64, TRigParam, bool) override {}
  void SetMode(quint32) override {}
  void SetTx(quint32) override {}
  bool ShowsDXSpots() const override { return true; }
};
