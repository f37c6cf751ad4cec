/*
 * Binds the functions of the controller access library by name at run time and tells the user when
 * that fails. The WrapBindFor functions return at once for a filled slot; otherwise they go
 * through WrapFunctionBind, which loads the module if g_module is still null and then looks the
 * name up. A failure becomes a trace line and a message box whose text is picked by language,
 * filled with arguments and shown. y5off_isSupported takes the same binding path, but with a slot
 * of its own and without the reports. The module handle and the slots are shared by all callers
 * and are filled once, never cleared.
 */
#include "tolvane_binding.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include <os.h>
#include <tolvane.h>

#include "es_log.h"
#include "install_dir.h"
#include "tolvane_trace.h"

namespace talvex {

namespace wrapslot {
// The definitions expand from the same list as the header's declarations and the rows of kSlots,
// so a function added to the list gets all three.
#define TV_FN(result, name, params, args, traced) void* name = nullptr;
#include <tolvane_functions.def>
#undef TV_FN
}  // namespace wrapslot

const char* g_wrapDllName = TOLVANE_MODULE_FILE;
const char* const kWrapperVersion = "V6.2";

namespace {

// Stays null after a failed load, which is what makes the next binding attempt try again.
void* g_module = nullptr;  // loaded once, never released

// The argument texts of the message being shown.
const char* g_messageArgs[3] = {};

const WrapSlot kSlots[] = {
#define TV_FN(result, name, params, args, traced) {#name, &wrapslot::name},
#include <tolvane_functions.def>
#undef TV_FN
};

// The messages by id and then by language: German, English, French,
// Spanish, Italian. Single-byte texts in the Western code page (1252).
struct MessageText {
  std::int32_t id;
  std::int32_t language;
  const char* text;
};
constexpr std::int32_t kLanguages = 5;
constexpr std::int32_t kEnglish = 1;
// The rows must stand in the order id * kLanguages + language, because the lookup computes the
// position instead of searching. Literals are split after a hex escape since the escape takes in
// every hex digit that follows: unsplit, the "fe" of "fen" would become part of \xFC.
const MessageText kMessages[] = {
    {0, 0,
     "Die Applikation kann die DLL %s0 nicht laden.\n"
     "Bitte pr\xFC" "fen Sie Ihre Installation und installieren Sie ggf. neu !\n"
     "Es sollte m\xF6" "glichst Jix Version %s1 oder neuer installiert sein."},
    {0, 1,
     "The application cannot load the DLL %s0.\n"
     "Please check your installation and reinstall if necessary !\n"
     "Jix version %s1 or newer should be installed."},
    {0, 2,
     "L'application ne peut pas charger la DLL %s0.\n"
     "V\xE9" "rifiez votre installation et r\xE9" "installez le cas \xE9" "ch\xE9" "ant !\n"
     "La version Jix install\xE9" "e devrait \xEA" "tre dans la mesure du possible %s1 ou une version ult\xE9" "rieure."},
    {0, 3,
     "La aplicaci\xF3" "n no puede cargar la DLL %s0.\n"
     "Compruebe la instalaci\xF3" "n y, dado el caso, vuelva a instalar.\n"
     "A ser posible deber\xE1" " instalar la versi\xF3" "n %s1 de Jix u otra m\xE1" "s reciente."},
    {0, 4,
     "L'applicazione non \xE8" " in grado di caricare il file DLL %s0.\n"
     " Verificare l'installazione e, se necessario, ripeterla.\n"
     "Installare Jix versione %s1 o pi\xF9" " recente."},
    {1, 0,
     "Die Funktion %s0 ist in der installierten Jix-Version (%s1) noch nicht verf\xFC" "gbar.\n"
     "Bitte installieren Sie m\xF6" "glichst Version %s2 oder neuer."},
    {1, 1,
     "The function %s0 is not yet available in the installed Jix (%s1).\n"
     "If possible, please install version %s2 or newer."},
    {1, 2,
     "Cette fonction %s0 n'est pas encore disponible dans la version Jix install\xE9" "e (%s1).\n"
     "Installez si possible la version %s2 ou une version ult\xE9" "rieure."},
    {1, 3,
     "La funci\xF3" "n %s0 no est\xE1" " disponible en la versi\xF3" "n de Jix (%s1) que est\xE1" " instalada.\n"
     "Instale a ser posible la versi\xF3" "n %s2 o una m\xE1" "s reciente."},
    {1, 4,
     "La funzione %s0 non \xE8" " disponibile nella versione di Jix installata (%s1).\n"
     "Installare Jix versione %s2 o pi\xF9" " recente."},
    {2, 0, "Fehler in der Installation"},
    {2, 1, "Installation error"},
    {2, 2, "Erreur dans l'installation"},
    {2, 3, "Error de instalaci\xF3" "n"},
    {2, 4, "Errore di installazione"},
};
constexpr std::size_t kMessageCount = sizeof kMessages / sizeof kMessages[0];
// Checks only the number of rows; a row in the wrong place compiles and is caught by the id and
// language test in WrapMessageTextGet.
static_assert(kMessageCount == 15, "three messages in five languages");

constexpr const char* kLanguageKey = "Software\\Vendrel\\Tervik\\2.0\\General\\Languages";
constexpr std::size_t kLanguageBuffer = 100;
constexpr std::size_t kSettingBuffer = 2048;
constexpr std::size_t kMessageBuffer = 1000;
constexpr const char* kMessageFallback = "Internal message handler error";

std::int32_t currentLanguage() {
  char language[kLanguageBuffer];
  // The buffer of 100 bytes takes a setting of at most 98 characters; a longer or missing one
  // leaves "ENGLISH". That name is deliberately absent from the table below, so it ends at
  // kEnglish like every unknown name. The comparison is case-sensitive.
  RegistryStringRead("Current", "ENGLISH", OS_SETTINGS_MACHINE, kLanguageKey, language, sizeof language);
  struct Name {
    const char* text;
    std::int32_t index;
  };
  static const Name names[] = {{"GERMAN", 0}, {"FRENCH", 2}, {"SPANISH", 3}, {"ITALIAN", 4}};
  for (const Name& n : names)
    if (std::strcmp(language, n.text) == 0) return n.index;
  return kEnglish;
}

// Loads the module from the installation's library folder by its absolute
// path; a copy elsewhere on the search path is never used.
bool loadModule() {
  char path[4096];
  if (!InstallationFilePath(g_wrapDllName, path, sizeof path)) return false;
  // RTLD_NOW resolves the module's own undefined functions here, so an unmet dependency fails the
  // load rather than a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
  // afterwards.
  g_module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  return g_module != nullptr;
}

void reportNoFunction(const char* name) {
  if (traceDau.IsEnabled())
    traceDau.LogF("#####Error: WRAP_PRIV_FUNC_NOT_AVAIL: fktName=%s, wrap_DllName=%s, wrapperVersion=%s",
                  name ? name : "", g_wrapDllName, kWrapperVersion);
  g_messageArgs[0] = name;
  g_messageArgs[1] = g_wrapDllName;
  g_messageArgs[2] = kWrapperVersion;
  WrapMessageBox(kWrapMessageNoFunction, g_messageArgs, 3);
}

// Separate from reportNoModule so that y5off_isSupported can show the box without writing the
// error line.
void showNoModule() {
  g_messageArgs[0] = g_wrapDllName;
  g_messageArgs[1] = kWrapperVersion;
  WrapMessageBox(kWrapMessageNoModule, g_messageArgs, 2);
}

void reportNoModule(const char* name) {
  if (traceDau.IsEnabled())
    traceDau.LogF("#####Error: WRAP_PRIV_DLL_NOT_AVAIL: fktName=%s, wrap_DllName=%s, wrapperVersion=%s",
                  name ? name : "", g_wrapDllName, kWrapperVersion);
  showNoModule();
}

}  // namespace

const WrapSlot* WrapSlots(std::size_t* count) {
  if (count) *count = sizeof kSlots / sizeof kSlots[0];
  return kSlots;
}

int WrapFunctionBind(void** slot, const char* name, bool report) {
  int status = 0;
  // The load comes first because dlsym needs the handle; when it fails, the slot is left
  // untouched. A null name counts as a missing function, status 2.
  if (!g_module && !loadModule()) status = 1;
  if (status == 0 && !*slot) {
    *slot = name ? dlsym(g_module, name) : nullptr;
    if (!*slot) status = 2;
  }
  if (report && status == 2) reportNoFunction(name);
  if (report && status == 1) reportNoModule(name);
  return status;
}

// On success the word depends on the path: 0 for a slot already filled, but 0x14000 (class 10,
// code 0) for the call that binds it. Success therefore shows in the return value or the code
// bits, not in the whole word being 0.
bool WrapBindForResult(void** slot, const char* name, std::uint32_t* word) {
  *word = 0;
  if (*slot) return true;
  switch (WrapFunctionBind(slot, name, true)) {
    case 0: *word = WrapResultMake(0, 10, 0, *word); return true;
    case 1: *word = WrapResultMake(WRAP_NOT_AVAIL, 30, 0, *word); return false;
    case 2: *word = WrapResultMake(WRAP_NOT_AVAIL, 20, 0, *word); return false;
    default: *word = WrapResultMake(WRAP_NOT_AVAIL, 40, 0, *word); return false;
  }
}

bool WrapBindForShort(void** slot, const char* name, std::uint16_t* code) {
  *code = 0;
  if (*slot || WrapFunctionBind(slot, name, true) == 0) return true;
  *code = WRAP_NOT_AVAIL;
  return false;
}

bool WrapBindForByte(void** slot, const char* name, std::uint8_t* value) {
  *value = 1;
  if (*slot || WrapFunctionBind(slot, name, true) == 0) return true;
  *value = 0;
  return false;
}

std::uint32_t WrapResultMake(std::uint16_t code, std::uint16_t cls, std::uint16_t facility, std::uint32_t previous) {
  // The code itself is not masked, so callers must keep it within 13 bits or it runs into the
  // class. Example: code 0, class 30, facility 0x804 gives 0x3C000 | 0x80400000 = 0x8043C000.
  if (code == 0x1C00) return previous;
  std::uint32_t c = std::min<std::uint32_t>(cls, 127);
  return std::uint32_t{code} | (c << 13) | ((std::uint32_t{facility} & 0xFFFu) << 20);
}

std::int32_t WrapMessageBox(std::int32_t id, const char* const* args, std::int32_t count) {
  char text[kMessageBuffer];
  char caption[kMessageBuffer];
  char shown[kMessageBuffer];
  if (!WrapMessageTextGet(id, text, sizeof text)) std::strcpy(text, kMessageFallback);
  if (!WrapMessageTextGet(kWrapMessageCaption, caption, sizeof caption)) std::strcpy(caption, kMessageFallback);
  // If the filled text does not fit, the raw text with its placeholders is shown instead of a cut
  // one.
  const char* body = WrapMessageFormat(text, shown, sizeof shown, args, count) ? shown : text;
  return MessageBoxA(0, body, caption, MB_OK | MB_ICONHAND);
}

bool WrapMessageTextGet(std::int32_t id, char* buffer, std::size_t size) {
  if (!buffer || id < 0) return false;
  std::int32_t language = currentLanguage();
  // Message 1 in French (language 2) is row 1 * 5 + 2 = 7.
  std::size_t at = static_cast<std::size_t>(id) * kLanguages + static_cast<std::size_t>(language);
  if (at >= kMessageCount) return false;
  const MessageText& m = kMessages[at];
  if (m.id != id || m.language != language) return false;
  std::size_t length = std::strlen(m.text);
  if (length >= size) return false;  // the terminator needs a byte too
  std::memcpy(buffer, m.text, length + 1);
  return true;
}

bool WrapMessageFormat(const char* text, char* buffer, std::size_t size, const char* const* args,
                       std::int32_t count) {
  if (!buffer || size == 0) return false;
  buffer[0] = '\0';
  if (!text) return false;
  std::size_t written = 0;
  const std::size_t room = size - 1;  // the terminator's byte stays free
  for (const char* p = text; *p;) {
    // Just one digit is read, so "%s12" is argument 1 followed by "2". The tests run left to right
    // and stop at the terminator, so a text ending in "%" is not read past its end.
    if (p[0] == '%' && p[1] == 's' && p[2] >= '0' && p[2] <= '9') {
      std::int32_t index = p[2] - '0';
      const char* sub = index < count && args && args[index] ? args[index] : "???";
      std::size_t length = std::strlen(sub);
      // An argument that does not fit is left out whole, whereas plain text is cut at the last
      // free byte. Inserted text is not scanned again, so a placeholder inside an argument stays
      // as it is.
      if (written + length > room) {
        buffer[written] = '\0';
        return false;
      }
      std::memcpy(buffer + written, sub, length);
      written += length;
      p += 3;
      continue;
    }
    if (written >= room) {
      buffer[room] = '\0';
      return false;
    }
    buffer[written++] = *p++;
  }
  buffer[written] = '\0';
  return true;
}

std::int32_t RegistryStringRead(const char* valueName, const char* defaultText, std::int32_t scope,
                                const char* keyPath, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  // The default goes in first, cut to the buffer if necessary, so each early return below leaves a
  // terminated text behind.
  std::size_t defaultLength = defaultText ? strnlen(defaultText, size - 1) : 0;
  std::memcpy(buffer, defaultText ? defaultText : "", defaultLength);
  buffer[defaultLength] = '\0';
  char value[kSettingBuffer];
  std::uint32_t got = sizeof value;
  if (os_SettingTextGet(scope, keyPath, valueName, value, &got) != OS_SETTINGS_OK) return 0;
  // got counts the terminator; one spare byte more must fit.
  if (got + 1 > size) return 0;
  std::memcpy(buffer, value, got);
  buffer[got - 1] = '\0';
  return 0;
}

// With C linkage this is the same function as the one the header declares outside the namespace.
extern "C" std::uint32_t y5off_isSupported(const char* name, std::int32_t* supported) {
  static const char* const kName = "y5off_isSupported";
  if (traceDau.IsEnabled()) WrapTraceBegin(kName);
  std::uint32_t word = WrapResultMake(0, 10, 0x804, 0);
  std::int32_t found = 0;
  void* slot = nullptr;  // looked up every time; the address is not kept
  // Reporting is off because a missing function is a valid answer here. A module loaded by this
  // query stays loaded for the wrappers.
  switch (WrapFunctionBind(&slot, name, false)) {
    case 0:
      found = 1;
      word = WrapResultMake(0, 30, 0x804, word);
      break;
    // Same success word as for a function that was found; only the supported value tells the two
    // apart.
    case 2: word = WrapResultMake(0, 30, 0x804, word); break;
    case 1:
      showNoModule();
      word = WrapResultMake(WRAP_NOT_AVAIL, 20, 0x804, word);
      break;
    default: break;
  }
  if (supported) *supported = found;
  if (traceDau.IsEnabled()) WrapTraceEnd(kName, word);
  return word;
}

}  // namespace talvex
