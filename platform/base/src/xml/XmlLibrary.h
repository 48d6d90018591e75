#pragma once
// expat and libxml2, each opened when base first needs it rather than at every program's start:
// a program that reads a book reaches its first byte before either is mapped. XML is read with
// expat (small, and it links nothing else); libxml2, which links ICU, reads HTML and the XML
// documents in encodings expat does not know. The libxml2 headers are read here, before the names below are redirected:
// every source of base that uses libxml2 includes this file first. A name missing from the list is a link error of the
// reading tools (base links no libxml2), never a silent direct call.
// Debian's expat is built with DTD support: its entity bounds are declared only then.
#define XML_DTD 1
#include <expat.h>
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

#define BASE_EXPAT_FUNCTIONS(X)                               \
  X(XML_ErrorString)                                          \
  X(XML_GetCurrentLineNumber)                                 \
  X(XML_GetErrorCode)                                         \
  X(XML_Parse)                                                \
  X(XML_ParserCreate)                                         \
  X(XML_ParserFree)                                           \
  X(XML_SetBillionLaughsAttackProtectionActivationThreshold)  \
  X(XML_SetBillionLaughsAttackProtectionMaximumAmplification) \
  X(XML_SetCharacterDataHandler)                              \
  X(XML_SetElementHandler)                                    \
  X(XML_SetUserData)                                          \
  X(XML_StopParser)

namespace base::detail {

#define BASE_EXPAT_POINTER(function) decltype(&::function) fn_##function = nullptr;
struct ExpatFunctions {
  BASE_EXPAT_FUNCTIONS(BASE_EXPAT_POINTER)
};
#undef BASE_EXPAT_POINTER

// Opens expat on the first call (from any thread) and binds every name, as xmlFunctions does.
const ExpatFunctions& expatFunctions();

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
#define XML_ErrorString (::base::detail::expatFunctions().fn_XML_ErrorString)
#define XML_GetCurrentLineNumber (::base::detail::expatFunctions().fn_XML_GetCurrentLineNumber)
#define XML_GetErrorCode (::base::detail::expatFunctions().fn_XML_GetErrorCode)
#define XML_Parse (::base::detail::expatFunctions().fn_XML_Parse)
#define XML_ParserCreate (::base::detail::expatFunctions().fn_XML_ParserCreate)
#define XML_ParserFree (::base::detail::expatFunctions().fn_XML_ParserFree)
#define XML_SetBillionLaughsAttackProtectionActivationThreshold \
  (::base::detail::expatFunctions().fn_XML_SetBillionLaughsAttackProtectionActivationThreshold)
#define XML_SetBillionLaughsAttackProtectionMaximumAmplification \
  (::base::detail::expatFunctions().fn_XML_SetBillionLaughsAttackProtectionMaximumAmplification)
#define XML_SetCharacterDataHandler (::base::detail::expatFunctions().fn_XML_SetCharacterDataHandler)
#define XML_SetElementHandler (::base::detail::expatFunctions().fn_XML_SetElementHandler)
#define XML_SetUserData (::base::detail::expatFunctions().fn_XML_SetUserData)
#define XML_StopParser (::base::detail::expatFunctions().fn_XML_StopParser)
