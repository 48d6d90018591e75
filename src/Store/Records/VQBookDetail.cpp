/*
 * Reads and writes the detail record by layering its keys over the summary's. The summary's part
 * is filled or emitted first, then the detail's own keys, and downloadURL builds the file's
 * address from the book id.
 */
#include "Store/Records/VQBookDetail.h"

#include "Utilites/ToolUtility.h"

void VQBookDetail::initWithDictionary(const Json& dict) {
  VQBook::initWithDictionary(dict);
  readString(dict, "gmt_create", bookCreateTime_);
  readString(dict, "gmt_modified", bookModifyTime_);
  readInt(dict, "publish_status", bookPublishStatus_);
  readInt(dict, "creator", bookCreator_);
  readInt(dict, "book_attach_id", bookAttachID_);
  readInt(dict, "cover_attach_id", bookCoverAttachID_);
  readString(dict, "rate", bookRate_);
  readInt(dict, "category", bookCategory_);
  readString(dict, "tags", bookTags_);
  readInt(dict, "download_count", downloadCount_);
  // "filesize" is read only when it holds a JSON number, so a text or null value leaves bookSize_
  // at 0 or at its earlier value.
  if (dict.is_object()) {
    if (auto it = dict.find("filesize"); it != dict.end() && it->is_number()) readUInt64(dict, "filesize", bookSize_);
  }
  readString(dict, "format", format_);
}

std::optional<JWBaseDataObject::Json> VQBookDetail::proxyForJson() const {
  // Starting from the summary's object puts every summary key next to the detail keys in one
  // object.
  Json out = *VQBook::proxyForJson();
  out["gmt_create"] = bookCreateTime_;
  out["gmt_modified"] = bookModifyTime_;
  out["publish_status"] = bookPublishStatus_;
  out["creator"] = bookCreator_;
  out["book_attach_id"] = bookAttachID_;
  out["cover_attach_id"] = bookCoverAttachID_;
  out["rate"] = bookRate_;
  out["category"] = bookCategory_;
  out["tags"] = bookTags_;
  out["download_count"] = downloadCount_;
  out["filesize"] = bookSize_;
  out["format"] = format_;
  return out;
}

std::string VQBookDetail::downloadURL() const {
  return ToolUtility::makerApiBase() + "/download/book/" + std::to_string(bookID());
}
