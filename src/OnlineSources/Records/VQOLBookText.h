#pragma once
// The text of one chapter of a maker-server book; its sourceURL is the chapter's chapterURL.
#include "OnlineSources/Records/ZSBookText.h"

class VQOLBookText : public ZSBookText {};
