// The operating system's services as Talvex and the platform libraries call
// them: window message registration, message boxes and the settings reader.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Registers a window message name for the process. The same name (in any
// letter case) always gives the same id, in 0xC000..0xFFFF; a null or empty
// name gives 0.
uint32_t RegisterWindowMessageA(const char* name);

// Message box styles: the buttons (low four bits) and the default button.
#define MB_OK 0x0u
#define MB_OKCANCEL 0x1u
#define MB_ABORTRETRYIGNORE 0x2u
#define MB_YESNOCANCEL 0x3u
#define MB_YESNO 0x4u
#define MB_RETRYCANCEL 0x5u
#define MB_ICONERROR 0x10u
#define MB_ICONHAND 0x10u  // the stop icon (the same as MB_ICONERROR)
#define MB_ICONWARNING 0x30u
#define MB_ICONINFORMATION 0x40u
#define MB_DEFBUTTON2 0x100u
#define MB_DEFBUTTON3 0x200u
// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Shows a message to the user: the box is written to the platform's message
// log and answered with its default button (0 for a style it does not know).
int32_t MessageBoxA(intptr_t owner, const char* text, const char* caption, uint32_t type);

// Settings (read on demand, never written). A scope and a key path such as
// "Software\\Vendrel\\Tervik\\2.0\\General\\Languages" name a group of values;
// key paths and value names compare without regard to letter case, and '/'
// stands for '\\'.
#define OS_SETTINGS_USER 1     // per user
#define OS_SETTINGS_MACHINE 2  // per machine
// Answers.
#define OS_SETTINGS_OK 0u
#define OS_SETTINGS_NOT_FOUND 2u      // no such value: the caller keeps its default
#define OS_SETTINGS_NOT_A_NUMBER 13u  // the value is no number
#define OS_SETTINGS_BAD_ARGUMENT 87u
#define OS_SETTINGS_MORE_DATA 234u    // the buffer is too small: *size is what it needs

// Reads a text value into buffer (*size bytes, the terminator included). On
// success *size is the length written with its terminator; when the buffer is
// too small nothing is written and *size is the size needed.
uint32_t os_SettingTextGet(int32_t scope, const char* key, const char* name, char* buffer, uint32_t* size);
// Reads a number value (decimal, or hexadecimal after "0x").
uint32_t os_SettingNumberGet(int32_t scope, const char* key, const char* name, uint32_t* value);

#ifdef __cplusplus
}
#endif
