// SPDX-License-Identifier: GPL-3.0-or-later
// Black-box probe for bench/peers.sh: starts one editor on an X server and
// measures it only through what reaches the screen, the same way for every
// program.
//
//   peer_probe --mode start|text|keys [options] -- PROGRAM [ARGS...]
//
// It starts the program with a D-Bus session bus of its own whose
// accessibility bus already runs, as on a desktop, waits for the program's
// top-level window to be mapped, then reads the window's pixels from the
// screen: at every X DAMAGE event of the window and at least every --poll
// ms. Results go to stdout as key=value lines; everything started is ended
// before it returns (it is the subreaper of all it starts).
//
//   start  the window mapped; its picture settled; peak memory (VmHWM)
//   text   the time the text was drawn: a picture holding at least
//          --min-edges more light/dark edges than the program's empty window
//          (--baseline) that then stays unchanged for --settle ms; the time
//          is that of the earliest picture since text appeared that differs
//          from this final one in under a tenth of its pixels; "timeout"
//          after --timeout s
//   keys   text drawn, Ctrl+End, idle CPU, one first key, then keys typed
//          through XTEST --keys times at each spacing of --spacing; per key
//          the time from the key to the first change on screen wider than a
//          caret; the process's CPU time (utime+stime) across the keys and
//          over as long idle

// Qt before Xlib: Xlib's macros (Status, None, ...) break Qt's headers.
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
Clock::time_point After(Clock::time_point t, double ms) {
  return t + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

struct Options {
  std::string mode;
  double timeoutS = 60;
  double settleMs = 500;
  double pollMs = 50;
  long baselineEdges = 0;
  long minEdges = 1000;
  int keys = 8;
  std::vector<double> spacingS{1.3, 2.1};
  double keyTimeoutS = 5;
  std::string shot;
  std::string trace;
  std::string log = "/dev/null";
  bool bus = true;
  std::vector<char*> command;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "peer_probe: %s\n"
               "usage: peer_probe --mode start|text|keys [--timeout S] [--settle MS] [--poll MS]\n"
               "       [--baseline EDGES] [--min-edges N] [--keys N] [--spacing S,S...] [--key-timeout S]\n"
               "       [--shot FILE.png] [--trace DIR] [--log FILE] [--no-bus] -- PROGRAM [ARGS...]\n",
               why);
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  int i = 1;
  auto value = [&](const char* name) -> std::string {
    if (i + 1 >= argc) Usage((std::string(name) + " needs a value").c_str());
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      for (++i; i < argc; ++i) o.command.push_back(argv[i]);
      break;
    }
    if (a == "--mode") o.mode = value("--mode");
    else if (a == "--timeout") o.timeoutS = std::stod(value("--timeout"));
    else if (a == "--settle") o.settleMs = std::stod(value("--settle"));
    else if (a == "--poll") o.pollMs = std::stod(value("--poll"));
    else if (a == "--baseline") o.baselineEdges = std::stol(value("--baseline"));
    else if (a == "--min-edges") o.minEdges = std::stol(value("--min-edges"));
    else if (a == "--keys") o.keys = std::stoi(value("--keys"));
    else if (a == "--key-timeout") o.keyTimeoutS = std::stod(value("--key-timeout"));
    else if (a == "--shot") o.shot = value("--shot");
    else if (a == "--trace") o.trace = value("--trace");
    else if (a == "--log") o.log = value("--log");
    else if (a == "--no-bus") o.bus = false;
    else if (a == "--spacing") {
      o.spacingS.clear();
      std::stringstream s(value("--spacing"));
      for (std::string part; std::getline(s, part, ',');) o.spacingS.push_back(std::stod(part));
    } else Usage(("unknown option " + a).c_str());
  }
  if (o.mode != "start" && o.mode != "text" && o.mode != "keys") Usage("--mode must be start, text or keys");
  if (o.command.empty()) Usage("no program given after --");
  o.command.push_back(nullptr);
  return o;
}

