#pragma once
// The kind of a book, fixed when the reader opens it. It chooses the reader's window (sections,
// blocks or none) and the line breaker's title rule.
enum class JWBookKind : int {
  Text = 0,    // a path ending in ".txt", or with no known ending
  Umd = 1,     // ".umd": no parser, opens with no text
  Epub = 2,    // ".epub"
  Online = 3,  // the book record says so, whatever the path
};
