/*
 * Checks the table by which failure_of_interrupt_reason turns a numeric reason into a Failure.
 * Several numbers share one Failure, and numbers outside the known range give FileFailed.
 */
#include <gtest/gtest.h>

#include "downloads/interrupt_reason.h"

namespace oru::downloads {
namespace {

struct ReasonCase {
  // A plain int, so that values such as -1 and 999 can be passed as well.
  int reason;
  Failure failure;
};
class InterruptReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(InterruptReason, IsTheFailureThePlayerReads) {
  // The number is printed because the test's own name holds only the row's index.
  EXPECT_EQ(failure_of_interrupt_reason(GetParam().reason), GetParam().failure) << GetParam().reason;
}

// The numbers have gaps, such as 4 and 15 to 19; what those give is not pinned here, so a change
// to them would pass unnoticed.
INSTANTIATE_TEST_SUITE_P(Table, InterruptReason, ::testing::Values(
    ReasonCase{0, Failure::FileFailed},     ReasonCase{1, Failure::FileFailed},
    ReasonCase{2, Failure::AccessDenied},   ReasonCase{3, Failure::NoSpace},
    ReasonCase{5, Failure::NameTooLong},    ReasonCase{6, Failure::TooLarge},
    ReasonCase{7, Failure::Blocked},        ReasonCase{10, Failure::FileFailed},
    ReasonCase{11, Failure::Blocked},       ReasonCase{12, Failure::Blocked},
    ReasonCase{13, Failure::Disconnected},  ReasonCase{14, Failure::FileFailed},
    ReasonCase{20, Failure::NetworkFailed}, ReasonCase{21, Failure::NetworkTimeout},
    ReasonCase{22, Failure::Disconnected},  ReasonCase{23, Failure::NetworkFailed},
    ReasonCase{24, Failure::NetworkFailed}, ReasonCase{30, Failure::ServerFailed},
    ReasonCase{33, Failure::NotOnServer},   ReasonCase{34, Failure::ServerRefused},
    ReasonCase{35, Failure::NetworkFailed}, ReasonCase{36, Failure::ServerRefused},
    ReasonCase{37, Failure::NetworkFailed}, ReasonCase{38, Failure::Disconnected},
    ReasonCase{40, Failure::Cancelled},     ReasonCase{41, Failure::FileFailed},
    ReasonCase{-1, Failure::FileFailed},    ReasonCase{999, Failure::FileFailed}));

}  // namespace
}  // namespace oru::downloads