void Out(const std::string& key, const std::string& value) { std::printf("%s=%s\n", key.c_str(), value.c_str()); }
void Out(const std::string& key, double value) { std::printf("%s=%.1f\n", key.c_str(), value); }

// ---- processes -------------------------------------------------------------

pid_t programPid = -1;
pid_t busPid = -1;

void KillGroupAndExit(int) {
  // Everything this probe started is in its process group.
  ::signal(SIGTERM, SIG_IGN);
  ::kill(0, SIGKILL);
  ::_exit(3);
}

bool Exited(pid_t pid, double waitS) {
  const auto end = Clock::now() + std::chrono::duration<double>(waitS);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (Clock::now() >= end) return false;
    ::usleep(20000);
  }
}

void Stop(pid_t pid, double graceS) {
  if (pid <= 0) return;
  if (Exited(pid, 0)) return;
  ::kill(pid, SIGTERM);
  if (Exited(pid, graceS)) return;
  std::fprintf(stderr, "peer_probe: process %d did not end on SIGTERM within %.0f s: SIGKILL\n", pid, graceS);
  ::kill(pid, SIGKILL);
  Exited(pid, 5);
}

// Services the bus started (and anything else orphaned below this probe,
// which is their subreaper) are ended too.
void StopOrphans() {
  for (int round = 0; round < 2; ++round) {
    std::vector<pid_t> children;
    if (DIR* d = ::opendir("/proc")) {
      while (dirent* e = ::readdir(d)) {
        const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == ::getpid()) children.push_back(pid);
      }
      ::closedir(d);
    }
    if (children.empty()) return;
    for (pid_t pid : children) ::kill(pid, round == 0 ? SIGTERM : SIGKILL);
    for (pid_t pid : children) Exited(pid, 3);
  }
}

std::string StartBus() {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  busPid = ::fork();
  if (busPid == 0) {
    ::close(fds[0]);
    const std::string printFd = "--print-address=" + std::to_string(fds[1]);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string address = std::string("--address=unix:tmpdir=") + (runtime ? runtime : "/tmp");
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", printFd.c_str(),
             address.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string address;
  pollfd p{fds[0], POLLIN, 0};
  const auto end = Clock::now() + std::chrono::seconds(10);
  char buffer[512];
  while (address.find('\n') == std::string::npos && Clock::now() < end) {
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    address.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (address.find('\n') == std::string::npos) return {};
  address.resize(address.find('\n'));
  return address;
}

// On a desktop the accessibility bus already runs when a program starts;
// here it is started before the program, so no program pays for its start.
void StartAccessibilityBus() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("dbus-send", "dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid > 0 && !Exited(pid, 10)) Stop(pid, 1);
}

std::optional<double> CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  const auto close = line.rfind(')');
  std::istringstream rest(line.substr(close + 2));
  std::vector<std::string> f;
  for (std::string s; rest >> s;) f.push_back(s);
  // Fields after the name start at field 3 (state): utime is 14, stime 15.
  if (f.size() < 13) return std::nullopt;
  const double ticks = std::stod(f[11]) + std::stod(f[12]);
  return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// ---- the screen ------------------------------------------------------------

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> px;  // 0x00RRGGBB
};

// A change a blinking or moving caret cannot make: pixels differ in more
// than a few columns.
constexpr int kCaretColumns = 4;

struct Difference {
  long pixels = 0;
  int columns = 0;
  bool Real() const { return columns > kCaretColumns; }
};

Difference Compare(const Picture& a, const Picture& b) {
  Difference d;
  if (a.width != b.width || a.height != b.height) {
    d.pixels = static_cast<long>(std::max(a.px.size(), b.px.size()));
    d.columns = std::max(a.width, b.width);
    return d;
  }
  std::vector<char> column(static_cast<size_t>(a.width), 0);
  for (int y = 0; y < a.height; ++y) {
    const uint32_t* ra = &a.px[static_cast<size_t>(y) * a.width];
    const uint32_t* rb = &b.px[static_cast<size_t>(y) * b.width];
    for (int x = 0; x < a.width; ++x)
      if (ra[x] != rb[x]) {
        ++d.pixels;
        column[static_cast<size_t>(x)] = 1;
      }
  }
  d.columns = static_cast<int>(std::count(column.begin(), column.end(), 1));
  return d;
}

// Text is many sharp steps between light and dark along a row; a blank
// or one-colour window has none, a toolbar only a few.
long Edges(const Picture& p) {
  long n = 0;
  for (int y = 0; y < p.height; ++y) {
    const uint32_t* r = &p.px[static_cast<size_t>(y) * p.width];
    int last = -1;
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = r[x];
      const int l = static_cast<int>(((c >> 16) & 0xff) * 299 + ((c >> 8) & 0xff) * 587 + (c & 0xff) * 114) / 1000;
      if (last >= 0 && std::abs(l - last) >= 64) ++n;
      last = l;
    }
  }
  return n;
}

