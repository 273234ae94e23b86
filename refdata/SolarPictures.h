#pragma once
// The propagation pictures of the solar picture window: their 21 web
// addresses (settings SolarIndexMap/Picture1 .. Picture21 of the main
// settings, with defaults) and `TSolarPictureDownload`, the download of one
// picture on a worker thread that reports the bytes received so far.

#include "Utils/ThreadHelper.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

constexpr int cSolarPictureCount = 21;

// The addresses of the pictures, in menu order.
QStringList SolarPictureURLs();

class TSolarPictureDownload : public TThread {
public:
  // Progress runs on the worker with the bytes received so far.
  TSolarPictureDownload(const QString& URL, std::function<void(qint64 Bytes)> Progress);
  ~TSolarPictureDownload() override;

  QString URL() const { return FURL; }
  // After the end: the picture's bytes, empty when the download failed.
  QByteArray Data() const { return FData; }

protected:
  void Execute() override;
  void TerminateRequested() override;

private:
  const QString FURL;
  std::function<void(qint64)> FProgress;
  QByteArray FData;
  std::atomic<bool> FBreak{false};
};
