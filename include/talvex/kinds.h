/* Talvex numbering: object kinds, link kinds, inverse link kinds, key kinds.
 *
 * Plain C header, usable from C and C++. Every name is an integer constant
 * expression (usable in switch cases). The store passes these numbers as u16.
 */
#pragma once

#include <stdint.h>

/* ObjectKind: the kind of a stored object, the first u16 of its record. */
typedef enum ObjectKind {
    OK_NONE                       =   0, /* no object (id 0); name chosen by this library */
    OK_CONDITION                  =   1, /* condition of a transition or trigger */
    OK_CONNECTION                 =   2, /* connection */
    OK_S_SEQ                      =   3, /* step sequence (branch that starts with a step; main sequence of older data) */
    OK_T_SEQ                      =   4, /* transition sequence */
    OK_SIMULTANOUS_SEQ            =   5, /* simultaneous branch (the name is spelled so) */
    OK_SELECTION_SEQ              =   6, /* selective branch */
    OK_LOOP                       =   7, /* loop */
    OK_ASSIGNMENT_STATEMENT       =   8, /* assignment statement */
    OK_BOOLEAN_EXPRESSION         =   9, /* boolean expression */
    OK_COMPARISON                 =  10, /* comparison */
    OK_PROC_SEQ_ELEM              =  11, /* run-sequence element */
    OK_PARA_TYPE                  =  12, /* parameter type of a block type */
    OK_PARA                       =  13, /* parameter (pin) */
    OK_PRIM_EXPR                  =  14, /* operand (primary expression) of SFC logic */
    OK_HIER_NODE                  =  16, /* hierarchy folder */
    OK_ACTION                     =  17, /* action */
    OK_AS_TASK                    =  18, /* runtime task */
    OK_GLOBAL_VAR                 =  19, /* global variable */
    OK_CHART                      =  20, /* chart in the hierarchy (record byte +222: 1 Jix, 2 SFC) */
    OK_FAMILY                     =  21, /* block-type family */
    OK_BLOCK_TYPE                 =  22, /* block type (also SFC type) */
    OK_BLOCK                      =  23, /* block instance */
    OK_TRANSITION                 =  24, /* transition */
    OK_KIND_25                    =  25, /* accepted by the icon reader; meaning not settled */
    OK_JIX_BODY                   =  26, /* Jix chart body (also a nested chart as a chart object) */
    OK_PROC_GROUP                 =  27, /* runtime group */
    OK_SFC_BODY                   =  28, /* SFC chart body */
    OK_STEP                       =  29, /* step */
    OK_PROGRAM                    =  30, /* program (replication of a CPU) */
    OK_PROJECT                    =  31, /* project */
    OK_CPU                        =  32, /* CPU */
    OK_TEXT_BLOCK                 =  34, /* text block on a chart */
    OK_SCOPE                      =  37, /* test scope */
    OK_BREAKPOINT                 =  39, /* test breakpoint */
    OK_Y5_MAPPING_RESULTS         =  42, /* Y5 mapping object of a program */
    OK_Y5_OB                      =  43, /* Y5 organisation block */
    OK_Y5_FC                      =  44, /* Y5 function */
    OK_Y5_FB                      =  45, /* Y5 function block */
    OK_Y5_SFC                     =  47, /* Y5 SFC resource */
    OK_Y5_SFB                     =  48, /* Y5 system function block */
    OK_Y5_DB                      =  50, /* Y5 data block */
    OK_Y5_DB_ELEMENT              =  51, /* element of a Y5 data block */
    OK_Q2_MAPPING_RESULTS         =  53, /* Q2 mapping object of a program */
    OK_Q2_TASK_MAP                =  54, /* mapping object of a Q2 task */
    OK_KIND_56                    =  56, /* counted for Q2 CPUs; meaning not settled */
    OK_Q2_BLOCK_MAP               =  60, /* mapping object of a Q2 run-sequence element */
    OK_MESSAGE                    =  62, /* message (control object) */
    OK_HIER_ELEMENT               =  63, /* hierarchy element */
    OK_FOOTER                     =  68, /* chart footer */
    OK_FOOTER_TEXTS               =  69, /* footer texts */
    OK_STRUCT_TYPE                =  70, /* STRUCT data type (members: parameter types over LK_TYPE_MEMBER) */
    OK_JUMP                       =  72, /* jump */
    OK_Y5_DEST_BLOCK_PROPS        =  74, /* Y5 destination-block properties */
    OK_DEST_BLOCK_PROPS_OLD       =  74, /*   older name of 74 */
    OK_Q2_DEST_BLOCK_PROPS        =  75, /* Q2 destination-block properties */
    OK_DEST_BLOCK_PROPS           =  75, /*   older name of 75 (the Q2 object, not the Y5 one) */
    OK_ALARM_MESSAGE              =  82, /* message object below a block (alarm texts) */
    OK_WATCH_LIST                 =  83, /* watch list */
    OK_SEQ_TRIGGER                =  85, /* sequence trigger */
    OK_SEQ                        =  86, /* named sequence */
    OK_EM_TYPE                    =  88, /* EM type */
    OK_EM_PARA_TYPE               =  89, /* EM parameter type */
    OK_GLOBAL_DECL_POOL           =  91, /* global declaration pool */
    OK_KIND_92                    =  92, /* treated like any other kind by the project finder; meaning not settled */
    OK_ENUM_TYPES_FOLDER          =  93, /* enumeration-types folder */
    OK_ENUM_TYPE                  =  94, /* enumeration type */
    OK_ENUM_VALUE                 =  95, /* enumeration value */
    OK_UNITS_FOLDER               =  96, /* units folder */
    OK_UNIT                       =  97, /* unit */
    OK_EQUIP_PROP_TYPES_FOLDER    =  98, /* equipment-property-types folder */
    OK_EQUIP_PROP_TYPE            =  99, /* equipment property type */
    OK_EQUIP_PROPS_FOLDER         = 100, /* equipment-properties folder */
    OK_EQUIP_PROP                 = 101, /* equipment property */
    OK_IK_CONNECTION              = 104, /* inter-controller connection end */
    OK_IK_CONFIG                  = 105, /* inter-controller communication configuration */
    OK_IK_OBJECT                  = 106, /* inter-controller communication object */
    OK_CTRL_MODULE                = 109, /* control module (equipment module, command, status, phase by sub-kind byte) */
    OK_CTRL_VARIABLE              = 110, /* control variable */
    OK_SIGNAL_CONNECTOR           = 113, /* signal connector */
    OK_CTRL_MODULE_ASSIGNMENT     = 114, /* control-module assignment */

    /* Object kinds whose number this library chose (120..123, above the per-kind tables). */
    OK_PROPERTY                   = 120, /* property object of a chart, chart body or CPU (its comment); value chosen by this library */
    OK_RESOURCE                   = 121, /* former resource object of a CPU (its fields now live in the program); no longer made; value chosen by this library */
    OK_MODIFY_NOTICE              = 122, /* a modify notice the server sent; value chosen by this library */
    OK_ATTRIBUTE                  = 123, /* a named attribute of an object (srv_AttrSet); value chosen by this library */
    OK_UDA                        = 124, /* a user-defined attribute of an object; value chosen by this library */
    OK_BLOB                       = 125, /* an opaque data block an IEC tool keeps on an object; value chosen by this library */
    OK_EM_BINDING                 = 126, /* binding object between an EM parameter type and a block-type parameter type; value chosen by this library */
    OK_EM_BLOCK_VALUES            = 127, /* the values a block keeps of its own for one EM parameter type; value chosen by this library */
    OK_SFC_TEXT                   = 131, /* a text or notice kept beside an SFC element; value chosen by this library */
    OK_CTRL_CONNECTION            = 135, /* a connection of a control object (to a control object, a reference or a signal connector); value chosen by this library */
    OK_SELECTION_ENTRY            = 140, /* one object of the client's selection (server state); value chosen by this library */
    OK_COPY_LINK                  = 141, /* a copy link: a copied object and its source (server state until reset); value chosen by this library */
    OK_HOST_TEXT_ROOT             = 150, /* the root of the host objects' texts (one per database); value chosen by this library */
    OK_HOST_TEXTS                 = 151, /* the texts of one host object and their languages; value chosen by this library */
    OK_HOST_TEXT                  = 152, /* one text of a host object in one language; value chosen by this library */
    OK_THC_ROOT                   = 153, /* the root of the relations to Thc objects (one per database); value chosen by this library */
    OK_SFC_SETTINGS               = 156  /* the database's SFC settings (one per database: the default alarm kind); value chosen by this library */
} ObjectKind;

