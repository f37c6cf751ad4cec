/* iea_ import/export records: flat records of charts, chart objects and
   parameters for a bulk engineering client, its own "Ptv_" attributes on them,
   and the connections it rebuilds and checks. Natural alignment; every offset
   below is asserted. Texts are zero-terminated: a char[N] field holds at most
   N-1 characters. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gl_connections.h"
#include "gl_records.h"

/* ---- Charts and chart objects ------------------------------------------------ */

#define IEA_CHART_FIELDS                                                         \
  int32_t chartKind;       /* 1 Jix chart, 2 SFC chart */                        \
  char name[23];                                                                 \
  char propertyText[257];  /* empty without a property object */                \
  int32_t flags;           /* the chart's flag byte */                           \
  int32_t hasSubCharts;    /* 1: a child chart passes the iteration's filter */ \
  char path[257];

/* One chart (iea_ChartsGet). */
typedef struct OutIeaChart {
  /* The macro is expanded in place, so these members have the same offsets here and in
     OutIeaChartV6_0. The path ends at byte 549 and the record is padded to 552, which is where the
     longer record goes on. */
  IEA_CHART_FIELDS
} OutIeaChart;

/* One chart with the "Ptv_" attributes of its body (iea_ChartsGetV6_0). */
typedef struct OutIeaChartV6_0 {
  /* The shared fields come first and must stay first, so that code reading only them finds each
     one where OutIeaChart has it. */
  IEA_CHART_FIELDS
  int32_t ieaId;   /* "Ptv_IeaId" (0 when absent) */
  /* At most 22 characters; 556 + 23 gives 579, rounded up to a record size of 580. */
  char ptvType[23]; /* "Ptv_Type" (empty when absent) */
} OutIeaChartV6_0;

/* The fields common to both versions of the chart object record. One record serves blocks and
   nested charts, so objectClass has to be read before the members that are described for blocks
   only. A field added, removed or resized here moves both records at once, and with them every
   V6_0 member that follows. */
#define IEA_JIX_OBJECT_FIELDS                                                          \
  int32_t instanceClass;   /* block: its instance class byte; nested chart: 0 */       \
  char typeName[25];       /* block type name */                                       \
  int32_t typeFlagC;       /* block type's flag byte +446 */                           \
  char name[23];           /* block or nested chart name */                            \
  int32_t objectClass;     /* 0 block, 1 nested chart */                               \
  int32_t typeFlagD;       /* block type's flag byte +445 */                           \
  int32_t mcBlock;         /* block type's attribute "m_cBlock" */                     \
  int32_t y5mc;            /* block's attribute "Y5_m_c" */                            \
  char comment[81];        /* own comment, else the type's; nested chart: its text */ \
  int32_t hasMessages;                                                                 \
  int32_t flagA;           /* block byte +463 */                                       \
  int32_t flagB;           /* block byte +447 */

/* One object of a Jix chart: a block or a nested chart (iea_JixObjectsGet). */
typedef struct OutIeaJixObject {
  /* The shared fields fill the whole record of 172 bytes: the last one, flagB, starts at 168. */
  IEA_JIX_OBJECT_FIELDS
} OutIeaJixObject;

/* The chart object record with six further members after the shared ones. It is 228 bytes against
   172, so a buffer sized for OutIeaJixObject is too small for it. */
typedef struct OutIeaJixObjectV6_0 {
  /* These take bytes 0 to 171 without tail padding, so ieaId follows directly at 172. */
  IEA_JIX_OBJECT_FIELDS
  int32_t ieaId;        /* "Ptv_IeaId" (of the body for a nested chart) */
  /* The number in the name is the offset of the byte in the block's own record, not in this one,
     where the member sits at 176. */
  int32_t byte218;      /* block byte +218 */
  /* At most 16 characters. The field starts at 180 and ends at 197, and ptvName follows without a
     gap because char arrays need no alignment. */
  char symbol[17];      /* user-defined attribute "ESBlockSymbol" */
  /* At most 24 characters; it ends at 222, and two padding bytes bring flagCClear to 224. */
  char ptvName[25];     /* "Ptv_Name" */
  /* The sense is inverted against the source byte: a byte of 0 gives 1 here. Code that compares
     this member with the raw byte must negate one of them. */
  int32_t flagCClear;   /* 1 when the block's byte +205 is 0 */
} OutIeaJixObjectV6_0;

/* ---- Parameters -------------------------------------------------------------- */

