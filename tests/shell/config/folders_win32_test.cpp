// The per-user folders as Windows names them.
#include <gtest/gtest.h>

#include "config/folders.h"

namespace oru {
namespace {

// Configuration belongs in the roaming folder and data in the local one, so the two paths share
// their last part, the identifier, and differ in the folder above it.
TEST(WindowsFolders, RoamingAndLocalApplicationDataNamedByTheIdentifier) {
  const auto config = config::config_folder("com.oru.desktop");
  const auto data = config::data_folder("com.oru.desktop");
  // Both results are optional and are dereferenced below.
  ASSERT_TRUE(config && data);
  EXPECT_TRUE(config->is_absolute());
  EXPECT_EQ(config->filename(), "com.oru.desktop");
  EXPECT_EQ(config->parent_path().filename(), "Roaming");
  EXPECT_EQ(data->filename(), "com.oru.desktop");
  EXPECT_EQ(data->parent_path().filename(), "Local");
}

}  // namespace
}  // namespace oru