class Screen {
 public:
  // Takes over the connection and closes it at the end.
  explicit Screen(Display* dpy) : dpy_(dpy), root_(DefaultRootWindow(dpy)) {
    int event, error, major, minor;
    if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor)) Fail("the X server has no XTEST");
    if (!XDamageQueryExtension(dpy_, &damageEvent_, &error)) Fail("the X server has no DAMAGE");
    XDamageQueryVersion(dpy_, &major, &minor);
    shm_ = XShmQueryExtension(dpy_);
    // A plain black desktop: where a window has not drawn yet, or hangs
    // before drawing, the screen shows no pattern that could pass for text.
    XSetWindowBackground(dpy_, root_, BlackPixel(dpy_, DefaultScreen(dpy_)));
    XClearWindow(dpy_, root_);
    XSelectInput(dpy_, root_, SubstructureNotifyMask);
    XSync(dpy_, False);
  }
  ~Screen() {
    FreeImage();
    XCloseDisplay(dpy_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  [[noreturn]] static void Fail(const char* why) {
    std::fprintf(stderr, "peer_probe: %s\n", why);
    throw std::runtime_error(why);
  }

  // Waits until a top-level window of process `pid` is mapped.
  bool WaitForMap(pid_t pid, Clock::time_point deadline) {
    while (window_ == 0) {
      if (!Pump(deadline, pid)) return false;
    }
    return true;
  }

  // Handles X events until one arrives or the deadline passes; false when
  // the deadline passed, the program ended or its window went away.
  bool Pump(Clock::time_point deadline, pid_t pid) {
    bool any = false;
    while (XPending(dpy_) > 0) {
      XEvent e;
      XNextEvent(dpy_, &e);
      Handle(e, pid);
      any = true;
    }
    if (any) return !lost_;
    if (lost_) return false;
    const double left = Ms(deadline - Clock::now());
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::min(left, 20.0)) + 1);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      programPid = -1;
      lost_ = true;
      std::fprintf(stderr, "peer_probe: the program ended (status %d)\n", status);
      return false;
    }
    return true;
  }

  bool TakeDamage() {
    const bool d = damaged_;
    damaged_ = false;
    return d;
  }
  bool lost() const { return lost_; }

  // How long reading the screen takes: the resolution of every figure.
  double readMsTotal = 0, readMsMax = 0;
  long reads = 0;

  Picture Grab() {
    const auto start = Clock::now();
    Picture p = Read();
    const double ms = Ms(Clock::now() - start);
    readMsTotal += ms;
    readMsMax = std::max(readMsMax, ms);
    ++reads;
    return p;
  }

 private:
  Picture Read() {
    Picture p;
    if (window_ == 0) return p;
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(dpy_, window_, root_, 0, 0, &x, &y, &child);
    // The visible part of the window on the screen, read from the root so a
    // window partly off the screen cannot make the read fail.
    const int sw = DisplayWidth(dpy_, DefaultScreen(dpy_)), sh = DisplayHeight(dpy_, DefaultScreen(dpy_));
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(sw, x + width_), y1 = std::min(sh, y + height_);
    if (x1 <= x0 || y1 <= y0) return p;
    const int w = x1 - x0, h = y1 - y0;
    XImage* image = nullptr;
    if (shm_) {
      if (!shmImage_ || shmImage_->width != w || shmImage_->height != h) {
        FreeImage();
        AllocImage(w, h);
      }
      if (shmImage_ && XShmGetImage(dpy_, root_, shmImage_, x0, y0, AllPlanes)) image = shmImage_;
    }
    XImage* plain = nullptr;
    if (!image) image = plain = XGetImage(dpy_, root_, x0, y0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                          AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = w;
    p.height = h;
    p.px.resize(static_cast<size_t>(w) * h);
    const bool fast = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                      image->blue_mask == 0xff;
    for (int yy = 0; yy < h; ++yy) {
      if (fast) {
        const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<long>(yy) * image->bytes_per_line);
        for (int xx = 0; xx < w; ++xx) p.px[static_cast<size_t>(yy) * w + xx] = row[xx] & 0xffffff;
      } else {
        for (int xx = 0; xx < w; ++xx)
          p.px[static_cast<size_t>(yy) * w + xx] = static_cast<uint32_t>(XGetPixel(image, xx, yy)) & 0xffffff;
      }
    }
    if (plain) XDestroyImage(plain);
    return p;
  }

 public:

  void Key(KeySym sym, KeySym modifier = NoSymbol) {
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    const KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(dpy_, modifier);
    if (mod) XTestFakeKeyEvent(dpy_, mod, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    if (mod) XTestFakeKeyEvent(dpy_, mod, False, CurrentTime);
    XFlush(dpy_);
  }

  bool Focused() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    for (Window w = focus; w != 0 && w != root_;) {
      if (w == window_) return true;
      Window rootReturn, parent;
      Window* children = nullptr;
      unsigned n = 0;
      if (!XQueryTree(dpy_, w, &rootReturn, &parent, &children, &n)) return false;
      if (children) XFree(children);
      w = parent;
    }
    return false;
  }

  // Asks the window manager to activate the window, as a pager does.
  void Activate() { AskWindowManager("_NET_ACTIVE_WINDOW", 2, CurrentTime); }
  // Asks the window manager to close the window, as its close button does.
  void Close() { AskWindowManager("_NET_CLOSE_WINDOW", CurrentTime, 2); }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void AskWindowManager(const char* type, long l0, long l1) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window_;
    e.xclient.message_type = XInternAtom(dpy_, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy_);
  }

  long WindowPid(Window w) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &n, &after, &data) == Success &&
        data && n == 1 && format == 32)
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }

  void Consider(Window w, pid_t pid) {
    if (window_ != 0) return;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, w, &a)) return;
    if (a.map_state != IsViewable || a.override_redirect || a.width < 100 || a.height < 100) return;
    if (WindowPid(w) != pid) return;
    window_ = w;
    width_ = a.width;
    height_ = a.height;
    damage_ = XDamageCreate(dpy_, w, XDamageReportNonEmpty);
    XSync(dpy_, False);
  }

  void Handle(const XEvent& e, pid_t pid) {
    if (e.type == CreateNotify) {
      if (window_ == 0 && !e.xcreatewindow.override_redirect) {
        XSelectInput(dpy_, e.xcreatewindow.window, StructureNotifyMask);
        XSync(dpy_, False);
        Consider(e.xcreatewindow.window, pid);  // in case it was mapped before we listened
      }
    } else if (e.type == MapNotify) {
      Consider(e.xmap.window, pid);
    } else if (e.type == ConfigureNotify && e.xconfigure.window == window_) {
      width_ = e.xconfigure.width;
      height_ = e.xconfigure.height;
      damaged_ = true;
    } else if ((e.type == UnmapNotify && e.xunmap.window == window_) ||
               (e.type == DestroyNotify && e.xdestroywindow.window == window_)) {
      lost_ = true;
    } else if (e.type == damageEvent_ + XDamageNotify) {
      XDamageSubtract(dpy_, damage_, None, None);
      damaged_ = true;
    }
  }

  void AllocImage(int w, int h) {
    shmImage_ = XShmCreateImage(dpy_, DefaultVisual(dpy_, DefaultScreen(dpy_)),
                                static_cast<unsigned>(DefaultDepth(dpy_, DefaultScreen(dpy_))), ZPixmap, nullptr,
                                &shmInfo_, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!shmImage_) return;
    shmInfo_.shmid = ::shmget(IPC_PRIVATE, static_cast<size_t>(shmImage_->bytes_per_line) * h, IPC_CREAT | 0600);
    if (shmInfo_.shmid < 0) {
      XDestroyImage(shmImage_);
      shmImage_ = nullptr;
      shm_ = false;
      return;
    }
    shmInfo_.shmaddr = shmImage_->data = static_cast<char*>(::shmat(shmInfo_.shmid, nullptr, 0));
    shmInfo_.readOnly = False;
    XShmAttach(dpy_, &shmInfo_);
    XSync(dpy_, False);
    ::shmctl(shmInfo_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  }

  void FreeImage() {
    if (!shmImage_) return;
    XShmDetach(dpy_, &shmInfo_);
    XSync(dpy_, False);
    XDestroyImage(shmImage_);
    ::shmdt(shmInfo_.shmaddr);
    shmImage_ = nullptr;
  }

  Display* dpy_;
  Window root_;
  Window window_ = 0;
  int width_ = 0, height_ = 0;
  int damageEvent_ = 0;
  Damage damage_ = 0;
  bool damaged_ = false;
  bool lost_ = false;
  bool shm_ = false;
  XImage* shmImage_ = nullptr;
  XShmSegmentInfo shmInfo_{};
};

