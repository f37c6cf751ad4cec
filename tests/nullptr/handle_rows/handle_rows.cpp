// Reads the interface headers and writes one table row per declared export
// that takes a transaction handle: the export's name and a call of it whose
// transaction argument is the row's handle and whose other arguments come from
// handleArg by the parameter's declared type and name. The wrong-handle
// test includes the rows, so that every export declared is called.
//
// Under TALVEX_STALE_ROWS the same file gives the rows of the stale-id scan
// instead: one per object id an export takes, a call of it with the row's id
// in that place, its own transaction, and staleArg's arguments elsewhere.
//
//   handle_rows OUT.inc HEADER...
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string withoutComments(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "/*") == 0) {
      std::size_t e = s.find("*/", i + 2);
      i = e == std::string::npos ? s.size() : e + 2;
      out += ' ';
    } else if (s.compare(i, 2, "//") == 0) {
      std::size_t e = s.find('\n', i);
      i = e == std::string::npos ? s.size() : e;
    } else if (s[i] == '#') {
      // A preprocessor line (and its continuations) declares no export.
      while (i < s.size() && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r\n");
  std::string t = s.substr(b, e - b + 1);
  std::string out;
  for (char c : t) {  // one space for any run of white space
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct Param {
  std::string type;  // as declared, without the name; an array parameter as a pointer
  std::string name;
};

// Splits "const char* name", "char out[2049]", "TvObjectId id" into type and name.
bool splitParam(std::string p, Param* out) {
  p = trim(p);
  // An array parameter is a pointer to its first element ("char paths[5][257]":
  // char (*)[257]).
  std::string suffix;
  if (!p.empty() && p.back() == ']') {
    std::size_t b = p.find('[');
    std::size_t e = p.find(']', b);
    std::string rest = p.substr(e + 1);
    p = trim(p.substr(0, b));
    suffix = rest.empty() ? "*" : " (*)" + rest;
  }
  std::size_t e = p.size();
  std::size_t b = e;
  while (b > 0 && identChar(p[b - 1])) --b;
  if (b == e || b == 0) return false;
  out->name = p.substr(b);
  out->type = trim(p.substr(0, b)) + suffix;
  return !out->type.empty();
}

// A field of a record the headers declare.
struct Field {
  std::string type;  // as splitParam gives it: an array field as a pointer
  std::string name;
  bool array = false;
};

// The records the headers declare (typedef struct Name { ... } Name;), by
// their names. A union inside a record is skipped: which of its members holds
// an id depends on another field.
std::map<std::string, std::vector<Field>> readRecords(const std::string& text) {
  std::map<std::string, std::vector<Field>> records;
  for (std::size_t at = text.find("typedef struct"); at != std::string::npos; at = text.find("typedef struct", at + 1)) {
    std::size_t open = text.find('{', at);
    std::size_t semi = text.find(';', at);
    if (open == std::string::npos || (semi != std::string::npos && semi < open)) continue;
    std::vector<Field> fields;
    std::string field;
    int depth = 0;
    std::size_t i = open + 1;
    bool nested = false;
    for (; i < text.size(); ++i) {
      const char ch = text[i];
      if (ch == '{') {
        ++depth;
        nested = true;
      } else if (ch == '}') {
        if (depth-- == 0) break;
      } else if (ch == ';' && depth == 0) {
        Field f;
        const std::string t = trim(field);
        Param q;
        if (!nested && splitParam(t, &q)) {
          f.type = q.type;
          f.name = q.name;
          f.array = !t.empty() && t.back() == ']';
          fields.push_back(f);
        }
        field.clear();
        nested = false;
        continue;
      }
      if (depth == 0) field += ch;
    }
    std::size_t end = text.find(';', i);
    if (end == std::string::npos) break;
    const std::string name = trim(text.substr(i + 1, end - i - 1));
    const std::string tag = trim(text.substr(at + 14, open - at - 14));
    if (!name.empty()) records[name] = fields;
    if (!tag.empty()) records[tag] = fields;
  }
  return records;
}

bool isIdType(const std::string& t) { return t == "uint64_t" || t == "TvObjectId"; }

bool spare(const std::string& name) {
  for (const char* word : {"reserved", "unused", "zero", "words"})
    if (name.find(word) != std::string::npos) return true;
  return false;
}

// An id a record holds: its path from the record ("left.blockType",
// "ids[0]") and whether it stands in an array the record points to.
struct IdPath {
  std::string path;
  std::string leaf;  // the field's own name
  bool pointed = false;
};

void idPaths(const std::map<std::string, std::vector<Field>>& records, const std::string& type,
             const std::string& prefix, int depth, std::vector<IdPath>* out) {
  auto r = records.find(type);
  if (r == records.end() || depth > 3) return;
  for (const Field& f : r->second) {
    if (spare(f.name)) continue;
    std::string base = f.type;
    const bool constant = base.rfind("const ", 0) == 0;
    if (constant) base = base.substr(6);
    if (f.array && isIdType(base.substr(0, base.size() - 1))) {
      out->push_back({prefix + f.name + "[0]", f.name, false});
    } else if (!f.array && isIdType(base)) {
      out->push_back({prefix + f.name, f.name, false});
    } else if (!f.array && constant && base.back() == '*' && isIdType(trim(base.substr(0, base.size() - 1)))) {
      out->push_back({prefix + f.name, f.name, true});
    } else if (!f.array && records.count(base)) {
      idPaths(records, base, prefix + f.name + ".", depth + 1, out);
    }
  }
}

// Records passed without const whose ids the export reads: the operands the
// SFC writers take (an operand's block type), a list the export takes over.
bool readThrough(const std::string& type) {
  for (const char* t : {"SfcOperandPair", "TextualRefNode"})
    if (type == t) return true;
  return false;
}

// Where an export reads ids through a parameter (an id or a list of ids it
// points to, a record it is given by value or by pointer): the record's type
// and the paths of the ids in it; none when it reads no id through it.
bool readIds(const std::map<std::string, std::vector<Field>>& records, const Param& p, std::string* type,
             std::vector<IdPath>* paths) {
  std::string t = p.type;
  const bool constant = t.rfind("const ", 0) == 0;
  if (constant) t = t.substr(6);
  const bool pointer = !t.empty() && t.back() == '*';
  if (pointer) t = trim(t.substr(0, t.size() - 1));
  if (t.find('*') != std::string::npos || t.find('(') != std::string::npos) return false;
  if (pointer && constant && isIdType(t)) {
    *type = t;
    paths->push_back({"[0]", p.name, false});
    return true;
  }
  if (!records.count(t) || (pointer && !constant && !readThrough(t))) return false;
  *type = t;
  idPaths(records, t, "", 0, paths);
  return !paths->empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: handle_rows OUT.inc HEADER...\n";
    return 2;
  }
  std::ostringstream rows;
  std::ostringstream stale;  // the stale-id scan's rows
  std::set<std::string> seen;  // an overload's rows get a suffix
  int count = 0;
  std::vector<std::string> texts;
  std::string all;
  for (int f = 2; f < argc; ++f) {
    std::ifstream in(argv[f]);
    if (!in) {
      std::cerr << "handle_rows: cannot read " << argv[f] << "\n";
      return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    texts.push_back(withoutComments(buffer.str()));
    all += texts.back();
  }
  const std::map<std::string, std::vector<Field>> records = readRecords(all);
  int pointed = 0;  // rows of ids behind a parameter
  for (const std::string& text : texts) {
    for (std::size_t at = text.find("TALVEX_API"); at != std::string::npos; at = text.find("TALVEX_API", at + 1)) {
      std::size_t open = text.find('(', at);
      std::size_t semi = text.find(';', at);
      if (open == std::string::npos || semi == std::string::npos || semi < open) continue;
      const std::string head = trim(text.substr(at + 10, open - at - 10));  // "TvResult name"
      std::size_t nameAt = head.find_last_of(' ');
      if (nameAt == std::string::npos) continue;
      if (head.substr(0, nameAt) != "TvResult" && head.substr(0, nameAt) != "uint64_t") continue;
      const std::string name = head.substr(nameAt + 1);
      // The generator's exports answer a plain 64-bit word and take their
      // ids as 64-bit numbers and the transaction as a 16-bit t.
      const bool plain = head.substr(0, nameAt) == "uint64_t";
      // The parameters up to the matching parenthesis, split at the commas outside parentheses.
      std::vector<std::string> parts;
      std::string part;
      int depth = 0;
      std::size_t i = open + 1;
      for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '(') ++depth;
        if (c == ')' && depth-- == 0) break;
        if (c == ',' && depth == 0) {
          parts.push_back(part);
          part.clear();
        } else {
          part += c;
        }
      }
      parts.push_back(part);
      std::vector<Param> params;
      bool handle = false;
      bool ok = true;
      for (const std::string& p : parts) {
        if (trim(p) == "void" || trim(p).empty()) continue;
        Param q;
        if (!splitParam(p, &q)) {
          ok = false;
          break;
        }
        if (plain && q.type == "uint64_t") q.type = "TvObjectId";
        if (plain && q.type == "uint16_t" && q.name == "t") q.type = "TvTransaction";
        if (q.type == "TvTransaction") handle = true;
        params.push_back(q);
      }
      if (!ok) {
        std::cerr << "handle_rows: cannot read the parameters of " << name << "\n";
        return 1;
      }
      if (!handle) continue;
      std::string label = name;
      for (int n = 2; !seen.insert(label).second; ++n) label = name + "#" + std::to_string(n);
      // The wrong-handle test keeps to the exports declared with a TvResult.
      if (!plain) {
        rows << "{\"" << label << "\", [](const HandleCall& c) -> TvResult { return " << name << "(";
        for (std::size_t k = 0; k < params.size(); ++k) {
          if (k) rows << ", ";
          if (params[k].type == "TvTransaction")
            rows << "c.handle";
          else
            rows << "handleArg<" << params[k].type << ">(c, \"" << params[k].name << "\")";
        }
        rows << "); }},\n";
        ++count;
      }
      // Whether the export takes a mode (a number whose name says so): the
      // scan then also asks it with mode 0.
      bool mode = false;
      for (const Param& p : params) {
        std::string lower = p.name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.find("mode") != std::string::npos && p.type.find('*') == std::string::npos &&
            p.type != "TvObjectId" && p.type != "TvTransaction")
          mode = true;
      }
      const char* const takesMode = mode ? "true" : "false";
      for (std::size_t id = 0; id < params.size(); ++id) {
        if (params[id].type != "TvObjectId") continue;
        stale << "{\"" << label << "\", \"" << params[id].name << "\", [](const StaleCall& c) -> TvResult { return "
              << name << "(";
        for (std::size_t k = 0; k < params.size(); ++k) {
          if (k) stale << ", ";
          if (k == id)
            stale << "c.id";
          else if (params[k].type == "TvTransaction")
            stale << "TV_OWN_TRANSACTION";
          else
            stale << "staleArg<" << params[k].type << ">(c, \"" << params[k].name << "\")";
        }
        stale << "); }, " << takesMode << "},\n";
      }
      // The ids an export reads through a parameter: one row per id, the
      // row's id there, the record's other ids the world's objects by their
      // names and a count of 1.
      for (std::size_t at = 0; at < params.size(); ++at) {
        std::string type;
        std::vector<IdPath> paths;
        if (!readIds(records, params[at], &type, &paths)) continue;
        for (const IdPath& planted : paths) {
          stale << "{\"" << label << "\", \"" << params[at].name << (planted.path[0] == '[' ? "" : ".")
                << planted.path << "\", [](const StaleCall& c) -> TvResult { return " << name << "(";
          for (std::size_t k = 0; k < params.size(); ++k) {
            if (k) stale << ", ";
            if (k == at) {
              stale << "staleIn<" << params[k].type << ">(c, [](" << type << "& r, const StaleCall& s) { ";
              if (planted.path[0] == '[') {
                stale << "r = s.id; ";
              } else {
                for (const Field& f : records.at(type))
                  if (f.name == "count" && f.type == "int32_t") stale << "r.count = 1; ";
                for (const IdPath& other : paths) {
                  const std::string value = other.path == planted.path
                                                ? "s.id"
                                                : "staleObject(s, \"" + other.leaf + "\")";
                  if (other.pointed)
                    stale << "r." << other.path << " = staleList(" << value << "); ";
                  else
                    stale << "r." << other.path << " = " << value << "; ";
                }
              }
              stale << "})";
            } else if (params[k].type == "TvTransaction") {
              stale << "TV_OWN_TRANSACTION";
            } else {
              stale << "staleArg<" << params[k].type << ">(c, \"" << params[k].name << "\")";
            }
          }
          stale << "); }, " << takesMode << "},\n";
          ++pointed;
        }
      }
    }
  }
  if (pointed == 0) {
    std::cerr << "handle_rows: no id read through a parameter found\n";
    return 1;
  }
  if (count == 0) {
    std::cerr << "handle_rows: no export with a transaction handle found\n";
    return 1;
  }
  std::ofstream out(argv[1]);
  out << "// Written by handle_rows from the interface headers: do not edit.\n"
      << "#ifndef TALVEX_STALE_ROWS\n"
      << rows.str() << "#else\n"
      << stale.str() << "#endif\n";
  return out ? 0 : 1;
}
