#pragma once
// Recast's build context: its error lines go to our log as warnings, prefixed with the source.

#include <Recast.h>

#include <string>
#include <string_view>

namespace cb::nav {

class NavBuildContext final : public rcContext {
public:
    explicit NavBuildContext(std::string_view source) : rcContext(true), source_(source) {}

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override;

private:
    std::string source_;
};

}  // namespace cb::nav
