/*
 * A GET of an image URL that carries no arguments at all; it is made only through create.
 */
#include "Utilites/Network/VQImageDownloadRequest.h"

VQImageDownloadRequest::VQImageDownloadRequest(std::string urlString) : VQBaseRequest(std::move(urlString)) {
  // The tables are cleared after the base constructor has filled them, which removes "format" and
  // every common argument.
  getArguments().clear();
  postArguments().clear();
}

std::shared_ptr<VQImageDownloadRequest> VQImageDownloadRequest::create(std::string urlString) {
  return std::shared_ptr<VQImageDownloadRequest>(new VQImageDownloadRequest(std::move(urlString)));
}
