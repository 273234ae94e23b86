#pragma once
// `TSortFreqSpotsList`, the records of one spot store kept in ascending
// frequency order (older first on one frequency, then by DX call), with the
// binary searches the store answers frequency questions with. It owns its
// records and has no lock: only TSpotsCall uses it, under the store's lock.

#include "spots/Spot.h"

#include <QString>

#include <memory>
#include <vector>

class TSortFreqSpotsList {
public:
  // The store's order: negative when Left goes before Right, 0 when equal.
  static int InternalCompare(const TSpot& Left, const TSpot& Right);

  int Count() const { return static_cast<int>(FItems.size()); }
  // The record at Index; an index outside the list throws std::out_of_range.
  PSpot Items(int Index) const;

  // Index = the first position whose record is not below Spot; true when the
  // record there equals Spot in the store's order.
  bool InternalFind(const TSpot& Spot, int& Index) const;
  // A new record holding a copy of Spot, at its sorted position.
  void InsertSpot(const TSpot& Spot);
  // Sorts again after records were overwritten in place.
  void ReSort();
  // Frees the record at Index.
  void Delete(int Index);
  void Clear() { FItems.clear(); }

  // First and last index of the records with FreqDOWN <= Freq <= FreqUP;
  // both -1 when there are none.
  void GetFreqIndex(quint64 FreqUP, quint64 FreqDOWN, int& IndexUp, int& IndexDown) const;
  // The same for the band plan's range of an ADIF band (none when the band
  // is unknown).
  void GetBandADIFIndex(const QString& BandADIF, int& IndexUp, int& IndexDown) const;
  // The first index whose frequency is above Freq (Count when none).
  int FirstIndexAbove(quint64 Freq) const;
  // The first index whose frequency is not below Freq (Count when none).
  int FirstIndexFrom(quint64 Freq) const;

private:
  std::vector<std::unique_ptr<TSpot>> FItems;
};
