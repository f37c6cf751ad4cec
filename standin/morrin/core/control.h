// Test control of the chart database server.
#pragma once

#include <cstdint>

extern "C" {
// The nth call (1 = the next) of the named srv_ function fails with errorId
// (srv_MemoryAllocate answers null instead).
void morrin_ctl_FailCall(const char* function, int nth, std::uint32_t errorId);
void morrin_ctl_Reset(void);
// Counting of srv_ calls, as quassel_ctl_CallCounting and _CallCounts.
void morrin_ctl_CallCounting(int on);
const char* morrin_ctl_CallCounts(void);
// Blocks handed out by srv_MemoryAllocate and not yet freed, and the number of
// allocations made so far.
std::uint64_t morrin_ctl_LiveBlocks(void);
std::uint64_t morrin_ctl_Allocations(void);
// The modify notices that are done (their transaction committed), oldest
// first, one line each: "<CPU id> <operation>\n". A notice whose transaction
// was aborted is not listed; one whose transaction is still open is listed
// while it lasts.
const char* morrin_ctl_Notices(void);
// Leaves the notices sent so far out of later lists.
void morrin_ctl_NoticesClear(void);
// The host object set the connection works in (srv_HostObjectSetGet; 1 unless
// set here, 0 for none).
void morrin_ctl_HostObjectSetSet(std::int32_t objectSet);
// The difference compiler: entries seeded for a program are listed after the
// blocks it finds itself (code as given); Clear drops every seed.
void morrin_ctl_DifferenceSeed(std::uint64_t program, std::uint64_t block, std::int32_t code);
void morrin_ctl_DifferenceSeedsClear(void);
// Difference-compiler and network-relation tables alive now (one per handle).
std::uint32_t morrin_ctl_DifferenceTablesLive(void);
std::uint32_t morrin_ctl_NetworkTablesLive(void);
// The arguments of every srv_DifferenceCompiler call, one line each:
// "<program> <option> <filter> <user argument>\n"; and the filter of every
// srv_AlterationFlagsReset call, one line each. Clear empties both.
const char* morrin_ctl_DifferenceCompilerCalls(void);
const char* morrin_ctl_AlterationFlagsResetCalls(void);
void morrin_ctl_GenerationLogsClear(void);
// The log of srv_BlockTypeBlocksUpdate: one line per call that adapted the
// blocks of a type ("blocks-update type=<id> blocks=<n> ... records: [<para
// type> value-changed=<v> incompatible=<i> old=<text>] ... changes: +<para type>
// (a parameter added) =<para type> (a value reset)").
const char* morrin_ctl_TypeUpdateLog(void);
void morrin_ctl_TypeUpdateLogClear(void);
// The simulation-mapping notices a step, named sequence or SFC body keeps
// (srv_SimMapping mode 3), oldest first, one line each: "<first code> <second
// code>\n". Notices of an aborted transaction are gone.
const char* morrin_ctl_SimMappings(std::uint64_t object);
// The openings of the server's editors (srv_PVEdit, srv_AlarmEdit), one line
// each: "pv-edit <object>\n" or "alarm-edit <object>\n". Clear empties it.
const char* morrin_ctl_EditorLog(void);
void morrin_ctl_EditorLogClear(void);
// The answer of srv_LogicalPathGet for an object from now on: the form, the
// path and the name as given (levels may hold '/', which names cannot); a null
// path removes it. morrin_ctl_Reset removes every one.
void morrin_ctl_LogicalPathScript(std::uint64_t object, std::int32_t form, const char* path, const char* name);
// The operator-station areas srv_HelmoAreaTextsGet reports for a chart: the
// head word and count areas with their values and texts (any length; the
// server's record holds the first five, each text cut to 200 bytes); count 0
// removes them. morrin_ctl_Reset removes every one.
void morrin_ctl_HelmoAreasSet(std::uint64_t chart, std::int32_t head, std::int32_t count, const std::int32_t* values,
                              const char* const* texts);
}