#define IEA_PARA_FIELDS                                                                  \
  int32_t dataType;          /* ParaAttributes +4 */                                     \
  uint16_t position;         /* +8 */                                                    \
  char name[25];             /* +10 */                                                   \
  char path[257];            /* the parameter's object path */                           \
  int32_t attr48, attr56, attr60, attr76;                                                \
  char value[257];           /* +582 */                                                  \
  uint16_t valueLength;      /* +580 */                                                  \
  int32_t direction;         /* 1 in, 2 out, 3 in/out (an element: its root's type) */   \
  int32_t attr36, attr40, attr44, attr52, attr64, attr68, derived;                       \
  int32_t attr72;                                                                        \
  int32_t attr84, attr88, attr92, attr100, attr104, attr108, attr112, attr116;           \
  char attrText[4][17];      /* +124, +148, +172, +196 */                                \
  int32_t attr216;                                                                       \
  char text220[257];                                                                     \
  char comment[81];          /* +477 */                                                  \
  char text839[25];                                                                      \
  int32_t globalVarConnected;                                                            \
  uint64_t globalVar;                                                                    \
  int32_t globalVarRepresentation; /* GlobalVarRecord byte +210 */                       \
  int32_t globalVarDataType;       /* GlobalVarRecord u16 +471 */                        \
  int32_t hasSymbol;                                                                     \
  char symbol[50];                                                                       \
  char address[50];                                                                      \
  char globalVarComment[81];                                                             \
  char symbolPart1[25];                                                                  \
  int32_t symbolSplitFlag;                                                               \
  char symbolPart2[25];                                                                  \
  OD cpuOd;                                                                              \
  int32_t familyWithResources; /* 1 for CPU families 0, 1 and 3 */                       \
  OD resourceOd;                                                                         \
  int32_t attr864;                                                                       \
  OD containerOd;

/* One parameter of a block or of a Jix chart's interface (iea_ParasGet). */
typedef struct OutIeaPara {
  /* The 64-bit globalVar gives the record an alignment of 8. The fields end at byte 1412, so the
     size becomes 1416 with four bytes of tail padding, and the V6_0 record puts a real member into
     those four bytes. */
  IEA_PARA_FIELDS
} OutIeaPara;

/* The parameter record with the client's own attributes, connection counts and enumeration text
   added. It shares the leading fields with OutIeaPara but is no OutIeaPara followed by more
   members, since the two overlap in the padding of the shorter one. */
typedef struct OutIeaParaV6_0 {
  /* The shared fields end at 1412, while sizeof(OutIeaPara) is 1416. Copying or clearing
     sizeof(OutIeaPara) bytes over this record therefore also hits ieaId at 1412; such a copy has
     to come before ieaId is filled, or stop at 1412. */
  IEA_PARA_FIELDS
  int32_t ieaId;          /* "Ptv_IeaId" */
  /* Named after its source offset like the other attr members. It stands here and not in the
     shared macro, because adding it there would move the fields of the older record. */
  int32_t attr96;
  /* At most 24 characters, at 1420; ptvCategory follows at 1445 without a gap. */
  char ptvName[25];       /* "Ptv_Name" */
  /* Ends at 1470, so two padding bytes come before the counts at 1472. */
  char ptvCategory[25];   /* "Ptv_Category" */
  /* The count stops at 2: a parameter with five global variable connections also reads 2. It
     answers none, one or several and must not be used as a total. */
  int32_t globalVarConnections; /* 0, 1, 2 (two or more) */
  int32_t paraConnections;
  int32_t interfaceAssignments;
  int32_t textualRefs;
  /* Holds up to 512 characters and belongs to the case of one partner, so the connection counts
     before it should be looked at first. It ends at 2001, and three padding bytes follow. */
  char partnerText[513];  /* the single partner's textual reference */
  int32_t y5mes;
  /* Only 16 bits carry the value although the member is 32 bits wide, so it lies between 0 and
     65535 when those bits are taken as unsigned. */
  int32_t y5archive;      /* low 16 bits */
  /* Tells a parameter type without the attribute from one whose attribute text is empty, which
     enumText alone could not show. */
  int32_t hasEnum;        /* 1: the parameter type has "Y5_enum" */
  char enumText[256];
} OutIeaParaV6_0;

/* A short parameter record for a lookup by name: direction, value, data type and a few attributes.
   The parameter's object id is not part of it; iea_ParaIdAndInfoGet returns that through its own
   argument. */
typedef struct OutIeaParaIdAndInfo {
  int32_t direction;
  char value[257];
  /* Three source words joined by a bitwise or. A set bit shows that at least one of them has it,
     but not which one, so the separate values cannot be recovered from here. */
  int32_t attrBits;   /* +872 | +868 | +52 */
  int32_t attr36;
  int32_t dataType;
} OutIeaParaIdAndInfo;

/* ---- Connections ------------------------------------------------------------- */

typedef struct OutIeaConnectedParaPath {
  /* Path and name share this one field, so together they have 256 characters and not 256 each. */
  char partner[257];     /* the partner's path followed by its name */
  /* The block's name alone, at most 22 characters; where the block lies is given by the chart
     member. */
  char block[23];        /* the partner's block */
  /* Twice the 257 bytes of a path field, which leaves room for a full path of 256 characters and a
     name after it. */
  char chart[514];       /* the chart holding that block: path and name */
} OutIeaConnectedParaPath;