/* Highest object kind covered by per-kind tables (CPU statistics count kinds 0..114). */
#define OK_KIND_MAX 114

/* LinkKind: ordered parent/child links. */
typedef enum LinkKind {
    LK_CONNECTION                 =   0, /* connection source -> its connection objects */
    LK_PROC_SEQ_ELEM              =   1, /* object that runs -> its run-sequence elements */
    LK_SEQ_STEP                   =   2, /* sequence -> its steps */
    LK_SEQ_TRANSITION             =   3, /* sequence -> its transitions */
    LK_CONTENT                    =   6, /* chart body -> blocks, interface params; block -> params; STRUCT param -> elements */
    LK_ELEMENT                    =   7, /* ordered children of the SFC structure */
    LK_HIERARCHY                  =   8, /* hierarchy (folders, charts, sub-charts) */
    LK_RUN_SEQ                    =   9, /* program -> tasks; task / group -> run-sequence elements and groups */
    LK_TYPE_MEMBER                =  10, /* block type / STRUCT type -> parameter types; program -> families -> block types */
    LK_PROJECT_CPU                =  11, /* project -> CPUs */
    LK_CPU_SCOPE                  =  12, /* program -> scopes; scope -> channels */
    LK_SCOPE_CHANNEL              =  13, /* test variable -> channels and trigger operands */
    LK_CPU_BREAKPOINT             =  15, /* program -> breakpoints */
    LK_RESOURCE_OWNER             =  16, /* chart-side object -> controller resource objects */
    LK_CTRL_TIE                   =  19, /* control object -> chart object tied to it; name chosen by this library */
    LK_GLOBAL_VAR_CONNECTION      =  21, /* global variable / control variable -> its connections */
    LK_WATCH_ELEMENT              =  26, /* resource -> watch lists; watch list -> elements */
    LK_EM_PARA_TYPE               =  27, /* EM type -> EM parameter types */
    LK_EM_BLOCK_PARA              =  28, /* EM parameter type -> binding object */
    LK_DECL_FOLDER                =  29, /* declaration pool -> its folders */
    LK_ENUM_VALUE                 =  30, /* enumeration type -> values */
    LK_EQUIP_PROP_TYPE            =  32, /* equipment property type -> its properties */
    LK_EQUIP_PROPS                =  33, /* properties folder -> properties */
    LK_IK_OBJECT                  =  36, /* IK configuration -> communication objects */
    LK_IK_CONNECTION              =  37, /* communication object -> connection ends */
    LK_IK_BLOCK                   =  38, /* task that runs it -> communication object */
    LK_IK_CONFIG                  =  39, /* program -> IK configurations */
    LK_CTRL_HIERARCHY             =  41, /* control object -> child control objects */
    LK_CTRL_NAME_OWNER            =  42, /* object whose name is reported -> control modules/variables below it;
                                            name chosen by this library */
    LK_MANAGED_SUBGROUP           =  43, /* group -> groups below it (managed Jix chart) */
    LK_MANAGED_GROUP              =  44, /* root group -> further groups of the chart */
    LK_POOL_FB                    =  45, /* SFC type's pool FB -> pool entries */
    LK_POOL_DB                    =  46, /* SFC-type instance's pool object -> pool entries */

    /* Link kinds whose number this library chose (200..210, clear of the kinds above). */
    LK_ACTION_OWNER               = 200, /* SFC body / SFC type -> actions hung under it too; value chosen by this library */
    LK_BLOCK_MESSAGE              = 201, /* block -> its message object (alarm texts); value chosen by this library */
    LK_INSTANCE_DB                = 202, /* SFC-type instance -> its Y5 data blocks; value chosen by this library */
    LK_JUMP_TARGET                = 203, /* target step -> jumps to it; value chosen by this library */
    LK_TEXT_BLOCK                 = 204, /* chart -> its text blocks; value chosen by this library */
    LK_SFC_TEXT                   = 210  /* SFC element -> its texts and notices; value chosen by this library */
} LinkKind;

