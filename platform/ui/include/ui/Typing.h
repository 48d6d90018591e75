#pragma once
// Typing as a keyboard would, for the hosts and the test harness.
#include <string>

namespace ui {

// Types `text` into the first responder: each run of characters arrives through insertText,
// each '\b' as deleteBackward. False when nothing is first responder.
bool typeIntoFirstResponder(const std::string& text);

}  // namespace ui
