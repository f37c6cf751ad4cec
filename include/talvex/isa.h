/* Exports of the isa_ family: control objects (control modules, equipment
   modules, commands, statuses, equipment phases, control variables, messages
   and control-module assignments), their attributes, their ties to chart
   objects, their connections, references and signal connectors, their paths
   and the EM parameters and data types around them.

   Kinds: CtrlObjectKind, CtrlModuleSubKind, AttrState and CtrlConnectKind of
   modes.h. Readers open their own transactions in light-read mode
   (isa_ConnectionsGet and isa_OptionalCtrlModulesGet in read mode), writers in
   write mode. */
#pragma once

#include "export.h"
#include "modes.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define TALVEX_ISA_CHECK(c, m) static_assert(c, m)
#else
#define TALVEX_ISA_CHECK(c, m) _Static_assert(c, m)
#endif

/* The sizes of the text outputs, in bytes with the closing zero: a control
   path (isa_CtrlPathGet and the assignment readers), a signal connector's name
   (isa_CtrlSignalConnectorsGet) and an EM data type's name
   (isa_EmDataTypesGet). The caller's buffer must hold that many bytes. */
#define ISA_PATH_SIZE 2049
#define ISA_CONNECTOR_NAME_SIZE 25
#define ISA_EM_TYPE_NAME_SIZE 17

/* ---- Records ---------------------------------------------------------------- */

/* One control object (232 bytes). Texts hold up to 64 characters. */
typedef struct CtrlEle {
  char name[65];
  int32_t kind;          /* CtrlObjectKind */
  int32_t variant;       /* control and equipment modules: their variant, 0 none */
  char link42Name[65];   /* modules and variables: name of the object above by link 42 */
  int32_t direction;     /* variables: 1 input, 2 output, 3 in/out */
  int32_t standardKind;  /* kind 109 */
  int32_t infoByte2;     /* kind 109 */
  char infoText[65];     /* kind 109 */
  int32_t emChildFlag;   /* control modules: 1 below an equipment module as its child */
  int32_t libraryOwnType; /* commands and statuses: library object with a type of its own */
} CtrlEle;
TALVEX_ISA_CHECK(offsetof(CtrlEle, kind) == 68 && offsetof(CtrlEle, variant) == 72 &&
                     offsetof(CtrlEle, link42Name) == 76 && offsetof(CtrlEle, direction) == 144 &&
                     offsetof(CtrlEle, standardKind) == 148 && offsetof(CtrlEle, infoByte2) == 152 &&
                     offsetof(CtrlEle, infoText) == 156 && offsetof(CtrlEle, emChildFlag) == 224 &&
                     offsetof(CtrlEle, libraryOwnType) == 228 && sizeof(CtrlEle) == 232,
                 "CtrlEle layout");

/* Attribute pairs: an AttrState, then the value. */
typedef struct CtrlAttrInt { int32_t state; int32_t value; } CtrlAttrInt;
typedef struct CtrlAttrText8 { int32_t state; char value[9]; } CtrlAttrText8;
typedef struct CtrlAttrText16 { int32_t state; char value[17]; } CtrlAttrText16;
typedef struct CtrlAttrText24 { int32_t state; char value[25]; } CtrlAttrText24;
typedef struct CtrlAttrText32 { int32_t state; char value[33]; } CtrlAttrText32;
typedef struct CtrlAttrText40 { int32_t state; char value[41]; } CtrlAttrText40;
typedef struct CtrlAttrText64 { int32_t state; char value[65]; } CtrlAttrText64;
typedef struct CtrlAttrText256 { int32_t state; char value[257]; } CtrlAttrText256;

/* The attributes of control modules, equipment modules, commands, statuses
   and equipment phases. */
typedef struct CtrlModuleAttr {
  CtrlAttrInt Optional;
  CtrlAttrText64 Name;
  CtrlAttrText256 Comment;
  CtrlAttrText40 Author;
  CtrlAttrText16 Version;
  CtrlAttrText256 FunctionIdentifiert;
  CtrlAttrText32 LocationIdentifier;
  CtrlAttrText64 SampleTime;
  CtrlAttrText64 HMIIcon;
  int32_t TypeInfoState;
  char TypeInfo[65];
  uint8_t TypeInfoValue1[6];
  uint8_t TypeInfoValue2[6];
  CtrlAttrInt ExtFlag;
  CtrlAttrInt TypeFlag;
  int32_t ExtState;
  CtrlAttrText64 TypeName;
  int32_t Access1;
  int32_t Access2;
  int32_t Access3;
  int32_t Access4;
  int32_t Access5;
  CtrlAttrInt RootInfo;
  int32_t Connected;
  CtrlAttrText24 Category;
  CtrlAttrText64 ModuleText;
} CtrlModuleAttr;

