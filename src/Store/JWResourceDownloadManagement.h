#pragma once
// The font download manager: a book-file download manager with its own shared instance, queue
// and lists, whose destination is the reader's user-font folder "ReadCore/TTFFont" of the data
// folder. A finished font is recorded with the user-font register (JWFontManager); fonts are
// not written to "downloaded.json" and never touch the library. Requests carry the resource
// ("res") and the file name ("resName"); a redirect is followed with the same request, so the
// font keeps its file name and record. Only the font formats ttf, otf and ttc are downloaded.
#include <memory>
#include <string>

#include "Store/JWDownloader.h"

class VQResource;

class JWResourceDownloadManagement : public JWDownloader {
 public:
  // The shared font manager (spelled so), distinct from JWDownloader's.
  static JWResourceDownloadManagement& donwloader();
  static std::shared_ptr<JWResourceDownloadManagement> sharedDonwloader();
  // Creates the data folder's "ReadCore/TTFFont" with its parents when missing.
  static void prepareDownloadDirectory();
  static std::string fontDirectory();
  // The font format named by the text after the last ".", lower-cased: "ttf", "otf" or "ttc".
  static std::optional<std::string> fontFormatInString(const std::string& text);

  // Starts or queues the download of the resource into `fileName` (the font page names it
  // "<extInfo>.<ext>"). Refused with an alert titled "Pelmaro" (false, nothing started) without
  // a resource or address, for a name that gives no safe file name, or for a format other
  // than ttf, otf, ttc.
  bool downloadResourceWithResource(const std::shared_ptr<VQResource>& resource, const std::string& fileName);
  // Whether the file name lies in "ReadCore/TTFFont" (a file).
  bool isFileDownloaded(const std::string& fileName) override;
  // The first request whose resource has that address, or null.
  RequestPtr requestWithURL(const std::string& url) const;
  // Sets the resource's "resourcePath" to the installed file and records it with the font
  // register (which keeps the first record of a family).
  void addFinishedRes(const std::shared_ptr<VQResource>& resource, const std::string& fileName);

  RequestPtr createHTTPRequestWithResource(const std::shared_ptr<VQResource>& resource, const std::string& resName);
  RequestPtr rebuildRequest(const net::HttpRequest& old, const std::string& url, bool escape) override;

  void requestFinished(net::HttpRequest& request) override;
  void requestWillRedirect(net::HttpRequest& request, const std::string& newUrl) override;

 protected:
  std::string destinationPathFor(const std::string& fileName) const override;
  std::string fileNameOfRequest(const net::HttpRequest& request) const override;
  // A font file the font register already records stays when a new download of it fails.
  bool destinationInUse(const std::string& fileName) const override;

 private:
  RequestPtr createRequest(const std::string& url, const std::shared_ptr<VQResource>& resource,
                           const std::string& resName);
};
