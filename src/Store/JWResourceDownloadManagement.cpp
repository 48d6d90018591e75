#include "Store/JWResourceDownloadManagement.h"

#include "Utilites/ToolUtility.h"
#include "base/Files.h"

void JWResourceDownloadManagement::prepareDownloadDirectory() {
  base::createDirectories(ToolUtility::libraryDirectory() + "/ReadCore/TTFFont");
}