/* The attributes of control variables (892 bytes, the server's layout). */
typedef struct CtrlVariableAttr {
  CtrlAttrText64 Name;
  CtrlAttrText256 Comment;
  CtrlAttrText24 SignalName;
  CtrlAttrText256 Value;
  CtrlAttrText16 Enumeration;
  CtrlAttrText16 UnitOfMeasurement;
  CtrlAttrText16 ID;
  CtrlAttrInt Direction;    /* 1 input, 2 output, 3 in/out (1 to 4 accepted) */
  CtrlAttrInt DataType;
  CtrlAttrInt VariableType; /* 1 parameter, 2 signal */
  CtrlAttrInt VarExt1;
  char VarTypeInfo[65];
  uint8_t VarTypeInfoValue1[6];
  uint8_t VarTypeInfoValue2[6];
  int32_t VarExt2;
  int32_t VarExt3;
  int32_t VarExt4;
  int32_t VarExt5;
  CtrlAttrText16 VarText1;
  CtrlAttrText16 VarText2;
  int32_t VarExt6;
  int32_t VarExt7;
  int32_t VarExt8;
} CtrlVariableAttr;
TALVEX_ISA_CHECK(offsetof(CtrlVariableAttr, Comment) == 72 && offsetof(CtrlVariableAttr, SignalName) == 336 &&
                     offsetof(CtrlVariableAttr, Value) == 368 && offsetof(CtrlVariableAttr, Enumeration) == 632 &&
                     offsetof(CtrlVariableAttr, UnitOfMeasurement) == 656 && offsetof(CtrlVariableAttr, ID) == 680 &&
                     offsetof(CtrlVariableAttr, Direction) == 704 && offsetof(CtrlVariableAttr, DataType) == 712 &&
                     offsetof(CtrlVariableAttr, VariableType) == 720 && offsetof(CtrlVariableAttr, VarExt1) == 728 &&
                     offsetof(CtrlVariableAttr, VarTypeInfo) == 736 &&
                     offsetof(CtrlVariableAttr, VarTypeInfoValue1) == 801 &&
                     offsetof(CtrlVariableAttr, VarTypeInfoValue2) == 807 && offsetof(CtrlVariableAttr, VarExt2) == 816 &&
                     offsetof(CtrlVariableAttr, VarText1) == 832 && offsetof(CtrlVariableAttr, VarText2) == 856 &&
                     offsetof(CtrlVariableAttr, VarExt6) == 880 && sizeof(CtrlVariableAttr) == 892,
                 "CtrlVariableAttr layout");

/* The attributes of messages (1020 bytes, the server's layout). */
typedef struct MessageAttr {
  CtrlAttrText64 MsgAttr1;
  CtrlAttrText64 MsgAttr2;
  CtrlAttrText8 MsgAttr3;
  CtrlAttrText24 MsgAttr4;
  CtrlAttrText24 MsgAttr5;
  CtrlAttrText256 MsgAttr6;
  CtrlAttrText256 MsgAttr7;
  CtrlAttrText256 MsgAttr8;
  int32_t MsgAccess;
} MessageAttr;
TALVEX_ISA_CHECK(offsetof(MessageAttr, MsgAttr2) == 72 && offsetof(MessageAttr, MsgAttr3) == 144 &&
                     offsetof(MessageAttr, MsgAttr4) == 160 && offsetof(MessageAttr, MsgAttr5) == 192 &&
                     offsetof(MessageAttr, MsgAttr6) == 224 && offsetof(MessageAttr, MsgAttr7) == 488 &&
                     offsetof(MessageAttr, MsgAttr8) == 752 && offsetof(MessageAttr, MsgAccess) == 1016 &&
                     sizeof(MessageAttr) == 1020,
                 "MessageAttr layout");

/* The attributes of control-module assignments. */
typedef struct CtrlModuleAssignmentAttr {
  CtrlAttrText64 Name;
  CtrlAttrText256 Comment;
  CtrlAttrText64 DisplayName; /* filled by the reader */
} CtrlModuleAssignmentAttr;
TALVEX_ISA_CHECK(offsetof(CtrlModuleAssignmentAttr, Comment) == 72 &&
                     offsetof(CtrlModuleAssignmentAttr, DisplayName) == 336 &&
                     sizeof(CtrlModuleAssignmentAttr) == 408,
                 "CtrlModuleAssignmentAttr layout");

/* One reference or connection of a control object. */
typedef struct CtrlReference {
  char text[2049];
  int32_t kind; /* CtrlConnectKind; 20 to 22 for a reference */
} CtrlReference;
TALVEX_ISA_CHECK(offsetof(CtrlReference, kind) == 2052 && sizeof(CtrlReference) == 2056, "CtrlReference layout");

