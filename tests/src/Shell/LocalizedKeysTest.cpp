// Every text the code looks up in the strings table has an entry in Resources/Localizable.json:
// a missing key shows as the key itself, in English. The check reads the sources: calls of
// `localizedString` and of the helpers that pass one of their parameters on to it (found the
// same way, as often as needed), with the key written out, named by a `k...` constant, or held
// in a local variable set from literals.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <base/Files.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text without comments; string and character literals kept whole.
std::string withoutComments(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    if (in.compare(i, 2, "//") == 0) {
      while (i < in.size() && in[i] != '\n') ++i;
    } else if (in.compare(i, 2, "/*") == 0) {
      auto end = in.find("*/", i + 2);
      i = end == std::string::npos ? in.size() : end + 2;
      out += ' ';
    } else if (in.compare(i, 3, "R\"(") == 0) {
      auto end = in.find(")\"", i + 3);
      end = end == std::string::npos ? in.size() : end + 2;
      out += "\"\"";  // a raw literal is never a key here
      i = end;
    } else if (in[i] == '"' || in[i] == '\'') {
      const char quote = in[i];
      size_t j = i + 1;
      while (j < in.size() && in[j] != quote) j += in[j] == '\\' ? 2 : 1;
      out.append(in, i, j + 1 - i);
      i = j + 1;
    } else {
      out += in[i++];
    }
  }
  return out;
}

std::vector<std::string> literalsIn(const std::string& expr) {
  std::vector<std::string> out;
  for (size_t i = 0; i < expr.size(); ++i) {
    if (expr[i] != '"') continue;
    size_t j = i + 1;
    std::string text;  // as the program sees it: \" and \\ stand for one character
    while (j < expr.size() && expr[j] != '"') {
      if (expr[j] == '\\' && j + 1 < expr.size() && (expr[j + 1] == '"' || expr[j + 1] == '\\')) ++j;
      text += expr[j++];
    }
    out.push_back(text);
    i = j;
  }
  return out;
}

// The name of a parameter the expression reads as a whole ("key") or by index ("keys[i]").
std::string parameterNamed(const std::string& expr) {
  size_t e = 0;
  while (e < expr.size() && isWordChar(expr[e])) ++e;
  if (e == 0 || std::isdigit(static_cast<unsigned char>(expr[0]))) return {};
  if (e == expr.size()) return expr;
  if (expr[e] == '[' && expr.back() == ']' && expr.find(']') == expr.size() - 1) return expr.substr(0, e);
  return {};
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\n");
  auto e = s.find_last_not_of(" \t\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> identifiersIn(const std::string& expr) {
  std::vector<std::string> out;
  const std::string plain = [&] {
    std::string p = expr;
    for (size_t i = 0; i < p.size(); ++i) {
      if (p[i] != '"') continue;
      size_t j = i + 1;
      while (j < p.size() && p[j] != '"') j += p[j] == '\\' ? 2 : 1;
      for (size_t k = i; k <= j && k < p.size(); ++k) p[k] = ' ';
      i = j;
    }
    return p;
  }();
  for (size_t i = 0; i < plain.size(); ++i) {
    if (!isWordChar(plain[i]) || (i > 0 && isWordChar(plain[i - 1]))) continue;
    size_t e = i;
    while (e < plain.size() && isWordChar(plain[e])) ++e;
    if (!std::isdigit(static_cast<unsigned char>(plain[i]))) out.push_back(plain.substr(i, e - i));
    i = e;
  }
  return out;
}

// The arguments of the call whose "(" ends just before `open`; empty when unbalanced.
std::vector<std::string> argumentsAt(const std::string& t, size_t open) {
  std::vector<std::string> args;
  int depth = 1;
  size_t start = open;
  for (size_t j = open; j < t.size(); ++j) {
    const char c = t[j];
    if (c == '"' || c == '\'') {
      ++j;
      while (j < t.size() && t[j] != c) j += t[j] == '\\' ? 2 : 1;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) {
        args.push_back(trim(t.substr(start, j - start)));
        return args;
      }
    } else if (c == ',' && depth == 1) {
      args.push_back(trim(t.substr(start, j - start)));
      start = j + 1;
    }
  }
  return {};
}

