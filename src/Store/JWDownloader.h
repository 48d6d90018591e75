#pragma once
// The book-file download manager. So far only the preparation of its folders at start-up.
class JWDownloader {
 public:
  // Deletes the data folder's "Downloading" with its contents (unfinished transfers), then
  // creates "Downloads" and "Downloading" when missing.
  static void prepareDownloadDirectory();
};
