// Test control of the host's service interface (gistrel.h): a scripted tree
// of service objects the service describes for every working context (without
// one, the service describes the chart a context is opened on from the
// database: the chart and each chart nested in it are control modules), and
// the registrations and contexts left open.
#pragma once

#include <cstdint>

#include <gistrel.h>

extern "C" {
// Forgets the tree, the failures armed and the open registrations and contexts.
void host_ctl_ServiceReset(void);
// Adds a service object below parent (-1: the root, which replaces any root)
// and answers its number. tag 2: object is the chart-database object; tag 8:
// address is copied into the service's memory and the reference points to it
// (object is ignored); other tags: no object.
std::int32_t host_ctl_ServiceObjectAdd(std::int32_t parent, const char* typeName, const char* specializedName,
                                       std::uint16_t tag, std::uint64_t object, const AiServiceAddress* address);
// Appends an attribute (name, value) to a service object.
void host_ctl_ServiceAttributeAdd(std::int32_t number, const char* name, const char* value);
// The nth call (1 = the next) of the named AI_ function answers a refusal (-1).
void host_ctl_ServiceRefuse(const char* function, int nth);
// Registrations not yet released, contexts not yet closed.
std::int32_t host_ctl_ServiceRegistrations(void);
std::int32_t host_ctl_ServiceOpenContexts(void);
}
