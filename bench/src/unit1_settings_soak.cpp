// Changes the desktop's settings many times under the shown main window, as a
// user switching themes, fonts and text scaling would, and shows what the
// program holds before and after (descriptors, resident memory) and how long
// each change takes, from the new setting to the window laid out and drawn.
//
//   unit1_settings_soak CHANGES
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_support.h"
#include "toolkit.h"
#include "unit1.h"

namespace {

// What a desktop serves; the first is the toolkit's own, the design's.
struct DesktopSetting {
  const char* name;
  const char* theme;
  const char* font;
  int dpi;
};
constexpr DesktopSetting kSettings[] = {
    {"design", "Raleigh", "Sans 10", 96},
    {"GNOME: Adwaita, Cantarell 11, 144 dpi", "Adwaita", "Cantarell 11", 144},
    {"large text: 120 dpi", "Raleigh", "Sans 10", 120},
    {"HighContrast, Sans 14", "HighContrast", "Sans 14", 96},
};

// Until the window has been laid out and drawn anew.
void Settle() {
  do {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
  } while (g_main_context_pending(nullptr));
}

// Milliseconds the toolkit takes to read the new settings and style the
// window anew (it does so as each setting arrives), then those from there to
// the window laid out and drawn.
struct Times {
  double restyled, laidOut;
};

Times Change(const DesktopSetting& setting) {
  const auto start = std::chrono::steady_clock::now();
  // One at a time, as XSETTINGS brings them; set in one call, GTK 2's theme
  // reload warns of unreffing a freed object.
  GtkSettings* settings = gtk_settings_get_default();
  g_object_set(settings, "gtk-theme-name", setting.theme, nullptr);
  g_object_set(settings, "gtk-font-name", setting.font, nullptr);
  g_object_set(settings, "gtk-xft-dpi", setting.dpi * 1024, nullptr);
  const double restyled = SecondsSince(start) * 1000;
  Settle();
  return {restyled, SecondsSince(start) * 1000 - restyled};
}

struct Holdings {
  int descriptors;
  long residentKiB;
};

Holdings Now() { return {OpenDescriptors(), ResidentKiB(getpid())}; }

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(share * (values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const int changes = argc > 1 ? std::atoi(argv[1]) : 1000;
  constexpr int kCount = sizeof kSettings / sizeof kSettings[0];

  Change(kSettings[0]);
  TForm1 form;
  form.Show();
  Settle();

  // The first change to a setting loads its theme and fonts; the baseline is
  // taken after one round through all of them.
  std::vector<Times> first;
  for (int i = 1; i <= kCount; ++i) first.push_back(Change(kSettings[i % kCount]));
  Now();  // reading /proc takes memory of its own the first time
  const Holdings before = Now();

  // By the setting changed to.
  std::vector<double> restyled[kCount], laidOut[kCount];
  Holdings halfway{};
  for (int i = 1; i <= changes; ++i) {
    const Times times = Change(kSettings[i % kCount]);
    restyled[i % kCount].push_back(times.restyled);
    laidOut[i % kCount].push_back(times.laidOut);
    if (i == changes / 2) halfway = Now();
  }
  // Back at the design's setting.
  Change(kSettings[0]);
  const Holdings after = Now();
  int width = 0, height = 0;
  gtk_window_get_size(form.Window(), &width, &height);

  std::printf("| after one round of warm-up changes, then %d changes | descriptors | RSS |\n", changes);
  std::printf("| --- | --- | --- |\n");
  std::printf("| before | %d | %ld KiB |\n", before.descriptors, before.residentKiB);
  std::printf("| halfway | %d | %ld KiB |\n", halfway.descriptors, halfway.residentKiB);
  std::printf("| after | %d | %ld KiB |\n", after.descriptors, after.residentKiB);
  std::printf("| growth over the second half | %+d | %+ld KiB |\n", after.descriptors - halfway.descriptors,
              after.residentKiB - halfway.residentKiB);
  std::printf("\n| a change of settings to | GTK reads and styles (median) | then laid out and drawn: median | 95%% "
              "| slowest | the first time: GTK, then laid out and drawn |\n");
  std::printf("| --- | --- | --- | --- | --- | --- |\n");
  for (int i = 1; i <= kCount; ++i) {
    const int s = i % kCount;
    std::printf("| %s | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %.2f ms, %.2f ms |\n", kSettings[s].name,
                Median(restyled[s]), Median(laidOut[s]), Percentile(laidOut[s], 0.95),
                *std::max_element(laidOut[s].begin(), laidOut[s].end()), first[i - 1].restyled,
                first[i - 1].laidOut);
  }
  std::printf("\nBack at the design's setting the window is %dx%d.\n", width, height);
  return 0;
}
