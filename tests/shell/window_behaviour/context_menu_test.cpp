/*
 * Checks which entries the context menu offers for what lies under the pointer. Each case pairs a
 * MenuContext with the full expected list, and one parameterised test compares the two, so order,
 * separators and enabled flags all count. Flags a case leaves out keep MenuContext's defaults.
 */
#include "window_behaviour/context_menu.h"

#include <gtest/gtest.h>

namespace oru::window_behaviour {
namespace {

using E = MenuEntry;

const MenuItem kSeparator{E::Separator};

MenuContext on_link() { return {.on_link = true}; }
MenuContext on_image() { return {.on_image = true}; }

struct Case {
  // Becomes part of the test's name, so gtest needs it unique and made of letters and digits.
  const char* name;
  MenuContext context;
  std::vector<MenuItem> items;
};

// Back and Forward stay in the list with false when history has nowhere to go, while a link or an
// image replaces the page entries altogether. That is why a link on a site page has no
// SitePermissions. Separators stand between groups: a link alone has none, a link with an image
// has one.
const std::vector<Case> kCases = {
    {"PlainPageAtTheStartOfHistory", {}, {{E::Back, false}, {E::Forward, false}, {E::Reload}}},
    {"PlainPageWithHistoryBothWays",
     {.can_go_back = true, .can_go_forward = true},
     {{E::Back, true}, {E::Forward, true}, {E::Reload}}},
    {"SitePageWithItsPermissions",
     {.can_go_back = true, .site_page = true},
     {{E::Back, true}, {E::Forward, false}, {E::Reload}, kSeparator, {E::SitePermissions}}},
    {"LinkOnASitePageHasNoPermissions", {.on_link = true, .site_page = true}, {{E::CopyLinkAddress}, {E::SaveLink}}},
    {"Link", on_link(), {{E::CopyLinkAddress}, {E::SaveLink}}},
    {"Image", on_image(), {{E::CopyImage}, {E::SaveImage}}},
    {"ImageInsideALink",
     {.on_link = true, .on_image = true},
     {{E::CopyLinkAddress}, {E::SaveLink}, kSeparator, {E::CopyImage}, {E::SaveImage}}},
    {"SelectedText", {.has_selection = true, .can_copy = true}, {{E::Copy, true}}},
    {"SelectedLinkText",
     {.on_link = true, .has_selection = true, .can_copy = true},
     {{E::CopyLinkAddress}, {E::SaveLink}, kSeparator, {E::Copy, true}}},
    {"EmptyEditableField",
     {.editable = true, .can_paste = true},
     {{E::Undo, false}, {E::Redo, false}, kSeparator, {E::Cut, false}, {E::Copy, false}, {E::Paste, true},
      kSeparator, {E::SelectAll, false}}},
    {"EditableFieldWithSelectionAndHistory",
     {.editable = true, .has_selection = true, .can_undo = true, .can_redo = true, .can_cut = true,
      .can_copy = true, .can_paste = true, .can_select_all = true},
     {{E::Undo, true}, {E::Redo, true}, kSeparator, {E::Cut, true}, {E::Copy, true}, {E::Paste, true},
      kSeparator, {E::SelectAll, true}}},
};

class ContextMenuItems : public ::testing::TestWithParam<Case> {};

TEST_P(ContextMenuItems, OffersOnlyWhatWorksThere) {
  EXPECT_EQ(context_menu_items(GetParam().context), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(Contexts, ContextMenuItems, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oru::window_behaviour
