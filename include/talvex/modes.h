/* Talvex numbering: iteration and transaction modes, CPU families, element and
 * IEC object types, SFC element kinds, module numbers, fixed locations and the
 * smaller enumerations of records and arguments.
 *
 * Plain C header, usable from C and C++. Every name is an integer constant
 * expression (usable in switch cases). Separate numberings are separate enum
 * types, even where their values overlap. Names marked "name chosen by this
 * library" stand for values that have no enumerator name of their own.
 */
#pragma once

#include <stdint.h>

/* MODE: first/next iteration of the readers. */
typedef enum MODE {
    MODE_FIRST                    = 1, /* start or restart an iteration */
    MODE_NEXT                     = 2, /* continue */
    MODE_RESET                    = 4  /* reset (alarm reader only) */
} MODE;

/* TransactionMode: the mode a transaction is begun in. */
typedef enum TransactionMode {
    TM_READ_LIGHT                 = 0, /* light readers and the gld_ twins */
    TM_READ                       = 1, /* readers */
    TM_WRITE                      = 2, /* writers */
    TM_LONG                       = 3, /* long runs */
    TM_LONG_WRITE                 = 4  /* long write runs */
} TransactionMode;

/* CpuFamily: the controller family of a CPU. */
typedef enum CpuFamily {
    CF_Y5                         = 0, /* Y5 */
    CF_Q2                         = 1, /* Q2 */
    CF_IEC                        = 2, /* IEC */
    CF_Y5_B                       = 3  /* second Y5 family code */
} CpuFamily;

/* OBJECT_ELE_TYPE: element type reported for an object (object kind in brackets). */
typedef enum OBJECT_ELE_TYPE {
    OET_OTHER                     =  0, /* any kind not listed */
    OET_HIER_NODE                 =  1, /* (16) */
    OET_AS_TASK                   =  2, /* (18) */
    OET_GLOBAL_VAR                =  3, /* (19) */
    OET_CHART                     =  4, /* (20/26/28 in OutObject; not produced by the conversion) */
    OET_BLOCK_TYPE                =  5, /* (22) */
    OET_BLOCK                     =  6, /* (23) */
    OET_PROC_GROUP                =  7, /* (27) */
    OET_PROJECT                   =  8, /* (31) */
    OET_CPU                       =  9, /* (32) */
    OET_JIX_CHART                 = 10, /* (26; 20 with chart kind 1) */
    OET_SFC_CHART                 = 11, /* (28; 20 with chart kind 2) */
    OET_HIER_ELEMENT              = 12, /* (63) */
    OET_FAMILY                    = 13, /* (21) */
    OET_PARA                      = 14, /* (13) */
    OET_STEP                      = 15, /* (29) */
    OET_TRANSITION                = 16  /* (24) */
} OBJECT_ELE_TYPE;

/* IecObjectType: object types of the IEC view. */
typedef enum IecObjectType {
    IOT_RESOURCE                  =  0, /* resource (CPU) */
    IOT_FB_TYPE                   =  2, /* function-block type */
    IOT_FUNCTION_TYPE             =  3, /* function type */
    IOT_IN_VAR_TYPE               =  4, /* input variable type */
    IOT_OUT_VAR_TYPE              =  5, /* output variable type */
    IOT_IN_OUT_VAR_TYPE           =  6, /* in-out variable type */
    IOT_GLOBAL_VAR                =  7, /* global variable */
    IOT_PROC_GROUP                =  9, /* runtime group as a task element; also the driver sink kind */
    IOT_JIX_CHART                 = 10, /* Jix chart */
    IOT_FB_INSTANCE               = 11, /* FB instance */
    IOT_FUNCTION_INSTANCE         = 12, /* function instance */
    IOT_IN_VAR                    = 13, /* input variable of an instance */
    IOT_OUT_VAR                   = 14, /* output variable */
    IOT_IN_OUT_VAR                = 15, /* in-out variable */
    IOT_SFC                       = 17, /* SFC chart */
    IOT_VAR_TYPE_ELEMENT          = 26, /* element of a variable type */
    IOT_CHART_IN_VAR              = 27, /* chart input variable */
    IOT_CHART_OUT_VAR             = 28, /* chart output variable */
    IOT_CHART_IN_OUT_VAR          = 29, /* chart in-out variable */
    IOT_VAR_ELEMENT               = 30, /* element of a structured variable */
    IOT_SFC_IN_VAR                = 38, /* SFC input variable */
    IOT_SFC_OUT_VAR               = 39, /* SFC output variable */
    IOT_SFC_IN_OUT_VAR            = 40, /* SFC in-out variable */
    IOT_STATIC_VAR_TYPE           = 42, /* static variable type */
    IOT_SFC_STATIC_VAR            = 43, /* SFC static variable */
    IOT_STATIC_VAR                = 44, /* static variable */
    IOT_TEXTUAL_REF               = 46, /* textual reference as a connection source; also the preset
                                           when the server delivers no type */
    IOT_ENUM_TYPE                 = 49, /* enumeration type (kind 94) in name generation; name chosen by this library */
    IOT_ENUM_VALUE                = 50, /* enumeration value (kind 95) in name generation; name chosen by this library */
    IOT_EQUIP_PROP_TYPE           = 54  /* equipment property type (kind 99) in name generation; name chosen by this library */
} IecObjectType;

