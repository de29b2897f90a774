# The hand-over to the system.
if(NOT WIN32)
  add_executable(navigation_opener_tests opener_posix_test.cpp)
  target_link_libraries(navigation_opener_tests PRIVATE oru_system_opener GTest::gtest_main)
  gtest_discover_tests(navigation_opener_tests)
endif()
