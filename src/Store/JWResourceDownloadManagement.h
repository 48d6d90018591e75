#pragma once
// The font download manager, a kind of book-file download manager with its own destination
// folder "ReadCore/TTFFont" (the reader's user fonts). So far only the folder preparation.
#include "Store/JWDownloader.h"

class JWResourceDownloadManagement : public JWDownloader {
 public:
  // Creates the data folder's "ReadCore/TTFFont" with its parents when missing.
  static void prepareDownloadDirectory();
};