/* InverseLinkKind: one-to-one links; a number space of its own, apart from LinkKind. */
typedef enum InverseLinkKind {
    ILK_CONNECTION_SINK           =   0, /* connection <-> its sink (parameter or operand) */
    ILK_BREAKPOINT_BLOCK          =   3, /* breakpoint <-> run-sequence element */
    ILK_OPERAND_1                 =   4, /* scope/breakpoint <-> first trigger operand */
    ILK_OPERAND_2                 =   5, /* scope/breakpoint <-> second trigger operand */
    ILK_DATA_TYPE                 =  10, /* parameter type <-> its STRUCT data type */
    ILK_EM_BLOCK_PARA             =  11, /* binding object <-> block-type parameter type */
    ILK_EM_TYPE_BLOCK_TYPE        =  12, /* EM type <-> its block type */
    ILK_IK_PARTNER                =  15, /* IK connection end / configuration <-> partner in the other controller */
    ILK_MANAGED_ROOT_GROUP        =  20, /* managed Jix chart body <-> root runtime group */
    ILK_CTRL_OBJECT               =  21, /* control variable <-> control-module copy it stands for */
    ILK_POOL                      =  22, /* SFC-type instance's Y5 DB <-> instance's pool object */
    ILK_REPLICATION               = 100, /* chart <-> its body, CPU <-> its program; value chosen by this library */
    ILK_PROPERTY                  = 101, /* object <-> its property object; value chosen by this library */
    ILK_RESOURCE                  = 102, /* CPU <-> its former resource object; no longer set; value chosen by this library */
    ILK_DECL_POOL                 = 103, /* project <-> its declaration pool; value chosen by this library */
    ILK_BLOB                      = 104, /* object <-> its opaque data block; value chosen by this library */
    ILK_SFC_INTERFACE_TYPE        = 105, /* SFC type <-> its interface block type; value chosen by this library */
    ILK_ICON                      = 106  /* block type <-> its icon; value chosen by this library */
} InverseLinkKind;

