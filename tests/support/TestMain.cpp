// Test entry point: a QApplication exists for every test (offscreen platform under ctest), as the
// module expects one from its host.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
