/* gl_ connections: checking a connection before it is made and following the
   connections of parameters and global variables. Included by gl.h. */
#pragma once

#include <stdint.h>

#include "export.h"

/* A connection request naming a global variable (symbol) by its text (49
   bytes, passed by value): at most 48 characters, zero-terminated. The
   library hands all 49 bytes to the server unchanged. */
typedef struct GlConnect {
  char globalVar[49]; /* +0 */
} GlConnect;

/* The sinks a parameter or global variable feeds, one per call (MODE_FIRST,
   then MODE_NEXT): RES_OK, RES_LAST_PARA with the last, then RES_NO_PARA. The
   two forms keep walks of their own. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ConnectionSinksGet(int32_t mode, TvObjectId source, TvObjectId* sink,
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ConnectionSinksGetV7_1(int32_t mode, TvObjectId source, TvObjectId* sink,
                                                              TvTransaction t);
/* The blocks that feed a block's (or SFC chart's) inputs, one per call, each
   with the number of its connections and the runtime group it runs in within
   the task (task 0: any); inputs fed from global variables count under source
   block 0. RES_LAST_ITEM_BLOCK with the last, then RES_NO_BLOCK. The gl_ and
   gld_ forms share one walk. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockSourcesGet(int32_t mode, TvObjectId block, TvObjectId task,
                                                       TvObjectId* sourceBlock, uint16_t* count, TvObjectId* group,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockSourcesGet(int32_t mode, TvObjectId block, TvObjectId task,
                                                        TvObjectId* sourceBlock, uint16_t* count, TvObjectId* group,
                                                        TvTransaction t);
/* The source feeding a parameter (0: none, itself, or not running in the
   task), and the runtime group of the task it runs in. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ConnectingSourceGet(TvObjectId para, TvObjectId task, TvObjectId* source,
                                                           TvObjectId* group, TvTransaction t);
/* How many global variables or programs the outputs of a block (or SFC
   chart) write, following values passed on through charts' interface items. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockOutVarsWithGlobalVarConnectedCheck(TvObjectId block, uint16_t* count,
                                                                              TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockOutVarsWithGlobalVarConnectedCheck(TvObjectId block, uint16_t* count,
                                                                               TvTransaction t);
/* One connection of a global variable with the data of the parameter at its
   other end (1568 bytes; every text is followed by at least one zero byte). */
#pragma pack(push, 1)
typedef struct OutGlobalVarConnection {
  int32_t connectionClass;  /* +0: 1 parameter, 2 interface, 3 textual, 4 other ends, 0 none */
  int32_t direction;        /* +4: 2 the connection writes the variable, 1 it reads it */
  int32_t partnerDirection; /* +8 */
  char paraName[24];        /* +12 */
  char pad0;
  char ownerName[22];       /* +37: block (or chart) */
  char pad1;
  char blockTypeName[24];   /* +60 */
  char pad2;
  char blockComment[80];    /* +85 */
  char pad3[11];
  char chartName[22];       /* +176 */
  char pad4[2];
  uint16_t chartNumber;     /* +200 */
  char value[256];          /* +202: the parameter's value as text */
  char pad5a[2];
  uint16_t posX;            /* +460 */
  uint16_t posY;            /* +462 */
  char cpuName[22];         /* +464 */
  char pad5;
  char path[256];           /* +487: chart\block.parameter */
  char pad6;
  char globalRepr1[51];     /* +744 */
  char pad7;
  char globalRepr3[80];     /* +796 */
  char pad8;
  char globalRepr2[49];     /* +877 */
  char pad9;
  char taskName[22];        /* +927 */
  char pad10;
  char groupName[22];       /* +950 */
  char pad11;
  char groupComment[80];    /* +973 */
  char reserved[515];       /* +1053: zero */
} OutGlobalVarConnection;
#pragma pack(pop)

