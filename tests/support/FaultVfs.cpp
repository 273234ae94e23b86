#include "tests/support/FaultVfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Our file: the layer's header, then the real VFS's file object.
struct TShimFile {
  sqlite3_file Base;
  TFaultVfs* Owner;
  sqlite3_file* Real;
};

TShimFile* Shim(sqlite3_file* File)
{
  return reinterpret_cast<TShimFile*>(File);
}

sqlite3_file* Real(sqlite3_file* File)
{
  return Shim(File)->Real;
}

TFaultVfs* OwnerOf(sqlite3_vfs* Vfs)
{
  return static_cast<TFaultVfs*>(Vfs->pAppData);
}

sqlite3_vfs* RealOf(sqlite3_vfs* Vfs)
{
  // The real VFS is the next one in the layer's own struct (see Make).
  return *reinterpret_cast<sqlite3_vfs**>(Vfs + 1);
}

int Close(sqlite3_file* File)
{
  return Real(File)->pMethods->xClose(Real(File));
}

int Read(sqlite3_file* File, void* Buffer, int Amount, sqlite3_int64 Offset)
{
  return Real(File)->pMethods->xRead(Real(File), Buffer, Amount, Offset);
}

int Write(sqlite3_file* File, const void* Buffer, int Amount, sqlite3_int64 Offset)
{
  if (Shim(File)->Owner->FailNext(TFaultVfs::fkWrite)) {
    return SQLITE_FULL;
  }
  return Real(File)->pMethods->xWrite(Real(File), Buffer, Amount, Offset);
}

int Truncate(sqlite3_file* File, sqlite3_int64 Size)
{
  if (Shim(File)->Owner->FailNext(TFaultVfs::fkTruncate)) {
    return SQLITE_IOERR_TRUNCATE;
  }
  return Real(File)->pMethods->xTruncate(Real(File), Size);
}

int Sync(sqlite3_file* File, int Flags)
{
  if (Shim(File)->Owner->FailNext(TFaultVfs::fkSync)) {
    return SQLITE_IOERR_FSYNC;
  }
  return Real(File)->pMethods->xSync(Real(File), Flags);
}

int FileSize(sqlite3_file* File, sqlite3_int64* Size)
{
  return Real(File)->pMethods->xFileSize(Real(File), Size);
}

int Lock(sqlite3_file* File, int Level)
{
  return Real(File)->pMethods->xLock(Real(File), Level);
}

int Unlock(sqlite3_file* File, int Level)
{
  return Real(File)->pMethods->xUnlock(Real(File), Level);
}

int CheckReservedLock(sqlite3_file* File, int* Result)
{
  return Real(File)->pMethods->xCheckReservedLock(Real(File), Result);
}

int FileControl(sqlite3_file* File, int Op, void* Arg)
{
  return Real(File)->pMethods->xFileControl(Real(File), Op, Arg);
}

int SectorSize(sqlite3_file* File)
{
  return Real(File)->pMethods->xSectorSize(Real(File));
}

int DeviceCharacteristics(sqlite3_file* File)
{
  return Real(File)->pMethods->xDeviceCharacteristics(Real(File));
}

int ShmMap(sqlite3_file* File, int Page, int PageSize, int Extend, void volatile** Memory)
{
  return Real(File)->pMethods->xShmMap(Real(File), Page, PageSize, Extend, Memory);
}

int ShmLock(sqlite3_file* File, int Offset, int N, int Flags)
{
  return Real(File)->pMethods->xShmLock(Real(File), Offset, N, Flags);
}

void ShmBarrier(sqlite3_file* File)
{
  Real(File)->pMethods->xShmBarrier(Real(File));
}

int ShmUnmap(sqlite3_file* File, int Delete)
{
  return Real(File)->pMethods->xShmUnmap(Real(File), Delete);
}

// No memory-mapped pages: every read comes through Read.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** Pointer)
{
  *Pointer = nullptr;
  return SQLITE_OK;
}

int Unfetch(sqlite3_file*, sqlite3_int64, void*)
{
  return SQLITE_OK;
}

const sqlite3_io_methods ShimMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* Vfs, const char* Name, sqlite3_file* File, int Flags, int* OutFlags)
{
  sqlite3_vfs* real = RealOf(Vfs);
  TShimFile* shim = Shim(File);
  shim->Base.pMethods = nullptr;
  shim->Owner = OwnerOf(Vfs);
  shim->Real = reinterpret_cast<sqlite3_file*>(shim + 1);
  const int result = real->xOpen(real, Name, shim->Real, Flags, OutFlags);
  if (shim->Real->pMethods != nullptr) {
    shim->Base.pMethods = &ShimMethods;
  }
  return result;
}

