// http_request.h: a minimal HTTP/1.0 client on the asynchronous socket. A request connects,
// sends one request text, reads the status line and headers, collects the body until the server
// closes the connection, and then calls its completion target once, on the main thread inside
// asyncevent::UpdateAsyncEvents. Every call here is made on the main thread.
#pragma once

#include <memory>
#include <string>

#include "host/zu_string.h"
#include "net/socket.h"
#include "net/string_stack.h"
#include "net/url.h"

class DataBuffer;
class HttpRequest;

class IOnHttpRequestComplete {
 public:
  virtual ~IOnHttpRequestComplete() = default;
  // Called exactly once per exchange, also when the connection failed (empty response). The
  // request lets go of its target before calling it.
  virtual void OnHttpRequestComplete(std::shared_ptr<HttpRequest> request) = 0;
};

// Held by a shared_ptr. No keep-alive, redirects, chunked decoding or Content-Length: the body
// is what arrives after the blank line until the peer closes. Each blocking step has the
// deadline net::IoTimeout(); a step that runs out ends the exchange with what was read.
class HttpRequest : public IOnConnectComplete,
                    public IOnSendComplete,
                    public IOnReceiveComplete,
                    public std::enable_shared_from_this<HttpRequest> {
 public:
  static constexpr int kSendBufferSize = 4096;      // bytes; grows for a longer request text
  static constexpr int kReceiveBufferSize = 16384;  // bytes; the longest header line it takes
  // A longer reply body is cut here and the exchange ends; a header block this long ends it
  // with an empty response. A hostile server cannot make the game hold more.
  static constexpr int kMaxResponseBytes = 1 << 20;

  HttpRequest();
  HttpRequest(const String& method, const String& url, std::shared_ptr<IOnHttpRequestComplete> onComplete);
  static std::shared_ptr<HttpRequest> Create(const String& method, const String& url,
                                             std::shared_ptr<IOnHttpRequestComplete> onComplete);

  // Prepares a request: url is parsed with the default scheme "http" and port 80. May be called
  // again to reuse the object; an exchange still in flight is then abandoned (its socket closed,
  // its completion never called).
  void Open(const String& method, const String& url, std::shared_ptr<IOnHttpRequestComplete> onComplete);
  // Starts the exchange on a new socket. The buffers of the last exchange are used again unless
  // one of its operations still holds them.
  void Send();
  // Ends the exchange in flight without completing it, for a caller that no longer waits for
  // it: the socket is closed (a worker blocked on it returns), the completion target is let go
  // and never called, and the data buffers are released (a later Send makes new ones).
  void Abandon();
  // Sends data in the given encoding ("utf8" or "ascii") as the request body, with a
  // Content-Type line when mimeType is not empty and a Content-Length line.
  void Send2(const String& data, const String& mimeType, const String& encoding);

  // The body received ("" until the exchange has finished, and when it failed). Decoded as
  // UTF-8 as a whole, or byte by byte when it is not valid UTF-8.
  String ResponseText() const { return responseText; }
  // The status code of the status line; -1 until one is read.
  int Status() const { return status; }
  const Url& RequestUrl() const { return url; }
  // True once the completion of the current exchange has been called.
  bool Finished() const { return finished; }

  void OnConnectComplete(bool connected, std::shared_ptr<Socket> socket) override;
  void OnSendComplete(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                      std::shared_ptr<Socket> socket) override;
  void OnReceiveComplete(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                         std::shared_ptr<Socket> socket) override;

 private:
  friend class WebFetch;  // the browser's transport (net/web_http_request.cpp)

  void Finish();
  void ReceiveMore(const std::shared_ptr<DataBuffer>& buffer, int offset);
  bool AppendBody(const DataBuffer& buffer, int from, int to);  // false once the body is full
  void AbandonExchange();

  String method;
  Url url;
  std::shared_ptr<IOnHttpRequestComplete> onComplete;
  std::shared_ptr<DataBuffer> body;  // the request body (Send2 only)
  int bodyLength = 0;                // bytes of body still to send after the request text
  int status = -1;
  bool bodyPhase = false;  // the header block has ended
  std::string bodyBytes;   // the response body as received
  String responseText;
  StringStack lines;  // request lines before sending; afterwards the received header lines
  std::shared_ptr<Socket> socket;
  std::shared_ptr<DataBuffer> sendBuffer;     // null after Abandon until the next Send
  std::shared_ptr<DataBuffer> receiveBuffer;  // likewise
  int headerBytes = 0;    // bytes received before the body
  bool inFlight = false;  // between Send and Finish
  bool finished = false;
  int fetchId = 0;  // in a browser: the page's fetch of the exchange in flight, 0 when none
};
