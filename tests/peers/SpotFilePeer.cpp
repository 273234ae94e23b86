// The other program of the spot-file tests: appends records to a spot file
// under the spot-file mutex, as the spot server does.
//   <spot server path> <file> <count> <tag>  appends <count> records whose
//       DX call is <tag> and whose frequency counts 1, 2, 3 ..., each under
//       its own hold of the mutex, then prints "DONE".

#include "spots/SpotFiles.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 5) {
    std::fputs("usage: zelqo_spotfile_peer <spot server path> <file> <count> <tag>\n", stderr);
    return 2;
  }
  const std::unique_ptr<TNamedMutex> mutex = OpenSpotFileMutex(args[1]);
  if (!mutex) {
    return 3;
  }
  TSpot spot;
  spot.SetDXCall(args[4]);
  const int count = args[3].toInt();
  for (int i = 1; i <= count; ++i) {
    spot.Freq = quint64(i);
    const TSpotFileLock lock(*mutex, WaitInfinite);
    if (!AppendToSpotFileLocked(args[2], SpotToRecordBytes(spot))) {
      return 4;
    }
  }
  std::puts("DONE");
  std::fflush(stdout);
  return 0;
}
