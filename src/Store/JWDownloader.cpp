#include "Store/JWDownloader.h"

#include "Utilites/ToolUtility.h"
#include "base/Files.h"

void JWDownloader::prepareDownloadDirectory() {
  const std::string root = ToolUtility::libraryDirectory();
  const std::string downloading = root + "/Downloading";
  if (base::fileExists(downloading)) base::removeTree(downloading, root);
  base::createDirectories(root + "/Downloads");
  base::createDirectories(downloading);
}