/* SfcTopoEleKind: structure elements of an SFC (object kind in brackets); 32-bit. */
typedef enum SfcTopoEleKind {
    STEP                          =  0, /* (29) */
    TRANSITION                    =  1, /* (24) */
    S_SEQ                         =  2, /* (3) */
    T_SEQ                         =  3, /* (4) */
    LOOP                          =  4, /* (7) */
    SIMULTANOUS_SEQ               =  5, /* (5) */
    SELECTION_SEQ                 =  6, /* (6) */
    JUMP                          =  7, /* (72) */
    SEQ_TRIGGER                   =  8, /* (85) */
    SEQ                           =  9, /* (86) */
    SFC_TOPO_KIND_10              = 10  /* meaning not settled; treated like STEP and SEQ; name chosen by this library */
} SfcTopoEleKind;

/* SfcLEleKind: logic elements of an SFC (object kind in brackets). */
typedef enum SfcLEleKind {
    LEK_ACTION                    = 0, /* (17) */
    LEK_ASSIGNMENT_STATEMENT      = 1, /* (8) */
    LEK_PRIM_EXPR                 = 2, /* (14) */
    LEK_CONDITION                 = 3, /* (1) */
    LEK_BOOLEAN_EXPRESSION        = 4, /* (9) */
    LEK_COMPARISON                = 5, /* (10) */
    LEK_CTRL_MODULE_COPY          = 6, /* (109) */
    LEK_CTRL_VARIABLE_COPY        = 7  /* (110) */
} SfcLEleKind;

/* SfcLanguageEleKind: language elements of an SFC (object kind in brackets). */
typedef enum SfcLanguageEleKind {
    SLE_ACTION                    = 0, /* (17) */
    SLE_ASSIGNMENT_STATEMENT      = 1, /* (8) */
    SLE_PRIM_EXPR                 = 2, /* (14) */
    SLE_BOOLEAN_EXPRESSION        = 3, /* (9) */
    SLE_COMPARISON                = 4  /* (10) */
} SfcLanguageEleKind;

/* Module numbers: function id = module << 16 + number within the module. */
typedef enum ModuleNumber {
    MOD_BAF                       = 0x0, /* baf_ */
    MOD_JIX                       = 0x1, /* jix_ */
    MOD_GEN                       = 0x2, /* gen_ */
    MOD_GL                        = 0x3, /* gl_, gld_, es_ */
    MOD_IEA                       = 0x4, /* iea_ */
    MOD_IEC                       = 0x5, /* iec_ (and some gld_ twins of iec_ functions) */
    MOD_LST                       = 0x6, /* lst_ */
    MOD_SFC                       = 0x7, /* sfc_ */
    MOD_TSK                       = 0x8, /* tsk_ */
    MOD_TST                       = 0x9, /* tst_ (and two gld_ twins) */
    MOD_TYP                       = 0xA, /* typ_ */
    MOD_EM                        = 0xB, /* em_ */
    MOD_ISA                       = 0xC  /* isa_ */
} ModuleNumber;