struct Signature {
  size_t pos;
  std::string name;
  std::vector<std::string> params;
};

// Function definitions: `name(params) [const] [override] {`.
std::vector<Signature> signaturesOf(const std::string& t) {
  std::vector<Signature> out;
  for (size_t brace = t.find('{'); brace != std::string::npos; brace = t.find('{', brace + 1)) {
    size_t j = brace;
    auto skipSpace = [&] {
      while (j > 0 && std::isspace(static_cast<unsigned char>(t[j - 1]))) --j;
    };
    skipSpace();
    for (const char* word : {"override", "const"}) {
      const size_t n = std::char_traits<char>::length(word);
      if (j >= n && t.compare(j - n, n, word) == 0) {
        j -= n;
        skipSpace();
      }
    }
    if (j == 0 || t[j - 1] != ')') continue;
    const size_t close = j - 1;
    const size_t open = t.rfind('(', close);
    if (open == std::string::npos || t.find(')', open) != close) continue;
    size_t e = open;
    while (e > 0 && std::isspace(static_cast<unsigned char>(t[e - 1]))) --e;
    size_t b = e;
    while (b > 0 && isWordChar(t[b - 1])) --b;
    if (b == e) continue;
    Signature s{b, t.substr(b, e - b), {}};
    if (s.name == "if" || s.name == "for" || s.name == "while" || s.name == "switch" || s.name == "catch") continue;
    for (auto& p : argumentsAt(t, open + 1)) s.params.push_back(p);
    out.push_back(std::move(s));
  }
  return out;
}

struct SourceFile {
  fs::path path;
  std::string text;
  std::vector<Signature> signatures;
  // The function definition around `pos` (the nearest before it).
  const Signature* enclosing(size_t pos) const {
    const Signature* best = nullptr;
    for (const auto& s : signatures) {
      if (s.pos < pos) best = &s;
    }
    return best;
  }
};

// The literals of the last assignment to `name` (optionally subscripted: "kTexts[][2] = {...}")
// before `before` in the file, or of its first one when none comes before; with `depth` left,
// the names that assignment reads are followed too.
std::vector<std::string> assignedLiterals(const SourceFile& f, const std::string& name, size_t before, int depth) {
  const std::string& t = f.text;
  size_t chosen = std::string::npos;
  for (size_t at = t.find(name); at != std::string::npos; at = t.find(name, at + 1)) {
    if ((at > 0 && isWordChar(t[at - 1])) || isWordChar(t[at + name.size()])) continue;
    size_t k = t.find_first_not_of(" \t\n", at + name.size());
    while (k != std::string::npos && t[k] == '[') {
      const size_t close = t.find(']', k);
      if (close == std::string::npos) break;
      k = t.find_first_not_of(" \t\n", close + 1);
    }
    if (k == std::string::npos || t[k] != '=' || t[k + 1] == '=') continue;
    if (at < before || chosen == std::string::npos) chosen = k + 1;
    if (at > before) break;
  }
  if (chosen == std::string::npos) return {};
  const std::string expr = t.substr(chosen, t.find(';', chosen) - chosen);
  auto lits = literalsIn(expr);
  if (depth > 0) {
    for (const auto& other : identifiersIn(expr)) {
      if (other == name) continue;
      for (auto& l : assignedLiterals(f, other, before, depth - 1)) lits.push_back(l);
    }
  }
  return lits;
}

