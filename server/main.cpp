// main.cpp: gorbulin-scores, the score server of Gorbulin: options, the store, signals.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "server/http_front.h"
#include "server/score_service.h"
#include "server/score_store.h"

namespace {

constexpr const char* kVersion = "gorbulin-scores 1.0";

constexpr const char* kUsage =
    "usage: gorbulin-scores [options]\n"
    "Keeps the online score tables of Gorbulin: answers the game's score requests and shows\n"
    "the best scores of each difficulty as a web page (GET /) and as JSON (GET /scores.json).\n"
    "\n"
    "  --listen ADDR:PORT   address to listen on (default 127.0.0.1:8527; [ADDR]:PORT for IPv6;\n"
    "                       port 0 picks a free one, logged at start)\n"
    "  --database DB        a SQLite file (default gorbulin-scores.sqlite in the working\n"
    "                       directory) or a postgresql:// URL shared by several servers\n"
    "  --rate-limit N       score requests one client address may send per window (default 30;\n"
    "                       0 turns the limit off); more are answered with 429. With PostgreSQL\n"
    "                       the count is kept in the database, for all servers sharing it\n"
    "  --rate-window SECS   length of the rate-limit window in seconds (default 60)\n"
    "  --trusted-proxy ADDR[/BITS]\n"
    "                       a proxy (or a range of them) whose X-Forwarded-For header names the\n"
    "                       client; repeatable, none by default. The log and the rate limit then\n"
    "                       use the right-most address of that header that is no trusted proxy\n"
    "  --threads N          score requests served at the same time (default 32)\n"
    "  --web DIR            also serve the web game made in DIR (its index.html and files) at\n"
    "                       /play/, linked from the page; read again when it changes; an empty\n"
    "                       DIR serves none\n"
    "  --help               show this text\n"
    "  --version            show the version\n"
    "\n"
    "Logs one line per request on standard error. SIGTERM or SIGINT stops it cleanly: requests\n"
    "in progress are answered and every answered score is committed.\n";

// Read by the stop handler. It is set only after Listen succeeds and cleared once Run returns, so
// a signal outside that span finds null and does nothing.
scoreserver::HttpFront* gFront = nullptr;

void OnStopSignal(int) {
  // The handler can interrupt code between a failing call and its check of errno, so errno is
  // saved and restored around Stop.
  const int saved = errno;
  if (gFront) gFront->Stop();
  errno = saved;
}

// Exit status 2 marks a bad command line. Runtime failures below return 1, and --help and
// --version return 0.
int Usage(const std::string& message) {
  std::fprintf(stderr, "gorbulin-scores: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Accepts a whole decimal number within [low, high]. errno catches a value too large for long, end
// == text rejects empty text, and *end rejects trailing characters. For example "30s" fails, "-1"
// fails with low 0, and "30" gives 30.
bool ReadCount(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

// "127.0.0.1:8527", "[::1]:8527", "localhost:0".
bool ReadListen(const std::string& text, std::string& host, int& port) {
  // The last colon splits host from port, so "[::1]:8527" gives host "[::1]" and port text "8527".
  // The brackets are then stripped to "::1". A colon at position 0 means an empty host and is
  // refused.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // Port 0 is accepted here; the port actually bound is read back through http.Port() when
  // logging.
  return !host.empty() && ReadCount(text.c_str() + colon + 1, 0, 65535, port);
}

}  // namespace

int main(int argc, char** argv) {
  scoreserver::FrontOptions front;
  std::string database = "gorbulin-scores.sqlite";
  int rateLimit = 30;
  int rateWindow = 60;
  std::string webDir;
  // Each value-taking option consumes the next argument through ++i only when one exists. A value
  // option given last falls through to the unknown-option branch. Repeated options overwrite
  // earlier values, except --trusted-proxy, which adds to a list.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::puts(kVersion);
      return 0;
    } else if (arg == "--listen" && hasValue) {
      if (!ReadListen(argv[++i], front.host, front.port)) return Usage("--listen wants ADDR:PORT");
    } else if (arg == "--database" && hasValue) {
      database = argv[++i];
      // An empty database is refused, while an empty --web is kept and means no site is served.
      if (database.empty()) return Usage("--database wants a file or a postgresql:// URL");
    } else if (arg == "--rate-limit" && hasValue) {
      if (!ReadCount(argv[++i], 0, 1000000000, rateLimit)) return Usage("--rate-limit wants a count >= 0");
    } else if (arg == "--rate-window" && hasValue) {
      if (!ReadCount(argv[++i], 1, 86400, rateWindow)) return Usage("--rate-window wants 1..86400 seconds");
    } else if (arg == "--web" && hasValue) {
      webDir = argv[++i];
    } else if (arg == "--trusted-proxy" && hasValue) {
      std::string error;
      if (!front.trustedProxies.Add(argv[++i], error)) return Usage("--trusted-proxy wants ADDR[/BITS]: " + error);
    } else if (arg == "--threads" && hasValue) {
      if (!ReadCount(argv[++i], 1, 4096, front.threads)) return Usage("--threads wants 1..4096");
    } else {
      return Usage("unknown option or missing value: " + arg);
    }
  }

  // The web directory is opened before the store and the listening socket, so a bad DIR stops
  // startup with status 1 before anything else is opened.
  if (!webDir.empty()) {
    front.site = std::make_shared<scoreserver::StaticSite>();
    std::string error;
    if (!front.site->Open(webDir, error)) {
      std::fprintf(stderr, "gorbulin-scores: --web: %s\n", error.c_str());
      return 1;
    }
  }

  // Block the stop signals while threads start, so only the handler installed below sees them.
  signal(SIGPIPE, SIG_IGN);
  // A PostgreSQL server that does not answer at all (a host gone from the network) fails a
  // connection attempt after 5 seconds instead of holding the request for minutes; set before
  // any thread starts, and only when the environment names no timeout of its own.
  setenv("PGCONNECT_TIMEOUT", "5", 0);
  std::unique_ptr<scoreserver::ScoreStore> store;
  try {
    store = scoreserver::ScoreStore::Open(database);
  } catch (const scoreserver::StoreError& e) {
    std::fprintf(stderr, "gorbulin-scores: %s\n", e.what());
    return 1;
  }
  // Servers sharing a PostgreSQL database share the limit's counts there; a SQLite file serves
  // one machine, whose server counts in memory.
  scoreserver::RateLimiter limiter(rateLimit, rateWindow, store->SharesRequestCounts() ? store.get() : nullptr);
  scoreserver::ScoreService service(*store, limiter);
  // The page shows the play link only when a site was actually opened.
  service.SetPlayLink(front.site != nullptr);
  scoreserver::HttpFront http(service, front);
  std::string error;
  // A listen failure exits before the stop handlers are installed.
  if (!http.Listen(error)) {
    std::fprintf(stderr, "gorbulin-scores: %s\n", error.c_str());
    return 1;
  }
  // gFront is set before the handlers are installed, so once SIGTERM or SIGINT reaches
  // OnStopSignal, it finds the front to stop.
  gFront = &http;
  // The zero-initialised action leaves sa_flags at 0, so SA_RESTART is not set. Calls interrupted
  // by these signals return EINTR instead of restarting.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  // A SQLite file is logged by its path; for PostgreSQL only the word is logged, and the URL
  // itself is not printed.
  const std::string where = store->Kind() == "sqlite" ? database : "postgresql";
  // http.Port() rather than front.port, so a --listen port of 0 logs the port actually picked.
  std::fprintf(stderr, "gorbulin-scores: listening on %s:%d, scores in %s %s\n", front.host.c_str(), http.Port(),
               store->Kind().c_str(), where.c_str());
  if (front.site) {
    // The address to open, as a browser writes it.
    const bool v6 = front.host.find(':') != std::string::npos;
    const std::string shown = front.host == "0.0.0.0" ? "127.0.0.1" : front.host == "::" ? "[::1]"
                              : v6 ? "[" + front.host + "]" : front.host;
    std::fprintf(stderr, "gorbulin-scores: the game is at http://%s:%d/play/ (from %s)\n", shown.c_str(), http.Port(),
                 webDir.c_str());
  }
  if (limiter.Shared()) std::fputs("gorbulin-scores: the rate limit is counted in the database, for every server\n", stderr);
  // Blocks until Stop is called by the signal handler.
  http.Run();
  // A signal arriving from here on finds null and is ignored.
  gFront = nullptr;
  store.reset();  // the writer commits what is queued before the store closes
  std::fputs("gorbulin-scores: stopped\n", stderr);
  return 0;
}