/* Fixed locations of a result. A few functions use other commit/abort locations
 * (the textual-reference connect/delete functions 4093/4094, the parameter record
 * reader 11/12, the parameter data type helper 5/6), and in the exception frame a
 * failed begin is recorded at location 0. */
typedef enum FixedLocation {
    LOC_ENTRY                     =    0, /* entry record */
    LOC_BEGIN                     =    1, /* failed begin of the own transaction */
    LOC_COMMIT                    = 4094, /* failed commit */
    LOC_ABORT                     = 4095, /* failed abort */
    LOC_DONE_NO_TRANSACTION       = 4095  /* success of a function that has no transaction */
} FixedLocation;

/* ---- Enumerations of arguments and records ------------------------------- */

/* PasteMode: what a paste does with the clipboard objects. */
typedef enum PasteMode {
    PM_NONE                       = 0,
    PM_MOVE                       = 1,
    PM_COPY                       = 2
} PasteMode;

/* IecSelection: what an IEC iterator lists; other values give RES_SELECTION_NOT_ACCEPTED. */
typedef enum IecSelection {
    ISEL_ALL                      =  0,
    ISEL_FB_TYPES                 =  1,
    ISEL_FUNCTION_TYPES           =  2,
    ISEL_TYPES_WITHOUT_FAMILY     =  3,
    ISEL_IN_VAR_TYPES             =  4,
    ISEL_OUT_VAR_TYPES            =  5,
    ISEL_IN_OUT_VAR_TYPES         =  6,
    ISEL_PROC_GROUPS              =  7,
    ISEL_JIX_CHARTS               =  8,
    ISEL_SFCS                     =  9,
    ISEL_FB_INSTANCES             = 10,
    ISEL_FUNCTION_INSTANCES       = 11,
    ISEL_BLOCKS                   = 12,
    ISEL_IN_VARS                  = 13,
    ISEL_OUT_VARS                 = 14,
    ISEL_IN_OUT_VARS              = 15,
    ISEL_WITH_Y5_M_C              = 16,
    ISEL_WITH_TAGCOLLECT          = 17,
    ISEL_SFC_TEMPLATES            = 18,
    ISEL_BLOCKS_WITH_SFC_BODY     = 19,
    ISEL_DRIVER_JIX_CHARTS        = 20
} IecSelection;

/* IecConnectionClass: class of a connection partner; names chosen by this library. */
typedef enum IecConnectionClass {
    ICC_INTERFACE_OLD             = 0, /* connection type 8 or 15 (older readers) */
    ICC_OTHER                     = 1, /* any other connection type */
    ICC_INTERFACE                 = 2, /* connection type 8 or 15 (newer readers) */
    ICC_TEXTUAL_REF               = 3  /* the source is a textual reference */
} IecConnectionClass;

/* CtrlObjectKind: the kinds of control objects. */
typedef enum CtrlObjectKind {
    COK_CTRL_MODULE               = 1,
    COK_CTRL_VARIABLE             = 2,
    COK_MESSAGE                   = 3,
    COK_EQUIP_MODULE              = 4,
    COK_COMMAND                   = 5,
    COK_STATUS                    = 6,
    COK_CTRL_MODULE_ASSIGNMENT    = 7,
    COK_EQUIP_PHASE               = 8
} CtrlObjectKind;

/* CtrlModuleSubKind: sub-kind byte of a control module record; above 4 invalid.
 * Names chosen by this library. */
typedef enum CtrlModuleSubKind {
    CMS_CTRL_MODULE               = 0,
    CMS_EQUIP_MODULE              = 1,
    CMS_COMMAND                   = 2,
    CMS_STATUS                    = 3,
    CMS_EQUIP_PHASE               = 4
} CtrlModuleSubKind;

/* AttrState: state in front of every attribute of a control-object record. */
typedef enum AttrState {
    ATTR_NONE                     = 0, /* does not apply */
    ATTR_READ_ONLY                = 1,
    ATTR_WRITABLE                 = 2,
    ATTR_WRITE                    = 3  /* write it */
} AttrState;

