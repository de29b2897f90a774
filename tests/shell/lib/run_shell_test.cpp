// The start-up: the order of the program's parts, the configuration thread, and the
// fatal stops of a failing build.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <optional>

#include "../support/temp_folder.h"
#include "lib/big_stack.h"
#include "lib/run_shell.h"

namespace oru {
namespace {

TEST(StartUp, BuilderHoldsTheProgramPartsInOrder) {
  const shell::Builder builder = make_program_builder(site_address_or_stop("https://ludora.example/"));
  std::vector<std::string> names;
  for (const auto& ext : builder.extensions) names.push_back(ext.name);
  // Extensions are set up in the order of this list, so the test compares the sequence and not
  // just the set of names.
  EXPECT_EQ(names, (std::vector<std::string>{"single-instance", "early-site-check", "window-state", "opener", "permission-prompts"}));
  EXPECT_TRUE(builder.command_handler);
  EXPECT_TRUE(builder.setup_step);
  // ASSERT, because the next two checks dereference the optional part.
  ASSERT_TRUE(builder.notifications);
  EXPECT_TRUE(builder.notifications->clicked);
  EXPECT_TRUE(builder.notifications->default_action_label);
}

TEST(StartUp, ContextThreadHasAnEightMebibyteStack) {
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  const Status ran = run_on_thread_with_stack(kContextThreadStack, [&] {
    other_thread = !pthread_equal(pthread_self(), caller);
    pthread_attr_t attr;
    // Reads the attributes of the running thread, so the size is what the thread really got and
    // not what was asked for.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  });
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(stack, 8u * 1024 * 1024);
}

TEST(StartUp, ThreadThatCannotBeCreatedReportsTheSystemError) {
  // 2^60 bytes is more than a process can map, so creating the thread fails and the empty function
  // has nothing to run on.
  const Status ran = run_on_thread_with_stack(static_cast<std::size_t>(1) << 60, [] {});
  ASSERT_FALSE(ran);
  EXPECT_FALSE(ran.error().empty());
}

// Builds three extensions that note their names when set up. The list is held by pointer and must
// outlive the builder's use.
shell::Builder builder_with(std::vector<std::string>* setup_order, bool second_fails) {
  shell::Builder b;
  for (const char* name : {"first", "second", "third"}) {
    shell::Extension ext;
    ext.name = name;
    ext.setup = [setup_order, second_fails, name = std::string(name)](const shell::AppHandle&, const config::AppConfig&) -> Status {
      // The name is noted before the failure, so a failing "second" still appears in the list.
      setup_order->push_back(name);
      if (second_fails && name == "second") return error("boom");
      return shell::success();
    };
    b.extensions.push_back(ext);
  }
  return b;
}

// Each death test runs in a fresh process: the Qt application cannot be made twice.
// No display is needed, and a private runtime folder keeps Qt from warning.
struct ShellTestEnvironment : testing::Environment {
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", runtime_.emplace().text().c_str(), 1);
  }
  void TearDown() override { runtime_.reset(); }
  std::optional<test_support::TempFolder> runtime_;
};
// The initialiser registers the environment before main runs. GoogleTest takes ownership, so the
// object is not deleted here.
const auto* const death_test_environment = testing::AddGlobalTestEnvironment(new ShellTestEnvironment);

// Qt keeps a reference to argc and uses argv for as long as the application lives, so both have
// static storage.
int fake_argc = 1;
char program_name[] = "ludora-test";
char* fake_argv[] = {program_name, nullptr};

TEST(StartUpDeathTest, FailingExtensionStopsWithTheRunningApplicationMessage) {
  EXPECT_EXIT(
      {
        std::vector<std::string> order;
        run_program(builder_with(&order, true), fake_argc, fake_argv);
      },
      testing::ExitedWithCode(101), "^ошибка при работе программы: second: boom\n$");
}

TEST(StartUp, ExtensionsAreSetUpInOrderAndAFailureStopsTheRest) {
  std::vector<std::string> order;
  // Only builds the application and does not run it, so the error comes back as a value: the
  // extension's name, a colon and its message.
  auto built = shell::build_application(builder_with(&order, true), config::make_builtin_context().value(),
                                        {fake_argc, fake_argv});
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error(), "second: boom");
  // "third" is missing because the setup stops at the first error.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST(StartUp, TheSiteAddressIsParsedOnce) {
  // The host is put in lower case and the empty path becomes "/", so the input and the result
  // differ on purpose.
  EXPECT_EQ(url::href(site_address_or_stop("https://LUDORA.example")), "https://ludora.example/");
}

TEST(StartUpDeathTest, ABadSiteAddressStopsTheProgramWithTheErrorName) {
  struct BadValue {
    std::string_view text, error;
  };
  const BadValue bad_values[] = {
      {"ludora.example", "missing-scheme-non-relative-URL"},
      {"https://", "host-missing"},
  };
  for (const BadValue& bad : bad_values) {
    // The message is a regular expression; the error names in the table hold only letters and
    // hyphens and need no escaping.
    const std::string message = "^ORU_SITE_URL — некорректный адрес: " + std::string(bad.error) + "\n$";
    EXPECT_EXIT(site_address_or_stop(bad.text), testing::ExitedWithCode(101), message) << bad.text;
  }
}

TEST(StartUpDeathTest, FailingSetupStepStopsWithItsMessage) {
  EXPECT_EXIT(
      {
        std::vector<std::string> order;
        shell::Builder b = builder_with(&order, false);
        b.setup_step = [](const shell::AppHandle&) -> Status { return error("no window today"); };
        run_program(std::move(b), fake_argc, fake_argv);
      },
      testing::ExitedWithCode(101), "^Failed to setup app: no window today\n$");
}

}  // namespace
}  // namespace oru