/* A connection request, read and written back by the connect setters. */
typedef struct IeaConnect {
  /* Keeps type at offset 4. Removing it would shift every later member and break the asserted
     layout. */
  int32_t unused;
  /* Selects what kind of connection the request describes, so it has to be set before the call.
     Several codes share a kind: 1 and 14 both mean a parameter, 8 and 15 both an interface. */
  int32_t type;          /* 1, 14 parameter; 2 global variable; 3 runtime group; 8, 15 interface; 9 textual */
  int32_t value[3];
  /* The texts are packed from here on without gaps: 20 + 51 gives 71 for text2, then 152, 202 and
     225. */
  char text1[51];
  char text2[81];
  char text3[50];
  char text4[23];
  /* At most 511 characters. As it is not returned, its content after a call must not be taken for
     the server's answer. It ends at 737, and the record is padded to 740. */
  char text5[512];       /* sent, not returned */
} IeaConnect;

/* A value check: value points at the caller's text, a buffer of at least
   IEA_VALUE_TEXT_SIZE bytes holding at most 256 characters; on success it
   receives the normalised text. */
#define IEA_VALUE_TEXT_SIZE 257
/* The record carries a pointer but no buffer length, so the callee cannot detect a short buffer.
   The caller owns the buffer and must provide the full IEA_VALUE_TEXT_SIZE bytes even for a short
   text, because the normalised text may be longer than the one passed in. */
typedef struct IeaValueCheck {
  uint64_t unused;
  /* Must point to writable memory, not to a string literal, since success overwrites it. Its
     asserted offset of 8 in a record of 16 bytes requires 8-byte pointers. */
  char* value;
} IeaValueCheck;

/* ---- Ptv attribute records ---------------------------------------------------- */

typedef struct OutPtvChartInfo {
  /* Decides how some later members are to be read, ieaId among them, so look at it before them. */
  int32_t infoKind;
  int32_t chartKind;
  int32_t hasSubCharts;
  int32_t hasParent;
  char name[23];
  char propertyText[257];
  char path[257];
  int32_t failSafe;
  char ptvType[23];
  /* One field with two meanings: a yes/no answer for an SFC chart, an attribute value for info
     kind 1. A 1 is therefore not necessarily an id; check chartKind and infoKind first. */
  int32_t ieaId;         /* SFC: 1 when visualised; info kind 1: "Ptv_IeaId" when present */
  int32_t ieaSfcId;
  uint16_t groupPhase;
  uint16_t groupReduction;
  int32_t samplingInterval;
} OutPtvChartInfo;

/* A set of optional changes to a chart. Each value stands behind a flag of its own, which keeps
   "leave it alone" apart from "set it to zero or empty": setIeaId with ieaId 0 is a deletion,
   while a clear setIeaId asks for nothing. Fill in all flags, since an uninitialised one could
   request a change. */
typedef struct InPtvChartInfo {
  int32_t setName;
  char name[23];
  int32_t setComment;
  char comment[257];
  int32_t setAuthor;
  char author[41];
  int32_t setIeaId;
  /* Unsigned here but signed in OutPtvChartInfo, so an id above 2147483647 does not fit the field
     it is read back through. */
  uint32_t ieaId;         /* 0 deletes */
  int32_t setPtvType;
  /* At most 22 characters. An empty text with setPtvType set is a request to delete, not a way to
     skip the member. */
  char ptvType[23];       /* empty deletes */
  int32_t setSfcOption;
  /* Only 1 shows the chart; with setSfcOption set, 0 and 2 both hide it. */
  int32_t sfcOption;      /* 1 shows the chart, else hides it */
  int32_t setIeaSfcId;
  uint32_t ieaSfcId;
  /* One flag stands before both group members, so they cannot be requested separately. */
  int32_t setGroup;
  uint16_t groupPhase;    /* not applied */
  uint16_t groupReduction;
} InPtvChartInfo;

/* The block info part chosen by the info kind. */
typedef struct PtvBlockKind1 {
  /* The seven numbers fill bytes 0 to 27, so symbol starts at 28. The kinds order their members
     differently: hasMessages is at 16 here but at 4 in PtvBlockKind6, so a part must be read
     through the member that matches the info kind. */
  int32_t ieaId, instanceClass, objectClass, typeFlagD, hasMessages, byte218, flagA;
  char symbol[17];
  int32_t y5mes, y5mc, mcParas;
  char ptvName[25];
  int32_t flagCClear;
} PtvBlockKind1;
/* The smallest block part, 8 bytes; the rest of the union is not described by it. */
typedef struct PtvBlockKind5 {
  int32_t instanceClass, objectClass;
} PtvBlockKind5;
/* Has flagB, which the other parts lack, and no symbol or Y5 attributes. */
typedef struct PtvBlockKind6 {
  int32_t typeFlagD, hasMessages, byte218, flagA, flagB;
  char ptvName[25];
} PtvBlockKind6;
/* The attributes come first and symbol follows at 12; three padding bytes then bring mcParas to
   32. */