// The index of the string parameter named `name`, or -1.
int parameterIndex(const Signature& s, const std::string& name) {
  for (size_t i = 0; i < s.params.size(); ++i) {
    const auto& p = s.params[i];
    if (p.size() > name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0 &&
        !isWordChar(p[p.size() - name.size() - 1]) &&
        (p.find("string") != std::string::npos || p.find("char") != std::string::npos))
      return static_cast<int>(i);
  }
  return -1;
}

struct KeyScan {
  std::vector<SourceFile> files;
  std::map<std::string, size_t> lookups{{"localizedString", 0}};  // function -> key argument
  std::map<std::string, std::set<std::string>> localTo;           // helper -> the only files it looks up in
  std::map<std::string, std::string> constants;                   // kName -> literal
  std::map<std::string, std::string> keys;                        // key -> first file using it
  std::vector<std::string> unresolved;

  template <class Fn>
  void forEachCall(const SourceFile& f, Fn&& fn) const {
    const auto& t = f.text;
    for (size_t i = 0; i < t.size(); ++i) {
      if (!isWordChar(t[i]) || (i > 0 && isWordChar(t[i - 1]))) continue;
      size_t e = i;
      while (e < t.size() && isWordChar(t[e])) ++e;
      auto it = lookups.find(t.substr(i, e - i));
      if (it != lookups.end()) {
        // A helper of one source file (no header declares it) looks up only in that file.
        auto local = localTo.find(it->first);
        if (local != localTo.end() && !local->second.count(f.path.string())) it = lookups.end();
      }
      size_t k = e;
      while (k < t.size() && std::isspace(static_cast<unsigned char>(t[k]))) ++k;
      if (it != lookups.end() && k < t.size() && t[k] == '(') {
        auto args = argumentsAt(t, k + 1);
        if (it->second < args.size()) fn(i, args[it->second]);
      }
      i = e;
    }
  }

  // Whether a header declares a function of that name.
  bool declaredInAHeader(const std::string& name) const {
    for (const auto& f : files) {
      if (f.path.extension() != ".h") continue;
      for (size_t i = f.text.find(name); i != std::string::npos; i = f.text.find(name, i + 1)) {
        const size_t e = i + name.size();
        if ((i > 0 && isWordChar(f.text[i - 1])) || (e < f.text.size() && isWordChar(f.text[e]))) continue;
        if (f.text.find_first_not_of(" \t\n", e) != std::string::npos &&
            f.text[f.text.find_first_not_of(" \t\n", e)] == '(')
          return true;
      }
    }
    return false;
  }