/* CtrlConnectKind: connection kind of a control-object connect request; names chosen by this library. */
typedef enum CtrlConnectKind {
    CCK_VAR_TO_VAR                = 17, /* control variable to control variable */
    CCK_MODULE_ASSIGNMENT         = 19, /* control modules <-> control-module assignments */
    CCK_TEXTUAL_REF_1             = 20, /* textual reference of a control variable, first kind */
    CCK_TEXTUAL_REF_2             = 21, /*   second kind */
    CCK_TEXTUAL_REF_3             = 22, /*   third kind */
    CCK_SIGNAL_CONNECTOR          = 24  /* signal connector of a control variable */
} CtrlConnectKind;

/* ConnectKind: connection kind of the other connect requests; names chosen by this library. */
typedef enum ConnectKind {
    CNK_PLAIN                     =  1, /* driver connection: plain */
    CNK_GLOBAL_VAR_END            =  2, /* driver connection: a global variable at one end */
    CNK_DRIVER_SINK               =  3, /* driver connection: a sink of IecObjectType 9 */
    CNK_PARA                      =  4, /* SFC operand: parameter of a block, chart interface or SFC element */
    CNK_GLOBAL_VAR                =  5, /* SFC operand: global variable */
    CNK_GROUP_OR_CHART            =  6, /* SFC operand: runtime group or SFC chart */
    CNK_TEXTUAL_REF               =  9, /* SFC operand: textual reference */
    CNK_SFC_TYPE_PARA             = 10  /* SFC operand: parameter of an SFC type's interface */
} ConnectKind;

/* ConnectionType: connection type as the server reports it (low 7 bits of the
 * stored byte); type 7 is not counted in statistics. Names chosen by this library. */
typedef enum ConnectionType {
    CT_BLOCK_PARA                 =  1, /* with a block parameter */
    CT_GLOBAL_VAR                 =  2, /* with a global variable */
    CT_GROUP                      =  3, /* with a runtime group or an IEC-kind-9 sink */
    CT_NOT_COUNTED                =  7, /* not counted in statistics */
    CT_INTERFACE                  =  8, /* interface assignment */
    CT_TEXTUAL_REF                =  9, /* textual reference */
    CT_BLOCK_PARA_TEXTUAL         = 11, /* block-parameter connection whose reference has the textual flag */
    CT_BLOCK_PARA_2               = 14, /* with a block parameter (second code) */
    CT_INTERFACE_2                = 15, /* interface assignment (second code) */
    CT_BLOCK_PARA_TEXTUAL_2       = 16  /* as 11 (second code) */
} ConnectionType;

/* EmParaTypeKind: kind byte of an EM parameter type. Kinds 3..6 are the four EM parameters. */
typedef enum EmParaTypeKind {
    EPK_CONTROL_STRATEGY          =  1,
    EPK_SETPOINT                  =  2,
    EPK_EM_PARAMETER              =  3, /* first of the four EM parameter kinds */
    EPK_EM_PARAMETER_FIRST        =  3, /*   range of the EM parameter kinds: 3..6 */
    EPK_EM_PARAMETER_LAST         =  6,
    EPK_TIMER                     =  7,
    EPK_OP_TEXT                   =  8,
    EPK_POSITION_TEXT             =  9,
    EPK_BLOCK                     = 10
} EmParaTypeKind;

/* EmDataType: data type of a setpoint (1..11) or EM parameter (1..5); names chosen by this library.
 * Codes 12..16 exist only in the data-type name table; the EM functions refuse codes above 11. */
