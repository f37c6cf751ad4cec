// Inserting EM parameter types: setpoints, control strategies, blocks, timers,
// OP and position texts and EM parameters, and the entry texts of BOOL
// enumerations. A set check-only flag runs the server's checks in a read
// transaction and changes nothing; a real insert makes the block type's EM
// type on first use, the parameter type at its position and the block-type
// parameters bound to it, and keeps the time stamps current.
#include "em_common.h"

#include <vector>

#include <records/em_para_type.h>

namespace talvex::em::insert {
namespace {

namespace ep = rec::em_para_type;
namespace ev = rec::em_values;

// How a family answers the server's creation.
enum class CreateAnswers {
  Values,  // 0x103F2 accepted without text24; listed refusals at 51, others at 52
  Plain,   // listed refusals at 50, others at 51
};

// One insert, prepared by its export and run by insertRun.
struct Insert {
  std::int32_t number = 0;      // function number within the module
  bool check = false;
  std::uint64_t blockType = 0;
  // 0 means no position was given; insertRun then skips the owner check.
  std::uint64_t position = 0;
  std::int32_t kind = 0;        // passed to em_CheckObjectIds and stored
  std::uint8_t record[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};
  std::uint8_t values[SRV_EM_VALUES_SIZE] = {};
  // Decides whether insertRun may pass over the server's answer 0x103F2.
  bool text24Given = false;
  // Without it the range check of the data type is skipped, whatever dataType holds.
  bool dataTypeGiven = false;
  std::int32_t dataType = 0;
  std::int32_t dataTypeMax = -1;  // -1: no data type
  // Passed unchanged to the time stamp call; setpoints, blocks, timers and EM parameters set 1,
  // the other families leave 0.
  std::int32_t stampStructure = 0;
  CreateAnswers answers = CreateAnswers::Values;
  // Selects the location a refusal of the creation is reported at, not whether it is a refusal.
  std::vector<std::uint32_t> createRefusals;
  // Asks insertRun to fill the control-strategy mask in the values, which it can do only after the
  // creation has returned its count.
  bool setpointMask = false;
  // Set by the export when there are values to bind, or by insertRun once a block type name has
  // been found.
  bool makeParas = false;
  std::vector<std::uint32_t> parasRefusals;
  bool displayGiven = false;
  // 24 characters and the terminator.
  char display[25] = {};
  // Refusals of the family that follow the id check (older setpoint mask
  // flags, OP and position text numbers).
  std::uint32_t afterIdCode = 0;
  std::uint16_t afterIdLocation = 0;
  bool versionCheck = false;      // the older setpoint record: data of version 6001 on refused
  // Borrowed, not copied: the text must stay alive until insertRun returns.
  const char* blockTypeName = nullptr;  // blocks: the name looked up after the time stamp
};

bool isAnyIn(std::uint32_t e, const std::vector<std::uint32_t>& list) {
  for (std::uint32_t v : list)
    if (v == e) return true;
  return false;
}

// The common path of the inserts: check the ids, find or make the EM type, check the position,
// stamp, create the parameter type, bind the block-type parameters and write the display text. A
// check takes the same path through the server's check calls and leaves out the stamp and the
// writes.
std::uint64_t insertRun(Insert& in, TvObjectId* paraType, std::uint16_t handle) {
  Call c(fid(in.number), handle, in.check ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!paraType) return c.fail(RES_INVALID_VALUE, 9);
  *paraType = 0;
  // Comes before the id check, so data that is too new for the older record is refused whatever
  // the position is.
  if (in.versionCheck) {
    std::uint16_t version = 0;
    if (std::uint64_t e = srv_DataVersionGet(c.t(), in.blockType, &version, nullptr); failed(e)) return c.callee(e, 2);
    if (version >= 6001) return c.fail(0x100D3, 5);
  }
  if (std::uint64_t e = em_CheckObjectIds(c.t(), in.blockType, in.position, in.kind); failed(e))
    return c.callee(e, errorId(e) == 0x100CA ? 10 : 11);
  // Held back until now so that wrong ids are reported ahead of the family's own refusal.
  if (in.afterIdCode) return c.fail(in.afterIdCode, in.afterIdLocation);
  std::uint64_t em = 0;
  std::uint64_t stamped = 0;
  std::uint64_t e = srv_emTypeGet(c.t(), &in.blockType, &em);
  // The first parameter type of a block type. A real insert makes the EM type; a check goes on
  // with EM type 0.
  if (errorId(e) == SRV_EM_NO_EM_TYPE) {
    em = 0;
    if (!in.check) {
      if (std::uint64_t x = srv_emTypeCreate(c.t(), &in.blockType, &em); failed(x)) return c.callee(x, 20);
      // A new EM type has no parameter types yet, so none can serve as the position.
      if (in.position) return c.fail(RES_INVALID_VALUE, 21);
      // With a new EM type the block type gets the stamp; an existing EM type gets it itself.
      stamped = in.blockType;
    }
  } else if (failed(e)) {
    return c.callee(e, 22);
  } else {
    stamped = em;
  }
  // The position must be a parameter type of this block type's EM type.
  if (in.position) {
    std::uint64_t owner = 0;
    if (std::uint64_t x = tms_PcLinkParentGet(c.t(), LK_EM_PARA_TYPE, in.position, &owner); failed(x))
      return c.callee(x, 23);
    // This also covers a check without an EM type: em is 0 there, so a position with a non-zero
    // owner is refused.
    if (owner != em) return c.fail(0x100CA, 24);
  }
  if (!in.check)
    if (std::uint64_t x = srv_TimestampUpdate(c.t(), stamped, in.stampStructure, 0); failed(x)) return c.callee(x, 30);
  // The lookup is a test of existence; the id found is not used further. Only a name that was
  // found leads to block-type parameters.
  if (in.blockTypeName && in.blockTypeName[0]) {
    std::uint64_t found = 0;
    std::uint64_t x = srv_BlockTypeIdGet(c.t(), in.blockType, in.blockTypeName, &found);
    if (errorId(x) == SRV_NOT_FOUND) return c.fail(RES_BLOCK_TYPE_NOT_FOUND, 40);
    if (failed(x)) return c.callee(x, 41);
    in.makeParas = true;
  }
  // The maximum is itself allowed. It is the limit of the record generation and family, and -1
  // turns the check off for families without a data type.
  if (in.dataTypeGiven && in.dataTypeMax >= 0 && (in.dataType < 0 || in.dataType > in.dataTypeMax))
    return c.fail(RES_VALUE_DOES_NOT_FIT, 40);
  std::uint64_t id = 0;
  // Filled by the creation and used below to build the setpoint mask.
  std::int32_t count = 0;
  std::uint64_t created = in.check ? srv_emParaTypeCreateCheck(c.t(), &em, in.record, &in.position, &id, &count)
                                   : srv_emParaTypeCreate(c.t(), &em, in.record, &in.position, 0, &id, &count);
  if (std::uint32_t answer = errorId(created); answer != 0) {
    if (in.answers == CreateAnswers::Values) {
      // The server's complaint is passed over when the caller gave no text24. Real inserts of the
      // families with these answers set the flag themselves, so this branch is reached in checks.
      if (answer == 0x103F2 && !in.text24Given) {
        c.record(RES_OK, 50);
      } else if (answer == 0x103F2 || isAnyIn(answer, in.createRefusals)) {
        return c.callee(created, 51);
      } else {
        return c.callee(created, 52);
      }
    } else {
      // Families with plain answers have no accepted exception: any non-zero answer ends the
      // insert.
      return c.callee(created, isAnyIn(answer, in.createRefusals) ? 50 : 51);
    }
  }
  // Must come before the block-type parameters, because the values record is handed to them. A
  // count of 3 gives the mask 7, a count of 0 gives 0, and from 32 on all bits are set.
  if (in.setpointMask)
    if (std::uint64_t x = maskIntoValues(c.t(), lowBits(count), in.values); failed(x)) return c.callee(x, 35);
  if (in.makeParas) {
    // The check variant takes no EM type, which may not exist in a check.
    std::uint64_t p = in.check ? srv_emBlockTypeParasCreateCheck(c.t(), &in.blockType, &id, in.record, in.values)
                               : srv_emBlockTypeParasCreate(c.t(), &in.blockType, &em, &id, in.record, in.values);
    if (failed(p)) return c.callee(p, isAnyIn(errorId(p), in.parasRefusals) ? 60 : 61);
  }
  // Needs the id of the created parameter type, so it comes last and is left out of a check. The
  // caller's id is set after it; a failure on the way leaves 0 there.
  if (!in.check && in.displayGiven)
    if (std::uint64_t x = srv_emParaTypeTextUpdate(c.t(), id, in.display); failed(x)) return c.callee(x, 65);
  *paraType = id;
  return c.finish();
}

// The server record's name, comment and text24 (cut to their widths).
void recordTexts(Insert& in, const char* name, const char* comment, const char* text24) {
  char buffer[81];
  copyTerminated(buffer, name, 50);
  ep::emText.set(in.record, buffer);
  copyTerminated(buffer, comment, 80);
  ep::comment.set(in.record, buffer);
  copyTerminated(buffer, text24, 24);
  ep::text24.set(in.record, buffer);
}

// A text of the values record with its record length.
void valueText(Insert& in, int i, const char* text) {
  char buffer[257];
  copyTerminated(buffer, text, 256);
  ev::valueText(i).set(in.values, buffer);
}

// The short text, cut to 16 characters and expanded by the server.
void shortText(Insert& in, const char* text) {
  char buffer[17] = {};
  copyTerminated(buffer, text, 16);
  srv_Expand(buffer, 0, sizeof buffer);
  ev::shortText.set(in.values, buffer);
}

// The enumeration name (254 characters, expanded by the server).
void enumName(Insert& in, const char* text) {
  char buffer[256] = {};
  copyTerminated(buffer, text, 254);
  srv_Expand(buffer, 0, 255);
  ev::enumName.set(in.values, buffer);
}

// Request 1 writes the text and 2 removes it; any other number leaves it alone.
std::int32_t requestCode(std::int32_t request) {
  return request == 1 ? EVS_WRITE_SET : request == 2 ? EVS_WRITE_REMOVE : EVS_WRITE_LEAVE;
}

// Shared by setpoints, timers and EM parameters, whose listed refusals are reported at 51 and
// others at 52.
const std::vector<std::uint32_t> kCreateRefusals = {SRV_NAME_TOO_LONG, RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, 0x100CA, 0x103FE};

// Which value texts a setpoint's data type carries (bit i-1 for text i) and
// whether it takes the short text, the BOOL texts or the STRING number.
struct Carries {
  // Bit 0 stands for text 1. The mask 0xC7 has bits 0, 1, 2, 6 and 7 set and so means texts 1, 2,
  // 3, 7 and 8.
  unsigned texts = 0;
  bool shortText = false, boolTexts = false, stringNumber = false;
};
// Must agree with the values a real insert marks as given in setpointInsert, or a text would be
// marked without being copied.
Carries setpointCarries(std::int32_t dataType) {
  switch (dataType) {
    case EDT_BOOL: return {0x1, false, true, false};
    case EDT_INT: case EDT_DINT: case EDT_REAL: case EDT_SOURCE: case EDT_DEST: case EDT_VIA:
      return {0x7, true, false, false};
    case EDT_STRING: return {0x1, false, false, true};
    case EDT_PI: case EDT_PO: return {0x3F, true, false, false};
    case EDT_TKEY: return {0xC7, true, false, false};
    // An unlisted type carries nothing. It is not refused here; insertRun checks its range later.
    default: return {};
  }
}

// The setpoint inserts (V6_2 layout; the older record converted by its caller
// except for what only it has).
std::uint64_t setpointInsert(std::int32_t number, std::int32_t check, TvObjectId blockType, const EmName& name,
                             EmSetpointRecordV6_2 r, TvObjectId position, TvObjectId* paraType, TvTransaction t,
                             bool older, const EmSetpointRecord* old) {
  // The record was passed by value, so the flags can be completed below without touching the
  // caller's data.
  Insert in;
  in.number = number;
  in.check = check != 0;
  in.blockType = blockType;
  in.position = position;
  in.kind = EPK_SETPOINT;
  if (!in.check) {
    // A real insert needs a complete record, so fields the caller left out are sent with whatever
    // they contain. A check keeps the flags and looks only at what was given.
    r.commentGiven = r.dataTypeGiven = r.values[0].given = r.text24Given = 1;
    r.numberAGiven = r.numberBGiven = r.flagAGiven = r.flagBGiven = 1;
    // 2 is the default for a number that was not given; a number the caller gave is kept.
    if (!r.realNumberGiven) r.realNumber = 2, r.realNumberGiven = 1;
    switch (r.dataType) {
      case EDT_INT: case EDT_DINT: case EDT_SOURCE: case EDT_DEST: case EDT_VIA:
        r.values[1].given = r.values[2].given = 1;
        // These requests replace the caller's, so a request to remove a text turns into writing
        // it.
        r.shortTextRequest = r.enumNameRequest = 1;
        break;
      case EDT_REAL: r.values[1].given = r.values[2].given = 1, r.shortTextRequest = 1; break;
      case EDT_STRING: r.shortTextRequest = 1, r.stringNumberGiven = 1; break;
      case EDT_PI: case EDT_PO:
        for (int i = 1; i < 6; ++i) r.values[i].given = 1;
        r.shortTextRequest = 1;
        break;
      case EDT_TKEY:
        // Together with the first value set above, indices 1, 2, 6 and 7 give texts 1, 2, 3, 7 and
        // 8, the set that setpointCarries returns for this type.
        r.values[1].given = r.values[2].given = r.values[6].given = r.values[7].given = 1;
        r.shortTextRequest = 1;
        break;
      default: break;
    }
  }
  recordTexts(in, name.name, r.comment, r.text24);
  in.text24Given = r.text24Given != 0;
  ep::paraKind.set(in.record, EPK_SETPOINT);
  std::uint16_t flags = r.flagB ? 2 : 0;
  // In the older generation flag A is bit 0 of the record's flags; in the newer one it goes into
  // the values record below.
  if (older && r.flagA) flags |= 1;
  ep::flags.set(in.record, flags);
  ep::numberA.set(in.record, static_cast<std::uint32_t>(r.numberA));
  ep::numberB.set(in.record, static_cast<std::uint32_t>(r.numberB));
  in.dataTypeGiven = r.dataTypeGiven != 0;
  in.dataType = r.dataType;
  // The generations differ in the highest data type they accept.
  in.dataTypeMax = older ? EDT_PO : EDT_VIA;
  in.stampStructure = 1;
  in.createRefusals = kCreateRefusals;
  in.setpointMask = true;
  // Without a data type no values are stored and no block-type parameters are bound. A real insert
  // has set the flag above, so this can happen in a check only.
  if (in.dataTypeGiven) {
    ep::dataType.set(in.record, static_cast<std::uint8_t>(r.dataType));
    Carries carries = setpointCarries(r.dataType);
    // Only the texts the type carries are copied, though the given flags of all eight are stored
    // further down.
    for (int i = 1; i <= 8; ++i)
      if (carries.texts & (1u << (i - 1))) valueText(in, i, r.values[i - 1].text);
    if (carries.shortText) shortText(in, r.shortText);
    if (carries.boolTexts) {
      char b[17];
      copyTerminated(b, r.boolText1, 16);
      ev::boolText1.set(in.values, b);
      copyTerminated(b, r.boolText2, 16);
      ev::boolText2.set(in.values, b);
    }
    if (carries.stringNumber) ev::stringNumber.set(in.values, r.stringNumber);
    // The enumeration's name goes with its request (the server binds it).
    if (r.enumNameRequest == 1) enumName(in, r.enumName);
    // The older record applies the number to three data types and ignores it for the rest; the
    // newer one stores it whenever it is given.
    bool realNumber = r.realNumberGiven && (!older || r.dataType == EDT_REAL || r.dataType == EDT_PI ||
                                            r.dataType == EDT_PO);
    if (realNumber) ep::realNumber.set(in.record, r.realNumber);
    if (!older) {
      ev::flagA.set(in.values, r.flagA);
      ev::flagAPresent.set(in.values, r.flagAGiven ? 1 : 0);
    }
    for (int i = 1; i <= 8; ++i) ev::valueGiven(i).set(in.values, r.values[i - 1].given ? 1 : 0);
    ev::stringGiven.set(in.values, r.stringNumberGiven ? 1 : 0);
    // The older record knows just given or not given, so it can set the short text but cannot ask
    // for its removal.
    ev::shortState.set(in.values, older ? (r.shortTextRequest ? EVS_WRITE_SET : 0) : requestCode(r.shortTextRequest));
    ev::enumState.set(in.values, requestCode(r.enumNameRequest));
    ev::bool1State.set(in.values, requestCode(r.boolText1Request));
    ev::bool2State.set(in.values, requestCode(r.boolText2Request));
    in.makeParas = true;
  }
  ev::flagD.set(in.values, 1);
  ev::flagDGiven.set(in.values, 1);
  // Answers in this list are reported at 60, others at 61; both end the insert.
  in.parasRefusals = {RES_STRING_LENGTH_REFUSED, 5, RES_VALUE_DOES_NOT_FIT, 0x103EB, 0x103EC, 0x103ED, 0x103EE, 0x103EF, 0x103F0, 0x103F2, 0x103F3,
                      0x103F4, 0x103F5, 0x103F6, 0x103F7, 0x103F8, 0x103F9, 0x103FA, 0x103FB, 0x103FC, 0x103FD};
  if (!older && r.displayTextGiven) {
    in.displayGiven = true;
    copyTerminated(in.display, r.displayText, 24);
  }
  // The mask flags exist in the older record alone, which is why the original record is passed
  // along with the converted one. The refusal waits for the id check in insertRun.
  if (older && old && (old->maskGiven || old->maskAdd || old->maskRemove)) {
    in.afterIdCode = RES_INVALID_VALUE;
    in.afterIdLocation = 15;
  }
  in.versionCheck = older;
  return insertRun(in, paraType, t);
}

// The EM parameter inserts (V6_2 layout).
std::uint64_t parameterInsert(std::int32_t number, std::int32_t check, TvObjectId blockType, const EmName& name,
                              EmParameterRecordV6_2 r, TvObjectId position, TvObjectId* paraType, TvTransaction t,
                              bool older) {
  Insert in;
  in.number = number;
  in.check = check != 0;
  in.blockType = blockType;
  in.position = position;
  // The kind comes from the caller's record and is judged by em_CheckObjectIds before anything is
  // created.
  in.kind = r.kind;
  if (!in.check) {
    // As with setpoints, a real insert sends every field. The enumeration request is left as the
    // caller made it.
    r.commentGiven = r.dataTypeGiven = r.stringNumberGiven = r.valueGiven = r.text24Given = 1;
    if (!older) r.displayTextGiven = 1;
    r.shortTextRequest = 1;
    if (!r.realNumberGiven) r.realNumber = 2, r.realNumberGiven = 1;
  }
  recordTexts(in, name.name, r.comment, r.text24);
  in.text24Given = r.text24Given != 0;
  ep::paraKind.set(in.record, static_cast<std::uint8_t>(r.kind));
  in.dataTypeGiven = r.dataTypeGiven != 0;
  in.dataType = r.dataType;
  in.dataTypeMax = EDT_STRING;
  in.stampStructure = 1;
  in.createRefusals = kCreateRefusals;
  if (in.dataTypeGiven) {
    ep::dataType.set(in.record, static_cast<std::uint8_t>(r.dataType));
    // An EM parameter has one value text, number 1, where a setpoint may have several.
    if (r.dataType >= EDT_BOOL && r.dataType <= EDT_STRING) valueText(in, 1, r.value);
    if (r.dataType == EDT_INT || r.dataType == EDT_DINT || r.dataType == EDT_REAL) shortText(in, r.shortText);
    if (r.dataType == EDT_STRING) ev::stringNumber.set(in.values, r.stringNumber);
    if (r.enumNameRequest == 1) enumName(in, r.enumName);
    // Stored for any data type once given, in both generations.
    if (r.realNumberGiven) ep::realNumber.set(in.record, r.realNumber);
    ev::valueGiven(1).set(in.values, r.valueGiven ? 1 : 0);
    ev::stringGiven.set(in.values, r.stringNumberGiven ? 1 : 0);
    ev::shortState.set(in.values, older ? (r.shortTextRequest ? EVS_WRITE_SET : 0) : requestCode(r.shortTextRequest));
    ev::enumState.set(in.values, requestCode(r.enumNameRequest));
    // Binding the block-type parameters depends on a data type; a real insert has one marked as
    // given.
    in.makeParas = true;
  }
  // Taken from the record, not fixed at 1 as for setpoints. The conversions of older records set
  // it to 1 beforehand.
  ev::flagD.set(in.values, r.flagD);
  ev::flagDGiven.set(in.values, r.flagDGiven ? 1 : 0);
  in.parasRefusals = {RES_STRING_LENGTH_REFUSED, 5, 0x103F2, 0x103F3, 0x103F4, 0x103F5, 0x103F6, 0x103F7, 0x103F8, 0x103F9, 0x103FA,
                      0x103FB, 0x103FD};
  if (!older && r.displayTextGiven) {
    in.displayGiven = true;
    copyTerminated(in.display, r.displayText, 24);
  }
  return insertRun(in, paraType, t);
}

// The OP and position texts.
std::uint64_t textInsert(std::int32_t number, std::int32_t kind, std::int32_t check, TvObjectId blockType,
                         const EmName& name, const EmTextRecord& r, TvObjectId position, TvObjectId* paraType,
                         TvTransaction t) {
  // Texts have neither values nor a data type, so makeParas stays false and insertRun binds no
  // block-type parameters.
  Insert in;
  in.number = number;
  in.check = check != 0;
  in.blockType = blockType;
  in.position = position;
  in.kind = kind;
  recordTexts(in, name.name, r.comment, "");
  ep::paraKind.set(in.record, static_cast<std::uint8_t>(kind));
  // 1 and 32767 are accepted, 0 and 32768 refused. The refusal is only noted here, so that
  // insertRun can report wrong ids first.
  if (r.number < 1 || r.number > 32767) {
    in.afterIdCode = 0x103E7;
    in.afterIdLocation = 15;
  } else {
    ep::textNumber.set(in.record, static_cast<std::uint32_t>(r.number));
  }
  in.answers = CreateAnswers::Plain;
  in.createRefusals = {SRV_NAME_TOO_LONG, RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, 0x100CA, 0x103EA};
  return insertRun(in, paraType, t);
}

}  // namespace

extern "C" {

TALVEX_API TvResult em_SetpointInsertV6_2(int32_t checkOnly, TvObjectId blockType, EmName name,
                                          EmSetpointRecordV6_2 record, TvObjectId position, TvObjectId* paraType,
                                          TvTransaction t) {
  return setpointInsert(0x9f, checkOnly, blockType, name, record, position, paraType, t, false, nullptr);
}

TALVEX_API TvResult em_SetpointInsertV6_1(int32_t checkOnly, TvObjectId blockType, EmName name,
                                          EmSetpointRecordV6_1 record, TvObjectId position, TvObjectId* paraType,
                                          TvTransaction t) {
  // Goes through the V6_2 export and therefore reports under its function number, 0x9f.
  return em_SetpointInsertV6_2(checkOnly, blockType, name, setpointV6_2(record), position, paraType, t);
}

TALVEX_API TvResult em_SetpointInsert(int32_t checkOnly, TvObjectId blockType, EmName name, EmSetpointRecord record,
                                      TvObjectId position, TvObjectId* paraType, TvTransaction t) {
  EmSetpointRecordV6_2 r = setpointV6_2(record);
  // The original record goes along because its mask flags have no place in the converted one.
  return setpointInsert(0x97, checkOnly, blockType, name, r, position, paraType, t, true, &record);
}

TALVEX_API TvResult em_ControlStrategyInsertV6_2(int32_t checkOnly, TvObjectId blockType, EmName name,
                                                 EmControlStrategyRecordV6_2 record, TvObjectId position,
                                                 TvObjectId* paraType, TvTransaction t) {
  // A control strategy has no values of its own, so this insert stops at the parameter type and
  // its display text.
  Insert in;
  in.number = 0xa2;
  in.check = checkOnly != 0;
  in.blockType = blockType;
  in.position = position;
  in.kind = EPK_CONTROL_STRATEGY;
  recordTexts(in, name.name, record.comment, "");
  ep::paraKind.set(in.record, EPK_CONTROL_STRATEGY);
  in.answers = CreateAnswers::Plain;
  in.createRefusals = {SRV_NAME_TOO_LONG, RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, 0x100CA, 0x103F1};
  if (record.displayTextGiven) {
    in.displayGiven = true;
    copyTerminated(in.display, record.displayText, 24);
  }
  return insertRun(in, paraType, t);
}

TALVEX_API TvResult em_ControlStrategyInsert(int32_t checkOnly, TvObjectId blockType, EmName name,
                                             EmControlStrategyRecord record, TvObjectId position, TvObjectId* paraType,
                                             TvTransaction t) {
  return em_ControlStrategyInsertV6_2(checkOnly, blockType, name, controlStrategyV6_2(record), position, paraType, t);
}

TALVEX_API TvResult em_BlockInsert(int32_t checkOnly, TvObjectId blockType, EmName name, EmBlockRecord record,
                                   TvObjectId position, TvObjectId* paraType, TvTransaction t) {
  Insert in;
  in.number = 0x99;
  in.check = checkOnly != 0;
  in.blockType = blockType;
  in.position = position;
  in.kind = EPK_BLOCK;
  // Without this a real insert could pass over the answer 0x103F2, which is meant for checks with
  // no text24 given.
  if (!in.check) record.text24Given = 1;
  char n[51], comment[81], text24[25], typeName[25];
  copyTerminated(n, name.name, 50);
  copyTerminated(comment, record.comment, 80);
  copyTerminated(text24, record.text24, 24);
  copyTerminated(typeName, record.blockTypeName, 24);
  // Each text is expanded at its full size before it is stored or looked up, so record and lookup
  // see the same form of the block type name.
  srv_Expand(n, 0, sizeof n);
  srv_Expand(comment, 0, sizeof comment);
  srv_Expand(text24, 0, sizeof text24);
  srv_Expand(typeName, 0, sizeof typeName);
  recordTexts(in, n, comment, text24);
  ep::paraKind.set(in.record, EPK_BLOCK);
  ep::blockTypeName.set(in.record, typeName);
  in.text24Given = record.text24Given != 0;
  in.stampStructure = 1;
  in.createRefusals = {0x100CA, RES_EXISTS, 0x103FE};
  // Points to the local array above, which lives until insertRun has returned.
  in.blockTypeName = typeName;
  in.parasRefusals = {RES_STRING_LENGTH_REFUSED, 5, RES_VALUE_DOES_NOT_FIT, 0x103F2, 0x103F6, 0x103F7};
  ev::flagD.set(in.values, 1);
  ev::flagDGiven.set(in.values, 1);
  return insertRun(in, paraType, t);
}

TALVEX_API TvResult em_TimerInsert(int32_t checkOnly, TvObjectId blockType, EmName name, EmTimerRecord record,
                                   TvObjectId position, TvObjectId* paraType, TvTransaction t) {
  Insert in;
  in.number = 0x9a;
  in.check = checkOnly != 0;
  in.blockType = blockType;
  in.position = position;
  in.kind = EPK_TIMER;
  if (!in.check) record.commentGiven = record.text24Given = record.valueGiven = 1;
  recordTexts(in, name.name, record.comment, record.text24);
  ep::paraKind.set(in.record, EPK_TIMER);
  in.text24Given = record.text24Given != 0;
  in.stampStructure = 1;
  in.createRefusals = kCreateRefusals;
  // A real insert has just set this flag. In a check without a value the block-type parameters are
  // not checked.
  if (record.valueGiven) {
    valueText(in, 1, record.value);
    ev::valueGiven(1).set(in.values, 1);
    in.makeParas = true;
  }
  ev::flagD.set(in.values, 1);
  ev::flagDGiven.set(in.values, 1);
  in.parasRefusals = {RES_STRING_LENGTH_REFUSED, 5, RES_VALUE_DOES_NOT_FIT, 0x103F2, 0x103F6, 0x103F7};
  return insertRun(in, paraType, t);
}

TALVEX_API TvResult em_OPTextInsert(int32_t checkOnly, TvObjectId blockType, EmName name, EmTextRecord record,
                                    TvObjectId position, TvObjectId* paraType, TvTransaction t) {
  return textInsert(0x9b, EPK_OP_TEXT, checkOnly, blockType, name, record, position, paraType, t);
}

TALVEX_API TvResult em_PosiTextInsert(int32_t checkOnly, TvObjectId blockType, EmName name, EmTextRecord record,
                                      TvObjectId position, TvObjectId* paraType, TvTransaction t) {
  return textInsert(0x9c, EPK_POSITION_TEXT, checkOnly, blockType, name, record, position, paraType, t);
}

TALVEX_API TvResult em_EMParameterInsertV6_2(int32_t checkOnly, TvObjectId blockType, EmName name,
                                             EmParameterRecordV6_2 record, TvObjectId position, TvObjectId* paraType,
                                             TvTransaction t) {
  return parameterInsert(0xa1, checkOnly, blockType, name, record, position, paraType, t, false);
}

namespace {
// An inserted EM parameter of an older record generation has its flag D set.
EmParameterRecordV6_2 insertedParameterV6_2(const EmParameterRecordV6_1& record) {
  EmParameterRecordV6_2 r = parameterV6_2(record);
  r.flagD = 1;
  r.flagDGiven = 1;
  return r;
}
}  // namespace

TALVEX_API TvResult em_EMParameterInsertV6_1(int32_t checkOnly, TvObjectId blockType, EmName name,
                                             EmParameterRecordV6_1 record, TvObjectId position, TvObjectId* paraType,
                                             TvTransaction t) {
  // Converted first, then run as a V6_2 insert, so the rules of the newer generation apply,
  // display text included.
  return em_EMParameterInsertV6_2(checkOnly, blockType, name, insertedParameterV6_2(record), position, paraType, t);
}

TALVEX_API TvResult em_EMParameterInsert(int32_t checkOnly, TvObjectId blockType, EmName name,
                                         EmParameterRecord record, TvObjectId position, TvObjectId* paraType,
                                         TvTransaction t) {
  EmParameterRecordV6_2 r = insertedParameterV6_2(record);
  // The older field is read as yes or no: 2, which asks for removal in the newer record, becomes 1
  // here.
  r.shortTextRequest = record.shortTextRequest ? 1 : 0;
  // Passing true keeps this generation apart: no display text is written, and the function number
  // is its own.
  return parameterInsert(0x9d, checkOnly, blockType, name, r, position, paraType, t, true);
}

}  // extern "C"

}  // namespace talvex::em::insert

