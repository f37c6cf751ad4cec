// Harlune: the common utilities. Message texts by number and the check of
// version texts.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Message numbers of the common utilities' text table (values of this table).
#define HARLUNE_MSG_ZELK_MODE 0xff01025bu  // the controller is in central editing mode
#define HARLUNE_MSG_VERSION_FORM 0xff010260u
#define HARLUNE_MSG_VERSION_LOWER 0xff010261u
#define HARLUNE_MSG_OBJECT_SEARCH 0xff01004fu  // the object search runs
#define HARLUNE_MSG_START_STEP 0xff01021au  // name shown for an unnamed start step
#define HARLUNE_MSG_END_STEP 0xff01021bu    // name shown for an unnamed end step

// Copies the text of a message number into text (size bytes, always
// NUL-terminated; a longer text is cut at a character boundary). Answers the
// number of bytes written without the terminator, or -1 for an unknown number,
// a null buffer or a size of 0 (text then holds an empty text when it can).
int32_t GetMessageTextOP(uint32_t number, char* text, uint32_t size);

// Version texts: "major.minor" with decimal parts (major 0..255, minor
// 0..4095), or five hexadecimal digits (two for the major, three for the
// minor number). Blanks around the text are ignored; nothing else may stand
// beside the numbers. oldVersion (in either form; null or empty: none) is the
// lowest version the new one may have. On acceptance the standard form
// "major.minor" (decimal, no leading zeros) is written into out (at least
// HARLUNE_VERSION_OUT bytes) and the answer is 1; otherwise 0 and out holds an
// empty text.
#define HARLUNE_VERSION_OUT 16
int32_t CheckAndStandardiseVersion(const char* newText, const char* oldVersion, char* out);


// The confirmation asked before a change of a block type's interface that
// would jeopardise the type's delta load: 0 when the user declines.
int32_t SfcTypeChangeBox(void);

// The common utilities' access to the per-user settings (CRegistryAccess),
// under a key path such as "Software\\Vendrel\\Tervik\\2.0\\Ferrigo".
// ProfileIntGet reads the number name under key\application (and \section
// when it is not empty); defaultValue when it is absent or no number.
int32_t RegistryProfileIntGet(const char* key, const char* section, const char* name, int32_t defaultValue,
                              const char* application);
// ApplicationStringGet reads the text name under key\application, or, when
// it is absent there, under key\owner; defaultText (cut to size) when absent
// in both. text gets size bytes at most, always terminated. Answers the
// length written, or -1 for a null or empty buffer or a text that does not
// fit (text then holds the empty text).
int32_t RegistryApplicationStringGet(const char* key, const char* name, const char* application,
                                     const char* defaultText, char* text, uint32_t size, const char* owner);
// The installation folder (absolute, without a trailing separator): the
// folder this library was loaded from. Answers the length, or -1 when the
// buffer is too small (path then holds the empty text).
int32_t GetInstallationPath(char* path, uint32_t size);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
// The roots of the settings a CRegistryAccess reads.
typedef enum HarluneSettingsRoot { HKEY_CURRENT_USER = 1, HKEY_LOCAL_MACHINE = 2 } HarluneSettingsRoot;

// The common utilities' settings reader over one key: the key path and its
// sub-key (joined as given, e.g. "Software\\Vendrel\\Tervik\\2.0" and
// "\\Ferrigo") under a root.
class CRegistryAccess {
 public:
  CRegistryAccess(const char* key, const char* subKey, HarluneSettingsRoot root);
  // The number name under key+subKey\application\section (section may be
  // empty); defaultValue when it is absent or no number.
  int32_t ProfileIntGet(const char* section, const char* name, int32_t defaultValue, const char* application) const;

 private:
  char path_[260];
  int32_t scope_;
};
#endif
