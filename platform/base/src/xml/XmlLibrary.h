#pragma once
// libxml2, opened when base first parses XML or HTML rather than at every program's start: a
// program that reads a book reaches its first byte before libxml2 (and the ICU it links) is
// mapped. The libxml2 headers are read here, before the names below are redirected: every source
// of base that uses libxml2 includes this file first. A name missing from the list is a link
// error of the reading tools (base links no libxml2), never a silent direct call.
#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#define BASE_XML_FUNCTIONS(X) \
  X(htmlReadMemory)           \
  X(xmlCreatePushParserCtxt)  \
  X(xmlCtxtGetLastError)      \
  X(xmlCtxtUseOptions)        \
  X(xmlDocGetRootElement)     \
  X(xmlFreeDoc)               \
  X(xmlFreeParserCtxt)        \
  X(xmlInitParser)            \
  X(xmlNodeGetContent)        \
  X(xmlParseChunk)            \
  X(xmlReadMemory)            \
  X(xmlSAX2GetEntity)         \
  X(xmlStopParser)

namespace base::detail {

// Pointers to the functions, each named after its function with "fn_" before it, and to the
// library's deallocator (a variable of the library's, xmlFree).
#define BASE_XML_POINTER(function) decltype(&::function) fn_##function = nullptr;
struct XmlFunctions {
  BASE_XML_FUNCTIONS(BASE_XML_POINTER)
  xmlFreeFunc* var_xmlFree = nullptr;
};
#undef BASE_XML_POINTER

// Opens the library on the first call (from any thread) and binds every name; a name that
// cannot be found ends the program with a message, as the dynamic loader did when libxml2 was
// linked.
const XmlFunctions& xmlFunctions();

}  // namespace base::detail

// From here on, base's calls go through the pointers.
#define htmlReadMemory (::base::detail::xmlFunctions().fn_htmlReadMemory)
#define xmlCreatePushParserCtxt (::base::detail::xmlFunctions().fn_xmlCreatePushParserCtxt)
#define xmlCtxtGetLastError (::base::detail::xmlFunctions().fn_xmlCtxtGetLastError)
#define xmlCtxtUseOptions (::base::detail::xmlFunctions().fn_xmlCtxtUseOptions)
#define xmlDocGetRootElement (::base::detail::xmlFunctions().fn_xmlDocGetRootElement)
#define xmlFreeDoc (::base::detail::xmlFunctions().fn_xmlFreeDoc)
#define xmlFreeParserCtxt (::base::detail::xmlFunctions().fn_xmlFreeParserCtxt)
#define xmlInitParser (::base::detail::xmlFunctions().fn_xmlInitParser)
#define xmlNodeGetContent (::base::detail::xmlFunctions().fn_xmlNodeGetContent)
#define xmlParseChunk (::base::detail::xmlFunctions().fn_xmlParseChunk)
#define xmlReadMemory (::base::detail::xmlFunctions().fn_xmlReadMemory)
#define xmlSAX2GetEntity (::base::detail::xmlFunctions().fn_xmlSAX2GetEntity)
#define xmlStopParser (::base::detail::xmlFunctions().fn_xmlStopParser)
#define xmlFree (*::base::detail::xmlFunctions().var_xmlFree)
