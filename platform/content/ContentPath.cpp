#include "platform/content/ContentPath.h"

#include <system_error>

#include "platform/core/MessageText.h"

namespace cb {

namespace fs = std::filesystem;

namespace {

bool climbsOut(const fs::path& relative) { return relative.empty() || *relative.begin() == ".."; }

ContentPath refused(std::string problem) { return ContentPath{{}, std::move(problem)}; }

// Both sides with every link resolved: a link anywhere on the way counts where it leads.
ContentPath inside(const fs::path& root, const fs::path& file, std::string_view shown) {
    std::error_code ec;
    fs::path realRoot = fs::weakly_canonical(root, ec);
    if (ec) realRoot = fs::absolute(root, ec).lexically_normal();
    fs::path realFile = fs::weakly_canonical(file, ec);
    // A path that cannot be resolved (too long, a loop of links, a folder not to be searched)
    // cannot be opened either: the read reports it as it does a missing file.
    if (ec) return ContentPath{file, {}};
    if (climbsOut(realFile.lexically_relative(realRoot)))
        return refused(quoteForMessage(shown) + " leads outside the content folder (through a link)");
    return ContentPath{realFile, {}};
}

}  // namespace

ContentPath contentPath(const fs::path& root, std::string_view name) {
    if (name.empty()) return refused("expected a file name, got an empty text");
    if (name.find('\0') != std::string_view::npos) return refused("a file name cannot hold a NUL byte");
    const fs::path given{std::string(name)};
    if (given.has_root_path())
        return refused(quoteForMessage(name) + " is an absolute path; content names its files from the content folder");
    const fs::path normal = given.lexically_normal();
    if (climbsOut(normal)) return refused(quoteForMessage(name) + " leads outside the content folder");
    return inside(root, root / normal, name);
}

ContentPath contentPathOf(const fs::path& root, const fs::path& found) {
    std::error_code ec;
    const fs::path byName =
        fs::absolute(found, ec).lexically_normal().lexically_relative(fs::absolute(root, ec).lexically_normal());
    const bool outsideByName = byName.empty() || climbsOut(byName);
    const std::string shown = outsideByName ? found.generic_string() : byName.generic_string();
    ContentPath confined = inside(root, found, shown);
    if (!confined && outsideByName) return refused(quoteForMessage(shown) + " is outside the content folder");
    return confined;
}

}  // namespace cb
