// http_request.cpp: the HTTP/1.0 exchange: request text, header scan across receives, body.
#include "net/http_request.h"

#include <algorithm>
#include <cstdio>

#include "net/data_buffer.h"

namespace {

String Trim(const String& text) {
  size_t from = 0, to = text.size();
  while (from < to && text[from] <= 32) ++from;
  while (to > from && text[to - 1] <= 32) --to;
  return text.substr(from, to - from);
}

// The request target as sent: blanks and control characters would break the request line or
// start a header of their own, so they travel percent-encoded.
String RequestTarget(const String& fullPath) {
  String target;
  for (char16_t c : fullPath) {
    if (c <= 32 || c == 127) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(c));
      target += FromBytes(escaped);
    } else {
      target.push_back(c);
    }
  }
  return target;
}

// A status line of three or more parts whose first starts with "HTTP/"; its code into *status.
bool ParseStatusLine(const String& line, int* status) {
  String upper = line;
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  std::vector<String> parts;
  size_t from = 0;
  for (;;) {
    const size_t space = upper.find(u' ', from);
    parts.push_back(upper.substr(from, space == String::npos ? String::npos : space - from));
    if (space == String::npos) break;
    from = space + 1;
  }
  if (parts.size() <= 2 || parts[0].rfind(u"HTTP/", 0) != 0) return false;
  *status = net::ToInt(parts[1]);
  return true;
}

}  // namespace

HttpRequest::HttpRequest()
    : sendBuffer(std::make_shared<DataBuffer>(kSendBufferSize)),
      receiveBuffer(std::make_shared<DataBuffer>(kReceiveBufferSize)) {}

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
  socket->Close();
  socket = nullptr;
  inFlight = false;
}

void HttpRequest::Abandon() {
  AbandonExchange();
  onComplete = nullptr;
  sendBuffer = nullptr;
  receiveBuffer = nullptr;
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
  lines.Push(method + u" " + RequestTarget(url.FullPath()) + u" HTTP/1.0");
  lines.Push(u"Host: " + url.domain);
}

void HttpRequest::Send2(const String& data, const String& mimeType, const String& encoding) {
  body = std::make_shared<DataBuffer>(static_cast<int>(std::min<size_t>(3 * data.size(), 0x7FFFFFFF)));
  bodyLength = body->PokeString(0, data, encoding);
  if (!mimeType.empty()) lines.Push(u"Content-Type: " + mimeType);
  lines.Push(u"Content-Length: " + ToString(bodyLength));
  Send();
}

namespace {

// A buffer an operation of an earlier exchange still holds may still be read or written by its
// worker (an abandoned receive, a send that outlived its exchange's end): the next exchange
// gets a buffer of its own, and the old one goes with the last operation that holds it. A
// count read while another thread lets go of a copy can only be too high, which costs one
// buffer, never a shared one.
void TakeFreeBuffer(std::shared_ptr<DataBuffer>& buffer, int size) {
  if (!buffer || buffer.use_count() > 1) buffer = std::make_shared<DataBuffer>(size);
}

}  // namespace

void HttpRequest::Send() {
  AbandonExchange();
  TakeFreeBuffer(sendBuffer, kSendBufferSize);
  TakeFreeBuffer(receiveBuffer, kReceiveBufferSize);
  finished = false;
  inFlight = true;
  socket = Socket::Create(u"stream");
  socket->ConnectAsync(url.domain, url.port, shared_from_this());
}

void HttpRequest::OnConnectComplete(bool connected, std::shared_ptr<Socket> s) {
  if (!socket || s != socket || finished) return;  // a socket of an abandoned exchange
  if (!connected) {
    Finish();
    return;
  }
  lines.Push(String());
  lines.Push(String());
  const String text = lines.Join(u"\r\n");
  const int n = static_cast<int>(text.size());
  // A request longer than the buffer gets a buffer of its own size, so it is sent whole.
  if (n > sendBuffer->Length()) sendBuffer = std::make_shared<DataBuffer>(n);
  sendBuffer->PokeString(0, text, u"ascii");
  lines.Clear();
  if (socket->IsConnected()) socket->SendAsync(sendBuffer, 0, n, shared_from_this());
  if (socket->IsConnected()) {
    socket->ReceiveAsync(receiveBuffer, 0, receiveBuffer->Length(), shared_from_this());
  }
}

