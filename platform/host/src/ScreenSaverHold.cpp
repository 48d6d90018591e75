// Built on its own, outside the library's unity batches: the X headers define macros (None,
// Bool, Status ...) that other sources must not see.
#include "host/ScreenSaverHold.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "base/LoadedLibrary.h"
#include "base/Log.h"

#include <dbus/dbus.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace host {

namespace {

// Why the desktop is told to wait.
constexpr const char* kHoldReason = "The application keeps the screen awake";
// A service answers at once; a bus that does not must not hold the window up.
constexpr int kBusCallMilliseconds = 1000;

// Each missing piece is said once a run, not at every hold.
void logOnce(bool& said, const std::string& line) {
  if (said) return;
  said = true;
  base::logInfo(line);
}

#define HOST_DBUS_FUNCTIONS(X)            \
  X(address_escape_value)                 \
  X(bus_register)                         \
  X(connection_close)                     \
  X(connection_flush)                     \
  X(connection_get_is_connected)          \
  X(connection_open_private)              \
  X(connection_pop_message)               \
  X(connection_send)                      \
  X(connection_send_with_reply_and_block) \
  X(connection_set_exit_on_disconnect)    \
  X(connection_unref)                     \
  X(error_free)                           \
  X(error_init)                           \
  X(free)                                 \
  X(message_append_args)                  \
  X(message_get_args)                     \
  X(message_new_method_call)              \
  X(message_set_auto_start)               \
  X(message_set_no_reply)                 \
  X(message_unref)

struct DbusFunctions {
#define HOST_DBUS_MEMBER(name) decltype(&::dbus_##name) name = nullptr;
  HOST_DBUS_FUNCTIONS(HOST_DBUS_MEMBER)
#undef HOST_DBUS_MEMBER
};

// Null (after a log line) when libdbus or one of its functions is missing.
const DbusFunctions* loadDbus() {
  static const DbusFunctions* const loaded = []() -> const DbusFunctions* {
    static const base::detail::LoadedLibrary library("libdbus-1.so.3", "host");
    if (!library.isOpen()) return nullptr;
    static DbusFunctions functions;
    bool ok = true;
#define HOST_DBUS_BIND(name) ok = library.bind("dbus_" #name, functions.name) && ok;
    HOST_DBUS_FUNCTIONS(HOST_DBUS_BIND)
#undef HOST_DBUS_BIND
    return ok ? &functions : nullptr;
  }();
  return loaded;
}

#define HOST_X11_FUNCTIONS(X) \
  X(XCloseDisplay)            \
  X(XOpenDisplay)             \
  X(XSync)
#define HOST_XSS_FUNCTIONS(X)   \
  X(XScreenSaverQueryExtension) \
  X(XScreenSaverQueryVersion)   \
  X(XScreenSaverSuspend)

struct XFunctions {
#define HOST_X_MEMBER(name) decltype(&::name) name = nullptr;
  HOST_X11_FUNCTIONS(HOST_X_MEMBER)
  HOST_XSS_FUNCTIONS(HOST_X_MEMBER)
#undef HOST_X_MEMBER
};

// Null (after a log line) when libX11, libXss or one of their functions is missing.
const XFunctions* loadX() {
  static const XFunctions* const loaded = []() -> const XFunctions* {
    static const base::detail::LoadedLibrary x11("libX11.so.6", "host");
    static const base::detail::LoadedLibrary xss("libXss.so.1", "host");
    if (!x11.isOpen() || !xss.isOpen()) return nullptr;
    static XFunctions functions;
    bool ok = true;
#define HOST_X11_BIND(name) ok = x11.bind(#name, functions.name) && ok;
#define HOST_XSS_BIND(name) ok = xss.bind(#name, functions.name) && ok;
    HOST_X11_FUNCTIONS(HOST_X11_BIND)
    HOST_XSS_FUNCTIONS(HOST_XSS_BIND)
#undef HOST_X11_BIND
#undef HOST_XSS_BIND
    return ok ? &functions : nullptr;
  }();
  return loaded;
}

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user's bus socket in
// XDG_RUNTIME_DIR; empty when neither names one (no bus is started for the hold).
std::string sessionBusAddress(const DbusFunctions& dbus) {
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named && *named) return named;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || *runtime != '/') return {};
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st {};
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  char* escaped = dbus.address_escape_value(socket.c_str());
  if (!escaped) return {};
  std::string address = std::string("unix:path=") + escaped;
  dbus.free(escaped);
  return address;
}

bool saidNoBus = false;
bool saidNoService = false;
bool saidNoX = false;
bool saidNoSuspend = false;

}  // namespace

// org.freedesktop.ScreenSaver on a private connection to the session bus, opened at the first
// hold (and again at a hold after it was lost). Services give an inhibition back when its
// connection closes, so the connection stays open for the host's life.
struct ScreenSaverHold::SessionBus {
  explicit SessionBus(std::string holder) : holder(std::move(holder)) {}
  const std::string holder;
  const DbusFunctions* dbus = loadDbus();
  DBusConnection* connection = nullptr;
  dbus_uint32_t cookie = 0;
  bool holding = false;

  ~SessionBus() {
    release();
    drop();
  }

  void drop() {
    if (!connection) return;
    dbus->connection_close(connection);
    dbus->connection_unref(connection);
    connection = nullptr;
  }

