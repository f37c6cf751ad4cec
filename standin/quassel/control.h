// Test control of the object store: failure injection and a full dump.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
// The nth call (1 = the next) of the named tms_/rms_/dots_ function fails with errorId.
void quassel_ctl_FailCall(const char* function, int nth, std::uint32_t errorId);
void quassel_ctl_Reset(void);  // disarms every injected failure
// Counting of calls: on (non-zero) starts counting every tms_/rms_/dots_ call
// by name from zero, off stops; the counts as "name count" lines by name.
void quassel_ctl_CallCounting(int on);
const char* quassel_ctl_CallCounts(void);
// Number of open transactions (nested ones included).
std::uint64_t quassel_ctl_OpenTransactions(void);
// The transaction opened last and still open (0: none): the one a host
// service that is called inside the library's transaction works in.
std::uint16_t quassel_ctl_NewestOpenTransaction(void);
// A store that builds its parts on first use (Store::loadLazily): whether it
// still does (non-zero), and the pages of objects and key lists it has built.
int quassel_ctl_Lazy(void);
std::uint64_t quassel_ctl_LazyPagesBuilt(void);
std::uint64_t quassel_ctl_LazyListsBuilt(void);
// The times such a store read a program's whole list of alteration flags.
std::uint64_t quassel_ctl_LazyFlagListsRead(void);
// Number of live objects and of open journal entries.
std::uint64_t quassel_ctl_ObjectCount(void);
std::uint64_t quassel_ctl_JournalSize(void);
// Lines handed to rms_ErrorHandler, one per call, newest last.
const char* quassel_ctl_ErrorLog(void);
// Replaces the list of swap drives (letters A to Z); the configured drive
// falls back to 0 when it is no longer listed.
void quassel_ctl_SwapDrivesSet(const char* letters);
// The nth write (or sync) from now of the project database's files fails as
// the disk would; 0 disarms. quassel_ctl_Reset disarms both.
void quassel_ctl_FailFileWrite(int nth);
void quassel_ctl_FailFileSync(int nth);
// The process is killed (SIGKILL) during the nth write from now of the
// project database's files (its WAL, the file itself, the image); with torn
// non-zero the write's bytes before the first 4 KiB boundary of the file
// inside it are written first, as a write cut at a page of the cache. 0
// disarms; quassel_ctl_Reset disarms it too.
void quassel_ctl_KillAtFileWrite(int nth, int torn);
// A commit settles the log once the entries since the last settle hold more
// than bytes and number entries or more (a close settles past bytes alone),
// whatever the image's size; entries 0 puts back the bound the store keeps
// (quassel_ctl_Reset does too).
void quassel_ctl_SettleBoundSet(std::uint64_t bytes, int entries);
// The writes of the project database's files this process made so far.
std::uint64_t quassel_ctl_FileWrites(void);
// Sets (on non-zero) or clears alteration flag 0..63 of an object inside
// transaction t, journaled like any change; the store's result word.
std::uint64_t quassel_ctl_AlterationFlagSet(std::uint16_t t, std::uint64_t id, std::int32_t flag, std::int32_t on);
// Whether the store's changes set their alteration flags (on by default): the
// benchmarks' measure of what the flags cost a change. quassel_ctl_Reset
// turns it on again.
void quassel_ctl_AlterationMarking(int on);
// The data version tms_DataVersionStringGet reports for every object ("5.9.99"
// stands for data of major version 5); null or empty: the store's own.
// quassel_ctl_Reset restores the store's own.
void quassel_ctl_DataVersionSet(const char* version);
// The data version of one program's data (and of every object below it), as
// a number: 1000 ("V1.0.0") to 9999 ("V9.9.99"); 8005 ("V8.0.5", the store's
// own) or another value removes it. It goes before the version above.
// quassel_ctl_Reset removes every one.
void quassel_ctl_ProgramDataVersionSet(std::uint64_t program, std::uint16_t version);
void quassel_ctl_DataVersionsReset(void);
// The id the store hands out next.
std::uint64_t quassel_ctl_NextId(void);
}

// Every live object (id, kind, owner, record bytes), link, inverse link and key
// entry, in a stable order: two dumps are equal exactly when the stores are.
std::string quassel_ctl_Dump();
// A 128-bit digest of what the dump shows, taken without building the text:
// two digests are equal when the stores are (and, but for a chance of about
// 2^-128, only then). The fault sweep compares stores this way.
struct QuasselDigest {
  std::uint64_t lo = 0, hi = 0;
  bool operator==(const QuasselDigest&) const = default;
};
QuasselDigest quassel_ctl_DumpDigest();
