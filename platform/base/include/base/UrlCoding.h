#pragma once
// Percent coding of texts for URLs.
#include <optional>
#include <string>
#include <string_view>

#include "base/TextCodec.h"

namespace base {

// Percent-encodes every byte of the UTF-8 text except ASCII letters, digits and "-", "_", ".",
// "~": blanks, non-ASCII characters, "%" and all of "!*'();:@&=+$,/?#[]" become %XX (upper-case
// hex). An already encoded text is encoded again ("%20" -> "%2520"). For query values and path
// segments.
std::string urlEncode(std::string_view utf8);

// Decodes every %XX escape; "+" stays "+". nullopt when an escape is malformed ("%", "%4",
// "%zz") or the decoded bytes are not valid UTF-8.
std::optional<std::string> urlDecode(std::string_view text);

// Escapes a whole URL text for a request line: the text is converted to `encoding` (GB 18030
// for the download addresses) and every byte that may not stand in a URL is written as %XX:
// bytes outside ASCII, controls, blank and any of "\"%<>[\\]^`{|}". The URL's own
// punctuation (":/?#@!$&'()*+,;=" and "-_.~") is kept. "%" is escaped too, so an address that
// is already escaped gets escaped a second time. nullopt when the text cannot be encoded.
std::optional<std::string> percentEscapeUrl(std::string_view utf8, TextEncoding encoding = TextEncoding::Utf8);

// Decodes %XX escapes and reads the bytes in `encoding`; nullopt on a malformed escape or
// bytes that are not valid in that encoding.
std::optional<std::string> percentUnescape(std::string_view text, TextEncoding encoding = TextEncoding::Utf8);

}  // namespace base
