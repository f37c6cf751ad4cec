// The version form of a resource's global-variable links and its conversion.
#include "quassel.h"
#include "morrin/params/representatives.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/connection.h"
#include "records/program.h"

namespace talvex::morrin {
namespace {

// Converts a program from one version form of its global-variable links to the next, so that a
// connection writing a global variable also hangs under that variable as its child. The entry
// point checks its arguments first, then compares the stored version pair with the one the caller
// names, and only then opens a nested transaction. Inside it the connections are walked one by one
// through fileWriting, and the new version pair is written once the walk has ended without error.
enum : std::int32_t { F_REPRESENTATIVE_CONVERT = 0xE5280 };

constexpr const char* kFirstVersion = "V001.000";
constexpr const char* kFirstSubVersion = "V000";
constexpr const char* kLinkedVersion = "V003.001";
constexpr const char* kLinkedSubVersion = "V000";

namespace pg = rec::program;
namespace cn = rec::connection;

// Nine characters cover an 8-character version and its terminator: "V001.000" matches, while
// "V001.0001" differs at the ninth character.
bool textIs(const char* text, const char* want) { return std::strncmp(text, want, 9) == 0; }

// A version text the server takes: present and at most 8 characters.
bool versionText(const char* text) { return text && strnlen(text, 9) <= 8; }

// Files a connection that writes a global variable under that variable, when
// it is not filed there yet.
std::uint32_t fileWriting(std::uint16_t t, std::uint64_t connection) {
  const void* r = nullptr;
  // The record's content is not used; the read ends the filing with an error when the id cannot be
  // read as a connection.
  if (std::uint32_t e = readRec(t, connection, OK_CONNECTION, cn::kSize, &r)) return e;
  std::uint64_t sink = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, connection, &sink));
  if (e == TMS_INVERSE_NONE) return 0;  // a textual reference naming nothing yet
  if (e) return e;
  std::uint16_t sinkKind = OK_NONE;
  if (std::uint32_t ke = kindGet(sink, &sinkKind)) return ke;
  if (sinkKind != OK_GLOBAL_VAR) return 0;
  std::uint64_t filed = 0;
  if (std::uint32_t pe = parentGet(t, LK_GLOBAL_VAR_CONNECTION, connection, &filed)) return pe;
  // A connection that already has such a parent is left as it is, so it is not linked a second
  // time.
  if (filed) return 0;
  return eid(tms_PcLinkInsert(t, LK_GLOBAL_VAR_CONNECTION, connection, 0, sink, 0));  // appended
}

}  // namespace

extern "C" {

uint64_t srv_RepresentativeConvert(uint16_t t, uint64_t resource, const char* oldVersion, const char* oldSubVersion,
                                   const char* newVersion, const char* newSubVersion, int32_t option) {
  MORRIN_INJECT("srv_RepresentativeConvert", F_REPRESENTATIVE_CONVERT);
  const std::int32_t fid = F_REPRESENTATIVE_CONVERT;
  if (!oldVersion || !oldSubVersion || !newVersion || !newSubVersion) return answer(TMS_BAD_ARGUMENT, fid);
  if (option != 0 || !versionText(oldVersion) || !versionText(oldSubVersion) || !versionText(newVersion) ||
      !versionText(newSubVersion))
    return answer(RES_INVALID_VALUE, fid);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(resource, &kind)) return answer(e, fid);
  if (kind != OK_PROGRAM) return answer(kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, fid);
  // One step is supported, V001.000/V000 to V003.001/V000; the way back gets RES_NOT_SUPPORTED
  // like other pairs.
  if (!textIs(oldVersion, kFirstVersion) || !textIs(oldSubVersion, kFirstSubVersion) ||
      !textIs(newVersion, kLinkedVersion) || !textIs(newSubVersion, kLinkedSubVersion))
    return answer(RES_NOT_SUPPORTED, fid);

  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, resource, OK_PROGRAM, pg::kSize, &p)) return answer(e, fid);
  char version[10] = {}, subVersion[10] = {};
  pg::linkVersion.get(p, version, sizeof version);
  pg::linkSubVersion.get(p, subVersion, sizeof subVersion);
  if (!*version && !*subVersion) {  // never converted: the first form
    std::strcpy(version, kFirstVersion);
    std::strcpy(subVersion, kFirstSubVersion);
  }
  // This test must come before the comparison with the old version: a second call with the same
  // arguments finds V003.001 stored and returns 0, where the next line would answer
  // RES_INVALID_VERSION.
  if (textIs(version, newVersion) && textIs(subVersion, newSubVersion)) return 0;
  if (!textIs(version, oldVersion) || !textIs(subVersion, oldSubVersion)) return answer(RES_INVALID_VERSION, fid);

  Nested n(t);
  if (n.begun()) return answer(n.begun(), fid);
  std::uint8_t cursor[8] = {};
  std::uint64_t connection = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_ObjectsGet(n.t(), mode, resource, OK_CONNECTION, cursor, &connection));
    if (e == RES_NO_ITEM) break;
    if (e) return answer(e, fid);
    if (std::uint32_t fe = fileWriting(n.t(), connection)) return answer(fe, fid);
  }
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), resource, OK_PROGRAM, pg::kSize, &w)) return answer(e, fid);
  // The version is set after the walk, so a connection that fails to file leaves this line
  // unreached.
  pg::linkVersion.set(w, newVersion);
  pg::linkSubVersion.set(w, newSubVersion);
  return answer(n.commit(), fid);
}

}  // extern "C"

}  // namespace talvex::morrin
