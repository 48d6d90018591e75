/*
 * Resolves the libxml2 and expat functions that base calls, on first use, through function-local
 * statics that run once even when several threads call them together. Each function tries every
 * name in its list before it checks the outcome, and ends the program through endForMissingLibrary
 * if any name is missing. The library handle is static, so it stays loaded for the life of the
 * process.
 */
#include "xml/XmlLibrary.h"

#include <cstdio>
#include <cstdlib>

#include "base/LoadedLibrary.h"
#include "base/Log.h"

namespace base::detail {

const XmlFunctions& xmlFunctions() {
  static const XmlFunctions functions = [] {
    static const LoadedLibrary library("libxml2.so.2", "xml");
    XmlFunctions f;
    bool bound = true;
// bind is called before the &&, so every name is tried even after an earlier one has failed.
#define BASE_XML_BIND(function) bound = library.bind(#function, f.fn_##function) && bound;
    BASE_XML_FUNCTIONS(BASE_XML_BIND)
#undef BASE_XML_BIND
    bound = library.bind("xmlFree", f.var_xmlFree) && bound;
    if (!bound) endForMissingLibrary("xml", "libxml2");
    return f;
  }();
  return functions;
}

const ExpatFunctions& expatFunctions() {
  static const ExpatFunctions functions = [] {
    static const LoadedLibrary library("libexpat.so.1", "xml");
    ExpatFunctions f;
    bool bound = true;
#define BASE_EXPAT_BIND(function) bound = library.bind(#function, f.fn_##function) && bound;
    BASE_EXPAT_FUNCTIONS(BASE_EXPAT_BIND)
#undef BASE_EXPAT_BIND
    if (!bound) endForMissingLibrary("xml", "expat");
    return f;
  }();
  return functions;
}

}  // namespace base::detail