/* KeyKind: ordered key lists per owner. */
typedef enum KeyKind {
    KK_BLOCK_TYPE                 =   2, /* block types of a program, by name */
    KK_PROC_GROUP                 =   3, /* runtime groups of a program */
    KK_HIER_ELEMENT               =   4, /* hierarchy elements of an owner */
    KK_GLOBAL_VAR                 =   5, /* global variables of a program */
    KK_CHART                      =   6, /* charts (kept under the project by some callers, under the CPU by others) */
    KK_Y5_DB                      =   7, /* Y5 DBs of a program, by number */
    KK_Y5_POOL_DB                 =   8, /* pool DBs of a program */
    KK_Y5_FB                      =   9, /* Y5 FBs of a program */
    KK_Y5_FC                      =  10, /* Y5 FCs of a program */
    KK_Q2_BP_ID                   =  12, /* Q2 breakpoint ids (8-byte key) */
    KK_BLOCK_OF_TYPE              =  13, /* blocks under their block type, keyed by type name (text), block name and chart body */
    KK_Y5_DB_ELEMENT              =  14, /* elements of a Y5 DB, keyed by DB number */
    KK_DATA_TYPE                  =  15, /* STRUCT data-type key under a program or CPU */
    KK_ENUM_TYPE                  =  16, /* enumeration types of the declaration pool */
    KK_UNIT                       =  17, /* units of the declaration pool */
    KK_EQUIP_PROP_TYPE            =  18, /* equipment property types of the declaration pool */
    KK_CTRL_MODULE                =  20, /* control modules of a global resource */
    KK_SUBROUTINE_NAME            =  21, /* subroutine names of a global resource */

    /* Key kinds whose number this library chose (200..). */
    KK_CPU_NAME                   = 200, /* CPUs of a project, by name; value chosen by this library */
    KK_AS_TASK_NAME               = 201, /* runtime tasks of a program, by name; value chosen by this library */
    KK_ATTRIBUTE                  = 202, /* attributes of an object, by name; value chosen by this library */
    KK_HOST_LINK                  = 203, /* an object's links to host objects, by link type; value chosen by this library */
    KK_UDA                        = 204, /* user-defined attributes of an object, by name; value chosen by this library */
    KK_REGISTERED_PATH            = 205, /* objects registered under a path below a project, by the rest of the path; value chosen by this library */
    KK_ALTERATION_FLAGS           = 206, /* altered objects of a program with their alteration flags; value chosen by this library */
    KK_Y5_DEPENDENCY              = 207, /* dependencies on loading of a Y5 block, by the other block; value chosen by this library */
    KK_LOAD_STATE                 = 208, /* the load state of an object, one entry under it; value chosen by this library */
    KK_TYPE_TASK                  = 212, /* tasks a block type runs in, under the type, keyed by the task id in decimal; value chosen by this library */
    KK_SFC_NUMBER                 = 240, /* numbers of the steps and transitions of a top-level SFC sequence; value chosen by this library */
    KK_COPY_LINK                  = 241, /* the copy of an object under its source while copy links are kept; value chosen by this library */
    KK_Y5_LOAD_LIST               = 247, /* the load list of a Y5 DB: its elements to be loaded, in the order added; value chosen by this library */
    KK_HOST_TEXTS                 = 220, /* host objects with texts, under the text root, by descriptor; value chosen by this library */
    KK_HOST_TEXT                  = 221, /* texts of a host object, by text id and language; value chosen by this library */
    KK_EQUIP_PROP                 = 230, /* equipment properties of a properties folder, by name; value chosen by this library */
    KK_EQUIP_PROPS_OF_PLANT       = 231, /* properties folders of a project, by their plant object's descriptor; value chosen by this library */
    KK_EQUIP_PROPS_FOLDER_OD      = 232, /* properties folders of a project, by their own descriptor; value chosen by this library */
    KK_THC_RELATION               = 222, /* objects related to a Thc object, under the Thc root, by Thc id; value chosen by this library */
    KK_THC_OF_OBJECT              = 223, /* the Thc objects an object is related to, under it, by Thc id; value chosen by this library */
    KK_CTRL_ATTR_TIE              = 235  /* attribute ties of a chart object to control objects, under it, by attribute number; value chosen by this library */
} KeyKind;
