// The stored form of a controller resource's global-variable links, converted
// from one version form to another.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Converts the global-variable links of a resource (a program) from the form
// of one version and sub-version to another (texts of at most 8 characters).
// The one conversion known: "V001.000" "V000" to "V003.001" "V000", which
// files every connection that writes a global variable under that variable
// (LK_GLOBAL_VAR_CONNECTION) as the later form keeps them. A resource already
// in the new form answers 0 and changes nothing. option must be 0.
// Answers: 0; RES_WRONG_KIND (RES_NOT_FOUND) the object is no program;
// RES_NOT_SUPPORTED a pair of forms the server cannot convert; RES_INVALID_VERSION
// the resource is stored in neither form; RES_INVALID_VALUE an option or a
// text the server does not take.
uint64_t srv_RepresentativeConvert(uint16_t t, uint64_t resource, const char* oldVersion, const char* oldSubVersion,
                                   const char* newVersion, const char* newSubVersion, int32_t option);

#ifdef __cplusplus
}
#endif