typedef struct PtvBlockKind7 {
  int32_t mcBlock, y5mes, y5mc;
  char symbol[17];
  int32_t mcParas, flagCClear;
} PtvBlockKind7;
/* The largest block part, 140 bytes, and so the one that sets the size of the union. Besides
   attributes it gives the type's resource name, the instance data block, the family and the
   author. */
typedef struct PtvBlockKind10 {
  /* The member zero holds the place between instanceClass and typeFlagD, where PtvBlockKind1 and
     PtvBlockKind5 have objectClass. */
  int32_t instanceClass, zero, typeFlagD, hasMessages;
  char symbol[17];
  int32_t y5mes, y5mc, mcParas, flagCClear;
  /* Eight characters and the terminator: a three-letter prefix with a five-digit number, as in
     "SFB12345", fills it exactly. */
  char resource[9];       /* "FB7", "FC12", "SFB..", "SFC.." */
  char instanceDb[9];     /* "DB12" */
  char family[25];
  /* Starts at 95 straight after family and ends at 136, so readBack needs no padding. The text may
     be the fixed "JIX_BOP" and is then not a person's entry. */
  char author[41];        /* or "JIX_BOP" */
  int32_t readBack;
} PtvBlockKind10;

/* A common head followed by one part that depends on the info kind. Read infoKind first and then
   only the matching union member; the others would interpret the same bytes with a different
   layout. */
typedef struct OutPtvBlockInfo {
  int32_t infoKind;
  char name[23];
  char comment[81];
  char typeName[25];
  int32_t failSafe;
  char blockGroup[25];
  union {
    /* 35 times 4 is 140 bytes, exactly the size of PtvBlockKind10. Clearing space clears every
       part. A member added to PtvBlockKind10 would make the union grow and fail the size
       assertion. */
    int32_t space[35];
    PtvBlockKind1 k1;
    PtvBlockKind5 k5;
    PtvBlockKind6 k6;
    PtvBlockKind7 k7;
    PtvBlockKind10 k10;
  } part;
} OutPtvBlockInfo;

/* Optional changes to a block, built like InPtvChartInfo: a flag before each value. The paired
   arrays hold the flag at index 0 and the value at index 1, so attrA set to {1, 0} asks for the
   value 0 and {0, 5} for no change. */
typedef struct InPtvBlockInfo {
  int32_t setName;
  char name[23];
  int32_t setComment;
  char comment[81];
  int32_t setIeaId;
  uint32_t ieaId;
  int32_t attrA[2], attrB[2], attrC[2], attrD[2], attrE[2]; /* change flag, value */
  int32_t setSymbol;
  char symbol[17];
  int32_t attrF[2];
  int32_t setPtvName;
  char ptvName[25];
  int32_t attrG[2];
  int32_t setBlockGroup;
  char blockGroup[25];
} InPtvBlockInfo;

/* Parameter info parts. */
typedef struct PtvParaKind1 {
  int32_t ieaId;
  uint16_t position;
  char path[257];
  char value[257];
  uint16_t valueLength;
  int32_t direction;
  int32_t dataType, attr48, attr36, attr40, attr52;
  int32_t globalVarConnected;
  int32_t attr68, derived;
  int32_t attr72, attr44, attr64, attr88, attr96, attr104, attr108, attr112, attr116;
  char attrText[4][17];
  int32_t zero, notSet;
  uint64_t source;
  int32_t globalVarDataType;
  char symbol[50];
  char address[50];
  char globalVarComment[81];
  OD cpuOd;
  int32_t globalVarConnections, paraConnections, interfaceAssignments, textualRefs;
  char partnerText[513];
  int32_t attr1184, attr1180;
  int32_t hasEnum;
  char enumText[256];
  int32_t force[4];
  char forceValue[257];
  int32_t attr1476, attr1484;
  uint8_t byte1480;
  int32_t attr1500;
  char text1504[25];
} PtvParaKind1;

/* The leading members shared by info kinds 3 and 4, 684 bytes in all. Both parts begin with them,
   so these members have equal offsets in k3 and k4. The order differs from PtvParaKind1, which
   starts with ieaId and has no attr92. */
#define PTV_PARA_KIND34_HEAD                                                       \
  char ptvName[25];                                                                \
  uint16_t position;                                                               \
  char path[257];                                                                  \
  char value[257];                                                                 \
  uint16_t valueLength;                                                            \
  int32_t direction;                                                               \
  int32_t dataType, attr48, attr36, attr40, attr52, attr68, derived, attr72, attr44, \
      attr64, attr88, attr92, attr96, attr104, attr108, attr112, attr116;          \
  char attrText[4][17];

/* The closing members shared by kinds 3 and 4. What stands between head and tail differs in
   length, so they do not share offsets: ptvCategory is at 688 in PtvParaKind3 and at 912 in
   PtvParaKind4, 224 bytes later. */
