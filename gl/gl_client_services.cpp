// Client services: result words, connection and window, files of the data
// folder, swap drives and time stamps.
#include <talvex/gl.h>

#include <morrin.h>
#include <quassel.h>

#include <algorithm>

#include <DlVector.h>
#include <gl_error.h>

namespace talvex::gl::client_services {
namespace {

// Gives C callers entry points for error words, connecting, the application window and name,
// files, swap drives and time stamps, each a thin layer over library calls. An entry first
// constructs a talvex::Serial that lives until it returns. Apart from the error-word entries, it
// then reports the library's answer under its own id from this enum, through forward or, for swap
// drives, swapResult. The handle that gl_FileOpen hands out is what the read, write and close
// entries take.
enum : std::int32_t {
  F_TASK_CONNECT = 0x30001, F_TASK_DISCONNECT = 0x30002, F_REGISTER_APP = 0x30003, F_UNREGISTER_APP = 0x30004,
  F_WINDOW_HANDLE = 0x30005, F_WINDOW_TITLE = 0x30006, F_TIMESTAMP_SYS_TO_IEC = 0x3004B,
  F_TIMESTAMP_IEC_TO_SYS = 0x3004C, F_FILE_CREATE = 0x30064, F_FILE_DELETE = 0x30065, F_FILE_OPEN = 0x30066,
  F_FILE_CLOSE = 0x30067, F_FILE_WRITE = 0x30068, F_FILE_READ = 0x30069, F_SWAP_CONFIG_GET = 0x32134,
  F_SWAP_CONFIG_SET = 0x32135, F_SWAP_LIST = 0x32136
};

// Swap-drive functions record nothing on success; a failure keeps the
// library's result and adds this function's id at location 10.
std::uint64_t swapResult(std::int32_t fid, std::uint64_t r) {
  // A word that does not count as failed is replaced by a plain 0, so nothing else it may carry
  // reaches the caller.
  if (!failed(r)) return 0;
  rms_ResultSet(RES_CALLEE_FAILED, 10, fid, &r);
  return r;
}

// Reads or writes through a 32-bit size, handing the moved count back in the
// caller's 16-bit size only on success.
template <typename Buffer, typename Io>
std::uint64_t fileIo(std::int32_t fid, std::uint16_t handle, Buffer buffer, std::uint16_t* size, Io io) {
  rms_CallstackInit();
  // size is read and written below, so null is answered here, before io is called. The handle and
  // the buffer are passed on as they came.
  if (!size) {
    std::uint64_t r = 0;
    rms_ResultSet(RES_OK, 0, fid, &r);
    rms_ResultSet(RES_INVALID_VALUE, 1, fid, &r);
    return r;
  }
  // io counts in 32 bits, so the request is widened into a copy. A request for 512 bytes of which
  // 100 are moved sets *size to 100, and a failed one leaves 512. The request is at most 65535, so
  // the narrowing cast loses nothing as long as io reports no more than was asked.
  std::uint32_t local = *size;
  std::uint64_t r = forward(fid, io(handle, buffer, &local));
  if (!failed(r)) *size = static_cast<std::uint16_t>(local);
  return r;
}

}  // namespace

extern "C" {

TALVEX_API int gl_ErrorIdGet(TvResult result) { const talvex::Serial serial; return static_cast<int>(rms_ErrorIdGet(result)); }
TALVEX_API int gl_ErrorClassGet(TvResult result) { const talvex::Serial serial; return static_cast<int>(rms_ErrorClassGet(result)); }
TALVEX_API TvResult gl_ErrorTextGet(TvResult result, char* text, uint32_t size) {
  const talvex::Serial serial;
  return srv_ErrorTextGet(result, text, size);
}
TALVEX_API TvResult gl_ErrorHandler(TvResult result) { const talvex::Serial serial; return rms_ErrorHandler(result); }

TALVEX_API TvResult gl_TaskConnect(const char* database) {
  const talvex::Serial serial;
  rms_CallstackInit();
  return forward(F_TASK_CONNECT, srv_TaskConnect(database));
}

TALVEX_API TvResult gl_TaskDisconnect(void) {
  const talvex::Serial serial;
  rms_CallstackInit();
  return forward(F_TASK_DISCONNECT, srv_TaskDisconnect());
}

TALVEX_API TvResult gl_RegisterApp(void) { const talvex::Serial serial; return forward(F_REGISTER_APP, srv_RegisterApp()); }
TALVEX_API TvResult gl_UnregisterApp(void) { const talvex::Serial serial; return forward(F_UNREGISTER_APP, srv_UnregisterApp()); }

// The window and the application name are set without looking at the answer.
TALVEX_API TvResult gl_TaskWindowHandleSet(intptr_t window) {
  const talvex::Serial serial;
  rms_AppWindowSet(window);
  return forward(F_WINDOW_HANDLE, 0);
}
TALVEX_API TvResult gl_TaskWindowTitleSet(const char* title) {
  const talvex::Serial serial;
  rms_AppNameSet(title);
  return forward(F_WINDOW_TITLE, 0);
}

TALVEX_API TvResult gl_FileCreate(const char* name) {
  const talvex::Serial serial;
  rms_CallstackInit();
  return forward(F_FILE_CREATE, rms_FileCreate(name));
}
TALVEX_API TvResult gl_FileDelete(const char* name) {
  const talvex::Serial serial;
  rms_CallstackInit();
  return forward(F_FILE_DELETE, rms_FileDelete(name));
}
TALVEX_API TvResult gl_FileOpen(const char* name, uint16_t mode, uint16_t* handle) {
  const talvex::Serial serial;
  rms_CallstackInit();
  return forward(F_FILE_OPEN, rms_FileOpen(name, mode, handle));
}
TALVEX_API TvResult gl_FileClose(uint16_t handle) {
  const talvex::Serial serial;
  rms_CallstackInit();
  return forward(F_FILE_CLOSE, rms_FileClose(handle));
}
TALVEX_API TvResult gl_FileWrite(uint16_t handle, const void* buffer, uint16_t* size) {
  const talvex::Serial serial;
  return fileIo(F_FILE_WRITE, handle, buffer, size, rms_FileWrite);
}
TALVEX_API TvResult gl_FileRead(uint16_t handle, void* buffer, uint16_t* size) {
  const talvex::Serial serial;
  return fileIo(F_FILE_READ, handle, buffer, size, rms_FileRead);
}

TALVEX_API TvResult gl_SwapDriveConfigurationSet(uint8_t drive) {
  const talvex::Serial serial;
  return swapResult(F_SWAP_CONFIG_SET, rms_SwapDriveConfigurationSet(drive));
}
TALVEX_API TvResult gl_SwapDriveConfigurationGet(uint8_t* drive) {
  const talvex::Serial serial;
  return swapResult(F_SWAP_CONFIG_GET, rms_SwapDriveConfigurationGet(drive));
}

TALVEX_API TvResult gl_SwapDriveListGet(GlCharVector* drives) {
  const talvex::Serial serial;
  if (!drives) {
    std::uint64_t r = 0;
    rms_ResultSet(RES_INVALID_VALUE, 10, F_SWAP_LIST, &r);
    return r;
  }
  DlVector<char, 10, dlAllocBase> local;
  std::uint32_t length = 0;
  // Asks for the length only, with no buffer and a size of 0; the second call gets a buffer
  // reserved for that length.
  std::uint64_t r = rms_SwapDriveListGet(nullptr, 0, &length);
  if (failed(r)) return swapResult(F_SWAP_LIST, r);
  local.Reserve(static_cast<std::int32_t>(length));
  r = rms_SwapDriveListGet(local.data, static_cast<std::uint32_t>(local.capacity), &length);
  if (failed(r)) return swapResult(F_SWAP_LIST, r);
  // The library wrote straight into data, so count has to be set by hand before the loop. The list
  // may grow between the two calls: with a capacity of 10 and a reported length of 12, count
  // becomes 10 and the loop stays inside the buffer.
  local.count = static_cast<std::int32_t>(std::min(length, static_cast<std::uint32_t>(local.capacity)));
  // Both failure exits lie above, so the caller's vector is touched only after both calls
  // succeeded.
  for (char drive : local) drives->Add(drive);
  return 0;
}

// The converters' answers are passed on: a time outside the calendar range is
// a failure, not a success with a zeroed stamp.
TALVEX_API TvResult gl_TimestampSYStoIEC(GlSystemTime system, TimeStamp* iec) {
  const talvex::Serial serial;
  // The converter takes its output first and its input second, the reverse of this entry's
  // parameters.
  return forward(F_TIMESTAMP_SYS_TO_IEC, TimestampSYStoIEC(iec, system));
}
TALVEX_API TvResult gl_TimestampIECtoSYS(const TimeStamp* iec, GlSystemTime* system) {
  const talvex::Serial serial;
  return forward(F_TIMESTAMP_IEC_TO_SYS, TimestampIECtoSYS(system, iec));
}

}  // extern "C"

}  // namespace talvex::gl::client_services