void Save(const Picture& p, const std::string& file) {
  if (file.empty() || p.px.empty()) return;
  QImage image(reinterpret_cast<const uchar*>(p.px.data()), p.width, p.height, p.width * 4, QImage::Format_RGB32);
  if (!image.save(QString::fromStdString(file), "PNG"))
    std::fprintf(stderr, "peer_probe: could not write %s\n", file.c_str());
}

// ---- measurements ----------------------------------------------------------

// With --trace, every changed picture is kept, named by its time since the
// start, to see what the probe saw.
std::string traceDir;
Clock::time_point traceStart;
void Trace(const Picture& p, Clock::time_point at) {
  if (traceDir.empty()) return;
  char name[64];
  std::snprintf(name, sizeof name, "/%09.1f.png", Ms(at - traceStart));
  Save(p, traceDir + name);
}

struct Settled {
  bool ok = false;
  Clock::time_point at;  // when the final picture, or one close to it, first appeared
  Clock::time_point firstText;  // when the run of pictures holding text began
  Picture picture;
  long edges = 0;
};

// Waits for a picture that holds at least `minEdges` edges and then stays
// unchanged (a caret aside) for `settleMs`. Pictures are read at each damage
// event and at least every `pollMs`. The time returned is that of the
// earliest picture since text appeared that differs from the final one in
// under a tenth of its pixels: a status bar or an info bar that changes
// after the text is drawn does not move it, a scroll or a new layout does.
Settled WaitSettled(Screen& s, pid_t pid, long minEdges, double settleMs, double pollMs, Clock::time_point deadline) {
  Settled r;
  std::deque<std::pair<Clock::time_point, Picture>> withText;
  auto take = [&](Picture p, Clock::time_point at) {
    r.edges = Edges(p);
    r.at = at;
    if (r.edges < minEdges) withText.clear();
    else {
      if (withText.empty()) r.firstText = at;
      withText.emplace_back(at, p);
      // Dropping the oldest can only make the time later, never earlier.
      if (withText.size() > 48) withText.pop_front();
    }
    r.picture = std::move(p);
  };
  take(s.Grab(), Clock::now());
  auto lastRead = r.at;
  for (;;) {
    const auto now = Clock::now();
    if (r.edges >= minEdges && Ms(now - r.at) >= settleMs) {
      r.ok = true;
      const long tenth = static_cast<long>(r.picture.px.size() / 10);
      for (const auto& [at, picture] : withText)
        if (Compare(picture, r.picture).pixels < tenth) {
          r.at = at;
          break;
        }
      return r;
    }
    if (now >= deadline || s.lost()) return r;
    const auto wakeAt = std::min({deadline, After(lastRead, pollMs), After(r.at, settleMs)});
    s.Pump(std::max(wakeAt, now + std::chrono::milliseconds(1)), pid);
    if (!s.TakeDamage() && Clock::now() < After(lastRead, pollMs)) continue;
    const auto readAt = Clock::now();
    Picture p = s.Grab();
    lastRead = Clock::now();
    if (Compare(r.picture, p).Real()) {
      Trace(p, readAt);
      take(std::move(p), readAt);
    }
  }
}