#define PTV_PARA_KIND34_TAIL                                                 \
  char ptvCategory[25];                                                      \
  int32_t globalVarConnections, paraConnections, interfaceAssignments, textualRefs; \
  char partnerText[513];                                                     \
  int32_t attr1184, attr1180;                                                \
  int32_t hasEnum;                                                           \
  char enumText[256];                                                        \
  int32_t attr1176;                                                          \
  int32_t force[4];                                                          \
  char forceValue[257];                                                      \
  int32_t attr1476, attr1484;                                                \
  uint8_t byte1480;                                                          \
  int32_t attr1500;                                                          \
  char text1504[25];

/* Head and tail with a single number between them: the form without the source and global variable
   details of PtvParaKind4. */
typedef struct PtvParaKind3 {
  PTV_PARA_KIND34_HEAD
  int32_t notSet;
  PTV_PARA_KIND34_TAIL
} PtvParaKind3;

/* The largest parameter part, 2064 bytes. Between head and tail it adds the source of the input
   and the texts of a connected global variable. */
typedef struct PtvParaKind4 {
  PTV_PARA_KIND34_HEAD
  int32_t inputFromGlobalVar;
  uint64_t source;
  int32_t globalVarDataType;
  int32_t globalVarConnected;
  char symbol[50];
  char address[50];
  char globalVarComment[81];
  OD cpuOd;
  PTV_PARA_KIND34_TAIL
} PtvParaKind4;

/* Only an attribute and the descriptor of the root owner; it carries neither a path nor a value. */
typedef struct PtvParaKind6 {
  int32_t attr864;
  OD rootOwnerOd;
} PtvParaKind6;
typedef struct PtvParaKind7 {
  char ptvName[25];
  int32_t zero, attr1184, attr1180;
} PtvParaKind7;
/* The interface view of a parameter: position, path, direction and attributes, but no value. Here
   attr44 comes before position, so path starts at 34 and not at 28 as in PtvParaKind9. */
typedef struct PtvParaKind8 {
  char ptvName[25];
  int32_t attr44;
  uint16_t position;
  char path[257];
  int32_t direction;
  int32_t dataType, attr88, attr92, attr96, attr104, attr108, attr112, attr116;
  char attrText[4][17];
  int32_t attr1180;
} PtvParaKind8;
/* A shorter relative of PtvParaKind8 without the attribute texts. It has typeCheckFlag in the
   place where that one goes on with attr104. */
typedef struct PtvParaKind9 {
  char ptvName[25];
  uint16_t position;
  char path[257];
  int32_t direction;
  int32_t dataType, attr88, attr92, attr96, typeCheckFlag;
  int32_t attr68;
} PtvParaKind9;

/* Built like OutPtvBlockInfo: a head valid for the record as a whole, then the part chosen by
   infoKind. The 64-bit source members align the union to 8, and the head ends at 120, so no
   padding is needed before it. */
typedef struct OutPtvParaInfo {
  int32_t infoKind;
  char name[25];
  char comment[81];
  int32_t failSafeType;
  int32_t notSet;
  union {
    /* 2064 bytes, the size of PtvParaKind4; PtvParaKind1 needs 2016 and PtvParaKind3 1840. If
       PtvParaKind4 grows, this number and the asserted sizes have to follow. */
    uint8_t space[2064];
    PtvParaKind1 k1;
    PtvParaKind3 k3;
    PtvParaKind4 k4;
    PtvParaKind6 k6;
    PtvParaKind7 k7;
    PtvParaKind8 k8;
    PtvParaKind9 k9;
  } part;
} OutPtvParaInfo;

/* Optional changes to a parameter, with a flag before each value as in InPtvBlockInfo. The last
   members from changeNotice on do not follow that pattern: they steer the writes or use the code 3
   as their switch, so a plain 1 does not have the same effect there. */
typedef struct InPtvParaInfo {
  int32_t setName;
  char name[25];
  int32_t setComment;
  char comment[81];
  int32_t setIeaId;
  uint32_t ieaId;
  int32_t setValue;
  char value[257];
  int32_t p1[2], p2[2], p3[2], p4[2], p5[2], p6[2]; /* change flag, value */
  /* Each entry takes 24 bytes: 4 for the flag, 17 for the text and 3 of padding. The four entries
     therefore run from 440 to 536. */
  struct {
    int32_t set;
    char text[17];
  } t[4];
  int32_t setPtvName;
  char ptvName[25];
  int32_t setPtvCategory;
  char ptvCategory[25];
  int32_t p7[2], p8[2];
  int32_t setEnum;
  char enumText[256];
  int32_t p9[2], p10[2];
  /* A second value with its own flag, independent of setValue; either can be requested without the
     other. */
  int32_t setValue2;
  char value2[257];
  int32_t changeNotice; /* passed to the attribute and second-value writes; non-zero sends the modify notice */
  int32_t m1;           /* 3 sends m1Number */
  uint8_t m1Number;
  int32_t m2;           /* 3 sends m2Text */
  char m2Text[25];
} InPtvParaInfo;