namespace talvex::em {

// Shared by several writers, which pass their own function number so that errors name the right
// one. The order is text, record, kind, then stamp and write.
std::uint64_t enumEntrySet(std::int32_t number, std::int32_t check, TvObjectId paraType, const EmEnumText& text,
                           std::int32_t index, TvTransaction t) {
  namespace ep = rec::em_para_type;
  Call c(fid(number), t, check ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  char entry[17];
  copyTerminated(entry, text.text, 16);
  // An entry without text is refused before the parameter type is read, in a check as well.
  if (!entry[0]) return c.fail(0x10291, 5);
  std::uint8_t r[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &paraType, r); failed(e)) return c.callee(e, 10);
  std::uint8_t kind = ep::paraKind.get(r);
  bool isBool = ep::dataType.get(r) == EDT_BOOL;
  // The same three refusals, at the same locations, as in em_EnumRemove; a change to the kinds
  // allowed has to be made in both.
  if (kind == EPK_SETPOINT && !isBool) return c.fail(RES_NOT_SUPPORTED, 15);
  if (kind >= EPK_EM_PARAMETER_FIRST && kind <= EPK_EM_PARAMETER_LAST && !isBool) return c.fail(RES_NOT_SUPPORTED, 16);
  if (kind < EPK_SETPOINT || kind > EPK_EM_PARAMETER_LAST) return c.fail(RES_NOT_SUPPORTED, 17);
  // A check confirms the text and the kind of parameter type; the index is first seen by the
  // server's write.
  if (check) return c.ok();
  if (std::uint64_t e = srv_TimestampUpdate(c.t(), paraType, 0, 0); failed(e)) return c.callee(e, 20);
  if (std::uint64_t e = srv_emEnumSet(c.t(), paraType, r, index, entry); failed(e)) return c.callee(e, 30);
  return c.ok();
}

}  // namespace talvex::em

namespace talvex::em::insert {

extern "C" TALVEX_API TvResult em_EnumInsert(int32_t checkOnly, TvObjectId paraType, EmEnumText text, int32_t index,
                                             TvTransaction t) {
  return enumEntrySet(0x9e, checkOnly, paraType, text, index, t);
}

}  // namespace talvex::em::insert