typedef enum EmDataType {
    EDT_NONE                      =  0,
    EDT_BOOL                      =  1,
    EDT_INT                       =  2,
    EDT_DINT                      =  3,
    EDT_REAL                      =  4,
    EDT_STRING                    =  5,
    EDT_PI                        =  6,
    EDT_PO                        =  7,
    EDT_TKEY                      =  8,
    EDT_SOURCE                    =  9, /* named "LOCATION_SOURCE" in the name table */
    EDT_DEST                      = 10, /* named "LOCATION_DEST" in the name table */
    EDT_VIA                       = 11, /* named "LOCATION_VIA" in the name table */
    EDT_LOCATION_SOURCE_DEST      = 12, /* name table only */
    EDT_LOCATION_SOURCE_VIA       = 13, /* name table only */
    EDT_LOCATION_DEST_VIA         = 14, /* name table only */
    EDT_LOCATION_SOURCE_DEST_VIA  = 15, /* name table only */
    EDT_LOCATION_NONE             = 16  /* name table only */
} EmDataType;

/* EmValueState: state of an EM text value; readers report 0..2, writers send 0, 3, 4.
 * Names chosen by this library. */
typedef enum EmValueState {
    EVS_NOT_SET                   = 0, /* reader: not set */
    EVS_SET                       = 1, /* reader: set */
    EVS_BLOCK_CONTAINER           = 2, /* reader: set, read for a block container */
    EVS_WRITE_LEAVE               = 0, /* writer: leave it */
    EVS_WRITE_SET                 = 3, /* writer: set the text */
    EVS_WRITE_REMOVE              = 4  /* writer: remove it */
} EmValueState;

/* TypeEntryKind: entry kinds of a type-interface list (same TEK_ prefix as TaskElemKind). */
typedef enum TypeEntryKind {
    TEK_HEADER                    =  1,
    TEK_STAMP                     =  2,
    TEK_INPUT                     =  3,
    TEK_OUTPUT                    =  4,
    TEK_INOUT                     =  5,
    TEK_TASK                      =  6,
    TEK_OTHER                     =  7,
    TEK_SAME_PARA                 =  8,
    TEK_UDA                       =  9,
    TEK_VERSION                   = 10
} TypeEntryKind;

/* TaskElemKind: elements of a task (same TEK_ prefix as TypeEntryKind, other numbering). */
typedef enum TaskElemKind {
    TEK_SFC                       = 1,
    TEK_GROUP                     = 2,
    TEK_BLOCK                     = 3
} TaskElemKind;

/* ResourceRecordKind: kinds of controller resource records. */
typedef enum ResourceRecordKind {
    RRK_TASK                      =  2,
    RRK_SFC_TYPE                  =  5,
    RRK_BLOCK                     =  6,
    RRK_PROC_GROUP                =  7,
    RRK_SFC_CHART                 = 11,
    RRK_PARA                      = 14,
    RRK_STEP_OPERAND              = 15,
    RRK_TRANSITION_OPERAND        = 16,
    RRK_SEQ                       = 17,
    RRK_SEQ_OPERAND               = 18,
    RRK_TRIGGER_OPERAND           = 19
} ResourceRecordKind;

/* Three different numberings of Y5 block kinds: the same value means different blocks. */

/* Y5BlockTypeCode: Y5 block kind code (object kind in brackets); names chosen by this library. */
typedef enum Y5BlockTypeCode {
    Y5C_DB                        = 0, /* (50) */
    Y5C_FB                        = 1, /* (45) */
    Y5C_FC                        = 2, /* (44) */
    Y5C_SFB                       = 3, /* (48) */
    Y5C_SFC                       = 4, /* (47) */
    Y5C_OB                        = 5  /* (43) */
} Y5BlockTypeCode;

/* Y5ResourceKind: Y5 resource kind of a block type; names chosen by this library. */
typedef enum Y5ResourceKind {
    Y5RK_NONE                     = 0, /* no mapping */
    Y5RK_FB                       = 1,
    Y5RK_FC                       = 2,
    Y5RK_SFB                      = 3,
    Y5RK_SFC                      = 4
} Y5ResourceKind;

/* Y5BlockType: block types of the controller access library. */
typedef enum Y5BlockType {
    Y5BT_NOTYPE                   = 0,
    Y5BT_OB                       = 1,
    Y5BT_FC                       = 2,
    Y5BT_FB                       = 3,
    Y5BT_DB                       = 4,
    Y5BT_SFC                      = 5,
    Y5BT_SFB                      = 6,
    Y5BT_UDT                      = 7,
    Y5BT_SDB                      = 8
} Y5BlockType;

