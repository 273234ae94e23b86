#include "spots/SortFreqSpotsList.h"

#include "station/bandplan/BandModeFunctionUnit.h"

#include <QByteArrayView>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

QByteArrayView TrimmedCall(const TSpot& Spot)
{
  return QByteArrayView(Spot.arDXCall).trimmed();
}

}  // namespace

int TSortFreqSpotsList::InternalCompare(const TSpot& Left, const TSpot& Right)
{
  if (Left.Freq != Right.Freq) {
    return Left.Freq < Right.Freq ? -1 : 1;
  }
  if (Left.DateTimeOfGet != Right.DateTimeOfGet) {
    return Left.DateTimeOfGet < Right.DateTimeOfGet ? -1 : 1;
  }
  return TrimmedCall(Left).compare(TrimmedCall(Right), Qt::CaseSensitive);
}

PSpot TSortFreqSpotsList::Items(int Index) const
{
  if (Index < 0 || Index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
  }
  return FItems[static_cast<size_t>(Index)].get();
}

bool TSortFreqSpotsList::InternalFind(const TSpot& Spot, int& Index) const
{
  const auto position = std::lower_bound(
      FItems.begin(), FItems.end(), Spot,
      [](const std::unique_ptr<TSpot>& Item, const TSpot& Sought) { return InternalCompare(*Item, Sought) < 0; });
  Index = static_cast<int>(position - FItems.begin());
  return position != FItems.end() && InternalCompare(**position, Spot) == 0;
}

void TSortFreqSpotsList::InsertSpot(const TSpot& Spot)
{
  int index = 0;
  InternalFind(Spot, index);
  FItems.insert(FItems.begin() + index, std::make_unique<TSpot>(Spot));
}

void TSortFreqSpotsList::ReSort()
{
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const std::unique_ptr<TSpot>& Left, const std::unique_ptr<TSpot>& Right) {
                     return InternalCompare(*Left, *Right) < 0;
                   });
}

void TSortFreqSpotsList::Delete(int Index)
{
  Items(Index);  // checks the index
  FItems.erase(FItems.begin() + Index);
}

int TSortFreqSpotsList::FirstIndexFrom(quint64 Freq) const
{
  const auto position = std::partition_point(FItems.begin(), FItems.end(),
                                             [Freq](const std::unique_ptr<TSpot>& Item) { return Item->Freq < Freq; });
  return static_cast<int>(position - FItems.begin());
}

int TSortFreqSpotsList::FirstIndexAbove(quint64 Freq) const
{
  const auto position = std::partition_point(FItems.begin(), FItems.end(),
                                             [Freq](const std::unique_ptr<TSpot>& Item) { return Item->Freq <= Freq; });
  return static_cast<int>(position - FItems.begin());
}

void TSortFreqSpotsList::GetFreqIndex(quint64 FreqUP, quint64 FreqDOWN, int& IndexUp, int& IndexDown) const
{
  IndexUp = -1;
  IndexDown = -1;
  if (FreqUP < FreqDOWN) {
    return;
  }
  const int first = FirstIndexFrom(FreqDOWN);
  const int last = FirstIndexAbove(FreqUP) - 1;
  if (first <= last) {
    IndexDown = first;
    IndexUp = last;
  }
}

void TSortFreqSpotsList::GetBandADIFIndex(const QString& BandADIF, int& IndexUp, int& IndexDown) const
{
  quint64 low = 0;
  quint64 high = 0;
  GetBandLimitsHz(BandADIF, low, high);
  if (high == 0) {
    IndexUp = -1;
    IndexDown = -1;
    return;
  }
  GetFreqIndex(high, low, IndexUp, IndexDown);
}
