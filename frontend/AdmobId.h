#pragma once
// The advertising service's identifiers: a plain record (no behaviour), all empty until a scene
// fills them in. A component carries it as a field written as a JSON object of the five names;
// a name left out stays empty, an unknown name is refused.

#include <string>

#include "platform/core/ClassRegistry.h"

namespace cb {

struct AdmobId {
    std::string ADMOB_APP_ID;
    std::string ADMOB_INTERTITIAL_AD_ID;
    std::string ADMOB_BANNER_AD_ID;
    std::string ADMOB_BIG_BANNER_AD_ID;
    std::string ADMOB_REWARDED_AD_ID;

    bool operator==(const AdmobId&) const = default;
};

namespace field {
template <> struct Traits<AdmobId> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "advert identifiers";
    static void load(AdmobId& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const AdmobId& v, SaveContext& s, Json& out);
    static void schema(Json& out);
};
}  // namespace field

}  // namespace cb