  void read(const fs::path& root) {
    for (const char* top : {"src", "platform", "app", "tools"}) {
      for (auto& entry : fs::recursive_directory_iterator(root / top)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        SourceFile f{entry.path(), withoutComments(base::readFile(entry.path()).value_or("")), {}};
        f.signatures = signaturesOf(f.text);
        files.push_back(std::move(f));
      }
    }
    for (const auto& f : files) {
      const auto& t = f.text;
      for (size_t i = t.find('k'); i != std::string::npos; i = t.find('k', i + 1)) {
        if ((i > 0 && isWordChar(t[i - 1])) || i + 1 >= t.size() || !std::isupper(static_cast<unsigned char>(t[i + 1])))
          continue;
        size_t e = i;
        while (e < t.size() && isWordChar(t[e])) ++e;
        size_t k = t.find_first_not_of(" \t\n", e);
        if (k == std::string::npos || t[k] != '=' || t.compare(k, 2, "==") == 0) continue;
        k = t.find_first_not_of(" \t\n", k + 1);
        if (k == std::string::npos || t[k] != '"') continue;
        auto lits = literalsIn(t.substr(k, t.find('"', k + 1) - k + 1));
        if (!lits.empty()) constants.emplace(t.substr(i, e - i), lits.front());
      }
    }
    // Helpers that hand a parameter to a lookup are lookups too.
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& f : files) {
        std::vector<std::tuple<std::string, size_t, bool>> found;
        forEachCall(f, [&](size_t pos, const std::string& arg) {
          const std::string param = parameterNamed(arg);
          if (param.empty() || constants.count(param)) return;
          if (auto* s = f.enclosing(pos); s && parameterIndex(*s, param) >= 0) {
            // `Class::name(`: a member defined in a source file serves its own class's file.
            const bool member = s->pos >= 2 && f.text.compare(s->pos - 2, 2, "::") == 0;
            found.emplace_back(s->name, static_cast<size_t>(parameterIndex(*s, param)), member);
          }
        });
        for (auto& [name, index, member] : found) {
          const bool inHeader = f.path.extension() == ".h" || (!member && declaredInAHeader(name));
          auto local = localTo.find(name);
          if (!lookups.count(name)) {
            lookups.emplace(name, index);
            if (!inHeader) localTo[name].insert(f.path.string());
            grew = true;
          } else if (local != localTo.end()) {
            if (inHeader) {
              localTo.erase(local);
              grew = true;
            } else {
              grew |= local->second.insert(f.path.string()).second;
            }
          }
        }
      }
    }
    for (const auto& f : files) {
      forEachCall(f, [&](size_t pos, const std::string& arg) {
        if (arg.rfind("const ", 0) == 0 || arg.rfind("std::string", 0) == 0 || arg.rfind("char", 0) == 0)
          return;  // a declaration, not a call
        auto lits = literalsIn(arg);
        for (size_t i = 0; i < arg.size(); ++i) {
          if (!isWordChar(arg[i]) || (i > 0 && isWordChar(arg[i - 1]))) continue;
          size_t e = i;
          while (e < arg.size() && isWordChar(arg[e])) ++e;
          if (auto c = constants.find(arg.substr(i, e - i)); c != constants.end()) lits.push_back(c->second);
          i = e;
        }
        if (lits.empty()) {
          if (auto* s = f.enclosing(pos);
              s && !parameterNamed(arg).empty() && parameterIndex(*s, parameterNamed(arg)) >= 0)
            return;  // a helper's parameter: its callers name the keys
          // A variable (or an element of one): the literals of its last assignment before the
          // call, following the names that assignment reads once more ("texts = kTexts[i]").
          for (const auto& name : identifiersIn(arg)) {
            for (auto& l : assignedLiterals(f, name, pos, 1)) lits.push_back(l);
          }
        }
        if (lits.empty()) unresolved.push_back(f.path.string() + ": " + arg);
        for (auto& l : lits)
          if (!l.empty()) keys.emplace(l, f.path.string());  // an empty text is looked up by nobody
      });
    }
  }
};

TEST(LocalizedKeys, EveryKeyTheCodeLooksUpHasAnEntry) {
  const fs::path root = PELMARO_SOURCE_DIR;
  auto table = nlohmann::json::parse(base::readFile(root / "Resources/Localizable.json").value_or(""), nullptr, false);
  ASSERT_TRUE(table.is_object()) << "Resources/Localizable.json is not a JSON object";
  KeyScan scan;
  scan.read(root);
  // The scan finds what it must: the table's own lookups, the helpers and the indirect keys.
  for (const char* helper : {"storeLocalized", "localized", "makeTab", "editorButton"})
    EXPECT_TRUE(scan.lookups.count(helper)) << helper;
  for (const char* key : {"Cancel", "Swap all", "Chapter", "Pull to add mark", "Release to remove mark"})
    EXPECT_TRUE(scan.keys.count(key)) << key;
  for (const auto& lookup : scan.unresolved) ADD_FAILURE() << "a lookup whose key the scan cannot read: " << lookup;
  for (const auto& [key, file] : scan.keys) {
    auto entry = table.find(key);
    if (entry == table.end()) {
      ADD_FAILURE() << "\"" << key << "\" (" << file << ") has no entry in Resources/Localizable.json";
      continue;
    }
    EXPECT_TRUE(entry->is_string() && !entry->get<std::string>().empty()) << key;
  }
}

}  // namespace