/* The walk's callback: 0 go on, 1 stop (RES_STOPPED), 2 abort (RES_ABORTED),
   anything else RES_INVALID_VALUE. */
typedef int32_t (*IeaPtvObjectCallback)(uint16_t t, intptr_t user, uint64_t object);

/* ---- Functions --------------------------------------------------------------- */

/* Charts below a folder, chart, project or CPU: RES_OK with a chart, 34 at the end. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ChartsGet(int32_t mode, TvObjectId start, TvObjectId* chart, OutIeaChart* out,
                                                 TvTransaction t);
/* Needs room for the full 580 bytes of the V6_0 record; a buffer of type OutIeaChart is 28 bytes
   short. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ChartsGetV6_0(int32_t mode, TvObjectId start, TvObjectId* chart,
                                                     OutIeaChartV6_0* out, TvTransaction t);
/* Blocks and nested charts of a Jix chart (chartNumber 0xFFFF: all): RES_OK,
   RES_LAST_ITEM_BLOCK with the last, RES_NO_BLOCK. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_JixObjectsGet(int32_t mode, TvObjectId chart, uint16_t chartNumber,
                                                     TvObjectId* object, OutIeaJixObject* out, TvTransaction t);
/* Walks like iea_JixObjectsGet but fills the 228-byte record, so the two record types must not be
   exchanged by a cast. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_JixObjectsGetV6_0(int32_t mode, TvObjectId chart, uint16_t chartNumber,
                                                         TvObjectId* object, OutIeaJixObjectV6_0* out,
                                                         TvTransaction t);
/* The parent and the topmost container of a parameter, block or chart, with
   their OBJECT_ELE_TYPE codes. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ParentIdsGet(TvObjectId object, TvObjectId* parent, TvObjectId* top,
                                                    int32_t* parentType, int32_t* topType, TvTransaction t);

/* Parameters of a block or Jix chart, structure elements after their
   structure: RES_OK with one, RES_NO_PARA at the end. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ParasGet(int32_t mode, TvObjectId start, int32_t selector, TvObjectId* para,
                                                OutIeaPara* out, TvTransaction t);
/* Fills the 2272-byte record. The buffer must be of the V6_0 type, as OutIeaPara has only 1416
   bytes. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ParasGetV6_0(int32_t mode, TvObjectId start, int32_t selector,
                                                    TvObjectId* para, OutIeaParaV6_0* out, TvTransaction t);
/* Finds a parameter by its name below an owner, so the caller needs no walk with iea_ParasGet, and
   gives back the id that the calls taking a parameter expect. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ParaIdAndInfoGet(TvObjectId owner, const char* paraName,
                                                        OutIeaParaIdAndInfo* out, TvObjectId* para,
                                                        TvTransaction t);

/* The partner of a parameter as a readable path: 33 none, 185 several. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ConnectedParaPathGet(TvObjectId para, TvObjectId* partner,
                                                            OutIeaConnectedParaPath* out, TvTransaction t);
/* Takes a mode in front of the arguments of iea_ConnectedParaPathGet and fills the same record. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ConnectedParaPathGetV6_1(int32_t mode, TvObjectId para, TvObjectId* partner,
                                                                OutIeaConnectedParaPath* out, TvTransaction t);
/* The request is not const because the call writes it back. A caller that needs its original
   values, for instance to repeat the request for another sink, has to keep a copy. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ParaConnectSet(TvObjectId sink, TvObjectId source, IeaConnect* connect,
                                                      TvObjectId* resultId, TvTransaction t);
/* Takes the same kind of request as the setter and may write to it too, but returns no id. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ParaConnectDelete(TvObjectId sink, TvObjectId source, IeaConnect* connect,
                                                         TvTransaction t);
/* Differs from iea_ParaConnectSet by the additional serverOutput, which is separate from the
   result word. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ParaMultiConnectSet(TvObjectId sink, TvObjectId source, IeaConnect* connect,
                                                           int32_t* serverOutput, TvObjectId* resultId,
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iea_ParaMultiConnectDelete(TvObjectId sink, TvObjectId source,
                                                              IeaConnect* connect, int32_t mode, TvTransaction t);
/* The record itself stays the caller's; the text it points to is replaced on success, so keep a
   copy if the entered form is still needed. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ParaValueCheck(TvObjectId object, IeaValueCheck* check, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iea_ParaValueCheckV7_1(TvObjectId object, int32_t checkMode,
                                                          IeaValueCheck* check, TvTransaction t);
/* Reports through the result word alone; there is no request record and no id to return. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_ConnectCheck(TvObjectId sink, TvObjectId source, TvTransaction t);
/* Takes a GlConnect by value, not the IeaConnect of the setters, so nothing can come back to the
   caller through it. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_GlobalVarConnectCheck(TvObjectId para, GlConnect connect, TvTransaction t);

/* Every object of a chart tree that the selector's filter takes, handed to the
   callback; runs in a transaction of its own nested in t. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_PtvObjectsGet(TvObjectId start, int32_t selector,
                                                     IeaPtvObjectCallback callback, intptr_t user, TvTransaction t);
/* The caller passes the info kind as an argument and finds an infoKind member in the record, which
   lets later code interpret the record without knowing the call. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_PtvChartInfoGet(TvObjectId chart, int32_t infoKind, OutPtvChartInfo* out,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iea_PtvChartInfoSet(TvObjectId chart, const InPtvChartInfo* in, TvTransaction t);
/* The info kind also decides which union member of the record is meaningful; the matching parts
   are those declared as PtvBlockKind1, 5, 6, 7 and 10. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_PtvBlockInfoGet(TvObjectId object, int32_t infoKind, OutPtvBlockInfo* out,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iea_PtvBlockInfoSet(TvObjectId block, const InPtvBlockInfo* in, TvTransaction t);
/* As with blocks, the info kind picks the union member, here among kinds 1, 3, 4, 6, 7, 8 and 9. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_PtvParaInfoGet(TvObjectId para, int32_t infoKind, OutPtvParaInfo* out,
                                                      TvTransaction t);
/* The record is read only; results such as a normalised value do not come back through it and have
   to be read again. */