/* Y5DbKind: kind of a Y5 DB record; names chosen by this library. */
typedef enum Y5DbKind {
    Y5DB_INSTANCE                 =  0, /* instance DB (parameters) */
    Y5DB_SFC_SEQUENCE             =  1, /* SFC sequence DB */
    Y5DB_POOL                     =  2, /* pool DB */
    Y5DB_REFUSED                  =  3, /* refused */
    Y5DB_IK_FIRST                 =  4, /* inter-controller DBs: 4..15 */
    Y5DB_IK_LAST                  = 15
} Y5DbKind;

/* MappingKind: kind code of a Y5 mapping object; equal to the IecObjectType
 * where both define a value. Names chosen by this library. */
typedef enum MappingKind {
    MK_PROGRAM                    =  0, /* program (a CPU is replaced by its program) */
    MK_BLOCK_TYPE_MARKED          =  2, /* block type whose record byte 442 is 1 */
    MK_BLOCK_TYPE                 =  3, /* any other block type */
    MK_PARA_TYPE_IN               =  4, /* parameter type of a block type, I/O code 1 */
    MK_PARA_TYPE_OUT              =  5, /*   I/O code 2 */
    MK_PARA_TYPE_IN_OUT           =  6, /*   I/O code 3 */
    MK_GLOBAL_VAR                 =  7, /* global variable */
    MK_AS_TASK                    =  8, /* runtime task */
    MK_PROC_GROUP                 =  9, /* runtime group */
    MK_BLOCK                      = 11, /* block */
    MK_BLOCK_PARA_IN              = 13, /* parameter of a block, I/O code 1 of its root */
    MK_BLOCK_PARA_OUT             = 14, /*   I/O code 2 */
    MK_BLOCK_PARA_IN_OUT          = 15, /*   I/O code 3 */
    MK_SFC_BODY                   = 17, /* SFC body (a chart is replaced by its body) */
    MK_PRIM_EXPR                  = 24, /* primary expression */
    MK_STRUCT_MEMBER              = 26, /* parameter type of a STRUCT type */
    MK_CHART_PARA_IN              = 27, /* parameter not owned by a block, I/O code 1 */
    MK_CHART_PARA_OUT             = 28, /*   I/O code 2 */
    MK_CHART_PARA_IN_OUT          = 29, /*   I/O code 3 */
    MK_SFC_PARA_IN                = 38, /* parameter owned by an SFC body, I/O code 1 */
    MK_SFC_PARA_OUT               = 39, /*   I/O code 2 */
    MK_SFC_PARA_IN_OUT            = 40, /*   I/O code 3 */
    MK_SEQ                        = 41, /* sequence */
    MK_PARA_TYPE_IO4              = 42, /* parameter type of a block type, I/O code 4 */
    MK_SFC_PARA_IO4               = 43, /* parameter owned by an SFC body, I/O code 4 */
    MK_BLOCK_PARA_IO4             = 44  /* parameter of a block, I/O code 4 */
} MappingKind;

/* ObjectAlterationClass: class of a changed object; names chosen by this library. */
typedef enum ObjectAlterationClass {
    OAC_TASK                      = 0,
    OAC_SFC_BODY                  = 1,
    OAC_PROC_GROUP                = 2,
    OAC_BLOCK_MARKED              = 3, /* block whose record byte +444 is 1 */
    OAC_BLOCK                     = 4, /* any other block */
    OAC_GLOBAL_VAR                = 5,
    OAC_PARA                      = 6,
    OAC_BLOCK_TYPE                = 7,
    OAC_PARA_TYPE                 = 8,
    OAC_PROGRAM                   = 9
} ObjectAlterationClass;

/* RunSeqInsertMode: where an element goes into a run sequence; names chosen by this library. */
typedef enum RunSeqInsertMode {
    RSI_TASK                      = 1, /* directly in the task's run sequence */
    RSI_GROUP                     = 2  /* inside the runtime group */
} RunSeqInsertMode;

