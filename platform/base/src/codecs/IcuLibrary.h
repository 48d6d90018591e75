#pragma once
// ICU, opened when base first converts text or formats a date rather than at every program's
// start: a program that reads a book reaches its first byte before ICU is mapped. The ICU headers
// are read here, before the names below are redirected: every source of base that uses ICU
// includes this file first (and no other ICU header). A name missing from the list is a link
// error of the reading tools (base links no ICU library), never a silent direct call.
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/uversion.h>

// X(library, function): ICU's versioned names ("ucnv_open_72") are what its headers make of these.
#define BASE_ICU_FUNCTIONS(X)      \
  X(Uc, ucnv_open)                 \
  X(Uc, ucnv_close)                \
  X(Uc, ucnv_setToUCallBack)       \
  X(Uc, ucnv_setFromUCallBack)     \
  X(Uc, ucnv_setFallback)          \
  X(Uc, ucnv_reset)                \
  X(Uc, ucnv_toUnicode)            \
  X(Uc, ucnv_fromUnicode)          \
  X(Uc, ucnv_getInvalidChars)      \
  X(Uc, ucnv_getInvalidUChars)     \
  X(Uc, ucnv_cbToUWriteUChars)     \
  X(Uc, UCNV_TO_U_CALLBACK_STOP)   \
  X(Uc, UCNV_FROM_U_CALLBACK_STOP) \
  X(Uc, uloc_getName)              \
  X(I18n, udat_open)               \
  X(I18n, udat_close)              \
  X(I18n, udat_format)             \
  X(I18n, udat_getSymbols)

#define BASE_ICU_TEXT(x) #x
#define BASE_ICU_NAME_TEXT(x) BASE_ICU_TEXT(x)

namespace base::detail {

// Pointers to the functions, each named after its function with "fn_" before it, and the
// functions' names in the library (read here, while ICU's own renaming stands).
#define BASE_ICU_POINTER(library, function) decltype(&::function) fn_##function = nullptr;
struct IcuFunctions {
  BASE_ICU_FUNCTIONS(BASE_ICU_POINTER)
};
#undef BASE_ICU_POINTER
#define BASE_ICU_INDEX(library, function) kIcu_##function,
enum IcuFunctionIndex { BASE_ICU_FUNCTIONS(BASE_ICU_INDEX) };
#undef BASE_ICU_INDEX
#define BASE_ICU_SYMBOL(library, function) BASE_ICU_NAME_TEXT(function),
inline constexpr const char* kIcuSymbols[] = {BASE_ICU_FUNCTIONS(BASE_ICU_SYMBOL)};
#undef BASE_ICU_SYMBOL
inline constexpr int kIcuMajorVersion = U_ICU_VERSION_MAJOR_NUM;

// Opens the libraries on the first call (from any thread) and binds every function; a library
// or a function that cannot be found ends the program with a message, as the dynamic loader did
// when ICU was linked.
const IcuFunctions& icuFunctions();

}  // namespace base::detail

// From here on, base's calls go through the pointers.
#undef ucnv_open
#define ucnv_open (::base::detail::icuFunctions().fn_ucnv_open)
#undef ucnv_close
#define ucnv_close (::base::detail::icuFunctions().fn_ucnv_close)
#undef ucnv_setToUCallBack
#define ucnv_setToUCallBack (::base::detail::icuFunctions().fn_ucnv_setToUCallBack)
#undef ucnv_setFromUCallBack
#define ucnv_setFromUCallBack (::base::detail::icuFunctions().fn_ucnv_setFromUCallBack)
#undef ucnv_setFallback
#define ucnv_setFallback (::base::detail::icuFunctions().fn_ucnv_setFallback)
#undef ucnv_reset
#define ucnv_reset (::base::detail::icuFunctions().fn_ucnv_reset)
#undef ucnv_toUnicode
#define ucnv_toUnicode (::base::detail::icuFunctions().fn_ucnv_toUnicode)
#undef ucnv_fromUnicode
#define ucnv_fromUnicode (::base::detail::icuFunctions().fn_ucnv_fromUnicode)
#undef ucnv_getInvalidChars
#define ucnv_getInvalidChars (::base::detail::icuFunctions().fn_ucnv_getInvalidChars)
#undef ucnv_getInvalidUChars
#define ucnv_getInvalidUChars (::base::detail::icuFunctions().fn_ucnv_getInvalidUChars)
#undef ucnv_cbToUWriteUChars
#define ucnv_cbToUWriteUChars (::base::detail::icuFunctions().fn_ucnv_cbToUWriteUChars)
#undef UCNV_TO_U_CALLBACK_STOP
#define UCNV_TO_U_CALLBACK_STOP (::base::detail::icuFunctions().fn_UCNV_TO_U_CALLBACK_STOP)
#undef UCNV_FROM_U_CALLBACK_STOP
#define UCNV_FROM_U_CALLBACK_STOP (::base::detail::icuFunctions().fn_UCNV_FROM_U_CALLBACK_STOP)
#undef uloc_getName
#define uloc_getName (::base::detail::icuFunctions().fn_uloc_getName)
#undef udat_open
#define udat_open (::base::detail::icuFunctions().fn_udat_open)
#undef udat_close
#define udat_close (::base::detail::icuFunctions().fn_udat_close)
#undef udat_format
#define udat_format (::base::detail::icuFunctions().fn_udat_format)
#undef udat_getSymbols
#define udat_getSymbols (::base::detail::icuFunctions().fn_udat_getSymbols)