TALVEX_EXTERN_C TALVEX_API TvResult iea_PtvParaInfoSet(TvObjectId para, const InPtvParaInfo* in, TvTransaction t);

/* ---- Layout checks ------------------------------------------------------------ */

TALVEX_STATIC_CHECK(offsetof(OutIeaChart, flags) == 284 && offsetof(OutIeaChart, path) == 292 &&
                        sizeof(OutIeaChart) == 552,
                    "OutIeaChart layout");
/* Here ieaId starts exactly at sizeof(OutIeaChart), 552, because the shorter record has an
   alignment of 4. The parameter records below do not have this property. */
TALVEX_STATIC_CHECK(offsetof(OutIeaChartV6_0, ieaId) == 552 && offsetof(OutIeaChartV6_0, ptvType) == 556 &&
                        sizeof(OutIeaChartV6_0) == 580,
                    "OutIeaChartV6_0 layout");
TALVEX_STATIC_CHECK(offsetof(OutIeaJixObject, typeFlagC) == 32 && offsetof(OutIeaJixObject, name) == 36 &&
                        offsetof(OutIeaJixObject, objectClass) == 60 && offsetof(OutIeaJixObject, comment) == 76 &&
                        offsetof(OutIeaJixObject, hasMessages) == 160 && sizeof(OutIeaJixObject) == 172,
                    "OutIeaJixObject layout");
TALVEX_STATIC_CHECK(offsetof(OutIeaJixObjectV6_0, ieaId) == 172 && offsetof(OutIeaJixObjectV6_0, symbol) == 180 &&
                        offsetof(OutIeaJixObjectV6_0, ptvName) == 197 &&
                        offsetof(OutIeaJixObjectV6_0, flagCClear) == 224 && sizeof(OutIeaJixObjectV6_0) == 228,
                    "OutIeaJixObjectV6_0 layout");
TALVEX_STATIC_CHECK(offsetof(OutIeaPara, path) == 31 && offsetof(OutIeaPara, value) == 304 &&
                        offsetof(OutIeaPara, valueLength) == 562 && offsetof(OutIeaPara, direction) == 564 &&
                        offsetof(OutIeaPara, attrText) == 632 && offsetof(OutIeaPara, comment) == 961 &&
                        offsetof(OutIeaPara, globalVarConnected) == 1068 && offsetof(OutIeaPara, globalVar) == 1072 &&
                        offsetof(OutIeaPara, symbol) == 1092 && offsetof(OutIeaPara, symbolSplitFlag) == 1300 &&
                        offsetof(OutIeaPara, cpuOd) == 1332 && offsetof(OutIeaPara, resourceOd) == 1360 &&
                        offsetof(OutIeaPara, containerOd) == 1388 && sizeof(OutIeaPara) == 1416,
                    "OutIeaPara layout");
/* The offset 1412 for ieaId is right although OutIeaPara has 1416 bytes: the macro brings in
   members, not the tail padding of the other record. */
TALVEX_STATIC_CHECK(offsetof(OutIeaParaV6_0, ieaId) == 1412 && offsetof(OutIeaParaV6_0, ptvName) == 1420 &&
                        offsetof(OutIeaParaV6_0, globalVarConnections) == 1472 &&
                        offsetof(OutIeaParaV6_0, partnerText) == 1488 && offsetof(OutIeaParaV6_0, y5mes) == 2004 &&
                        offsetof(OutIeaParaV6_0, enumText) == 2016 && sizeof(OutIeaParaV6_0) == 2272,
                    "OutIeaParaV6_0 layout");
