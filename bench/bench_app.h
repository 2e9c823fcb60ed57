#pragma once
// The one application object of the window benchmarks, offscreen. Whichever
// benchmark needs it first makes it; it lasts until the program exits, after
// every fixture that made windows with it.

#include <QApplication>
#include <cstdlib>
#include <memory>

namespace velt_bench {

inline QApplication& Application() {
  static int argc = 1;
  static char name[] = "velt_bench";
  static char* argv[] = {name, nullptr};
  static const std::unique_ptr<QApplication> app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
}

}  // namespace velt_bench
