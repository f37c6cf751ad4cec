// The project library as the host's automation model holds it (bostrel.h):
// a library environment with its folders, sub-folders and control modules, the
// server's way to it from a CPU, and the server's walk over such a tree.
#pragma once

#include <stdint.h>

#include "../../bostrel.h"

#ifdef __cplusplus
extern "C" {
#endif

// Object types, link types and attributes of the library tree.
#define AUT_TYPE_LIBRARY 0x112002          // a library environment
#define AUT_TYPE_LIBRARY_FOLDER 0x1101071  // a folder of a library
#define AUT_TYPE_LIBRARY_MODULE 0x1101041  // a control module of a library
#define AUT_LINK_LIBRARY_FOLDERS 0x1101080 // library or folder -> its folders
#define AUT_LINK_SUB_FOLDERS 0x1101082     // folder -> its sub-folders
#define AUT_LINK_FOLDER_MODULES 0x1101096  // folder -> its control modules
#define AUT_LINK_LIBRARY_ROOT 384          // library environment -> its root object
#define AUT_ATTR_LIBRARY_TEXT 4102         // string attribute of library objects
#define AUT_ATTR_PROJECT_LIBRARY 8219      // long attribute of an environment: 1 the project's library

// No library of the project (of the selector asked for).
#define SRV_NO_LIBRARY UINT32_C(0x201E1) /* the project has no such library */

// The library of a CPU's project: among the environments of the plant that
// holds the project's environment (in the host object set of the connection),
// the first library environment whose AUT_ATTR_PROJECT_LIBRARY reads as
// selector (1: the project's library; 0: a library not so marked). library
// gets the database object the library's root names (0 when it has none or
// names no database object); libraryObject (may be null) a new handle to the
// library environment, which the caller releases. Answers RES_NOT_CPU for an
// object that is no CPU, RES_AUT_NO_OBJECT when the CPU, its environment or
// its plant is not in the host model, SRV_NO_LIBRARY when there is no such
// library.
uint64_t srv_ProjectLibraryGet(uint16_t t, int32_t selector, uint64_t cpu, uint64_t* library,
                               AUTOBJECT* libraryObject);

// Visits an object and then, depth first and in link order, every object
// below it over the library links (folders, sub-folders, control modules);
// an object is visited once. The visitor answers 0 to go on; any other answer
// stops the walk with RES_CALLEE_FAILED. value (SRV_THC_VALUE_SIZE bytes) and
// state are handed to every visit unchanged. RES_AUT_NO_OBJECT for a start
// that is not a live handle, RES_AUT_LINKS when links cannot be read.
#define SRV_THC_VALUE_SIZE 32
typedef int32_t (*SrvThcVisitor)(uint16_t t, AUTOBJECT object, const void* value, void* state);
uint64_t srv_ThcTraversInPreorder(uint16_t t, AUTOBJECT start, const void* value, void* state,
                                  SrvThcVisitor visitor);

// The collecting visitor: adds every control module visited to the array of
// its state; -1 when the array refuses it.
typedef struct SrvCtrlModuleCollect {
  int32_t first;
  int32_t second;
  AUTOBJARRAY modules; // the collecting array
  int32_t fourth;
  int32_t fifth;
} SrvCtrlModuleCollect;
int32_t srv_CtrlModulesInLibraryGet_Callback(uint16_t t, AUTOBJECT object, const void* value, void* state);

#ifdef __cplusplus
}
#endif
