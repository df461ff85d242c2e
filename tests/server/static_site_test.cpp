// static_site_test.cpp: the web game's files as gorbulin-scores --web serves them: the pieces of
// HTTP they need, the answers from a folder (types, gzip copies, ETags and 304s, cache lifetimes,
// the page's Content-Security-Policy, what is refused), a site rebuilt while served, and the
// real server with its leaderboard's link.
#include "server/static_site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "server_harness.h"

namespace servertest {
namespace {

using scoreserver::StaticSite;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A head as a browser sends it, with extra header lines.
std::string Head(const std::string& target, const std::string& headers = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

// The value of a header in an answer's head ("" when absent).
std::string Header(const std::string& answer, const std::string& name) {
  const std::string head = answer.substr(0, answer.find("\r\n\r\n") + 2);
  return scoreserver::HeaderValue(head, name);
}

std::string Body(const std::string& answer) { return answer.substr(answer.find("\r\n\r\n") + 4); }

TEST(StaticSitePieces, AcceptEncodingQValuesDecideGzip) {
  const struct {
    const char* value;
    bool gzip;
  } cases[] = {
      {"gzip", true}, {"deflate, gzip;q=1.0, br", true}, {"x-gzip", true}, {"GZip ; Q=0.5", true},
      {"", false}, {"br, deflate", false}, {"gzip;q=0", false}, {"gzip; q=0.000", false},
      {"*", true}, {"*;q=0", false}, {"gzip;q=0, *", false}, {"identity, *;q=0.1", true},
      {"gzip;level=9;q=0", false}, {"gzip; x=1 ; q=0.5", true},
  };
  for (const auto& c : cases) EXPECT_EQ(scoreserver::AcceptsGzip(c.value), c.gzip) << c.value;
}

TEST(StaticSitePieces, IfNoneMatchAndHeaderValues) {
  EXPECT_TRUE(scoreserver::MatchesEtag("\"abc\"", "\"abc\""));
  EXPECT_TRUE(scoreserver::MatchesEtag("\"x\", W/\"abc\"", "\"abc\""));
  EXPECT_TRUE(scoreserver::MatchesEtag("*", "\"abc\""));
  EXPECT_FALSE(scoreserver::MatchesEtag("\"abcd\"", "\"abc\""));
  EXPECT_FALSE(scoreserver::MatchesEtag("abc", "\"abc\""));
  EXPECT_FALSE(scoreserver::MatchesEtag("", "\"abc\""));
  const std::string head = "GET / HTTP/1.1\r\naccept-encoding: gzip\r\nX: 1\r\nAccept-Encoding:  br \r\n\r\n";
  EXPECT_EQ(scoreserver::HeaderValue(head, "Accept-Encoding"), "gzip, br");
  EXPECT_EQ(scoreserver::HeaderValue(head, "If-None-Match"), "");
  EXPECT_EQ(scoreserver::MimeType("gorbulin.0123456789abcdef.wasm"), "application/wasm");
  EXPECT_EQ(scoreserver::MimeType("index.HTML"), "text/html; charset=utf-8");
  EXPECT_EQ(scoreserver::MimeType("page.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(scoreserver::MimeType("README"), "application/octet-stream");
  EXPECT_TRUE(scoreserver::IsHashedName("gorbulin.0123456789abcdef.data"));
  EXPECT_FALSE(scoreserver::IsHashedName("gorbulin.0123456789ABCDEF.data"));
  EXPECT_FALSE(scoreserver::IsHashedName("gorbulin.0123456789abcde.data"));
  EXPECT_FALSE(scoreserver::IsHashedName(".0123456789abcdef.data"));
  EXPECT_FALSE(scoreserver::IsHashedName("index.html"));
}

class StaticSiteTest : public ::testing::Test {
 protected:
  TempDir dir;
  StaticSite site;
  const std::string wasm = std::string("\0asm\1\0\0\0", 8) + std::string(5000, 'w');

  void SetUp() override {
    Write(dir.path() + "/index.html", "<!doctype html><title>Gorbulin</title>");
    Write(dir.path() + "/index.html.gz", "gzipped page");
    Write(dir.path() + "/gorbulin.0123456789abcdef.wasm", wasm);
    Write(dir.path() + "/gorbulin.0123456789abcdef.wasm.gz", "gzipped wasm");
    Write(dir.path() + "/notes.txt", "plain");
    Write(dir.path() + "/.hidden", "secret");
    std::string error;
    ASSERT_TRUE(site.Open(dir.path(), error)) << error;
  }
  std::string Answer(const std::string& target, const std::string& headers = "", bool headOnly = false) {
    return *site.Answer(target, Head(target, headers), headOnly, false).bytes;
  }
};

TEST_F(StaticSiteTest, FilesWithTheirTypesGzipCopiesAndCacheLifetimes) {
  const std::string plain = Answer("/play/gorbulin.0123456789abcdef.wasm");
  EXPECT_EQ(plain.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_EQ(Header(plain, "Content-Type"), "application/wasm");
  EXPECT_EQ(Header(plain, "Content-Encoding"), "");
  EXPECT_EQ(Body(plain), wasm);
  EXPECT_EQ(Header(plain, "Content-Length"), std::to_string(wasm.size()));
  EXPECT_EQ(Header(plain, "Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(Header(plain, "Vary"), "Accept-Encoding");
  EXPECT_EQ(Header(plain, "Content-Security-Policy"), "");  // only the page has one

  const std::string gz = Answer("/play/gorbulin.0123456789abcdef.wasm", "Accept-Encoding: gzip, br\r\n");
  EXPECT_EQ(Header(gz, "Content-Encoding"), "gzip");
  EXPECT_EQ(Header(gz, "Content-Type"), "application/wasm");
  EXPECT_EQ(Body(gz), "gzipped wasm");
  EXPECT_NE(Header(gz, "ETag"), Header(plain, "ETag"));  // two representations, two tags

  // The page: revalidated on every visit, with its policy; "/play/" and a query are the page.
  const std::string page = Answer("/play/?record&seed=5");
  EXPECT_EQ(Body(page), "<!doctype html><title>Gorbulin</title>");
  EXPECT_EQ(Header(page, "Cache-Control"), "no-cache");
  EXPECT_EQ(Header(page, "Content-Security-Policy"), scoreserver::kGameCsp);
  EXPECT_EQ(Header(page, "X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(Body(Answer("/play/index.html", "Accept-Encoding: gzip\r\n")), "gzipped page");

  // A file without a gzip copy is sent as it is, whatever the client accepts.
  const std::string notes = Answer("/play/notes.txt", "Accept-Encoding: gzip\r\n");
  EXPECT_EQ(Body(notes), "plain");
  EXPECT_EQ(Header(notes, "Vary"), "");
  // HEAD: the same head, no body.
  const std::string head = Answer("/play/gorbulin.0123456789abcdef.wasm", "", true);
  EXPECT_EQ(Body(head), "");
  EXPECT_EQ(Header(head, "Content-Length"), std::to_string(wasm.size()));
}

TEST_F(StaticSiteTest, AMatchingEtagGetsNotModified) {
  const std::string first = Answer("/play/gorbulin.0123456789abcdef.wasm", "Accept-Encoding: gzip\r\n");
  const std::string etag = Header(first, "ETag");
  ASSERT_FALSE(etag.empty());
  const std::string again =
      Answer("/play/gorbulin.0123456789abcdef.wasm", "Accept-Encoding: gzip\r\nIf-None-Match: " + etag + "\r\n");
  EXPECT_EQ(again.rfind("HTTP/1.1 304 Not Modified\r\n", 0), 0u);
  EXPECT_EQ(Body(again), "");
  EXPECT_EQ(Header(again, "ETag"), etag);
  // The gzip copy's tag does not stand for the plain file.
  const std::string plain = Answer("/play/gorbulin.0123456789abcdef.wasm", "If-None-Match: " + etag + "\r\n");
  EXPECT_EQ(plain.rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(StaticSiteTest, OnlyTheFolderItselfIsServed) {
  for (const char* target : {"/play/.hidden", "/play/../scores.sqlite", "/play/%2e%2e/x", "/play/nothing.js",
                             "/play/sub/index.html", "/play/index.html.gz"}) {
    SCOPED_TRACE(target);
    const std::string answer = Answer(target);
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u);
  }
  // "/play" alone: the page's address is "/play/", so that its relative names resolve.
  const std::string bare = Answer("/play");
  EXPECT_EQ(bare.rfind("HTTP/1.1 301", 0), 0u);
  EXPECT_EQ(Header(bare, "Location"), "play/");
  std::string error;
  StaticSite empty;
  EXPECT_FALSE(empty.Open(dir.path() + "/no-such-folder", error));
  TempDir noPage;
  EXPECT_FALSE(empty.Open(noPage.path(), error));
  EXPECT_NE(error.find("index.html"), std::string::npos) << error;
}

// A site rebuilt while the server runs is read again (its index.html changed), and a site
// removed is served as missing; nothing of the old site lingers.
TEST_F(StaticSiteTest, ARebuiltSiteIsReadAgain) {
  EXPECT_EQ(site.FileCount(), 3u);  // the page, the wasm, notes.txt: .hidden and the gz copies are none
  std::filesystem::remove(dir.path() + "/gorbulin.0123456789abcdef.wasm");
  std::filesystem::remove(dir.path() + "/gorbulin.0123456789abcdef.wasm.gz");
  Write(dir.path() + "/gorbulin.fedcba9876543210.wasm", "new");
  Write(dir.path() + "/index.html.new", "<!doctype html><title>Gorbulin 2</title>");
  std::filesystem::rename(dir.path() + "/index.html.new", dir.path() + "/index.html");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // looked at once a second
  EXPECT_EQ(Body(Answer("/play/")), "<!doctype html><title>Gorbulin 2</title>");
  EXPECT_EQ(Body(Answer("/play/gorbulin.fedcba9876543210.wasm")), "new");
  EXPECT_EQ(Answer("/play/gorbulin.0123456789abcdef.wasm").rfind("HTTP/1.1 404", 0), 0u);
  std::filesystem::remove_all(dir.path());
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(Answer("/play/").rfind("HTTP/1.1 404", 0), 0u);
  // Installed again (a package reinstalled): served again.
  std::filesystem::create_directories(dir.path());
  Write(dir.path() + "/index.html", "<!doctype html><title>Gorbulin 3</title>");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(Body(Answer("/play/")), "<!doctype html><title>Gorbulin 3</title>");
}

// The real server: the page links to the game, the game's files come over keep-alive
// connections, and a server without --web has no /play/.
TEST(StaticSiteServer, ServesTheGameBesideTheLeaderboard) {
  TempDir site;
  Write(site.path() + "/index.html", "<!doctype html><title>Gorbulin</title>");
  Write(site.path() + "/style.0123456789abcdef.css", "body{}");
  ServerProcess server("", {"--web", site.path()});
  ASSERT_TRUE(server.running()) << server.Log();
  const HttpResult page = Get(server.port(), "/");
  EXPECT_NE(page.body.find("<a href=\"play/\">"), std::string::npos) << page.body;
  const HttpResult game = Get(server.port(), "/play/");
  EXPECT_EQ(game.status, 200);
  EXPECT_EQ(game.body, "<!doctype html><title>Gorbulin</title>");
  const HttpResult css = Get(server.port(), "/play/style.0123456789abcdef.css");
  EXPECT_EQ(css.status, 200);
  EXPECT_NE(css.head.find("Content-Type: text/css; charset=utf-8"), std::string::npos) << css.head;
  // Two requests on one connection, as a browser loads the page's files.
  const HttpResult both = RawExchange(server.port(),
                                      "GET /play/ HTTP/1.1\r\nHost: x\r\n\r\n"
                                      "GET /play/style.0123456789abcdef.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_NE(both.body.find("body{}"), std::string::npos) << both.body;

  ServerProcess plain;
  ASSERT_TRUE(plain.running()) << plain.Log();
  EXPECT_EQ(Get(plain.port(), "/play/").status, 404);
  EXPECT_EQ(Get(plain.port(), "/").body.find("play/"), std::string::npos);
}

TEST(StaticSiteServer, AFolderThatIsNoSiteIsRefusedAtStart) {
  TempDir empty;
  ServerProcess server("", {"--web", empty.path()});
  EXPECT_FALSE(server.running());
  EXPECT_NE(server.Log().find("index.html"), std::string::npos) << server.Log();
}

}  // namespace
}  // namespace servertest