/* The connections of a global variable, one per call (MODE_FIRST, then
   MODE_NEXT): first those that write it (direction 2), then those that read it
   (direction 1), with the parameter at the other end. RES_OK, RES_LAST_CONNECTION
   with the last reading connection, then RES_NO_CONNECTION. option chooses the
   notation of the value text (0 the chart notation, 1 IEC, 2 chart, 3 tools). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GlobalVarConnectionsGet(int32_t mode, TvObjectId variable, int32_t option,
                                                               TvObjectId* para, OutGlobalVarConnection* out,
                                                               TvTransaction t);
/* Converts the global-variable links of the controller resource that holds
   object (any object of a CPU, or the CPU) from the first stored form to the
   later one, in which the connections that write a global variable are found
   under it. A resource already converted is left as it is (RES_OK). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GlobalVarLinkUpdate(TvObjectId object, TvTransaction t);
/* Whether an in/out parameter is fed from a parameter of its own block. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ConnectedINOUTParaCheck(TvObjectId para, int32_t* connected, TvTransaction t);

#ifdef __cplusplus
/* Whether the server would accept a connection of sink from source, without
   making it: parameter from parameter, parameter from global variable, global
   variable from parameter, runtime group from parameter. */
TALVEX_API TvResult gl_ConnectCheck(TvObjectId sink, TvObjectId source, TvTransaction t);
/* Whether the server would accept connecting the parameter to the global
   variable that the request names by text. */
TALVEX_API TvResult gl_ConnectCheck(TvObjectId para, GlConnect globalVar, TvTransaction t);
#endif

/* One end of a jump connection (592 bytes): the parameter's names and paths
   as gl_ParaDataAndIdsGet gives them, and the low byte of its parameter
   type's attribute "BLK_Jump" (0: the parameter is no jump end). */
typedef struct OutBlkJumpEnd {
  int32_t found;        /* +0   1 when this end was found */
  char paraName[25];    /* +4   the parameter's name */
  char paraPath[257];   /* +29  the parameter's path */
  char ownerName[23];   /* +286 its block's name */
  char chartName[23];   /* +309 its chart's name */
  char chartPath[257];  /* +332 its chart's path */
  char zero;            /* +589 */
  uint16_t jump;        /* +590 */
} OutBlkJumpEnd;
/* A jump connection (1184 bytes): the final sink and the source. */
typedef struct OutBlkJumpConnection {
  OutBlkJumpEnd sink;   /* +0 */
  OutBlkJumpEnd source; /* +592 */
} OutBlkJumpConnection;

/* The jump connections of a CPU's (or program's) blocks, one per call
   (MODE_FIRST, then MODE_NEXT): connections from a parameter of a block to a
   parameter of a block, followed through interface items of charts to the
   first final sink, of which one end at least is a jump end. The blocks of
   the two ends go to sourceBlock and sinkBlock. RES_OK, then RES_NO_ITEM (the
   record and both blocks 0). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Blk_JumpConnectionsGet(int32_t mode, TvObjectId cpuOrProgram,
                                                              TvObjectId* sourceBlock, TvObjectId* sinkBlock,
                                                              OutBlkJumpConnection* connection, TvTransaction t);

/* One end of a connection between the programs of two CPUs (976 bytes), as
   the server gives it: direction 1 the connection leaves the CPU (its source
   lies here), 2 it enters it; the parameter here and the one in the other CPU
   with their names, paths (project\cpu\chart\block.parameter) and CPUs. */
typedef struct OutExternConnection {
  int32_t direction;       /* +0 */
  int32_t partnerPresent;  /* +4   1 the other end is there */
  uint64_t ownPara;        /* +8 */
  uint64_t otherPara;      /* +16 */
  char ownCpu[23];         /* +24 */
  char otherCpu[23];       /* +47 */
  char ownParaName[25];    /* +70 */
  char otherParaName[25];  /* +95 */
  char ownPath[257];       /* +120 */
  char otherPath[257];     /* +377 */
  char reserved[342];      /* +634 zero */
} OutExternConnection;

/* The connections between a CPU and one other CPU (640 bytes), as the server
   gives them: how many leave for it and how many come from it. otherCpuId 0
   gathers the connection ends whose other end is gone. */
