# The navigation rules over a fake of their effects, and the hand-over to the system.
add_executable(navigation_policy_tests policy_test.cpp)
if(NOT WIN32)
  target_sources(navigation_policy_tests PRIVATE opener_posix_test.cpp)
endif()
target_link_libraries(navigation_policy_tests PRIVATE oru_navigation_policy GTest::gtest_main)
gtest_discover_tests(navigation_policy_tests)
