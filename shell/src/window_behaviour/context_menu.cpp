/*
 * Builds the context menu from flags about the spot under the pointer, group by group, falling
 * back to the page's own entries when no group applied.
 */
#include "window_behaviour/context_menu.h"

namespace oru::window_behaviour {

std::vector<MenuItem> context_menu_items(const MenuContext& c) {
  std::vector<MenuItem> items;
  const auto group = [&items](std::initializer_list<MenuItem> entries) {
    // The separator goes in ahead of a later group, so the menu neither starts nor ends with one:
    // a linked image gives two link entries, Separator, two image entries.
    if (!items.empty()) items.push_back({MenuEntry::Separator});
    items.insert(items.end(), entries);
  };
  if (c.on_link) group({{MenuEntry::CopyLinkAddress}, {MenuEntry::SaveLink}});
  if (c.on_image) group({{MenuEntry::CopyImage}, {MenuEntry::SaveImage}});
  if (c.editable) {
    group({{MenuEntry::Undo, c.can_undo}, {MenuEntry::Redo, c.can_redo}});
    group({{MenuEntry::Cut, c.can_cut}, {MenuEntry::Copy, c.can_copy}, {MenuEntry::Paste, c.can_paste}});
    group({{MenuEntry::SelectAll, c.can_select_all}});
  } else if (c.has_selection) {
    group({{MenuEntry::Copy, c.can_copy}});
  }
  if (items.empty()) {
    items = {{MenuEntry::Back, c.can_go_back}, {MenuEntry::Forward, c.can_go_forward}, {MenuEntry::Reload}};
    if (c.site_page) group({{MenuEntry::SitePermissions}});
  }
  return items;
}

}  // namespace oru::window_behaviour
