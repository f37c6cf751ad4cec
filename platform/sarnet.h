// Sarnet, the event-log library. Talvex binds it at run time: the module file
// is taken from the folder the Talvex library itself was loaded from (never
// looked up through the search path), and its one function is bound by name.
#pragma once

#include <stdint.h>

// The module's file name in the installation's library folder: its SONAME,
// with the major version of the build (standin/CMakeLists.txt).
#define SARNET_MODULE_FILE "libtalvex_sarnet.so.0"
// The name of its function.
#define SARNET_LOG_EVENT "eslog_logEventV2"

// Logs one line of a channel. channelObject is the caller's channel; the
// library writes its verdict into the channel's first byte: 2 accepted, any
// other value refused.
typedef void (*SarnetLogEvent)(const char* channel, const char* text, void* channelObject);

#define SARNET_STATUS_ACCEPTED 2
#define SARNET_STATUS_REFUSED 1