/* ValueTextMode: how a value is given as text; names chosen by this library. */
typedef enum ValueTextMode {
    VTM_AS_STORED                 = 0,
    VTM_ENUM_TEXT                 = 1, /* enumeration text */
    VTM_ENUM_TEXT_BOOL            = 2  /* enumeration text for BOOL only */
} ValueTextMode;

/* OperandSubKind: sub-kind byte of an operand (primary expression); names chosen by this library. */
typedef enum OperandSubKind {
    OSK_BLOCK_PARA                =  0, /* block parameter */
    OSK_GLOBAL_VAR                =  1, /* global variable */
    OSK_GROUP_EN                  =  2, /* runtime group EN */
    OSK_SFC_CHART_EN              =  3, /* SFC chart EN */
    OSK_CONSTANT                  =  4, /* constant */
    OSK_CHART_PARA                =  5, /* Jix chart interface parameter */
    OSK_SFC_ELEMENT               =  6, /* SFC element */
    OSK_SFC_TYPE_PARA             =  7, /* SFC-type interface parameter */
    OSK_UNRESOLVED_TEXT           =  8, /* unresolved text (textual reference) */
    OSK_FORMAL_PARA               =  9, /* formal parameter */
    OSK_TYPED_EMPTY               = 10, /* typed empty value */
    OSK_SUBROUTINE                = 11  /* subroutine operand */
} OperandSubKind;

/* ComparisonOperator: operator code of a comparison; names chosen by this library. */
typedef enum ComparisonOperator {
    CMP_LEFT_ONLY                 = 1, /* left operand alone */
    CMP_GT                        = 2, /* " > " */
    CMP_GE                        = 3, /* " >= " */
    CMP_EQ                        = 4, /* " = " */
    CMP_NE                        = 5, /* " <> " */
    CMP_LT                        = 6, /* " < " */
    CMP_LE                        = 7  /* " <= " */
} ComparisonOperator;

/* StepKind: kind byte of a step record; names chosen by this library. */
typedef enum StepKind {
    STEP_KIND_START               = 0,
    STEP_KIND_END                 = 1,
    STEP_KIND_ORDINARY            = 2
} StepKind;

/* ChartKind: kind byte of a chart record, and chart-kind arguments; names chosen by this library. */
typedef enum ChartKind {
    CHART_KIND_JIX                = 1,
    CHART_KIND_SFC                = 2,
    CHART_KIND_BOTH               = 3  /* argument only: both kinds */
} ChartKind;

/* OutBlockKind: kind of an object listed as a block; names chosen by this library. */
typedef enum OutBlockKind {
    OBK_BLOCK                     = 1, /* block */
    OBK_JIX_CHART                 = 3, /* nested Jix chart */
    OBK_SFC_CHART                 = 4, /* SFC chart */
    OBK_SFC_TYPE_BLOCK            = 6  /* block whose block type is an SFC type */
} OutBlockKind;

/* JixNameKind: object kind of a name record to check (1, 3, 4 as in OutBlockKind;
 * others give RES_NOT_SUPPORTED). Names chosen by this library. */
typedef enum JixNameKind {
    JNK_BLOCK                     = 1, /* block, 16 characters */
    JNK_JIX_CHART                 = 3, /* chart, 22 characters */
    JNK_SFC_CHART                 = 4, /* chart, 22 characters */
    JNK_PARA_TYPE                 = 5  /* parameter type, 24 characters */
} JixNameKind;

/* ChartProtectionBits: stored bits of withdrawn chart permissions; names chosen by this library. */
typedef enum ChartProtectionBits {
    CPB_FIELD0_WITHDRAWN          = 0x04, /* first field of the protection record is 0 */
    CPB_FIELD1_WITHDRAWN          = 0x02, /* second field is 0 */
    CPB_FIELD2_WITHDRAWN          = 0x01  /* third field is 0 */
} ChartProtectionBits;

/* RepresentativeKind: which representative of an object is asked for; names chosen by this library. */
typedef enum RepresentativeKind {
    REPR_PROJECT                  = 1,
    REPR_PROGRAM                  = 2
} RepresentativeKind;

/* ListSizeKind: kinds of the list size estimate (object kind counted in brackets);
 * others give RES_UNKNOWN_LIST_KIND. Names chosen by this library. */
