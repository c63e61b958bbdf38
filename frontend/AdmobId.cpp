/*
 * Reads and writes the advert identifiers as a JSON object. One table pairs each JSON name with
 * its member, and loading, saving and the schema all walk it. A new identifier therefore needs an
 * entry there, and the array's size must grow with it.
 */
#include "frontend/AdmobId.h"

#include <array>
#include <utility>

namespace cb::field {

namespace {
using Member = std::string AdmobId::*;
constexpr std::array<std::pair<const char*, Member>, 5> kMembers{{
    {"ADMOB_APP_ID", &AdmobId::ADMOB_APP_ID},
    {"ADMOB_INTERTITIAL_AD_ID", &AdmobId::ADMOB_INTERTITIAL_AD_ID},
    {"ADMOB_BANNER_AD_ID", &AdmobId::ADMOB_BANNER_AD_ID},
    {"ADMOB_BIG_BANNER_AD_ID", &AdmobId::ADMOB_BIG_BANNER_AD_ID},
    {"ADMOB_REWARDED_AD_ID", &AdmobId::ADMOB_REWARDED_AD_ID},
}};

// A JSON pointer token: '~' and '/' escaped.
std::string token(const std::string& key) {
    std::string out;
    for (char ch : key) {
        // Escaping one character at a time keeps the added '~' from being escaped again: "a/b~c"
        // becomes "a~1b~0c".
        if (ch == '~') out += "~0";
        else if (ch == '/') out += "~1";
        else out += ch;
    }
    return out;
}
}  // namespace

void Traits<AdmobId>::load(AdmobId& v, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_object()) {
        fail(c, p, "an object of advert identifiers", j);
        return;
    }
    // Clearing first leaves omitted names empty instead of holding earlier values; a non-object
    // has returned before this and changes nothing.
    v = AdmobId{};
    for (const auto& [key, value] : j.items()) {
        Member member = nullptr;
        for (const auto& [identifier, m] : kMembers)
            if (key == identifier) member = m;
        if (!member) {
            c.error(p + "/" + token(key), "AdmobId has no identifier \"" + key + "\"");
            // Loading goes on, so one pass reports every unknown name.
            continue;
        }
        Traits<std::string>::load(v.*member, value, c, p + "/" + token(key));
    }
}

Json Traits<AdmobId>::save(const AdmobId& v, SaveContext&) {
    Json out = Json::object();
    for (const auto& [identifier, member] : kMembers) out[identifier] = v.*member;
    return out;
}

Json Traits<AdmobId>::schema() {
    Json properties = Json::object();
    for (const auto& [identifier, member] : kMembers) properties[identifier] = {{"type", "string"}};
    return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
}

}  // namespace cb::field