TALVEX_STATIC_CHECK(offsetof(OutIeaParaIdAndInfo, attrBits) == 264 && sizeof(OutIeaParaIdAndInfo) == 276,
                    "OutIeaParaIdAndInfo layout");
/* The record consists of char arrays only, so it has no padding and its size is the plain sum 257
   + 23 + 514 = 794. */
TALVEX_STATIC_CHECK(offsetof(OutIeaConnectedParaPath, block) == 257 && offsetof(OutIeaConnectedParaPath, chart) == 280 &&
                        sizeof(OutIeaConnectedParaPath) == 794,
                    "OutIeaConnectedParaPath layout");
TALVEX_STATIC_CHECK(offsetof(IeaConnect, text1) == 20 && offsetof(IeaConnect, text2) == 71 &&
                        offsetof(IeaConnect, text3) == 152 && offsetof(IeaConnect, text4) == 202 &&
                        offsetof(IeaConnect, text5) == 225 && sizeof(IeaConnect) == 740,
                    "IeaConnect layout");
TALVEX_STATIC_CHECK(offsetof(IeaValueCheck, value) == 8 && sizeof(IeaValueCheck) == 16, "IeaValueCheck layout");
TALVEX_STATIC_CHECK(offsetof(OutPtvChartInfo, name) == 16 && offsetof(OutPtvChartInfo, path) == 296 &&
                        offsetof(OutPtvChartInfo, failSafe) == 556 && offsetof(OutPtvChartInfo, ieaId) == 584 &&
                        offsetof(OutPtvChartInfo, groupPhase) == 592 && sizeof(OutPtvChartInfo) == 600,
                    "OutPtvChartInfo layout");
TALVEX_STATIC_CHECK(offsetof(InPtvChartInfo, setComment) == 28 && offsetof(InPtvChartInfo, setAuthor) == 292 &&
                        offsetof(InPtvChartInfo, ieaId) == 344 && offsetof(InPtvChartInfo, ptvType) == 352 &&
                        offsetof(InPtvChartInfo, setGroup) == 392 && offsetof(InPtvChartInfo, groupReduction) == 398 &&
                        sizeof(InPtvChartInfo) == 400,
                    "InPtvChartInfo layout");
/* Pins the union at 168 and its largest part at 140 bytes, which together give the 308 bytes of
   the record. */
TALVEX_STATIC_CHECK(offsetof(OutPtvBlockInfo, typeName) == 108 && offsetof(OutPtvBlockInfo, failSafe) == 136 &&
                        offsetof(OutPtvBlockInfo, part) == 168 && sizeof(OutPtvBlockInfo) == 308 &&
                        sizeof(PtvBlockKind10) == 140 && offsetof(PtvBlockKind10, resource) == 52 &&
                        offsetof(PtvBlockKind10, author) == 95 && offsetof(PtvBlockKind1, ptvName) == 60,
                    "OutPtvBlockInfo layout");
TALVEX_STATIC_CHECK(offsetof(InPtvBlockInfo, attrA) == 124 && offsetof(InPtvBlockInfo, setSymbol) == 164 &&
                        offsetof(InPtvBlockInfo, attrF) == 188 && offsetof(InPtvBlockInfo, blockGroup) == 240 &&
                        sizeof(InPtvBlockInfo) == 268,
                    "InPtvBlockInfo layout");
/* 120 bytes of head and 2064 of union give 2184. Checking text1504 in three parts catches a shift
   anywhere before it, since it is their last member. */
TALVEX_STATIC_CHECK(offsetof(OutPtvParaInfo, part) == 120 && sizeof(OutPtvParaInfo) == 2184 &&
                        offsetof(PtvParaKind1, source) == 672 && offsetof(PtvParaKind1, cpuOd) == 868 &&
                        offsetof(PtvParaKind1, partnerText) == 908 && offsetof(PtvParaKind1, text1504) == 1984 &&
                        offsetof(PtvParaKind3, ptvCategory) == 688 && offsetof(PtvParaKind3, text1504) == 1812 &&
                        offsetof(PtvParaKind4, source) == 688 && offsetof(PtvParaKind4, ptvCategory) == 912 &&
                        offsetof(PtvParaKind4, text1504) == 2036 && sizeof(PtvParaKind4) == 2064,
                    "OutPtvParaInfo layout");
TALVEX_STATIC_CHECK(offsetof(InPtvParaInfo, value) == 132 && offsetof(InPtvParaInfo, t) == 440 &&
                        offsetof(InPtvParaInfo, setPtvName) == 536 && offsetof(InPtvParaInfo, enumText) == 620 &&
                        offsetof(InPtvParaInfo, value2) == 896 && offsetof(InPtvParaInfo, changeNotice) == 1156 &&
                        offsetof(InPtvParaInfo, m2Text) == 1172 && sizeof(InPtvParaInfo) == 1200,
                    "InPtvParaInfo layout");
