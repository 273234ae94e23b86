// The pure rules of a radio: frequency conversion both ways, which reported
// frequency is which, which parameter a command sets, the radio mode of a
// log mode name and the pieces of a custom command.

#include "station/RigCommands.h"
#include "station/TrxCommands.h"
#include "station/TrxFreq.h"
#include "tests/station/RadioTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TConversionCase {
  const char* Why;
  TFreqConversion Conversion;
  quint64 Radio;
  quint64 Shown;
};

}  // namespace

TEST(RadioRulesTest, ShownFrequencyAndItsInverse)
{
  const TConversionCase cases[] = {
      {"USB, carrier 1500", {0, 1500, 0, false, false}, 14070000, 14071500},
      {"LSB, carrier 1500", {0, 1500, 0, false, true}, 14070000, 14068500},
      {"digital USB, offset 1000", {0, 1500, 1000, true, false}, 14070000, 14070500},
      {"digital LSB, offset 1000", {0, 1500, 1000, true, true}, 14070000, 14069500},
      {"offset ignored when not digital", {0, 0, 1000, false, false}, 14070000, 14070000},
      {"transverter 116000 kHz", {116000, 0, 0, false, false}, 28000000, 144000000},
      {"the issue's example: radio gets 14072500", {0, 1500, 0, false, false}, 14072500, 14074000},
  };
  for (const TConversionCase& c : cases) {
    EXPECT_EQ(ShownFreqFromRadio(c.Conversion, c.Radio), c.Shown) << c.Why;
    quint64 radio = 0;
    EXPECT_TRUE(RadioFreqFromShown(c.Conversion, c.Shown, radio)) << c.Why;
    EXPECT_EQ(radio, c.Radio) << c.Why;
  }
}

TEST(RadioRulesTest, FrequenciesBelowTheOffsetsGiveNothing)
{
  // A radio value below the carrier or a non-negative digital offset shows 0.
  EXPECT_EQ(ShownFreqFromRadio({0, 1500, 0, false, false}, 1000), 0u);
  EXPECT_EQ(ShownFreqFromRadio({0, 0, 2000, true, false}, 1000), 0u);
  // A negative offset in LSB cannot pass zero either.
  EXPECT_EQ(ShownFreqFromRadio({0, 0, -5000, true, true}, 1000), 0u);
  // Commanding: a shown frequency below the transverter offset or the carrier
  // has no radio frequency, so nothing may be sent.
  quint64 radio = 7;
  EXPECT_FALSE(RadioFreqFromShown({116000, 0, 0, false, false}, 28000000, radio));
  EXPECT_FALSE(RadioFreqFromShown({0, 1500, 0, false, false}, 1000, radio));
  EXPECT_FALSE(RadioFreqFromShown({0, 1500, 1000, true, false}, 0, radio));
  EXPECT_EQ(radio, 7u);
}

TEST(RadioRulesTest, ReadFrequenciesFollowSplitAndVfo)
{
  constexpr quint64 Freq = 14000000, A = 14010000, B = 14020000;
  struct TCase {
    const char* Why;
    quint32 Split;
    quint32 Vfo;
    quint64 Rx, Tx;
  };
  const TCase cases[] = {
      {"split off: both A, no RIT", ParamBit(pmSplitOff), ParamBit(pmVfoA), A, A},
      {"split AB: RIT on receive", ParamBit(pmSplitOn), ParamBit(pmVfoAB), A + 500, B},
      {"split, VFO A", ParamBit(pmSplitOn), ParamBit(pmVfoA), A + 500, A},
      {"split, VFO unknown", ParamBit(pmSplitOn), StateUnknown, A + 500, B},
      {"split unknown counts as on", StateUnknown, ParamBit(pmVfoBA), B + 500, A},
  };
  for (const TCase& c : cases) {
    TReadFreqState state;
    state.SplitOn = c.Split;
    state.Vfo = c.Vfo;
    state.FreqReadable = state.FreqAReadable = state.FreqBReadable = true;
    state.RitOn = true;
    state.RitOffset = 500;
    quint64 rx = 0, tx = 0;
    ChooseReadFrequencies(state, Freq, A, B, rx, tx);
    EXPECT_EQ(rx, c.Rx) << c.Why;
    EXPECT_EQ(tx, c.Tx) << c.Why;
  }
  // Only the current frequency readable (Hamlib): it is both; nothing
  // readable: the first non-zero value.
  TReadFreqState freqOnly;
  freqOnly.FreqReadable = true;
  quint64 rx = 0, tx = 0;
  ChooseReadFrequencies(freqOnly, Freq, A, B, rx, tx);
  EXPECT_EQ(rx, Freq);
  EXPECT_EQ(tx, Freq);
  ChooseReadFrequencies(TReadFreqState(), 0, 0, B, rx, tx);
  EXPECT_EQ(rx, B);
  // A trusted parameter wins over everything.
  TReadFreqState usedB = freqOnly;
  usedB.UsedFREQ = ParamBit(pmFreqB);
  ChooseReadFrequencies(usedB, Freq, A, B, rx, tx);
  EXPECT_EQ(rx, B);
  EXPECT_EQ(tx, B);
}

