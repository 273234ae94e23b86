#include "platform/OfflineCallbookLibrary.h"

TOfflineCallbookLoaders& OfflineCallbookLoaders()
{
  static TOfflineCallbookLoaders loaders;
  return loaders;
}

std::unique_ptr<TQRZCallLibrary> LoadQRZCallLibrary()
{
  const TOfflineCallbookLoaders& loaders = OfflineCallbookLoaders();
  return loaders.LoadQRZCall ? loaders.LoadQRZCall() : nullptr;
}

std::unique_ptr<TRACCallLibrary> LoadRACCallLibrary()
{
  const TOfflineCallbookLoaders& loaders = OfflineCallbookLoaders();
  return loaders.LoadRAC ? loaders.LoadRAC() : nullptr;
}
