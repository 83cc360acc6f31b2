/*
 * Takes one name through registering, finding, replacing and unregistering, with lookups in
 * between to check what the name holds.
 */
#include "platform/window_class.h"

#include <gtest/gtest.h>

namespace kq::platform {
namespace {

TEST(WindowClassTest, RegisterFindReplaceUnregister) {
  int a = 0, b = 0;
  const std::string name = "_test.window.class";
  EXPECT_EQ(FindWindowClass(name), nullptr);
  EXPECT_TRUE(RegisterWindowClass(name, &a));
  EXPECT_EQ(FindWindowClass(name), &a);
  // Registering a taken name succeeds and replaces the stored pointer.
  EXPECT_TRUE(RegisterWindowClass(name, &b));
  EXPECT_EQ(FindWindowClass(name), &b);
  EXPECT_TRUE(UnregisterWindowClass(name));
  EXPECT_FALSE(UnregisterWindowClass(name));
  EXPECT_EQ(FindWindowClass(name), nullptr);
  EXPECT_FALSE(RegisterWindowClass("", &a));
}

}  // namespace
}  // namespace kq::platform
