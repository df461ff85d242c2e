// web_http_request.cpp: HttpRequest in a browser: one fetch() per exchange, on the page's origin
// (the score server serves the page), through web/library_gorbulin.js. Completions are
// delivered as on the desktop: once each, on the game's thread, inside
// asyncevent::UpdateAsyncEvents; an abandoned exchange is aborted and never completes.
#include "net/http_request.h"

#include <emscripten.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include "net/async_event.h"
#include "net/data_buffer.h"

extern "C" {
void gorbulin_web_fetch(int id, const char* url, int maxBytes);
void gorbulin_web_fetch_abort(int id);
}

// The fetches in flight and those that have ended, waiting for the next dispatch.
class WebFetch : public IAsyncEventSource {
 public:
  // The one list; it stays registered as an event source once the first fetch has started.
  static inline std::shared_ptr<WebFetch> self;

  int Start(const std::shared_ptr<HttpRequest>& request) {
    const int id = ++lastId;
    open[id] = request;
    if (!registered) {
      asyncevent::AddAsyncEventSource(self);
      registered = true;
    }
    gorbulin_web_fetch(id, ToUtf8(request->url.url).c_str(), HttpRequest::kMaxResponseBytes);
    return id;
  }

  void Abort(int id) {
    if (open.erase(id) == 0) return;
    gorbulin_web_fetch_abort(id);
    std::erase_if(done, [id](const Done& d) { return d.id == id; });
  }

  void Ended(int id, int status, unsigned char* bytes, int length) {
    Done d{id, status, std::string()};
    if (bytes) {
      d.body.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
      std::free(bytes);
    }
    if (open.count(id)) done.push_back(std::move(d));
  }

  // In the update: every exchange that had ended when the dispatch began completes, in the
  // order they ended.
  void UpdateAsyncEvents() override {
    std::deque<Done> ready;
    ready.swap(done);
    for (Done& d : ready) {
      auto it = open.find(d.id);
      if (it == open.end()) continue;  // abandoned meanwhile
      std::shared_ptr<HttpRequest> request = it->second.lock();
      open.erase(it);
      if (!request || request->fetchId != d.id) continue;
      request->fetchId = 0;
      if (d.status > 0) {
        request->status = d.status;
        request->bodyPhase = true;
        request->bodyBytes = std::move(d.body);
      }
      request->Finish();
    }
  }

 private:
  struct Done {
    int id;
    int status;
    std::string body;
  };
  int lastId = 0;
  bool registered = false;
  std::map<int, std::weak_ptr<HttpRequest>> open;
  std::deque<Done> done;
};

namespace {
WebFetch& Fetches() {
  if (!WebFetch::self) WebFetch::self = std::make_shared<WebFetch>();
  return *WebFetch::self;
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void gorbulin_web_fetch_done(int id, int status, unsigned char* bytes, int length) {
  Fetches().Ended(id, status, bytes, length);
}

HttpRequest::HttpRequest() = default;

HttpRequest::HttpRequest(const String& m, const String& u, std::shared_ptr<IOnHttpRequestComplete> c)
    : HttpRequest() {
  Open(m, u, std::move(c));
}

std::shared_ptr<HttpRequest> HttpRequest::Create(const String& m, const String& u,
                                                 std::shared_ptr<IOnHttpRequestComplete> c) {
  return std::make_shared<HttpRequest>(m, u, std::move(c));
}

void HttpRequest::AbandonExchange() {
  if (!inFlight) return;
  if (fetchId != 0) Fetches().Abort(fetchId);
  fetchId = 0;
  inFlight = false;
}

void HttpRequest::Abandon() {
  AbandonExchange();
  onComplete = nullptr;
}

void HttpRequest::Open(const String& m, const String& u, std::shared_ptr<IOnHttpRequestComplete> c) {
  AbandonExchange();
  method = m;
  url = Url(u, u"http", 80);
  onComplete = std::move(c);
  body = nullptr;
  bodyLength = 0;
  status = -1;
  bodyPhase = false;
  bodyBytes.clear();
  responseText.clear();
  lines.Clear();
  headerBytes = 0;
  finished = false;
}

// A page only sends what the game sends: GETs without a body. A body would need a method the
// score server refuses anyway; it is sent as a plain GET.
void HttpRequest::Send2(const String&, const String&, const String&) { Send(); }

void HttpRequest::Send() {
  AbandonExchange();
  finished = false;
  inFlight = true;
  status = -1;
  bodyPhase = false;
  bodyBytes.clear();
  responseText.clear();
  fetchId = Fetches().Start(shared_from_this());
}

void HttpRequest::Finish() {
  if (finished) return;
  finished = true;
  inFlight = false;
  if (bodyPhase) responseText = DecodeUtf8OrBytes(bodyBytes);
  std::shared_ptr<IOnHttpRequestComplete> target = std::move(onComplete);
  if (target) target->OnHttpRequestComplete(shared_from_this());
}

// The socket's completions: a page has no sockets, so none ever arrives.
void HttpRequest::OnConnectComplete(bool, std::shared_ptr<Socket>) {}
void HttpRequest::OnSendComplete(std::shared_ptr<DataBuffer>, int, int, std::shared_ptr<Socket>) {}
void HttpRequest::OnReceiveComplete(std::shared_ptr<DataBuffer>, int, int, std::shared_ptr<Socket>) {}
void HttpRequest::ReceiveMore(const std::shared_ptr<DataBuffer>&, int) {}
bool HttpRequest::AppendBody(const DataBuffer&, int, int) { return false; }
