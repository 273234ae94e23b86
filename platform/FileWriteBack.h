#pragma once
// `TFileWriteBack`: while a long transaction writes a database file and its
// rollback journal, hands their written pages to the disk every interval on
// a thread of its own, so that the syncs of the transaction (a spilled
// cache, the closing commit) have little left to wait for and the windows
// do not stall on them. It only flushes what is already written, so
// it changes nothing about what a crash keeps. Made on any thread; stops and
// joins when destroyed.

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TFileWriteBack {
public:
  TFileWriteBack(const QString& FileName, std::chrono::milliseconds Interval);
  ~TFileWriteBack();
  TFileWriteBack(const TFileWriteBack&) = delete;
  TFileWriteBack& operator=(const TFileWriteBack&) = delete;

  // Hands the database file's written pages to the disk now, on a thread of
  // its own, and calls WhileWaiting on the calling thread about every 10 ms
  // until they are there.
  void WriteBackNow(const std::function<void()>& WhileWaiting);

private:
  void Run(std::chrono::milliseconds Interval);
  // The data written to File so far goes to the disk; a missing file is
  // skipped. DropCached lets the system forget the synced pages of a file
  // read only to roll back (the journal), so that removing it at the commit
  // has few pages left to free.
  static void WriteBack(const QString& File, bool DropCached);

  QString FFileName;
  QString FJournalName;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStop = false;
  std::thread FThread;
};
