#pragma once
// Which of the reader's three pages: the page before the one shown, the page shown, the page
// after it.
#include <cstdint>

enum class PageType : int64_t { Prev = 1, Current = 2, Next = 3 };