typedef enum ListSizeKind {
    LSK_PROC_SEQ_ELEM             =  1, /* (11) */
    LSK_GLOBAL_VAR                =  2, /* (19) */
    LSK_PRIM_EXPR                 =  3, /* (14) */
    LSK_PROC_GROUP                =  4, /* (27) */
    LSK_SFC_BODY                  =  5, /* (28) */
    LSK_BLOCK                     =  6, /* (23) */
    LSK_Y5_DB_ELEMENT             =  7, /* (51) */
    LSK_CONNECTION                =  8, /* (2) */
    LSK_PARA_TYPE                 =  9, /* (12) */
    LSK_IK_CONNECTION             = 10  /* (104) */
} ListSizeKind;

/* GlDhErrorAction: what the error handler does with the transaction; names chosen by this library. */
typedef enum GlDhErrorAction {
    GDA_DECIDE                    = 0,
    GDA_EXIT                      = 1,
    GDA_ABORT                     = 2,
    GDA_COMMIT                    = 3
} GlDhErrorAction;

/* TransactionGuardKind: which library a transaction guard begins in; names chosen by this library. */
typedef enum TransactionGuardKind {
    TGK_STORE                     = 0, /* any value other than 1: the object store */
    TGK_SERVER                    = 1  /* server transaction */
} TransactionGuardKind;

/* DLGlobalErrorValue: failures of the vector helpers; names chosen by this library. */
typedef enum DLGlobalErrorValue {
    DLE_ALLOC_FAILED              = 1, /* allocation failed */
    DLE_REMOVE_PAST_END           = 2, /* removal past the end */
    DLE_INDEX_OUT_OF_RANGE        = 3  /* index out of range */
} DLGlobalErrorValue;

/* CallbackAnswer: answers of a caller's callback or veto hook (others give
 * RES_INVALID_VALUE); names chosen by this library. */
typedef enum CallbackAnswer {
    CB_GO_ON                      = 0,
    CB_STOP                       = 1, /* RES_STOPPED */
    CB_ABORT                      = 2  /* RES_ABORTED */
} CallbackAnswer;

/* AccessHookAnswer: answers of the access hook (others give RES_INVALID_VALUE);
 * names chosen by this library. */
typedef enum AccessHookAnswer {
    AH_PASS                       = 0, /* passes with the flag set, else RES_ACCESS_DENIED */
    AH_DENY                       = 1, /* RES_ACCESS_DENIED */
    AH_CANCEL                     = 2  /* RES_CANCELLED */
} AccessHookAnswer;

/* TraceLevel: trace level and its channel (others go to DB_GL_OUTPUT); names chosen by this library. */
typedef enum TraceLevel {
    TRL_GL                        = 0, /* DB_GL */
    TRL_GL_X                      = 1, /* DB_GL_X */
    TRL_GL_XX                     = 2, /* DB_GL_XX */
    TRL_GL_ERR                    = 3, /* DB_GL_ERR */
    TRL_GL_CALL                   = 5  /* DB_GL_CALL */
} TraceLevel;

/* StampKind: kind of a time stamp update; names chosen by this library. */
typedef enum StampKind {
    STAMP_FLAG_ONLY               = 0, /* chosen by some flag setters */
    STAMP_NORMAL                  = 1
} StampKind;

/* DataTypeCode: the data type codes the library tests itself (others pass
 * through as the server gives them); names chosen by this library. */
typedef enum DataTypeCode {
    DTC_UNKNOWN                   =  0,
    DTC_BOOL                      =  1, /* BOOL; a bit in a DB element */
    DTC_STEP_TIME                 = 17, /* 4-byte type of the step time rows of a DB */
    DTC_STRING_33                 = 33, /* string code (an entry of 64 with first value byte 254 expects 33) */
    DTC_NO_VALUE_TEXT             = 35, /* no value text is delivered */
    DTC_STRUCT                    = 43, /* STRUCT; structure begin in a type-interface list */
    DTC_STRUCT_END                = 44, /* structure end in a type-interface list */
    DTC_STRING                    = 64  /* STRING */
} DataTypeCode;
