/* The library's version. */
#pragma once

#define TALVEX_VERSION_MAJOR 0
#define TALVEX_VERSION_MINOR 1
#define TALVEX_VERSION_PATCH 0
/* The text repeats the three numbers above, so change them together. */
#define TALVEX_VERSION_TEXT "0.1.0"