  bool connect() {
    if (connection && dbus->connection_get_is_connected(connection)) return true;
    drop();
    const std::string address = sessionBusAddress(*dbus);
    if (address.empty()) {
      logOnce(saidNoBus, "host: no session bus is named: the screen saver's service is not asked to wait");
      return false;
    }
    DBusError error;
    dbus->error_init(&error);
    connection = dbus->connection_open_private(address.c_str(), &error);
    if (connection) {
      dbus->connection_set_exit_on_disconnect(connection, false);
      if (!dbus->bus_register(connection, &error)) drop();
    }
    if (!connection) {
      logOnce(saidNoBus, std::string("host: the session bus cannot be reached (") +
                             (error.message ? error.message : "no reason given") +
                             "): the screen saver's service is not asked to wait");
    }
    dbus->error_free(&error);
    return connection != nullptr;
  }

  // Messages the bus sent on its own (the name it gave the connection) are never read.
  void discardUnread() {
    while (DBusMessage* message = dbus->connection_pop_message(connection)) dbus->message_unref(message);
  }

  void hold() {
    if (!dbus || holding || !connect()) return;
    DBusMessage* call = dbus->message_new_method_call("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                                      "org.freedesktop.ScreenSaver", "Inhibit");
    if (!call) return;
    const char* name = holder.c_str();
    const char* reason = kHoldReason;
    dbus->message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &reason, DBUS_TYPE_INVALID);
    // A service that is not running is not started for this.
    dbus->message_set_auto_start(call, false);
    DBusError error;
    dbus->error_init(&error);
    DBusMessage* reply = dbus->connection_send_with_reply_and_block(connection, call, kBusCallMilliseconds, &error);
    dbus->message_unref(call);
    dbus_uint32_t answered = 0;
    if (reply && dbus->message_get_args(reply, &error, DBUS_TYPE_UINT32, &answered, DBUS_TYPE_INVALID)) {
      cookie = answered;
      holding = true;
    } else {
      logOnce(saidNoService, std::string("host: no screen saver's service answered on the session bus (") +
                                 (error.message ? error.message : "no reason given") + ")");
    }
    if (reply) dbus->message_unref(reply);
    dbus->error_free(&error);
    discardUnread();
  }

  void release() {
    if (!holding) return;
    holding = false;
    if (!connection || !dbus->connection_get_is_connected(connection)) return;  // the service let it go
    DBusMessage* call = dbus->message_new_method_call("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                                      "org.freedesktop.ScreenSaver", "UnInhibit");
    if (!call) return;
    dbus_uint32_t given = cookie;
    dbus->message_append_args(call, DBUS_TYPE_UINT32, &given, DBUS_TYPE_INVALID);
    dbus->message_set_no_reply(call, true);
    dbus->connection_send(connection, call, nullptr);
    dbus->connection_flush(connection);
    dbus->message_unref(call);
    discardUnread();
  }
};

// The X server's own saver (blanking, and the lockers that follow it), suspended and resumed on
// a connection of the host's own to $DISPLAY, the display SDL opened the window on. The server
// counts the suspends of each connection and drops them when it closes.
struct ScreenSaverHold::XServer {
  const XFunctions* x = loadX();
  ::Display* display = nullptr;
  bool suspended = false;

  XServer() {
    if (!x) {
      logOnce(saidNoX, "host: libX11 or libXss cannot be loaded: the X server's screen saver is not held off");
      return;
    }
    display = x->XOpenDisplay(nullptr);
    if (!display) {
      logOnce(saidNoX, "host: the X display cannot be opened again: its screen saver is not held off");
      return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // Suspending came with version 1.1 of the extension.
    const bool canSuspend = x->XScreenSaverQueryExtension(display, &event, &error) &&
                            x->XScreenSaverQueryVersion(display, &major, &minor) &&
                            (major > 1 || (major == 1 && minor >= 1));
    if (!canSuspend) {
      logOnce(saidNoSuspend, "host: the X server cannot suspend its screen saver (MIT-SCREEN-SAVER 1.1)");
      x->XCloseDisplay(display);
      display = nullptr;
    }
  }
  ~XServer() {
    suspend(false);
    if (display) x->XCloseDisplay(display);
  }

  // Waits for the server to take it, so that what follows sees it in force.
  void suspend(bool on) {
    if (!display || suspended == on) return;
    suspended = on;
    x->XScreenSaverSuspend(display, on ? True : False);
    x->XSync(display, False);
  }
};

ScreenSaverHold::ScreenSaverHold(std::string holder, bool onX11) : holder_(std::move(holder)), onX11_(onX11) {}

ScreenSaverHold::~ScreenSaverHold() {
  // The destructors give back what they hold.
  x_.reset();
  bus_.reset();
}

void ScreenSaverHold::set(bool heldOff) {
  if (heldOff == heldOff_) return;
  heldOff_ = heldOff;
  if (heldOff) {
    if (!bus_) bus_ = std::make_unique<SessionBus>(holder_);
    if (onX11_ && !x_) x_ = std::make_unique<XServer>();
    bus_->hold();
  } else if (bus_) {
    bus_->release();
  }
  if (x_) x_->suspend(heldOff);
}

}  // namespace host