// Time from `since` to the first change of the screen against `before`
// that is wider than a caret; nullopt on timeout.
std::optional<double> WaitChange(Screen& s, pid_t pid, const Picture& before, Clock::time_point since,
                                 double pollMs, Clock::time_point deadline, Picture* after) {
  auto lastRead = Clock::now();
  for (;;) {
    if (Clock::now() >= deadline || s.lost()) return std::nullopt;
    s.Pump(std::min(deadline, After(lastRead, pollMs)), pid);
    if (!s.TakeDamage() && Clock::now() < After(lastRead, pollMs)) continue;
    const auto readAt = Clock::now();
    Picture p = s.Grab();
    lastRead = Clock::now();
    if (Compare(before, p).Real()) {
      Trace(p, readAt);
      if (after) *after = std::move(p);
      return Ms(readAt - since);
    }
  }
}

// Keeps handling X events (so the connection does not back up) until `until`.
void Idle(Screen& s, pid_t pid, Clock::time_point until) {
  while (Clock::now() < until && !s.lost()) {
    s.Pump(until, pid);
    s.TakeDamage();
  }
}

// Waits until the process used at most 2 % of a core over the last second,
// so the work of loading and jumping is done before idle CPU is measured.
bool WaitQuiet(Screen& s, pid_t pid, Clock::time_point deadline) {
  auto cpu = CpuMs(pid);
  auto at = Clock::now();
  while (Clock::now() < deadline && cpu) {
    Idle(s, pid, std::min(deadline, at + std::chrono::seconds(1)));
    const auto now = Clock::now();
    const auto next = CpuMs(pid);
    if (!next) return false;
    if (*next - *cpu <= 0.02 * Ms(now - at)) return true;
    cpu = next;
    at = now;
  }
  return false;
}

