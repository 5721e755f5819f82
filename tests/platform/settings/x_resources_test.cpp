/*
 * Checks how a text resolution is found among X resources and turned into whole units. The fixture
 * gives each test an empty home, so the resources of the machine it runs on cannot decide a
 * result. One test hands resource strings straight to XftDpiAmong, and the next adds files to see
 * which source wins. The last checks XftUnits by itself.
 */
#include "settings/x_resources.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "test_support.h"

namespace {

// A home of the test's own, without the files Xlib reads, and no XENVIRONMENT.
class XftDpiAmongTest : public testing::Test {
 protected:
  // Declared before homeVariable, whose initialiser calls home.Path(); destroyed in reverse order,
  // the directory outlives the variable naming it.
  TempDir home;
  ScopedEnv homeVariable{"HOME", home.Path()};
  ScopedEnv environmentFile{"XENVIRONMENT", std::nullopt};
};

// Xlib's resource matching, not a search for the text "Xft.dpi".
TEST_F(XftDpiAmongTest, FindsTheResolutionAsXGetDefaultFindsIt) {
  const struct {
    const char* resources;
    std::optional<double> dpi;
  } cases[] = {
      {"Xft.dpi: 144\n", 144},
      // As xprop or a desktop's own tool may set it.
      {"Xft.dpi: 144", 144},
      {"Xft.dpi:\t120.5\n", 120.5},
      {"Xft.antialias: 1\nXft.dpi: 192\nXft.hinting: 1\n", 192},
      {"*dpi: 110\n", 110},
      {"?.dpi: 100\n", 100},
      {"Xft.dpi: 144\n*dpi: 96\n", 144},
      {"*dpi: 96\nXft.dpi: 144\n", 144},
      {"Xft.dpi: 96\nXft.dpi: 144\n", 144},
      // Read up to what is not a number, as GTK reads it.
      {"Xft.dpi: 144dpi\n", 144},
      {"Xft.dpi: 1e7\n", 1e7},
      {"Xft.dpi: none\n", std::nullopt},
      {"Xft.Dpi: 144\n", std::nullopt},
      {"Xterm.dpi: 144\n", std::nullopt},
      {"! Xft.dpi: 144\n", std::nullopt},
      {"xterm*faceSize: 12\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The std::string makes even the empty case a present value, not std::nullopt.
    EXPECT_EQ(XftDpiAmong(std::string(c.resources)), c.dpi) << c.resources;
  }
}

std::string HostName() {
  utsname host{};
  uname(&host);
  return host.nodename;
}

// Xlib takes ~/.Xdefaults only where the server keeps no resources, and the
// per-host file over either.
TEST_F(XftDpiAmongTest, PutsTheResourcesTogetherAsXlibDoesForAProgramThatConnects) {
  // Null leaves the file unwritten. For the server, std::nullopt and an empty string differ: only
  // the first lets ~/.Xdefaults be read.
  constexpr const char* kNone = nullptr;
  const struct {
    const char* what;
    std::optional<std::string> server;
    const char* xdefaults;
    const char* hostFile;
    const char* xenvironment;
    std::optional<double> dpi;
  } cases[] = {
      {"the server's alone", "Xft.dpi: 144\n", kNone, kNone, kNone, 144},
      {"none on the server: ~/.Xdefaults", std::nullopt, "Xft.dpi: 144\n", kNone, kNone, 144},
      {"none anywhere", std::nullopt, kNone, kNone, kNone, std::nullopt},
      {"the server's before ~/.Xdefaults", "Xft.dpi: 96\n", "Xft.dpi: 144\n", kNone, kNone, 96},
      {"~/.Xdefaults unread where the server keeps others", "Xft.antialias: 1\n", "Xft.dpi: 144\n", kNone, kNone,
       std::nullopt},
      {"~/.Xdefaults unread where the server keeps an empty string", "", "Xft.dpi: 144\n", kNone, kNone,
       std::nullopt},
      {"the host's file over the server's", "Xft.dpi: 144\n", kNone, "Xft.dpi: 120\n", kNone, 120},
      {"the host's file over ~/.Xdefaults", std::nullopt, "Xft.dpi: 144\n", "Xft.dpi: 120\n", kNone, 120},
      {"the host's file giving others", "Xft.dpi: 144\n", kNone, "Xft.antialias: 1\n", kNone, 144},
      {"XENVIRONMENT's file in the host file's place", "Xft.dpi: 144\n", kNone, "Xft.dpi: 120\n", "Xft.dpi: 110\n",
       110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New for each case, so that no file written for one reaches the next.
    TempDir files;
    ScopedEnv homeVariable("HOME", files.Path());
    if (c.xdefaults) WriteFile(files / ".Xdefaults", c.xdefaults);
    if (c.hostFile) WriteFile(files / (".Xdefaults-" + HostName()), c.hostFile);
    // Optional, so that only cases with such a file set the variable, yet it stays set past the if
    // block for the call below.
    std::optional<ScopedEnv> named;
    if (c.xenvironment) {
      WriteFile(files / "environment", c.xenvironment);
      named.emplace("XENVIRONMENT", files / "environment");
    }
    EXPECT_EQ(XftDpiAmong(c.server), c.dpi);
  }
}

// As measured of GDK on x86-64: gtk-xft-dpi under each Xft.dpi at start.
TEST(XftUnits, ConvertsAsGdkDoesEvenWhereTheValueDoesNotFit) {
#if !defined(__x86_64__) && !defined(__i386__)
  GTEST_SKIP() << "the values are x86's conversion";
#endif
  // What x86 yields for a double no int can hold: 3e6 times 1024 is 3072000000, above 2147483647,
  // while 2e6 gives 2048000000 and fits.
  constexpr int kUnfit = std::numeric_limits<int>::min();
  // The units that fit are dpi times 1024, plus one half, cut toward zero: 144.49 gives 147958.26
  // and so 147958, but -5 gives -5119.5 and so -5119.
  const struct {
    double dpi;
    int units;
  } cases[] = {
      {96, 98304},
      {144.49, 147958},
      {-5, -5119},
      {2e6, 2048000000},
      {1e7, kUnfit},
      {3e6, kUnfit},
      {1e9, kUnfit},
      {-3e6, kUnfit},
      {INFINITY, kUnfit},
      {NAN, kUnfit},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XftUnits(c.dpi), c.units) << c.dpi;
  }
}

}  // namespace
