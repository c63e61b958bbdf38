// The schema export lists every registered class with its fields, so an editor can check files.
#include <gtest/gtest.h>

#include "platform/content/SchemaExport.h"
#include "platform/core/ClassRegistry.h"

namespace cb {
namespace {

TEST(SchemaExport, EveryRegisteredClassAndFieldAppears) {
    nlohmann::json schema = sceneFileSchema();
    const auto& components = schema["$defs"]["component"]["oneOf"];
    ASSERT_EQ(components.size(), ClassInfo::all().size());
    for (const ClassInfo* info : ClassInfo::all()) {
        auto it = std::find_if(components.begin(), components.end(), [&](const nlohmann::json& c) {
            return c["properties"]["class"]["const"] == info->name;
        });
        ASSERT_NE(it, components.end()) << info->name;
        for (const auto& f : info->fields)
            EXPECT_TRUE((*it)["properties"].contains(f.name)) << info->name << "." << f.name;
        EXPECT_EQ((*it)["additionalProperties"], false);
    }
}

}  // namespace
}  // namespace cb