std::string Join(const std::vector<double>& v) {
  std::string s;
  char b[32];
  for (double x : v) {
    if (x < 0) std::snprintf(b, sizeof b, "%stimeout", s.empty() ? "" : ",");
    else std::snprintf(b, sizeof b, "%s%.1f", s.empty() ? "" : ",", x);
    s += b;
  }
  return s;
}

int Run(const Options& o) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "peer_probe: cannot open the display %s\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY not set)");
    return 1;
  }
  XSetErrorHandler(IgnoreXErrors);
  Screen s(dpy);

  if (o.bus) {
    const std::string address = StartBus();
    if (address.empty()) {
      std::fprintf(stderr, "peer_probe: dbus-daemon did not start\n");
      return 1;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    StartAccessibilityBus();
  } else {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  const auto t0 = Clock::now();
  traceDir = o.trace;
  traceStart = t0;
  programPid = ::fork();
  if (programPid == 0) {
    const int log = ::open(o.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    ::execvp(o.command[0], o.command.data());
    std::fprintf(stderr, "peer_probe: cannot start %s: %s\n", o.command[0], std::strerror(errno));
    ::_exit(127);
  }
  const pid_t pid = programPid;
  auto deadlineFrom = [](Clock::time_point from, double s) {
    return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  };

  // Some programs read the whole file before they map their window.
  const double mapTimeoutS = o.mode == "start" ? 30 : std::max(30.0, o.timeoutS);
  if (!s.WaitForMap(pid, deadlineFrom(t0, mapTimeoutS))) {
    if (o.mode == "text" && !s.lost()) {
      Out("text_ms", "timeout");
      Out("note", "no window mapped within the timeout");
    } else {
      Out("error", s.lost() ? "the program ended before it mapped a window" : "no window mapped in time");
    }
    std::fflush(stdout);
    return o.mode == "text" && !s.lost() ? 0 : 1;
  }
  const auto mapped = Clock::now();
  Out("map_ms", Ms(mapped - t0));
  Out("window", std::to_string(s.width()) + "x" + std::to_string(s.height()));

  bool modified = false;
  if (o.mode == "start") {
    const Settled r = WaitSettled(s, pid, 0, o.settleMs, o.pollMs, deadlineFrom(mapped, 20));
    Out("settled_ms", r.ok ? std::to_string(Ms(r.at - t0)) : "timeout");
    Out("edges", std::to_string(r.edges));
    Out("peak_kib", std::to_string(PeakKiB(pid)));
    Save(r.picture, o.shot);
  } else {
    const long minEdges = o.baselineEdges + o.minEdges;
    const Settled r = WaitSettled(s, pid, minEdges, o.settleMs, o.pollMs, deadlineFrom(t0, o.timeoutS));
    Out("text_ms", r.ok ? std::to_string(Ms(r.at - t0)) : "timeout");
    if (r.ok) Out("first_text_ms", Ms(r.firstText - t0));
    Out("settled_ms", r.ok ? std::to_string(Ms(Clock::now() - t0) - o.settleMs) : "timeout");
    Out("edges", std::to_string(r.edges));
    Out("peak_kib", std::to_string(PeakKiB(pid)));
    if (o.mode == "text" || !r.ok) {
      Save(r.picture, o.shot);
    } else {
      // Typing needs the focus; the window manager gives it to a new window.
      if (!s.Focused()) s.Activate();
      const auto focusDeadline = Clock::now() + std::chrono::seconds(10);
      while (!s.Focused() && Clock::now() < focusDeadline) Idle(s, pid, Clock::now() + std::chrono::milliseconds(50));
      if (!s.Focused()) {
        Out("error", "the window did not get the keyboard focus");
        return 1;
      }
      // To the end of the text; the view jumps there.
      const Picture top = s.Grab();
      const auto jump = Clock::now();
      s.Key(XK_End, XK_Control_L);
      const auto moved = WaitChange(s, pid, top, jump, o.pollMs, deadlineFrom(jump, o.timeoutS), nullptr);
      Out("end_ms", moved ? std::to_string(*moved) : "timeout");
      WaitSettled(s, pid, 0, o.settleMs, o.pollMs, deadlineFrom(Clock::now(), o.timeoutS));
      const bool quiet = WaitQuiet(s, pid, deadlineFrom(Clock::now(), 60));
      Out("quiet", quiet ? "yes" : "no");

      // Idle CPU over as long as the first run of keys takes.
      const double firstS = o.keys * o.spacingS.front();
      const auto idleStart = Clock::now();
      const auto idleCpu0 = CpuMs(pid);
      Idle(s, pid, deadlineFrom(idleStart, firstS));
      const auto idleCpu1 = CpuMs(pid);
      const double idleS = Ms(Clock::now() - idleStart) / 1000;
      if (!idleCpu0 || !idleCpu1) {
        Out("error", "the program ended");
        return 1;
      }
      const double idleRate = (*idleCpu1 - *idleCpu0) / idleS;  // ms of CPU per second
      Out("idle_cpu_ms", *idleCpu1 - *idleCpu0);
      Out("idle_s", idleS);

      // The first change may start work of the program's own (a journal, a
      // copy for undo): it is timed on its own, and the runs of keys start
      // once the process is quiet again.
      {
        const Picture before = s.Grab();
        s.Key(XK_x);
        const auto sent = Clock::now();
        modified = true;
        const auto l = WaitChange(s, pid, before, sent, o.pollMs, deadlineFrom(sent, o.keyTimeoutS), nullptr);
        Out("first_key_ms", l ? std::to_string(*l) : "timeout");
        Idle(s, pid, deadlineFrom(sent, o.spacingS.front()));
        Out("quiet_after_first_key", WaitQuiet(s, pid, deadlineFrom(Clock::now(), 60)) ? "yes" : "no");
      }

      Picture last;
      for (size_t phase = 0; phase < o.spacingS.size(); ++phase) {
        const double spacing = o.spacingS[phase];
        std::vector<double> latencies;
        int lost = 0;
        const auto start = Clock::now();
        const auto cpu0 = CpuMs(pid);
        auto next = start;
        for (int k = 0; k < o.keys; ++k) {
          Idle(s, pid, next);
          const Picture before = s.Grab();
          s.Key(XK_x);
          const auto sent = Clock::now();
          modified = true;
          const auto l = WaitChange(s, pid, before, sent, o.pollMs, deadlineFrom(sent, o.keyTimeoutS), &last);
          if (l) latencies.push_back(*l);
          else {
            latencies.push_back(-1);
            ++lost;
          }
          next = std::max(deadlineFrom(sent, spacing), Clock::now());
        }
        Idle(s, pid, next);
        const auto cpu1 = CpuMs(pid);
        const double phaseS = Ms(Clock::now() - start) / 1000;
        if (!cpu0 || !cpu1) {
          Out("error", "the program ended");
          return 1;
        }
        const std::string tag = "k" + std::to_string(phase + 1);
        char spacingText[32];
        std::snprintf(spacingText, sizeof spacingText, "%.2f", spacing);
        Out(tag + "_spacing_s", spacingText);
        Out(tag + "_latency_ms", Join(latencies));
        Out(tag + "_timeouts", std::to_string(lost));
        Out(tag + "_cpu_ms", *cpu1 - *cpu0);
        Out(tag + "_s", phaseS);
        Out(tag + "_cpu_per_key_ms", ((*cpu1 - *cpu0) - idleRate * phaseS) / o.keys);
      }
      Save(last, o.shot);
    }
  }
  char reads[96];
  std::snprintf(reads, sizeof reads, "%ld reads, %.1f ms on average, %.1f ms at most", s.reads,
                s.reads ? s.readMsTotal / s.reads : 0.0, s.readMsMax);
  Out("screen_reads", reads);
  std::fflush(stdout);

  // End it: unchanged text is closed as a user would; changed text would
  // bring a question, so the program is told to end (SIGTERM).
  if (!modified && !s.lost()) {
    s.Close();
    if (!Exited(pid, 15)) std::fprintf(stderr, "peer_probe: the window did not close within 15 s\n");
  }
  Stop(pid, 30);
  programPid = -1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    o = Parse(argc, argv);
  } catch (const std::logic_error&) {  // std::stod and friends on a word that is no number
    Usage("a number was expected");
  }
  if (o.keys < 1 || o.spacingS.empty() || o.settleMs <= 0 || o.pollMs <= 0) Usage("a value is out of range");
  // Everything started here shares this group, so one signal ends it all.
  ::setpgid(0, 0);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, KillGroupAndExit);
  int rc = 1;
  try {
    rc = Run(o);
  } catch (const std::exception&) {
    rc = 1;
  }
  Stop(programPid, 10);
  Stop(busPid, 5);
  StopOrphans();
  return rc;
}
