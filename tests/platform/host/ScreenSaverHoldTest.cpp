// The screen saver's hold on the session bus: a private dbus-daemon the test starts, and on it a
// stand-in for the desktop's org.freedesktop.ScreenSaver that records what it is asked. (What the
// X server sees of the hold is tested on Xvfb: tests/src/Reader/ScreenSaverOnXTest.cpp.) Skipped,
// saying why, where dbus-daemon is missing.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Files.h"
#include "base/testing/TestEnvironment.h"
#include "host/ScreenSaverHold.h"
#include "support/ChildServer.h"
#include "support/ScopedEnvironment.h"

namespace screen_saver_hold_test {

constexpr const char* kService = "org.freedesktop.ScreenSaver";

// The desktop's screen saver service as the bus offers it: Inhibit answers a new cookie,
// UnInhibit takes one back. Served on a thread of its own until the object goes.
class StandinScreenSaver {
 public:
  explicit StandinScreenSaver(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    if (connection_ && dbus_bus_register(connection_, &error) &&
        dbus_bus_request_name(connection_, kService, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      serving_ = std::thread([this] { serve(); });
    }
    dbus_error_free(&error);
  }
  ~StandinScreenSaver() {
    stop_ = true;
    if (serving_.joinable()) serving_.join();
    if (connection_) {
      dbus_connection_close(connection_);
      dbus_connection_unref(connection_);
    }
  }
  bool serving() const { return serving_.joinable(); }

  // What it was asked, in order ("Inhibit Pelmaro -> 1", "UnInhibit 1"), once there are `count`
  // calls or more (the bound only ends a hang).
  std::vector<std::string> calls(size_t count) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(30), [&] { return calls_.size() >= count; });
    return calls_;
  }

 private:
  void serve() {
    while (!stop_) {
      dbus_connection_read_write(connection_, 20);
      while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
        answer(message);
        dbus_message_unref(message);
      }
    }
  }
  void answer(DBusMessage* call) {
    std::string seen;
    DBusMessage* reply = nullptr;
    if (dbus_message_is_method_call(call, kService, "Inhibit")) {
      const char* name = "";
      const char* reason = "";
      dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &reason, DBUS_TYPE_INVALID);
      const dbus_uint32_t cookie = ++lastCookie_;
      seen = std::string("Inhibit ") + name + " -> " + std::to_string(cookie);
      reply = dbus_message_new_method_return(call);
      dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
    } else if (dbus_message_is_method_call(call, kService, "UnInhibit")) {
      dbus_uint32_t cookie = 0;
      dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
      seen = "UnInhibit " + std::to_string(cookie);
      if (!dbus_message_get_no_reply(call)) reply = dbus_message_new_method_return(call);
    } else {
      return;
    }
    if (reply) {
      dbus_connection_send(connection_, reply, nullptr);
      dbus_message_unref(reply);
    }
    std::lock_guard<std::mutex> lock(m_);
    calls_.push_back(seen);
    cv_.notify_all();
  }

  DBusConnection* connection_ = nullptr;
  std::thread serving_;
  std::atomic<bool> stop_{false};
  dbus_uint32_t lastCookie_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> calls_;
};

class ScreenSaverHoldOnTheBus : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    // A bus of the test's own, listening in its home; it prints its address when it is ready.
    const auto config = home() / "bus.conf";
    base::writeFile(config,
                    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:path=" +
                        (home() / "bus").string() +
                        "</listen><auth>EXTERNAL</auth>"
                        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                        "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                        "</policy></busconfig>\n");
    std::string why;
    bus = testsupport::ChildServer::start(
        {"dbus-daemon", "--nofork", "--config-file=" + config.string(), "--print-address=3"}, home() / "bus.log", why);
    if (!bus) GTEST_SKIP() << why;
    environment = std::make_unique<testsupport::ScopedEnvironment>(
        std::initializer_list<std::pair<std::string, std::optional<std::string>>>{
            {"DBUS_SESSION_BUS_ADDRESS", bus->line()}});
  }
  void TearDown() override {
    environment.reset();
    bus.reset();
    TestEnvironment::TearDown();
  }

  std::unique_ptr<testsupport::ChildServer> bus;
  std::unique_ptr<testsupport::ScopedEnvironment> environment;
};

// Each row: what the application asks for, and every call the service has seen after it. A
// service that comes after a hold found none is asked at the next hold; a hold that ends with the
// host gives its cookie back.
TEST_F(ScreenSaverHoldOnTheBus, TheServiceIsAskedOnceAHoldAndGivenEachCookieBack) {
  auto hold = std::make_unique<host::ScreenSaverHold>("Pelmaro", false);
  hold->set(true);
  EXPECT_TRUE(hold->heldOff()) << "held, though nothing on the bus answered";
  hold->set(false);

  StandinScreenSaver service(bus->line());
  ASSERT_TRUE(service.serving()) << "the stand-in did not get the service's name";
  struct Row {
    const char* name;
    bool heldOff;
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows = {
      {"held", true, {"Inhibit Pelmaro -> 1"}},
      {"held again: nothing more", true, {"Inhibit Pelmaro -> 1"}},
      {"let go", false, {"Inhibit Pelmaro -> 1", "UnInhibit 1"}},
      {"let go again: nothing more", false, {"Inhibit Pelmaro -> 1", "UnInhibit 1"}},
      {"held once more", true, {"Inhibit Pelmaro -> 1", "UnInhibit 1", "Inhibit Pelmaro -> 2"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    hold->set(row.heldOff);
    EXPECT_EQ(hold->heldOff(), row.heldOff);
    EXPECT_EQ(service.calls(row.calls.size()), row.calls);
  }
  hold.reset();
  EXPECT_EQ(service.calls(4),
            (std::vector<std::string>{"Inhibit Pelmaro -> 1", "UnInhibit 1", "Inhibit Pelmaro -> 2", "UnInhibit 2"}))
      << "the host went while holding";
}

}  // namespace screen_saver_hold_test