TEST(RadioRulesTest, SetFrequencyParameter)
{
  TSetFreqState both;
  both.FreqAWriteable = both.FreqBWriteable = true;
  TSetFreqState usedB = both;
  usedB.UsedFREQ = ParamBit(pmFreqB);
  TSetFreqState splitAB = both;
  splitAB.SplitOn = ParamBit(pmSplitOn);
  splitAB.Vfo = ParamBit(pmVfoAB);
  TSetFreqState onlyFreq;
  onlyFreq.Vfo = ParamBit(pmVfoA);
  // UsedFREQ pmFreqB: receive and transmit alike go to VFO B.
  EXPECT_EQ(SetFreqParam(usedB, true), pmFreqB);
  EXPECT_EQ(SetFreqParam(usedB, false), pmFreqB);
  // Split on, VFO AB: receive writes A, transmit writes B.
  EXPECT_EQ(SetFreqParam(splitAB, true), pmFreqA);
  EXPECT_EQ(SetFreqParam(splitAB, false), pmFreqB);
  // Unknown VFO without split: VFO A; nothing writeable: the current one.
  EXPECT_EQ(SetFreqParam(both, false), pmFreqA);
  EXPECT_EQ(SetFreqParam(onlyFreq, true), pmFreq);
}

class ModeNameTest : public RadioTest {};

TEST_F(ModeNameTest, ModeNameToRadioMode)
{
  struct TCase {
    const char* Mode;
    quint64 Freq;
    quint32 Word;
  };
  const TCase cases[] = {
      {"CW", 7000000, ParamBit(pmCW_U)},
      {"CWR", 7000000, ParamBit(pmCW_L)},
      {"SSB", 7100000, ParamBit(pmSSB_L)},
      {"SSB", 14200000, ParamBit(pmSSB_U)},
      {"SSB", 10000000, ParamBit(pmSSB_U)},
      {"LSB", 14200000, ParamBit(pmSSB_L)},
      {"RTTYL", 14080000, ParamBit(pmDIG_L)},
      {"FM", 145000000, ParamBit(pmFM)},
      // Other names: the band plan's radio mode for that mode there.
      {"FT8", 14074000, ParamBit(pmDIG_U)},
      {"FT8", 14200000, StateUnknown},
      // Exact and case-sensitive.
      {"cw", 7000000, StateUnknown},
      {"", 7000000, StateUnknown},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ModeNameToTrxMode(QLatin1String(c.Mode), c.Freq), c.Word) << c.Mode << " " << c.Freq;
  }
  EXPECT_EQ(ModeGroupName(ParamBit(pmSSB_L)), QStringLiteral("SSB"));
  EXPECT_EQ(ModeGroupName(ParamBit(pmCW_L)), QStringLiteral("CW"));
  EXPECT_EQ(ModeGroupName(0), QString());
}

TEST(RadioRulesTest, CustomCommandPieces)
{
  using TPieces = QList<QByteArray>;
  EXPECT_EQ(CustomCommandPieces("AB|CD", "|"), (TPieces{"AB", "CD"}));
  EXPECT_EQ(CustomCommandPieces("AB|", "|"), (TPieces{"AB"}));
  EXPECT_EQ(CustomCommandPieces("|CD", "|"), (TPieces{"", "CD"}));
  EXPECT_EQ(CustomCommandPieces("A||B", "|"), (TPieces{"A", "", "B"}));
  EXPECT_EQ(CustomCommandPieces("AB|CD", ""), (TPieces{"AB|CD"}));
  EXPECT_EQ(CustomCommandPieces("", "|"), TPieces());
}
