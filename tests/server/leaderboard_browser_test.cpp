// leaderboard_browser_test.cpp: the leaderboard page opened in a real browser (Debian's
// chromium, headless): the rows are there and a hostile name shows as text, not as markup.
#include <gtest/gtest.h>

#include <cstdio>

#include "server_harness.h"

namespace servertest {
namespace {

// The DOM chromium builds from the page, as HTML text.
std::string DumpDom(const std::string& url, const std::string& profileDir) {
  const std::string command =
      "chromium --headless --no-sandbox --disable-gpu --disable-background-networking"
      " --disable-component-update --disable-sync --no-first-run --disable-default-apps"
      " --user-data-dir='" + profileDir + "' --dump-dom '" + url + "' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return "";
  std::string dom;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, out)) dom.append(buffer, n);
  pclose(out);
  return dom;
}

TEST(LeaderboardPage, ShowsRowsAndHostileNamesAsTextInABrowser) {
  ServerProcess server;
  ASSERT_TRUE(server.running()) << server.Log();
  const std::vector<std::pair<std::string, int>> players = {
      {"<script>alert", 240}, {"<b>bold</b>", 120}, {"Plain Name", 60}};
  for (size_t i = 0; i < players.size(); ++i) {
    Player p{"2026121300000000" + std::to_string(i), players[i].first, {{players[i].second, 50}, {0, 0}, {0, 0}}};
    ASSERT_EQ(SendScores(server.port(), p).status, 200);
  }
  TempDir profile;
  const std::string dom = DumpDom("http://127.0.0.1:" + std::to_string(server.port()) + "/", profile.path());
  ASSERT_NE(dom.find("<table>"), std::string::npos) << "no table in the page:\n" << dom;
  // The browser parsed no element out of a name: the names come back escaped, in place order.
  EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<b>"), std::string::npos) << dom;
  const size_t first = dom.find("&lt;script&gt;alert");
  const size_t second = dom.find("&lt;b&gt;bold&lt;/b&gt;");
  const size_t third = dom.find("Plain Name");
  ASSERT_NE(first, std::string::npos) << dom;
  ASSERT_NE(second, std::string::npos) << dom;
  ASSERT_NE(third, std::string::npos) << dom;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(dom.find(">240<"), std::string::npos);
  EXPECT_NE(dom.find("No scores yet."), std::string::npos) << "Normal and Hard have no rows";
}

}  // namespace
}  // namespace servertest
