/*
 * Gives each library test a fresh TestEnvironment home, registers the implementations, and gives
 * the library manager an icon URL provider that always returns the same address. Tests write their
 * files through the path helpers, then reach the managers through their shared accessors.
 * restart() resets every shared instance, so the next access builds the managers again from what
 * is on disk. localBook builds books by setters, while vqBook and zsBook go through
 * withDictionary, the loading used for stored data.
 */
#pragma once
// A fixture for the library's tests: a fresh library in the test's home, helpers to make
// books and store records, and a restart (every shared instance dropped, files read again).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OnlineSources/Records/VQOLBook.h"
#include "OnlineSources/Records/ZSBookDetail.h"
#include "ReadCore/Library/JWBookManager.h"
#include "Shell/Registration.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Sandbox.h"
#include "base/Shared.h"
#include "base/testing/TestEnvironment.h"

class LibraryTest : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    registerImplementations();
    JWBookManager::setAppCenterIconURLProvider([] { return std::optional<std::string>("http://icons/center.png"); });
  }

  static JWBookManager& lib() { return JWBookManager::manager(); }
  // Managers such as lib() and the grid are dropped, but files stay. So only state that reached
  // disk survives.
  static void restart() { base::resetSharedInstances(); }
  static std::string support() { return ToolUtility::libraryDirectory(); }
  static std::string documents() { return base::Sandbox::documents().string(); }

  static nlohmann::json readJsonFile(const std::string& file) {
    auto text = base::readFile(file);
    // A missing file gives JSON null, and so does text that strict parsing rejects; size() is then
    // 0.
    if (!text) return nullptr;
    return base::parseJsonStrict(*text).value_or(nullptr);
  }
  static nlohmann::json libraryFile() { return readJsonFile(JWBookManager::libraryFilePath()); }

  // A file of `size` bytes.
  static void writeSized(const std::string& path, size_t size) {
    // The content is only 'x'; the rescan tests depend only on the byte count.
    ASSERT_TRUE(base::writeFile(path, std::string(size, 'x')));
  }

  static std::shared_ptr<VQOLBook> vqBook(int64_t id, const std::string& title) {
    return JWBaseDataObject::withDictionary<VQOLBook>(nlohmann::json{
        {"_id", id}, {"title", title}, {"cover", "c.jpg"}, {"author", "作者"}, {"publishStatus", "完结"}});
  }
  static std::shared_ptr<ZSBookDetail> zsBook(const std::string& id, const std::string& title) {
    return JWBaseDataObject::withDictionary<ZSBookDetail>(
        nlohmann::json{{"_id", id}, {"title", title}, {"cover", "/c.jpg"}, {"isSerial", true}});
  }
  // The path is relative to the home folder and no bookId is set, so all such books share the
  // empty id.
  static std::shared_ptr<XRBook> localBook(const std::string& name, const std::string& relativePath) {
    auto b = std::make_shared<XRBook>();
    b->setBookName(name);
    b->setBookPath(relativePath);
    return b;
  }
  static std::vector<std::string> names(const std::vector<JWBookManager::BookPtr>& books) {
    std::vector<std::string> out;
    for (const auto& b : books) out.push_back(b->bookName());
    return out;
  }
  // The library manager's own list, which removals from the grouped shelf leave as it was.
  static std::vector<std::string> libraryNames() { return names(lib().allBooks()); }
};