void HttpRequest::OnSendComplete(std::shared_ptr<DataBuffer>, int, int, std::shared_ptr<Socket> s) {
  if (!socket || s != socket || finished) return;
  if (bodyLength != 0) {
    if (socket->IsConnected()) socket->SendAsync(body, 0, bodyLength, shared_from_this());
    bodyLength = 0;
  }
}

void HttpRequest::ReceiveMore(const std::shared_ptr<DataBuffer>& buffer, int offset) {
  if (socket->IsConnected()) {
    socket->ReceiveAsync(buffer, offset, buffer->Length() - offset, shared_from_this());
  }
}

bool HttpRequest::AppendBody(const DataBuffer& buffer, int from, int to) {
  const int room = kMaxResponseBytes - static_cast<int>(bodyBytes.size());
  const int n = std::min(to - from, room);
  if (n > 0) bodyBytes.append(reinterpret_cast<const char*>(buffer.Data()) + from, static_cast<size_t>(n));
  return static_cast<int>(bodyBytes.size()) < kMaxResponseBytes;
}

void HttpRequest::OnReceiveComplete(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                                    std::shared_ptr<Socket> s) {
  if (!socket || s != socket || finished) return;
  // 0: the server closed the connection; below 0: the receive failed or ran out of time.
  if (count <= 0) {
    Finish();
    return;
  }
  const int end = offset + count;
  if (bodyPhase) {
    if (AppendBody(*buffer, offset, end)) {
      ReceiveMore(buffer, 0);
    } else {
      Finish();
    }
    return;
  }

  // Header phase: bytes 0..offset hold the unfinished line of earlier receives.
  headerBytes += count;
  int start = 0;
  const unsigned char* bytes = buffer->Data();
  for (int i = offset; i < end; ++i) {
    if (bytes[i] != '\n') continue;
    const String line = Trim(buffer->PeekString(start, i - start, u"ascii"));
    start = i + 1;
    if (!line.empty()) {
      lines.Push(line);
      continue;
    }
    // The blank line ends the header block.
    if (lines.Length() > 0 && ParseStatusLine(lines.Get(0), &status)) {
      bodyPhase = true;
      if (AppendBody(*buffer, start, end)) {
        ReceiveMore(buffer, 0);
      } else {
        Finish();
      }
    } else {
      Finish();
    }
    return;
  }

  const int rest = end - start;
  // A header line that fills the whole buffer leaves no room to receive; an endless header
  // block would grow without end.
  if (rest >= buffer->Length() || headerBytes > kMaxResponseBytes) {
    Finish();
    return;
  }
  if (start > 0 && rest > 0) buffer->CopyBytes(start, *buffer, 0, rest);
  ReceiveMore(buffer, rest);
}

void HttpRequest::Finish() {
  if (finished) return;
  finished = true;
  inFlight = false;
  // The exchange is over: its socket is closed and let go. An operation of it still queued (a
  // send the peer's close cut short) holds this request until its completion; were the request
  // to hold the socket as well, the two would keep each other alive for as long as that
  // completion is not delivered, and past the last dispatch (at exit) for good.
  if (socket) socket->Close();
  socket = nullptr;
  if (bodyPhase) responseText = DecodeUtf8OrBytes(bodyBytes);
  // The target is let go once called: a target that keeps its request (as the game does)
  // would otherwise hold a reference cycle.
  std::shared_ptr<IOnHttpRequestComplete> target = std::move(onComplete);
  if (target) target->OnHttpRequestComplete(shared_from_this());
}