typedef struct OutExternCpuConnection {
  int32_t leaving;      /* +0 */
  int32_t entering;     /* +4 */
  uint64_t otherCpuId;  /* +8 */
  char ownCpu[23];      /* +16 */
  char otherCpu[23];    /* +39 */
  char reserved[578];   /* +62 zero */
} OutExternCpuConnection;

/* Selectors of the two readers below: 0 every connection, 1 those leaving the
   CPU, 2 those entering it. A result of 195 (GL_EXTERN_PARTNER_GONE) delivers
   a connection whose end in the other CPU is gone. */
#define GL_EXTERN_PARTNER_GONE 195

/* The connections that leave or enter a CPU, one per call (MODE_FIRST with
   the CPU, then MODE_NEXT, which ignores the CPU argument): the record, the
   parameter at the other end and its CPU. RES_OK; GL_EXTERN_PARTNER_GONE
   (record, object and CPU left zero); RES_NO_ITEM at the end. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ExternConnectionsGet(int32_t mode, TvObjectId cpu, OutExternConnection* record,
                                                            int32_t selector, TvObjectId* object,
                                                            TvObjectId* relatedCpu, TvTransaction t);
/* The CPUs a CPU's connections lead to or come from, one per call (MODE_FIRST,
   then MODE_NEXT with the same CPU): RES_OK; GL_EXTERN_PARTNER_GONE with the
   record of the ends whose other end is gone (last); RES_NO_ITEM at the end. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ExternCpuConnectionsGet(int32_t mode, TvObjectId cpu,
                                                               OutExternCpuConnection* record, int32_t selector,
                                                               TvTransaction t);

/* One SFC access of a variable (52 bytes): the SFC chart's name, whether the
   operand lies in a step (0) or a transition (1), that element's name (or, for
   an unnamed one, its number or the text of its step kind), and the access: 2
   the operand is the target of an assignment in a step, 1 any other. */
typedef struct OutVarSfcAccess {
  char sfcName[24];   /* +0 */
  int32_t topoKind;   /* +24 */
  char topoName[20];  /* +28 */
  int32_t access;     /* +48 */
} OutVarSfcAccess;

/* The server's form of one SFC access (72 bytes): chart name, element kind,
   element name as stored, element number in decimal, access (2 writing, 1
   reading). */
typedef struct OutVarSfcAccessV6_0 {
  char sfcName[24];     /* +0 (23 used) */
  int32_t topoKind;     /* +24 */
  char topoName[23];    /* +28 */
  char topoNumber[17];  /* +51 */
  int32_t access;       /* +68 */
} OutVarSfcAccessV6_0;

/* The SFC operands that access a variable (parameter, global variable,
   runtime group, SFC chart or its body), one per call (MODE_FIRST, then
   MODE_NEXT), with the SFC chart they lie in: RES_OK, RES_LAST_ITEM with the
   last, RES_NO_ITEM when there is none (more). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarSfcAccessesGet(int32_t mode, TvObjectId variable, TvObjectId* sfcChart,
                                                         OutVarSfcAccess* access, TvTransaction t);
/* As above in the server's form; option 0 every access, 1 the writing ones, 2
   the reading ones. The gl_ and gld_ forms share one walk. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarSfcAccessesGetV6_0(int32_t mode, TvObjectId variable, int32_t option,
                                                             OutVarSfcAccessV6_0* access, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_VarSfcAccessesGetV6_0(int32_t mode, TvObjectId variable, int32_t option,
                                                              OutVarSfcAccessV6_0* access, TvTransaction t);
/* Called for a parameter with SFC accesses: 0 go on, 1 stop, 2 abort. */
typedef int32_t (*GlParaSfcAccessVisit)(TvTransaction t, TvObjectId para);
/* Calls visit for the parameter and each of its elements (in preorder) that
   an SFC operand reads or writes: RES_OK, RES_STOPPED, RES_ABORTED. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ParasWithSfcAccessesTravers(TvObjectId para, GlParaSfcAccessVisit visit,
                                                                   TvTransaction t);