/* One candidate EM parameter of a block. */
typedef struct EmPara {
  char paraTypeName[25];
  char emParaName[51];
  char emParaText[52];
  int32_t emVarType;
  int32_t dataType;
  int32_t paraTypeClass;
  int32_t reserved;
  char dataTypeName[17];
  char emVarTypeName[19];
} EmPara;
TALVEX_ISA_CHECK(offsetof(EmPara, emParaName) == 25 && offsetof(EmPara, emParaText) == 76 &&
                     offsetof(EmPara, emVarType) == 128 && offsetof(EmPara, dataType) == 132 &&
                     offsetof(EmPara, paraTypeClass) == 136 && offsetof(EmPara, reserved) == 140 &&
                     offsetof(EmPara, dataTypeName) == 144 && offsetof(EmPara, emVarTypeName) == 161 &&
                     sizeof(EmPara) == 180,
                 "EmPara layout");

/* One optional control module of a control module (112 bytes). */
typedef struct OptionalCtrlModule {
  char name[72];      /* 64 characters */
  int32_t values[8];  /* four pairs */
  int32_t extra1;
  int32_t extra2;
} OptionalCtrlModule;
TALVEX_ISA_CHECK(offsetof(OptionalCtrlModule, values) == 72 && offsetof(OptionalCtrlModule, extra1) == 104 &&
                     sizeof(OptionalCtrlModule) == 112,
                 "OptionalCtrlModule layout");

/* ---- Control objects --------------------------------------------------------- */

/* Creates a control object below parentId (0: a root of the chart's CPU, tied
   to the chart chartObjectId), tied to chartObjectId (0: none). ele: kind and
   name in; the name made (and kind 8 where a control module became an
   equipment phase) out. */
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlObjectCreate(TvObjectId parentId, TvObjectId chartObjectId, CtrlEle* ele,
                                                         TvObjectId* newId, TvTransaction t);
/* Deletes a control object with everything below it; keepAssigned 1 leaves the
   SFC elements made for its commands and statuses. */
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlObjectDelete(TvObjectId id, int32_t keepAssigned, TvTransaction t);
/* Copies a control object below a chart, control module or control variable;
   copyId gets the copy. */
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlObjectCopy(TvObjectId sourceId, TvObjectId targetId, int32_t copyMode,
                                                       TvObjectId* copyId, TvTransaction t);
/* The control children of parentId, or (parentId 0) the control objects tied
   to the chart chartObjectId, one per call; 166 with the last, 36 at the end. */
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlEleGet(int32_t mode, TvObjectId parentId, TvObjectId chartObjectId,
                                                   CtrlEle* ele, TvObjectId* id, TvTransaction t);

/* ---- Attributes -------------------------------------------------------------- */

TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlModuleAttrGet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlModuleAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
/* The set of every kind stored as a control module, by its sub-kind. */
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlVariableAttrGet(TvObjectId id, CtrlVariableAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlVariableAttrSet(TvObjectId id, CtrlVariableAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_MessageAttrGet(TvObjectId id, MessageAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_MessageAttrSet(TvObjectId id, MessageAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_EquipModuleAttrGet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_EquipModuleAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CommandAttrGet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CommandAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_StatusAttrGet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_StatusAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_EquipPhaseAttrGet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_EquipPhaseAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlModuleAssignmentAttrGet(TvObjectId id, CtrlModuleAssignmentAttr* attr,
                                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlModuleAssignmentAttrSet(TvObjectId id, CtrlModuleAssignmentAttr* attr,
                                                                    TvTransaction t);

/* ---- Ties to chart objects ----------------------------------------------------- */

/* AssignFilter of the filtered readers: 1 charts and control modules, 2
   parameters and control variables, 3 parameters and messages, 4 to 6 and 8
   linked name, function identifier, comment and icon attributes, 9 steps and
   commands, 10 transitions and statuses, 11 operands and formal parameters;
   7 and any other value: no filter. Paths: char[2049]. The readers answer 70
   when nothing (more) is tied. */
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlObjectToJixObjectAssign(TvObjectId ctrlObject, TvObjectId chartObject,
                                                                    int32_t assignMode, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlObjectAttrToJixObjectAttrAssign(TvObjectId ctrlObject, uint8_t attribute,
                                                                            TvObjectId chartObject, int32_t assignMode,
                                                                            TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_AssignedCtrlObjectGet(TvObjectId chartObject, TvObjectId* ctrlObject,
                                                              char path[ISA_PATH_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_AssignedObjectsGet(int32_t mode, TvObjectId ctrlObject, TvObjectId* chartObject,
                                                           char path[ISA_PATH_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_AssignedCtrlObjectGetWithFilter(int32_t mode, TvObjectId chartObject,
                                                                        int32_t filter, TvObjectId* ctrlObject,
                                                                        char path[ISA_PATH_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_AssignedObjectsGetWithFilter(int32_t mode, TvObjectId ctrlObject,
                                                                     int32_t filter, TvObjectId* chartObject,
                                                                     char path[ISA_PATH_SIZE], TvTransaction t);
/* The process-tag type names of a control module, one per call in ele->name;
   166 with the last, 36 at the end. */
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlObjectProcTagTypeNamesGet(int32_t mode, TvObjectId ctrlObject,
                                                                      CtrlEle* ele, int32_t selector,
                                                                      TvTransaction t);

/* ---- Connections, references and signal connectors ------------------------------ */

TALVEX_EXTERN_C TALVEX_API TvResult isa_ConnectSet(TvObjectId firstId, TvObjectId secondId, TvTransaction t);
/* secondId 0 with a control module or assignment first: the object connected to it. */
TALVEX_EXTERN_C TALVEX_API TvResult isa_ConnectDelete(TvObjectId firstId, TvObjectId secondId, TvTransaction t);
/* One connection or reference of an object per call (165 with the last, 35 at
   the end). */
TALVEX_EXTERN_C TALVEX_API TvResult isa_ConnectionsGet(int32_t mode, int32_t connectionClass, TvObjectId object,
                                                       int32_t connOption1, CtrlReference* reference,
                                                       int32_t connOption2, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_ReferenceSet(TvObjectId variable, const CtrlReference* reference,
                                                     TvTransaction t);
/* text: the reference text to delete (at most 2048 bytes read, up to its terminator). */
TALVEX_EXTERN_C TALVEX_API TvResult isa_ReferenceDelete(TvObjectId variable, const char* text, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_LibraryObjectCheck(TvObjectId id, int32_t* isLibrary, TvTransaction t);
/* A signal connector named by a signal name (a quoted name loses its quotes). */
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlSignalConnectorCreate(TvObjectId variable, const char* signalName,
                                                                  int32_t connectorMode, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlSignalConnectorDelete(TvObjectId variable, TvObjectId connector,
                                                                  TvTransaction t);
/* The far ends of a variable's signal connections with the connector's name
   (empty for a far end that is no signal connector). */
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlSignalConnectorsGet(int32_t mode, TvObjectId variable, char name[ISA_CONNECTOR_NAME_SIZE],
                                                                TvObjectId* connector, TvTransaction t);

/* ---- Paths, standard modules and EM parameters ---------------------------------- */

TALVEX_EXTERN_C TALVEX_API TvResult isa_StandardCtrlModuleCheck(TvObjectId object, int32_t* standardKind,
                                                                TvTransaction t);
/* No transaction. 0x10071 for an EM data type without an IEC counterpart. */
TALVEX_EXTERN_C TALVEX_API TvResult isa_DataTypeConvertToIecDataType(int32_t emDataType, int32_t* dataType);
/* The parameters of a block (or of the block a control module is tied to)
   that can serve as EM parameters, one per call: those carrying an EM
   parameter type of a kind with an EM data type, static, and not yet taken
   by a variable of an equipment phase. 166 with the last, then 36. MODE_NEXT
   continues the walk MODE_FIRST started (one walk at a time). */
TALVEX_EXTERN_C TALVEX_API TvResult isa_EmParasGet(int32_t mode, TvObjectId object, TvObjectId* paraId, EmPara* para,
                                                   TvTransaction t);
/* The EM data types a control variable may take: 23 below a command or
   status, else 14; then 36. name: char[17]. */
TALVEX_EXTERN_C TALVEX_API TvResult isa_EmDataTypesGet(int32_t mode, TvObjectId ctrlObject, int32_t* emDataType,
                                                       char name[ISA_EM_TYPE_NAME_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlPathGet(TvObjectId object, TvObjectId baseId, char path[ISA_PATH_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlPathResolve(TvObjectId start, const char* path, TvObjectId* id,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_ChartIdFromCtrlObjectGet(TvObjectId ctrlObject, TvObjectId* chart,
                                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult isa_CtrlTextualReferenceConnect(TvObjectId id, TvTransaction t);

#ifdef __cplusplus
#include "DlVector.h"
/* The caller's vector of optional control modules. */
typedef DlVector<OptionalCtrlModule, 10, gl_alloc> IsaOptionalCtrlModuleVector;
extern "C" TALVEX_API TvResult isa_OptionalCtrlModulesGet(TvObjectId ctrlModule, IsaOptionalCtrlModuleVector* modules,
                                                          uint16_t* count, TvTransaction t);
#endif
