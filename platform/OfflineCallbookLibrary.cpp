#include "platform/OfflineCallbookLibrary.h"

// Neither library exists on this system: loading fails, as it does for a
// missing library.
TOfflineCallbookLoaders& OfflineCallbookLoaders()
{
  static TOfflineCallbookLoaders loaders = [] {
    TOfflineCallbookLoaders system;
    system.LoadQRZCall = [] { return std::unique_ptr<TQRZCallLibrary>(); };
    system.LoadRAC = [] { return std::unique_ptr<TRACCallLibrary>(); };
    return system;
  }();
  return loaders;
}

std::unique_ptr<TQRZCallLibrary> LoadQRZCallLibrary()
{
  return OfflineCallbookLoaders().LoadQRZCall();
}

std::unique_ptr<TRACCallLibrary> LoadRACCallLibrary()
{
  return OfflineCallbookLoaders().LoadRAC();
}