int Delete(sqlite3_vfs* Vfs, const char* Name, int SyncDir)
{
  if (OwnerOf(Vfs)->FailNext(TFaultVfs::fkDelete)) {
    return SQLITE_IOERR_DELETE;
  }
  return RealOf(Vfs)->xDelete(RealOf(Vfs), Name, SyncDir);
}

int Access(sqlite3_vfs* Vfs, const char* Name, int Flags, int* Result)
{
  return RealOf(Vfs)->xAccess(RealOf(Vfs), Name, Flags, Result);
}

int FullPathname(sqlite3_vfs* Vfs, const char* Name, int Size, char* Out)
{
  return RealOf(Vfs)->xFullPathname(RealOf(Vfs), Name, Size, Out);
}

void* DlOpen(sqlite3_vfs* Vfs, const char* Name)
{
  return RealOf(Vfs)->xDlOpen(RealOf(Vfs), Name);
}

void DlError(sqlite3_vfs* Vfs, int Size, char* Message)
{
  RealOf(Vfs)->xDlError(RealOf(Vfs), Size, Message);
}

void (*DlSym(sqlite3_vfs* Vfs, void* Handle, const char* Symbol))(void)
{
  return RealOf(Vfs)->xDlSym(RealOf(Vfs), Handle, Symbol);
}

void DlClose(sqlite3_vfs* Vfs, void* Handle)
{
  RealOf(Vfs)->xDlClose(RealOf(Vfs), Handle);
}

int Randomness(sqlite3_vfs* Vfs, int Size, char* Out)
{
  return RealOf(Vfs)->xRandomness(RealOf(Vfs), Size, Out);
}

int Sleep(sqlite3_vfs* Vfs, int Microseconds)
{
  return RealOf(Vfs)->xSleep(RealOf(Vfs), Microseconds);
}

int CurrentTime(sqlite3_vfs* Vfs, double* Time)
{
  return RealOf(Vfs)->xCurrentTime(RealOf(Vfs), Time);
}

int GetLastError(sqlite3_vfs* Vfs, int Size, char* Out)
{
  return RealOf(Vfs)->xGetLastError(RealOf(Vfs), Size, Out);
}

int CurrentTimeInt64(sqlite3_vfs* Vfs, sqlite3_int64* Time)
{
  return RealOf(Vfs)->xCurrentTimeInt64(RealOf(Vfs), Time);
}

// The layer's VFS struct, followed by the pointer to the real VFS.
sqlite3_vfs* Make(sqlite3_vfs* Real, TFaultVfs* Owner)
{
  auto* vfs = static_cast<sqlite3_vfs*>(std::calloc(1, sizeof(sqlite3_vfs) + sizeof(sqlite3_vfs*)));
  *reinterpret_cast<sqlite3_vfs**>(vfs + 1) = Real;
  vfs->iVersion = 2;
  vfs->szOsFile = int(sizeof(TShimFile)) + Real->szOsFile;
  vfs->mxPathname = Real->mxPathname;
  vfs->zName = "zelqo-fault";
  vfs->pAppData = Owner;
  vfs->xOpen = Open;
  vfs->xDelete = Delete;
  vfs->xAccess = Access;
  vfs->xFullPathname = FullPathname;
  vfs->xDlOpen = DlOpen;
  vfs->xDlError = DlError;
  vfs->xDlSym = DlSym;
  vfs->xDlClose = DlClose;
  vfs->xRandomness = Randomness;
  vfs->xSleep = Sleep;
  vfs->xCurrentTime = CurrentTime;
  vfs->xGetLastError = GetLastError;
  vfs->xCurrentTimeInt64 = CurrentTimeInt64;
  return vfs;
}

}  // namespace

TFaultVfs::TFaultVfs() : FReal(sqlite3_vfs_find(nullptr)), FVfs(Make(FReal, this))
{
  sqlite3_vfs_register(FVfs, 1);
}

TFaultVfs::~TFaultVfs()
{
  sqlite3_vfs_unregister(FVfs);
  std::free(FVfs);
}

void TFaultVfs::Arm(int N, unsigned Kinds, bool Persist)
{
  FFailAt = 0;
  FCount = 0;
  FFailed = false;
  FKinds = Kinds;
  FPersist = Persist;
  FFailAt = N;
}

bool TFaultVfs::Rename(const QString& From, const QString& To)
{
  if (FailNext(fkRename)) {
    errno = EIO;
    return false;
  }
  return TFileRenamer::Rename(From, To);
}

bool TFaultVfs::FailNext(TKind Kind)
{
  if ((FKinds.load() & Kind) == 0) {
    return false;
  }
  const int count = ++FCount;
  const int failAt = FFailAt.load();
  const bool fail = failAt > 0 && (count == failAt || (FPersist && count > failAt));
  if (fail) {
    FFailed = true;
  }
  return fail;
}
