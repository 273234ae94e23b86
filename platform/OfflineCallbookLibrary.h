#pragma once
// The libraries of the two CD-ROM callbooks: QRZCall.dll of the QRZ CD-ROM
// and raccd32a.dll of the RAC (Radio Amateurs of Canada) callbook. They are
// Windows libraries and do not exist on this system; their calls pass
// through the interfaces below, and the default loaders fail as loading a
// missing library does. A test (or a port that finds a library) installs a
// loader of its own.

#include <QtGlobal>

#include <functional>
#include <memory>

// The record buffer of SearchCall, in bytes (16-bit characters).
inline constexpr int QRZRecordBytes = 300;
// The buffers of pGetCallInfo, in bytes, each with its terminating zero.
inline constexpr int RACRecordBytes = 501;
inline constexpr int RACCallBytes = 7;
inline constexpr int RACPathBytes = 81;

class TQRZCallLibrary {
public:
  virtual ~TQRZCallLibrary() = default;
  // Call, Folder (with a trailing "\") and IndexFile are zero-terminated.
  // 1 when the call was found and its record written to Record
  // (QRZRecordBytes bytes).
  virtual int SearchCall(const char16_t* Call, const char16_t* Folder, const char16_t* IndexFile, char16_t* Record) = 0;
};

class TRACCallLibrary {
public:
  virtual ~TRACCallLibrary() = default;
  virtual void GetVersionNr(quint16& Version) = 0;
  // Path is zero-terminated with a trailing "\".
  virtual void CheckDatabaseFormat(quint16& ErrorCode1, quint16& ErrorCode2, const char* Path) = 0;
  // Record has RACRecordBytes, Call RACCallBytes and Path RACPathBytes bytes;
  // ErrorCode 0 means the record was written.
  virtual void GetCallInfo(quint16& ErrorCode, char* Record, const char* Call, const char* Path) = 0;
};

struct TOfflineCallbookLoaders {
  // Each returns the loaded library, or null when it cannot be loaded.
  std::function<std::unique_ptr<TQRZCallLibrary>()> LoadQRZCall;
  std::function<std::unique_ptr<TRACCallLibrary>()> LoadRAC;
};

// The installed loaders; the system's own fail.
TOfflineCallbookLoaders& OfflineCallbookLoaders();
std::unique_ptr<TQRZCallLibrary> LoadQRZCallLibrary();
std::unique_ptr<TRACCallLibrary> LoadRACCallLibrary();
