// The advert identifiers record as a scene field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "frontend/AdmobId.h"

namespace cb {
namespace {

// Reads and writes the advert identifiers record as JSON through field::Traits<AdmobId>, with no
// engine or scene involved. Load returns nothing the tests look at: problems go to the context,
// which keeps them in order as "pointer: message", so an empty list means a clean load. The list
// grows over successive loads with the same context. The lookups for objects, bindings and names
// answer null or false, since the record is tested without them.
class Context : public LoadContext {
public:
    std::vector<std::string> errors;
    void error(const std::string& pointer, std::string message) override { errors.push_back(pointer + ": " + message); }
    SceneObject* resolveObject(const std::string&, const std::string&) override { return nullptr; }
    Component* resolveComponent(const std::string&, const std::string&, const std::function<bool(Component*)>&,
                                std::string_view) override {
        return nullptr;
    }
    bool resolveBinding(const std::string&, const std::string&, Binding&) override { return false; }
    bool knowsTemplate(const std::string&) override { return false; }
    bool knowsResource(const std::string&) override { return false; }
    bool knowsScene(const std::string&) override { return false; }
};

TEST(AdmobId, StartsEmptyAndReadsTheNamesGivenLeavingTheRestEmpty) {
    AdmobId ids;
    EXPECT_EQ(ids, AdmobId{});
    EXPECT_TRUE(ids.ADMOB_APP_ID.empty() && ids.ADMOB_INTERTITIAL_AD_ID.empty() && ids.ADMOB_BANNER_AD_ID.empty() &&
                ids.ADMOB_BIG_BANNER_AD_ID.empty() && ids.ADMOB_REWARDED_AD_ID.empty());
    Context ctx;
    field::Traits<AdmobId>::load(ids, Json{{"ADMOB_APP_ID", "app-1"}, {"ADMOB_REWARDED_AD_ID", "rewarded-9"}}, ctx,
                                 "/ids");
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(ids.ADMOB_APP_ID, "app-1");
    EXPECT_EQ(ids.ADMOB_REWARDED_AD_ID, "rewarded-9");
    EXPECT_EQ(ids.ADMOB_BANNER_AD_ID, "");
}

TEST(AdmobId, RefusesWhatIsNotItsOwnWithTheLocation) {
    AdmobId ids;
    Context ctx;
    // A slash inside a key is written as ~1 in a JSON pointer, so "ADMOB/X" is reported at
    // /ids/ADMOB~1X. Its error is expected first although the key is given second.
    field::Traits<AdmobId>::load(ids, Json{{"ADMOB_APP_ID", 5}, {"ADMOB/X", "y"}}, ctx, "/ids");
    ASSERT_EQ(ctx.errors.size(), 2u);
    EXPECT_EQ(ctx.errors[0].rfind("/ids/ADMOB~1X: AdmobId has no identifier", 0), 0u) << ctx.errors[0];
    EXPECT_EQ(ctx.errors[1].rfind("/ids/ADMOB_APP_ID", 0), 0u) << ctx.errors[1];
    // The two earlier errors are still in the context, so a total of three means the array added
    // exactly one.
    field::Traits<AdmobId>::load(ids, Json::array(), ctx, "/ids");
    EXPECT_EQ(ctx.errors.size(), 3u);
}

TEST(AdmobId, WritesBackWhatItRead) {
    AdmobId ids;
    ids.ADMOB_BANNER_AD_ID = "banner";
    Context ctx;
    // Saving needs a context, but no references are expected here, so both overloads return a null
    // JSON value.
    struct NoSave : SaveContext {
        Json refTo(const SceneObject*) override { return {}; }
        Json refTo(const Component*) override { return {}; }
    } save;
    AdmobId again;
    Json saved;
    field::Traits<AdmobId>::save(ids, save, saved);
    field::Traits<AdmobId>::load(again, saved, ctx, "");
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(again, ids);
}

}  // namespace
}  // namespace cb
